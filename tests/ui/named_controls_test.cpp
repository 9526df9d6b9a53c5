// The window's buttons and page control carry the names the operator script knows them by, and show
// the state the script reads: a script check of a button speaks for the button the clerk sees.
#include <QAction>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "UiTest.h"
#include "entry/ControlNames.h"
#include "entry/Toolbar.h"
#include "ui/Text.h"

using namespace morvel;
using namespace morvel::test;
using morvel::ui::qs;

class NamedControlsTest : public QObject {
    Q_OBJECT
private slots:
    void buttonsCarryTheirNamesAndState() {
        WindowFixture w;
        QVERIFY(w.start());
        for (const char* steps : {"", "F5"}) {
            if (*steps) w.window->pressKey(QString::fromLatin1(steps));
            for (const auto& b : toolbar::namedButtons()) {
                auto* button = w.window->findChild<QToolButton*>(qs(b.control));
                QVERIFY2(button, b.control);
                QCOMPARE(button->defaultAction()->text(), qs(b.caption()));
                const bool editorSays = w.ed().hasAction(b.action) && w.ed().actions().at(b.action).enabled &&
                                        w.ed().actions().at(b.action).run;
                QVERIFY2(button->isEnabled() == editorSays, b.control);
            }
        }
    }

    void mainPagesAreNamed() {
        WindowFixture w;
        QVERIFY(w.start());
        auto* pages = w.window->findChild<QTabWidget*>(qs(ctl::MainPages));
        QVERIFY(pages);
        QCOMPARE(pages->count(), static_cast<int>(ctl::mainPageCaptions.size()));
        for (int i = 0; i < pages->count(); ++i)
            QCOMPARE(pages->tabText(i), qs(ctl::mainPageCaptions[static_cast<size_t>(i)]));
    }
};

static RegisterUiTest<NamedControlsTest> registerNamedControlsTest;

#include "named_controls_test.moc"
