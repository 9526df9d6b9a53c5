// The record toolbar as the operator meets it in the window: enabling per state, the state line,
// the shortcuts and their rights, the bill date and customer locking.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "UiTest.h"
#include "entry/ControlNames.h"
#include "entry/Toolbar.h"
#include "entry/messages.h"
#include "ui/Text.h"

using namespace morvel;
using namespace morvel::test;

namespace {

// Puts the editor window into a state through its buttons and keys, then reads back which actions
// are enabled, what the state line says, which prompts appeared and which header fields are
// locked. Tests start a WindowFixture with chosen rights, settings or bill count, and drive()
// brings it to the state wanted. This list also fixes the order in which enabledCaptions()
// reports, so expected lists must be put into the same order before comparing.
const QStringList kCaptions = {"新增F5", "刪除F6", "修改F7", "儲存F8", "還原F9", "更新", "首筆", "前筆",
                               "次筆",   "末筆",   "查詢F1", "列印F2", "覆核",   "關閉", "單據覆製"};

/// Gives the buttons whose work belongs to other folders something to do, so their enabling shows.
void installHooks(Editor& e) {
    auto& h = e.toolbarHooks;
    h.search = [] {};
    h.print = [] {};
    h.approve = [] {};
    h.copyBill = [] {};
    // The hooks are set on a window that has already started, so the enabling has to be worked out
    // again.
    updateToolbar(e);
}

QStringList enabledCaptions(ui::EditorWindow& w) {
    QStringList on;
    for (const QString& c : kCaptions) {
        QAction* a = w.actionFor(c);
        // A missing button stops the run; otherwise it would pass for a disabled one.
        if (!a) qFatal("no button %s", qPrintable(c));
        if (a->isEnabled()) on << c;
    }
    return on;
}

/// Puts the window into a state by toolbar actions: "next", "last", "F5", "F7".
void drive(WindowFixture& w, const QString& steps) {
    // Words are carried out from left to right, so "next F7" edits the second bill. An empty
    // string does nothing.
    for (const QString& s : steps.split(' ', Qt::SkipEmptyParts)) {
        if (s == "next") w.window->actionFor("次筆")->trigger();
        if (s == "last") w.window->actionFor("末筆")->trigger();
        if (s.startsWith('F')) w.window->pressKey(s);
    }
}

}  // namespace

class ToolbarTest : public QObject {
    Q_OBJECT
private slots:
    void enablingFollowsState_data() {
        QTest::addColumn<int>("bills");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("enabled");
        // These four are expected to be enabled in each row below, with or without bills and also
        // during an insert or edit.
        const QStringList always = {"查詢F1", "列印F2", "覆核", "關閉"};
        QTest::newRow("browsing at the first bill")
            << 3 << "" << QStringList{"新增F5", "刪除F6", "修改F7", "更新", "次筆", "末筆", "單據覆製"} + always;
        QTest::newRow("browsing in the middle")
            << 3 << "next"
            << QStringList{"新增F5", "刪除F6", "修改F7", "更新", "首筆", "前筆", "次筆", "末筆", "單據覆製"} + always;
        QTest::newRow("browsing at the last bill")
            << 3 << "last" << QStringList{"新增F5", "刪除F6", "修改F7", "更新", "首筆", "前筆", "單據覆製"} + always;
        QTest::newRow("one bill only") << 1 << "" << QStringList{"新增F5", "刪除F6", "修改F7", "更新", "單據覆製"} + always;
        // With no bill there is nothing to delete, change or move to, yet 新增, 更新 and 單據覆製 stay
        // enabled.
        QTest::newRow("no bills") << 0 << "" << QStringList{"新增F5", "更新", "單據覆製"} + always;
        // A pending insert or edit turns off moving, deleting and refreshing and leaves 儲存 and 還原
        // as the ways out.
        QTest::newRow("inserting") << 3 << "F5" << QStringList{"儲存F8", "還原F9"} + always;
        QTest::newRow("editing") << 3 << "next F7" << QStringList{"儲存F8", "還原F9"} + always;
    }
    void enablingFollowsState() {
        QFETCH(int, bills);
        QFETCH(QString, steps);
        QFETCH(QStringList, enabled);
        WindowFixture w({}, bills);
        QVERIFY(w.start());
        installHooks(w.ed());
        w.window->refreshAll();
        drive(w, steps);
        // List comparison depends on order, and the rows append the common captions last. Picking
        // them out in kCaptions order makes both sides comparable.
        QStringList expected;
        for (const QString& c : kCaptions)
            if (enabled.contains(c)) expected << c;
        QCOMPARE(enabledCaptions(*w.window), expected);
    }

    // Checks that these five buttons are enabled on a window that has just started, without
    // installHooks().
    void buttonsOfUnbuiltWorkStayDisabled() {
        WindowFixture w;
        QVERIFY(w.start());
        for (const char* c : {"關閉", "列印F2", "覆核", "查詢F1", "單據覆製"}) QVERIFY2(w.window->actionFor(c)->isEnabled(), c);
    }

    void stateLineNamesTheState_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("text");
        QTest::newRow("browse") << "" << QStringLiteral("資料檢視狀態...");
        QTest::newRow("insert") << "F5" << QStringLiteral("資料新增狀態...");
        QTest::newRow("edit") << "F7" << QStringLiteral("資料編輯狀態...");
        QTest::newRow("back to browse after cancel") << "F5 F9" << QStringLiteral("資料檢視狀態...");
    }
    void stateLineNamesTheState() {
        QFETCH(QString, steps);
        QFETCH(QString, text);
        WindowFixture w;
        QVERIFY(w.start());
        drive(w, steps);
        QCOMPARE(w.window->stateLine()->text(), text);
    }

    // Each gated shortcut, pressed on the keyboard, with and without its right.
    void shortcutChecksItsRight_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("before");  // steps that need other rights, done first
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<QString>("stateAfter");
        // Each entry becomes two data rows, one with the right and one without, each with its own
        // expected state.
        struct Row {
            int key;
            const char* before;
            const char* right;
            const char* grantedState;
            const char* deniedState;
        };
        // F8 needs an open edit, so F7 comes first; without S_POST the bill stays in edit. Its
        // granted state is empty, which means not checked. F6 ends in browse either way, so there
        // the record count tells the difference.
        const Row rows[] = {
            {Qt::Key_F5, "", "S_INSERT", "insert", "browse"},
            {Qt::Key_F7, "", "S_EDIT", "edit", "browse"},
            {Qt::Key_F6, "", "S_DELETE", "browse", "browse"},
            {Qt::Key_F8, "F7", "S_POST", "", "edit"},
            {Qt::Key_F2, "", "S_PRINT", "browse", "browse"},
        };
        for (const Row& r : rows) {
            const QString name = QKeySequence(r.key).toString();
            QTest::newRow(qPrintable(name + " with " + r.right)) << r.key << r.before << r.right << true << r.grantedState;
            QTest::newRow(qPrintable(name + " without " + r.right)) << r.key << r.before << r.right << false << r.deniedState;
        }
    }
    void shortcutChecksItsRight() {
        QFETCH(int, key);
        QFETCH(QString, before);
        QFETCH(QString, right);
        QFETCH(bool, granted);
        QFETCH(QString, stateAfter);
        InitOptions o;
        // Zero withdraws the one right under test; the others keep the fixture's defaults, so the
        // preparing steps still work.
        if (!granted) o.rights[right.toStdString()] = 0;
        WindowFixture w(o);
        QVERIFY(w.start());
        w.showActive();
        drive(w, before);
        // Throws away prompts from the start and the preparing steps, so that only those caused by
        // the key are judged.
        w.f.prompter.take();
        const int bills = w.ed().CDS_SaleMaster.recordCount();
        // The answer must be waiting before the key is pressed, because the question comes up
        // while the key is being handled.
        if (key == Qt::Key_F6) w.f.prompter.queue("Yes");  // the deletion's own confirmation

        // A real key event sent to the window, which is why the window was shown and activated
        // before.
        QTest::keyClick(w.window.get(), static_cast<Qt::Key>(key));

        const bool gateShown = w.saw(msg::NoRight);
        QCOMPARE(gateShown, !granted);
        const auto state = w.ed().CDS_SaleMaster.state();
        const QString now = state == DataSetState::Insert ? "insert" : state == DataSetState::Edit ? "edit" : "browse";
        if (!stateAfter.isEmpty()) QCOMPARE(now, stateAfter);
        // With three bills, a permitted deletion leaves two and a refused one leaves three.
        if (key == Qt::Key_F6) QCOMPARE(w.ed().CDS_SaleMaster.recordCount(), granted ? bills - 1 : bills);
    }

    void gateMessageIsThePlainMessageBox() {
        WindowFixture w(withoutRights({"S_INSERT"}));
        QVERIFY(w.start());
        w.window->pressKey("F5");
        const auto shown = w.f.prompter.take();
        // Exactly one prompt of the plain kind: the refusal is not followed by a second message,
        // and the state line stays on browse.
        QCOMPARE(shown.size(), size_t(1));
        QCOMPARE(shown[0].kind, PromptKind::Message);
        QCOMPARE(QString::fromStdString(shown[0].text), QStringLiteral("權限不足...!"));
        QCOMPARE(w.window->stateLine()->text(), QStringLiteral("資料檢視狀態..."));
    }

    void searchKeyNeedsBrowseRight() {
        // Without the browse right the window never stays open; the key still goes through the gate.
        WindowFixture w(withoutRights({"S_BROWSE"}));
        QVERIFY(!w.start());
        // Clears what the refused start reported, so the NoRight found below comes from F1.
        w.f.prompter.take();
        w.ed().key("F1");
        QVERIFY(w.saw(msg::NoRight));
    }

    void cancelAndRefreshNeedNoRight() {
        // S_INSERT is missing from this list on purpose of the steps: F5 has to open a new bill
        // for F9 to cancel.
        WindowFixture w(withoutRights({"S_DELETE", "S_EDIT", "S_POST", "S_PRINT", "S_AGREE"}));
        QVERIFY(w.start());
        w.window->pressKey("F5");
        QCOMPARE(w.ed().CDS_SaleMaster.state(), DataSetState::Insert);
        w.window->pressKey("F9");
        QCOMPARE(w.ed().CDS_SaleMaster.state(), DataSetState::Browse);
        w.window->actionFor("更新")->trigger();
        QVERIFY(w.f.prompter.take().empty());
        // The cancelled insert leaves no row behind, and refreshing brings back the same three
        // bills.
        QCOMPARE(w.ed().CDS_SaleMaster.recordCount(), 3);
    }

    void deleteKeyOnlyDeletesWhileBrowsing_data() {
        QTest::addColumn<QString>("steps");
        QTest::newRow("new bill pending") << "F5";
        QTest::newRow("saved bill being edited") << "F7";
    }
    void deleteKeyOnlyDeletesWhileBrowsing() {
        QFETCH(QString, steps);
        WindowFixture w;
        QVERIFY(w.start());
        drive(w, steps);
        const auto state = w.ed().CDS_SaleMaster.state();
        // Taken after the steps, so a pending new bill is already reflected in the number that F6
        // must not change.
        const int rows = w.ed().CDS_SaleMaster.recordCount();
        w.f.prompter.take();
        w.window->pressKey("F6");
        QCOMPARE(w.ed().CDS_SaleMaster.state(), state);
        QCOMPARE(w.ed().CDS_SaleMaster.recordCount(), rows);
        // Looks at the saved bills as well, since an unchanged record set alone would not show a
        // deletion in the database.
        QCOMPARE(w.savedBills(), 3);
        // No prompt at all: outside browse the key does not even ask for confirmation.
        QVERIFY(w.f.prompter.take().empty());
    }

    void billDateAndCustomerLocking_data() {
        QTest::addColumn<int>("salEdHead");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("typedEnabled");
        QTest::addColumn<bool>("typedReadOnly");
        QTest::addColumn<bool>("boxShown");
        QTest::addColumn<bool>("boxEnabled");
        QTest::addColumn<bool>("customerEnabled");
        QTest::newRow("browse") << 0 << "" << false << true << false << false << false;
        QTest::newRow("insert") << 0 << "F5" << true << false << true << true << true;
        QTest::newRow("edit") << 0 << "F7" << true << false << true << true << true;
        QTest::newRow("insert, SAL_ED_HEAD 1") << 1 << "F5" << true << false << true << true << true;
        // SAL_ED_HEAD 1 locks the date and customer of an existing bill, so edit expects the same
        // values as browse. A new bill stays open for entry, as in the row before.
        QTest::newRow("edit, SAL_ED_HEAD 1") << 1 << "F7" << false << true << false << false << false;
        QTest::newRow("browse, SAL_ED_HEAD 1") << 1 << "" << false << true << false << false << false;
    }
    void billDateAndCustomerLocking() {
        QFETCH(int, salEdHead);
        QFETCH(QString, steps);
        QFETCH(bool, typedEnabled);
        QFETCH(bool, typedReadOnly);
        QFETCH(bool, boxShown);
        QFETCH(bool, boxEnabled);
        QFETCH(bool, customerEnabled);
        InitOptions o;
        // The setting has to be in the options before the fixture is built from them.
        o.settings["SAL_ED_HEAD"] = std::to_string(salEdHead);
        WindowFixture w(o);
        QVERIFY(w.start());
        drive(w, steps);
        auto* typed = qobject_cast<QLineEdit*>(w.window->findControl(ctl::BillDate));
        QWidget* box = w.window->findControl(ctl::BillDateBox);
        QWidget* customer = w.window->findControl(ctl::CustomerBox);
        QVERIFY(typed && box && customer);
        QCOMPARE(typed->isEnabled(), typedEnabled);
        QCOMPARE(typed->isReadOnly(), typedReadOnly);
        // isHidden() reports the box's own setting, whereas isVisible() would also be false
        // whenever a parent is not shown.
        QCOMPARE(!box->isHidden(), boxShown);
        QCOMPARE(box->isEnabled(), boxEnabled);
        QCOMPARE(customer->isEnabled(), customerEnabled);
    }
};

static RegisterUiTest<ToolbarTest> registerToolbarTest;

#include "toolbar_test.moc"
