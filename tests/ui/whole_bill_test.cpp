// An operator makes a whole bill from the keyboard in the real window. Every key goes to the widget
// that has the focus (QApplication::focusWidget()), so a key that leaves the cursor in the wrong place
// fails the test: F5, the header walked with Enter, three lines (typed, picked with F4, changed to a
// pack unit from the unit menu), F8; then the saved bill is read back from the database.
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>

#include "GridCursor.h"
#include "OperatorKeys.h"
#include "UiTest.h"
#include "entry/ControlNames.h"
#include "platform/files/Ini.h"
#include "ui/LineGrid.h"
#include "ui/Text.h"
#include "ui/WindowDialog.h"
#include "views/GridKeys.h"

using namespace morvel;
using namespace morvel::test;
using namespace morvel::test::operator_keys;
using namespace morvel::test::grid_cursor;
using morvel::ui::qs;

namespace {


}  // namespace

class WholeBillTest : public QObject {
    Q_OBJECT

    /// Enter in the grid until the cursor is in column `field`.
    static bool gridEnterUntil(ui::EditorWindow& w, const std::string& field) {
        for (int i = 0; i < 30; ++i) {
            if (gridField(w) == field && inGrid(w)) return true;
            if (!focused()) return false;
            QTest::keyClick(focused(), Qt::Key_Return);
            QApplication::processEvents();
        }
        return gridField(w) == field;
    }

    // The steps of the whole bill. Each checks where the cursor went; the test stops after a failed one.

    /// F5 starts a bill with the cursor in the date box.
    static void startBill(WindowFixture& w) {
        key(Qt::Key_F5);
        QVERIFY2(w.ed().CDS_SaleMaster.state() == DataSetState::Insert, "F5 starts a bill");
        QVERIFY2(focusName() == qs(ctl::BillDate) || focusName() == QLatin1String("CDS_SaleMaster.BILL_DATE"),
                 qPrintable("after F5 the date box has the cursor, not " + focusName()));
    }

    /// Enter from the date box goes to the next box the operator types into (never the calendar box
    /// under it), on to the customer, and on through the header to the line grid. The customer's
    /// open orders may call the cursor to 訂購單號 once; Enter there goes on, never back over the
    /// customer box.
    static void enterTheHeader(WindowFixture& w) {
        key(Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("CDS_SaleMaster.SOURCEID"));
        key(Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("CDS_SaleMaster.CUST_ID"));
        typeText(QStringLiteral("C001"));
        QStringList walked;
        for (int i = 0; i < 30 && !inGrid(*w.window); ++i) {
            key(Qt::Key_Return);
            walked << focusName();
        }
        QVERIFY2(inGrid(*w.window), qPrintable("Enter through the header ends in " + focusName()));
        QVERIFY2(!walked.contains(QStringLiteral("CDS_SaleMaster.CUST_ID")),
                 qPrintable("the walk came back to the customer: " + walked.join(QLatin1Char(' '))));
        QCOMPARE(w.ed().CDS_SaleMaster.field("CUST_ID").text(), std::string("C001"));
        QCOMPARE(gridField(*w.window), std::string("TEMPPRODID"));
    }

    /// Line 1: a typed code and its quantity; Enter in the stop-entry column goes to the next line's code.
    static void typeALine(WindowFixture& w) {
        typeText(QStringLiteral("D0001"));
        QVERIFY(gridEnterUntil(*w.window, "V_QTY"));
        typeText(QStringLiteral("3"));
        key(Qt::Key_Return);
        QCOMPARE(gridField(*w.window), std::string("TEMPPRODID"));
        QCOMPARE(w.ed().CDS_SaleSub.recNo(), 2);
    }

    /// Line 2: F4 opens the picker on what was typed; F3 takes its first row.
    static void pickALine(WindowFixture& w) {
        typeText(QStringLiteral("H0001"));
        whenDialogOpens([] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3); });
        key(Qt::Key_F4);
        // The picker has closed; the offscreen platform gives the activation back only when asked.
        if (!QTest::qWaitForWindowActive(w.window.get(), 500)) w.showActive();
        QCOMPARE(w.ed().CDS_SaleSub.field("PROD_ID").text(), std::string("H0001"));
        QVERIFY(gridEnterUntil(*w.window, "V_QTY"));
        typeText(QStringLiteral("2"));
        key(Qt::Key_Return);
        QCOMPARE(gridField(*w.window), std::string("TEMPPRODID"));
    }

    /// Line 3: a code, a quantity, then the unit menu (Ctrl+Enter in the unit cell) for the inner
    /// pack, whose name it leaves in `pack`.
    static void aLineInItsPack(WindowFixture& w, std::string& pack) {
        typeText(QStringLiteral("F0001"));
        QVERIFY(gridEnterUntil(*w.window, "V_QTY"));
        typeText(QStringLiteral("4"));
        key(Qt::Key_Tab);  // Tab walks on past the stop-entry column
        QCOMPARE(gridField(*w.window), std::string("V_UNIT"));
        pack = w.ed().CDS_SaleSub.field("PACK1_NAME").text();
        QVERIFY2(!pack.empty(), "F0001 has an inner pack");
        key(Qt::Key_Return, Qt::ControlModifier);
        QMenu* units = w.window->menu(Menu::Unit);
        QVERIFY2(units->isVisible(), "Ctrl+Enter in the unit cell opens the unit menu");
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        QVERIFY(!units->isVisible());
        QCOMPARE(w.ed().CDS_SaleSub.field("V_UNIT").text(), pack);
    }

    /// F8 saves the bill: one more bill stored.
    static void saveTheBill(WindowFixture& w, int billsBefore) {
        w.f.prompter.take();
        key(Qt::Key_F8);
        for (const auto& p : w.f.prompter.shown) qInfo("F8 said: %s", p.text.c_str());
        QCOMPARE(w.ed().CDS_SaleMaster.state(), DataSetState::Browse);
        QCOMPARE(w.savedBills(), billsBefore + 1);
    }

    /// The saved bill read back: its header as the customer and the closing day made it, its three
    /// lines as entered, and its subtotal their amounts' sum.
    static void checkTheSavedBill(WindowFixture& w, const std::string& pack) {
        auto& db = w.f.sql();
        auto bill = db.query("select MASTERBILLID, CUST_ID, TOTAL_AMT, SALES_NAME, ACC_DATE from SAL_MASTER "
                             "where MASTERBILLID = :ID",
                             {{"ID", w.ed().CDS_SaleMaster.field("MASTERBILLID").value()}});
        QVERIFY(!bill->eof());
        QVERIFY2(!bill->text(3).empty(), "the salesperson's name came with the customer");
        QVERIFY2(!bill->text(4).empty(), "the accounting date came from the closing day");
        QCOMPARE(bill->text(1), std::string("C001"));
        const std::string id = bill->text(0);
        auto lines = db.query("select PROD_ID, V_QTY, V_UNIT, AMT from SAL_SUB where MASTERBILLID = :ID order by KEYINTIME",
                              {{"ID", Value(id)}});
        QStringList got;
        double sum = 0;
        for (; !lines->eof(); lines->next()) {
            got << qs(lines->text(0) + " " + lines->value(1).toText() + " " + lines->text(2));
            sum += lines->value(3).toNumber();
        }
        QCOMPARE(got.size(), 3);
        QVERIFY(got[0].startsWith(QLatin1String("D0001 3")));
        QVERIFY(got[1].startsWith(QLatin1String("H0001 2")));
        QCOMPARE(got[2], qs("F0001 4 " + pack));
        QCOMPARE(bill->value(2).toNumber(), sum);
    }

private slots:
    void operatorEntersAndSavesABillFromTheKeyboard() {
        WindowFixture w(demo(), 0);
        // The operator's stop-entry column is the quantity: Enter past it starts the next line.
        IniFile ini(w.f.file("Bill.ini"));
        ini.writeInteger("FormMorvel", "SUBGRID_INDEX", 7);
        ini.save();
        QVERIFY(w.start());
        w.showActive();
        const int billsBefore = w.savedBills();
        // The picker is the real dialog.
        w.f.prompter.onWindow = [&](Window& win) {
            ui::showWindow(win, w.window.get());
            return true;
        };
        std::string pack;
        startBill(w);
        if (QTest::currentTestFailed()) return;
        enterTheHeader(w);
        if (QTest::currentTestFailed()) return;
        typeALine(w);
        if (QTest::currentTestFailed()) return;
        pickALine(w);
        if (QTest::currentTestFailed()) return;
        aLineInItsPack(w, pack);
        if (QTest::currentTestFailed()) return;
        saveTheBill(w, billsBefore);
        if (QTest::currentTestFailed()) return;
        checkTheSavedBill(w, pack);
        w.f.prompter.onWindow = nullptr;
    }

    void refusedCodeLeavesTheCursorInTheCodeCell() {
        WindowFixture w(demo(), 0);
        QVERIFY(w.start());
        w.showActive();
        QVERIFY(newBillToGrid(*w.window, QStringLiteral("C001")));
        w.f.prompter.take();
        typeText(QStringLiteral("NOSUCH"));
        key(Qt::Key_Return);
        QVERIFY2(!w.f.prompter.take().empty(), "an unknown code is refused with a message");
        QVERIFY(inGrid(*w.window));
        QCOMPARE(gridField(*w.window), std::string("TEMPPRODID"));
        QVERIFY2(qobject_cast<QLineEdit*>(focused()), "the code cell's editor is open for the correction");
    }

    /// A refused customer code shows its message, leaves the cursor in the customer box for the
    /// correction and copies nothing of the customer into the header.
    void refusedCustomerKeepsTheCursorInTheCustomerBox_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown") << QStringLiteral("NOSUCH") << QStringLiteral("客戶代號輸入錯誤..!");
        QTest::newRow("stopped") << QStringLiteral("C002") << QStringLiteral("客戶已列入停止往來..!");
    }
    void refusedCustomerKeepsTheCursorInTheCustomerBox() {
        QFETCH(QString, code);
        QFETCH(QString, message);
        WindowFixture w(demo(), 0);
        w.f.sql().execute("update CUSTOMER set STATE = 'True' where CUST_ID = 'C002'");
        QVERIFY(w.start());
        w.showActive();
        key(Qt::Key_F5);
        QVERIFY(enterUntil(QStringLiteral("CDS_SaleMaster.CUST_ID")));
        w.f.prompter.take();
        typeText(code);
        key(Qt::Key_Return);
        QStringList said;
        for (const auto& p : w.f.prompter.take()) said << qs(p.text);
        QVERIFY2(said.contains(message), qPrintable(said.join(QLatin1Char('|'))));
        QVERIFY2(focusName() == QLatin1String("CDS_SaleMaster.CUST_ID"), qPrintable("cursor in " + focusName()));
        QVERIFY(w.ed().CDS_SaleMaster.field("CUST_NAME").text().empty());
        QVERIFY(w.ed().CDS_SaleMaster.field("SALES_ID").text().empty());
        key(Qt::Key_F9);
    }
};

static RegisterUiTest<WholeBillTest> registerWholeBillTest;

#include "whole_bill_test.moc"
