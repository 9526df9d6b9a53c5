// The trade history in the real window: the recent sales grid follows Up and Down in the line grid,
// and the price write-back window refuses a mistyped price and writes a good one, driven by keys sent
// to whichever widget has the focus; what it wrote is read back from the database.
#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>

#include "OperatorKeys.h"
#include "UiTest.h"
#include "entry/ControlNames.h"
#include "ui/LineGrid.h"
#include "ui/Text.h"
#include "ui/WindowDialog.h"
#include "views/messages.h"

using namespace morvel;
using namespace morvel::test;
using namespace morvel::test::operator_keys;
using morvel::ui::qs;

namespace {

QString focusName() { return focused() ? focused()->objectName() : QStringLiteral("(none)"); }

/// The rows of the recent sales grid: the values of one column, as shown.
QStringList shownColumn(QTableView* grid, int column) {
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r) out << grid->model()->index(r, column).data().toString();
    return out;
}

}  // namespace

class HistoryWindowTest : public QObject {
    Q_OBJECT

    /// The first bill of the demo data with the cursor in its line grid on line 1.
    static void intoLineGrid(WindowFixture& w) {
        QVERIFY(w.start());
        w.showActive();
        ui::LineGridView* grid = w.window->lineGrid();
        QVERIFY(w.ed().CDS_SaleSub.recordCount() >= 3);
        const QRect cell = grid->visualRect(grid->model()->index(0, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QApplication::processEvents();
        QVERIFY2(focused() && (focused() == grid || grid->isAncestorOf(focused())),
                 qPrintable("a click in the grid leaves the cursor in " + focusName()));
        QCOMPARE(w.ed().CDS_SaleSub.recNo(), 1);
    }

private slots:
    void recentSalesFollowUpAndDown() {
        WindowFixture w(demo(), 0);
        // An earlier sale of the first bill's second product to its customer, on a bill numbered
        // below it: the grid lists both, the higher bill number first.
        auto& db = w.f.sql();
        auto first = db.query("select first 1 MASTERBILLID, CUST_ID from SAL_MASTER order by MASTERBILLID");
        const std::string bill = first->text(0), cust = first->text(1);
        auto second = db.query("select PROD_ID from SAL_SUB where MASTERBILLID = :B order by KEYINTIME",
                               {{"B", Value(bill)}});
        second->next();
        const std::string prod = second->text(0);
        db.execute("insert into SAL_SUB (MASTERBILLID, KEYINTIME, BILL_DATE, CUST_ID, PROD_ID, TEMPPRODID, FLAG, "
                   "V_QTY, B_PRICE, AMT) values ('S200001010001', 'k', '2000/01/01', :C, :P, :P, '銷貨', 7, 3, 21)",
                   {{"C", Value(cust)}, {"P", Value(prod)}});
        intoLineGrid(w);
        auto* history = w.window->findChild<QTableView*>(qs(ctl::HistoryGrid));
        QVERIFY(history);
        QCOMPARE(history->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("▼單號"));
        QCOMPARE(shownColumn(history, 1), QStringList({qs(bill)}));

        key(Qt::Key_Down);
        QCOMPARE(w.ed().CDS_SaleSub.recNo(), 2);
        QCOMPARE(shownColumn(history, 3), QStringList({qs(prod), qs(prod)}));
        QCOMPARE(shownColumn(history, 1), QStringList({qs(bill), QStringLiteral("S200001010001")}));
        QCOMPARE(shownColumn(history, 5).last(), QStringLiteral("7"));

        key(Qt::Key_Up);
        QCOMPARE(w.ed().CDS_SaleSub.recNo(), 1);
        QCOMPARE(shownColumn(history, 3), QStringList({qs(w.ed().CDS_SaleSub.field("TEMPPRODID").text())}));

        // A click on a title sorts by it, ascending, and moves the arrow there.
        key(Qt::Key_Down);
        QTest::mouseClick(history->horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(history->horizontalHeader()->sectionViewportPosition(5) + 5, 5));
        QCOMPARE(history->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("▲數量"));
        QCOMPARE(history->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("單號"));
        QCOMPARE(shownColumn(history, 1).last(), QStringLiteral("S200001010001"));
    }

    void priceWriteBackRefusesAMistypedPriceAndWritesAGoodOne() {
        WindowFixture w(demo(), 0);
        intoLineGrid(w);
        const std::string prod = w.ed().CDS_SaleSub.field("PROD_ID").text();
        auto stored = [&] {
            auto q = w.f.sql().query("select SALE_PRICE, PSALE_PRICE, VIP_PRICE, P_PRICE, CR_PRICE, CHG_TIME "
                                     "from PRODUCT where PROD_ID = :P",
                                     {{"P", Value(prod)}});
            QStringList out;
            for (int c = 0; c < 6; ++c) out << qs(q->value(c).toText());
            return out;
        };
        const QStringList before = stored();
        w.f.prompter.onWindow = [&](Window& win) {
            ui::showWindow(win, w.window.get());
            return true;
        };
        w.f.prompter.take();
        w.f.prompter.queue("Yes");

        bool ran = false;
        whenDialogOpens([&] {
            ran = true;
            QCOMPARE(focusName(), QStringLiteral("Ed_SalePrice"));
            typeText(QStringLiteral("12O"));
            // Enter walks the boxes; Enter in the last one leaves it, which confirms.
            for (const char* next : {"Ed_PsalePrice", "Ed_VipPrice", "Ed_PPrice", "Ed_CrPrice"}) {
                key(Qt::Key_Return);
                QCOMPARE(focusName(), QString::fromLatin1(next));
            }
            QCOMPARE(qobject_cast<QLineEdit*>(focused())->text(), before[4]);
            key(Qt::Key_Return);
            QTest::qWait(20);
            QVERIFY(w.f.prompter.sawText(views::msg::kPriceInvalid));
            QVERIFY(!w.f.prompter.sawText(views::msg::kPriceQuestion));
            QCOMPARE(focusName(), QStringLiteral("Ed_SalePrice"));  // back to the box to mend
            QCOMPARE(stored(), before);

            typeText(QStringLiteral("88"));  // replaces the selected text
            key(Qt::Key_Escape);             // Esc: back one box, nothing else
            QCOMPARE(focusName(), QStringLiteral("Ed_SalePrice"));
            key(Qt::Key_Return);
            QCOMPARE(qobject_cast<QLineEdit*>(focused())->text(), QStringLiteral("88"));  // the copy
            key(Qt::Key_Escape);
            QCOMPARE(focusName(), QStringLiteral("Ed_SalePrice"));
            for (int i = 0; i < 5; ++i) key(Qt::Key_Return);
            QTest::qWait(20);
        });
        key(Qt::Key_W, Qt::ControlModifier);
        QVERIFY(ran);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(w.f.prompter.sawText(views::msg::kPriceQuestion));
        QCOMPARE(stored(), QStringList({"88", "88", "88", before[3], before[4], "10:11:12"}));
        w.f.prompter.onWindow = nullptr;
    }
};

static RegisterUiTest<HistoryWindowTest> registerHistoryWindowTest;

#include "history_window_test.moc"
