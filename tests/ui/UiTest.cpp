/*
 * Gathers the test classes' factories, provides the window fixture they share and runs the tests
 * one after another in one process. The factories are registered by static objects before main()
 * starts, so main() only walks the list. A test builds the fixture, calls start() to create the
 * editor and its window, and then showActive() if it needs focus or shortcuts.
 */
#include "UiTest.h"

#include "ui/Translations.h"

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <cstring>

namespace morvel::test {

std::vector<TestFactory>& uiTests() {
    // Built on the first call, so a registrar in another source file can add to it whatever the
    // order of static initialisation.
    static std::vector<TestFactory> tests;
    return tests;
}

WindowFixture::WindowFixture(InitOptions o, int bills) : f(std::move(o)) {
    for (int i = 1; i <= bills; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "S%04d", i);
        f.sql().execute(
            "insert into SAL_MASTER (MASTERBILLID, BILL_DATE, CUST_ID, AGREE) values (:ID, '2008/02/20', 'C001', 'N')",
            {{"ID", Value(std::string(id))}});
    }
}

// The window was built on the editor in f and has to go first; the reset keeps that order even if
// the members are rearranged.
WindowFixture::~WindowFixture() { window.reset(); }

bool WindowFixture::start() {
    f.create();
    window = std::make_unique<ui::EditorWindow>(f.ed());
    return window->start();
}

void WindowFixture::showActive() {
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    if (!QTest::qWaitForWindowActive(window.get())) qWarning("the window did not become active");
}

bool WindowFixture::saw(const std::string& text) {
    bool found = false;
    for (const auto& p : f.prompter.take())
        if (p.text == text) found = true;
    return found;
}

int WindowFixture::savedBills() {
    return static_cast<int>(f.sql().query("select count(*) from SAL_MASTER")->value(0).toInteger());
}

InitOptions withoutRights(std::initializer_list<const char*> rights) {
    InitOptions o;
    for (const char* r : rights) o.rights[r] = 0;
    return o;
}

}  // namespace morvel::test

namespace {
QtMessageHandler defaultHandler = nullptr;
// The offscreen platform says this for every window; it tells nothing about the editor.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains(QLatin1String("propagateSizeHints"))) return;
    defaultHandler(type, context, text);
}
}  // namespace

/// Runs every test class; MORVEL_UI_TEST=<class name> runs one (then the usual Qt Test arguments,
/// such as a function name, apply to it).
int main(int argc, char** argv) {
    // Has to precede QApplication, which picks its platform when constructed. A value already set
    // is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    defaultHandler = qInstallMessageHandler(quietHandler);
    QApplication app(argc, argv);
    morvel::ui::installChineseTranslations(app);
    const morvel::ui::MissingQtTexts missingTexts;
    const char* only = std::getenv("MORVEL_UI_TEST");
    int failed = 0;
    for (auto& make : morvel::test::uiTests()) {
        auto test = make();
        if (only && *only && std::strcmp(test->metaObject()->className(), only) != 0) continue;
        // Counts failed classes, not failed functions. The exit code is then cut to 0 or 1,
        // because a large count could wrap to 0 in an exit status.
        failed += QTest::qExec(test.get(), argc, argv) != 0;
    }
    return failed == 0 ? 0 : 1;
}
