// The module through its host, as a separate process: quorvan loads libMorvel.so, ShowForm builds
// the editor on the working folder and renders it, or reports why it could not.
#include <QImage>
#include <QProcess>
#include <QTest>
#include <filesystem>

#include "UiTest.h"

using namespace morvel;
using namespace morvel::test;

namespace {

// Starts quorvan as a child process on a fixture's folder and judges the run from outside, by its
// exit code, its error output and the screenshot file. runHost() launches it and packs the results
// into a HostRun. The tests differ in what they set up first: a width, a missing Quorvan.dat or a
// user without S_BROWSE. The fixture has to outlive the run, because its folder is the child's
// home and receives the picture.
struct HostRun {
    int exitCode = -1;
    QString errors;
};

HostRun runHost(const std::string& home, const QString& shot, int width = 0) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the child render without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Zero, the default, adds no width to the child's environment.
    if (width > 0) env.insert("MORVEL_SCREENSHOT_WIDTH", QString::number(width));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MORVEL_BIN_DIR "/quorvan"), {"--home", QString::fromStdString(home), "--screenshot", shot});
    // A host that has not ended after two minutes is killed, so the suite can go on.
    if (!p.waitForFinished(120000)) p.kill();
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace

class ModuleTest : public QObject {
    Q_OBJECT
private slots:
    void hostRendersTheWindowAtTheAskedWidth_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("1024") << 1024;
        QTest::newRow("800") << 800;
    }
    void hostRendersTheWindowAtTheAskedWidth() {
        QFETCH(int, width);
        WindowFixture w;
        const QString shot = QString::fromStdString(w.f.file("shot.png"));
        const HostRun run = runHost(w.f.dir, shot, width);
        QCOMPARE(run.exitCode, 0);
        const QImage image(shot);
        // Only the width follows the request; the height is 768 in both rows.
        QCOMPARE(image.size(), QSize(width, 768));
    }

    void creationErrorReachesTheHostAsAMessage() {
        WindowFixture w;
        // The fixture is built first and loses the file afterwards, so the host finds a folder
        // complete but for this.
        std::filesystem::remove(w.f.file("Quorvan.dat"));
        const QString shot = QString::fromStdString(w.f.file("shot.png"));
        const HostRun run = runHost(w.f.dir, shot);
        QVERIFY2(run.errors.contains("Quorvan.dat"), qPrintable(run.errors));
        QVERIFY(!QFile::exists(shot));
        QCOMPARE(run.exitCode, 1);  // ShowForm returned 0 and nothing was drawn
    }

    void withoutBrowseRightTheWindowNeverShows() {
        WindowFixture w(withoutRights({"S_BROWSE"}));
        const QString shot = QString::fromStdString(w.f.file("shot.png"));
        const HostRun run = runHost(w.f.dir, shot);
        QVERIFY2(run.errors.contains(QStringLiteral("權限不足")), qPrintable(run.errors));
        QVERIFY(!QFile::exists(shot));
    }
};

static RegisterUiTest<ModuleTest> registerModuleTest;

#include "module_test.moc"
