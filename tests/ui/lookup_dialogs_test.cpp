// The lookup dialog and the product picker as the operator uses them: keys go to the widget that
// has the cursor, and what the window decides is read back from its logic.
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "UiTest.h"
#include "lookup/LookupDialog.h"
#include "lookup/ProductPicker.h"
#include "lookup/messages.h"
#include "lookup/names.h"
#include "ui/WindowDialog.h"
#include "platform/files/Ini.h"

using namespace morvel;
using namespace morvel::test;
namespace lctl = lookup::ctl;

namespace {

/// A small catalogue and an editor whose windows open as the real Qt dialogs.
struct Catalogue {
    EditorFixture fx;
    Catalogue() {
        // Both tables are emptied first, so the row counts and row positions the tests expect
        // depend on the rows inserted below and not on what the fixture came with.
        auto& db = fx.sql();
        db.execute("DELETE FROM CUSTOMER");
        db.execute("DELETE FROM PRODUCT");
        // The names and discounts are picked for the searches: 大 begins C001, C002 and D001, 同
        // occurs in C001 and D001, and 40 or more leaves D001 and D002. Changing a row here
        // changes the expected counts in the tests.
        const char* customers[][3] = {{"C001", "大同商行", "10"}, {"C002", "大華公司", "20"}, {"C003", "新興百貨", "30"},
                                      {"D001", "大同_分店", "40"}, {"D002", "永和行", "50"}};
        for (auto& c : customers)
            db.execute("INSERT INTO CUSTOMER (CUST_ID, CUST_NAME, CHRCODE, CASH_DISCOUNT) VALUES (:A, :B, :A, :C)",
                       {{"A", c[0]}, {"B", c[1]}, {"C", c[2]}});
        // Four rows are flagged 商品 and one 費用. The picker test counts on S001 being left out.
        const char* products[][4] = {{"P001", "4710001", "紅茶", "商品"}, {"P002", "4710002", "綠茶", "商品"},
                                     {"P003", "4710003", "奶茶", "商品"}, {"P010", "4710010", "紅茶禮盒", "商品"},
                                     {"S001", "4719999", "運費", "費用"}};
        for (auto& p : products)
            db.execute("INSERT INTO PRODUCT (PROD_ID, PROD_BARCODE, PROD_NAME, FLAG, SALE_PRICE, NOW_QTY) "
                       "VALUES (:A, :B, :C, :D, 1234.5, 12)",
                       {{"A", p[0]}, {"B", p[1]}, {"C", p[2]}, {"D", p[3]}});
        // Opening comes after the inserts, so whatever the editor reads while opening already
        // finds these rows.
        fx.open();
        fx.prompter.onWindow = [](Window& w) {
            ui::showWindow(w, nullptr);
            return true;
        };
    }
    Editor& ed() { return fx.ed(); }
    // The order of the columns matters: the tests reach a column by counting Down presses or by
    // its index, with 0 for the code, 1 for the name and 2 for the discount.
    lookup::LookupSpec customers(bool multi = false) {
        lookup::LookupSpec s;
        s.TableName = "CUSTOMER";
        s.columns = {{"CUST_ID", "客戶編號"}, {"CUST_NAME", "客戶名稱"}, {"CASH_DISCOUNT", "現金折扣"}};
        s.IniSection = "CUSTOMER";
        // The fixed order by code makes "the second row" predictable, for example C002 after C001.
        s.SqlTail = {"ORDER BY CUST_ID", {}};
        s.multiSelect = multi;
        return s;
    }
};

QWidget* focused() { return QApplication::focusWidget(); }
// The focus widget is looked up anew at each press, so after a Tab the next key goes to the widget
// that Tab reached.
void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(focused(), static_cast<Qt::Key>(k), m);
}
/// Types text as key presses with that text (any script, as an input method delivers it).
void type(const QString& text) {
    for (const QChar ch : text) {
        // Qt's codes for ASCII letters and digits equal the upper-case character, so 'a' is sent
        // as Key_A. Other characters, such as 大 or %, have no key code here and arrive through the
        // event's text, which also keeps the case of letters.
        const Qt::Key k = ch.unicode() < 0x80 && ch.isLetterOrNumber() ? static_cast<Qt::Key>(ch.toUpper().unicode())
                                                                       : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, focused(), k, QString(ch), Qt::NoModifier);
    }
}
// An empty name when nothing has the cursor lets a comparison fail with a readable mismatch
// instead of dereferencing null.
QString focusName() { return focused() ? focused()->objectName() : QString(); }

/// Runs `steps` once the dialog is up; a dialog the steps left open is cancelled so a failing test
/// cannot hang.
void whileOpen(const std::function<void(QDialog&)>& steps) {
    // Call this before Execute(), which blocks in the dialog's own event loop: the timer queued
    // here fires inside that loop. `steps` is captured by copy because whileOpen has returned by
    // then; what the steps themselves capture by reference must outlive Execute().
    QTimer::singleShot(0, [steps] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg) {
            // The timer can fire before the dialog is up; waiting here keeps processing events and
            // gives it a second chance.
            QTest::qWait(50);
            dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        }
        if (!dlg) {
            qWarning("no dialog opened");
            return;
        }
        // The steps may close the dialog and have it deleted; the guarded pointer then turns null,
        // and the check after them does not touch a dead object.
        QPointer<QDialog> guard(dlg);
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // dialog has to be active before the steps send keys.
        dlg->activateWindow();
        QApplication::setActiveWindow(dlg);
        if (!QTest::qWaitForWindowActive(dlg)) qWarning("the dialog did not become active");
        steps(*dlg);
        // A failed QCOMPARE inside the steps returns from their lambda alone, not from the test,
        // so control still arrives here and Execute() can return.
        if (guard && guard->isVisible()) guard->reject();
    });
}

QTableView* gridOf(QDialog& d) { return d.findChild<QTableView*>(lctl::Grid); }

}  // namespace

class LookupDialogsTest : public QObject {
    Q_OBJECT
private slots:
    // Each row is traced against the catalogue in CUST_ID order. With one row expected, `second`
    // stays empty and is not compared.
    void searchesByKeysInEachMode_data() {
        QTest::addColumn<int>("downs");  // Down presses in the column list from the first column
        QTest::addColumn<int>("mode");   // the mode chosen with the arrow keys from "完全"
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("second");  // CUST_ID of the second row found
        QTest::newRow("exact on the name") << 1 << 0 << "大華公司" << 1 << "";
        QTest::newRow("prefix on the name") << 1 << 1 << "大" << 3 << "C002";
        QTest::newRow("contains on the name") << 1 << 2 << "同" << 2 << "D001";
        QTest::newRow("prefix on the code") << 0 << 1 << "D" << 2 << "D002";
        // On the numeric column, mode 1 compares by value instead of by prefix: 40 finds D001 with
        // 40 and D002 with 50.
        QTest::newRow("at least on a number") << 2 << 1 << "40" << 2 << "D002";
    }
    void searchesByKeysInEachMode() {
        QFETCH(int, downs);
        QFETCH(int, mode);
        QFETCH(QString, text);
        QFETCH(int, rows);
        QFETCH(QString, second);
        Catalogue c;
        std::filesystem::remove(c.fx.file("Search.ini"));
        c.fx.sql().execute("DELETE FROM CUSTOMER WHERE 1 = 0");
        {
            // A section without memory opens in exact mode on the first column.
            IniFile ini(c.fx.file("Search.ini"));
            // The file has to exist with some unrelated section: with no file at all the dialog
            // opens in contains mode, and the Right presses below would be counted from the wrong
            // button.
            ini.writeString("OTHER", "Edit", "x");
            ini.save();
        }
        lookup::LookupDialog dlg(c.ed(), c.customers());
        whileOpen([&](QDialog& d) {
            // The dialog opens in the search text; the column list is two steps back.
            QCOMPARE(focusName(), QString(lctl::Text));
            // The radio buttons count as one tab stop, so the way back is text, mode, column list.
            key(Qt::Key_Backtab);
            key(Qt::Key_Backtab);
            QCOMPARE(focusName(), QString(lctl::Column));
            for (int i = 0; i < downs; ++i) key(Qt::Key_Down);
            key(Qt::Key_Tab);
            QVERIFY(qobject_cast<QRadioButton*>(focused()));
            // Right moves both the cursor and the choice within the group, so the number of
            // presses equals the mode's id.
            for (int i = 0; i < mode; ++i) key(Qt::Key_Right);
            key(Qt::Key_Tab);
            QCOMPARE(focusName(), QString(lctl::Text));
            type(text);
            key(Qt::Key_Return);
            QCOMPARE(focusName(), QString(lctl::Grid));
            QCOMPARE(gridOf(d)->model()->rowCount(), rows);
            // Moves to the second hit, so that ValueOf() proves the accepted row is the current
            // one and not merely the first.
            if (rows > 1) key(Qt::Key_Down);
            key(Qt::Key_Return);
        });
        QVERIFY(dlg.Execute());
        if (rows > 1) QCOMPARE(QString::fromStdString(dlg.ValueOf("CUST_ID").toText()), second);
        QVERIFY(!c.fx.prompter.sawText(lookup::msg::NothingFound));
    }

    void typedSelectRunsAndAnythingElseIsRefused() {
        Catalogue c;
        // Selecting from this procedure updates every customer name, so a statement that starts
        // with SELECT can still try to write. The last check of the test shows that no name was
        // changed.
        c.fx.sql().execute(
            "CREATE OR ALTER PROCEDURE P_RENAME RETURNS (N INTEGER) AS BEGIN "
            "UPDATE CUSTOMER SET CUST_NAME = 'x'; N = ROW_COUNT; SUSPEND; END");
        lookup::LookupDialog dlg(c.ed(), c.customers());
        whileOpen([&](QDialog& d) {
            auto* memo = d.findChild<QPlainTextEdit*>(lctl::Memo);
            QCOMPARE(memo->toPlainText(), QStringLiteral("Custom.."));
            // The hint is real text in the memo until a click clears it. Mouse events go to the
            // viewport, which is the part of a scroll area that receives them.
            QTest::mouseClick(memo->viewport(), Qt::LeftButton);
            QCOMPARE(memo->toPlainText(), QString());
            QCOMPARE(focused(), memo);
            type("SELECT CUST_ID, CUST_NAME FROM CUSTOMER WHERE CUST_ID > 'C002'");
            key(Qt::Key_Tab);  // the memo passes the cursor on
            QTest::mouseClick(d.findChild<QWidget*>(lookup::msg::Search), Qt::LeftButton);
            // Codes above C002 are C003, D001 and D002.
            QCOMPARE(gridOf(d)->model()->rowCount(), 3);
            QCOMPARE(gridOf(d)->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("客戶名稱"));

            QTest::mouseClick(memo->viewport(), Qt::LeftButton);
            // With everything selected, the typed statement replaces the earlier one instead of
            // being added to it.
            memo->selectAll();
            type("SELECT N FROM P_RENAME");
            QTest::mouseClick(d.findChild<QWidget*>(lookup::msg::Search), Qt::LeftButton);
            QTest::mouseClick(memo->viewport(), Qt::LeftButton);
            memo->selectAll();
            type("SELECT CUST_ID FROM CUSTOMER FOR UPDATE");
            QTest::mouseClick(d.findChild<QWidget*>(lookup::msg::Search), Qt::LeftButton);
            QCOMPARE(gridOf(d)->model()->rowCount(), 3);  // the rows found before stay
            key(Qt::Key_Escape);
        });
        QVERIFY(!dlg.Execute());
        auto shown = c.fx.prompter.take();
        // The procedure's failure comes first, as an error; the FOR UPDATE statement is refused
        // second, with the dialog's own message.
        QCOMPARE(shown.size(), size_t(2));
        QCOMPARE(shown[0].kind, PromptKind::Error);
        QCOMPARE(QString::fromStdString(shown[1].text), QString(lookup::msg::OnlySelect));
        QCOMPARE(c.fx.sql().query("SELECT COUNT(*) FROM CUSTOMER WHERE CUST_NAME = 'x'")->value(0).toInteger(), 0);
    }

    void titleSortsAndTheIncrementalBoxFollows() {
        Catalogue c;
        RecordSet& cust = c.ed().CDS_CUST;
        // Given a record set, the dialog works on the caller's own rows: its sort order and
        // current record can be read from `cust` directly.
        lookup::LookupDialog dlg(c.ed(), c.customers(), &cust);
        whileOpen([&](QDialog& d) {
            QTableView* grid = gridOf(d);
            const int nameColumn = 1;
            // The use names its columns: the caller's record set shows under the use's titles.
            QCOMPARE(grid->model()->headerData(nameColumn, Qt::Horizontal).toString(), QStringLiteral("客戶名稱"));
            // The header's viewport takes the click, five pixels inside the left edge of the name
            // column.
            QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                              QPoint(grid->horizontalHeader()->sectionViewportPosition(nameColumn) + 5, 5));
            QCOMPARE(focusName(), QString(lctl::Incremental));
            type("新");
            // recNo() counts from 1 and grid rows from 0.
            QCOMPARE(grid->currentIndex().row(), cust.recNo() - 1);
            QCOMPARE(QString::fromStdString(cust.field("CUST_ID").text()), QStringLiteral("C003"));
            key(Qt::Key_Escape);
        });
        QVERIFY(!dlg.Execute());
        // The order chosen by the title click stays on the caller's record set even though the
        // dialog was cancelled.
        QCOMPARE(QString::fromStdString(cust.indexFieldNames()), QStringLiteral("CUST_NAME"));
    }

    void marksSeveralRowsWithShift() {
        Catalogue c;
        lookup::LookupDialog dlg(c.ed(), c.customers(true));
        whileOpen([&](QDialog& d) {
            QTableView* grid = gridOf(d);
            auto rowPoint = [grid](int row) { return grid->visualRect(grid->model()->index(row, 0)).center(); };
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rowPoint(1));
            // Rows count from 0, so a click on 1 and a Shift click on 3 mark C002, C003 and D001,
            // with the row between included.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowPoint(3));
            QCOMPARE(focusName(), QString(lctl::Grid));
            key(Qt::Key_Return);
        });
        QVERIFY(dlg.Execute());
        QCOMPARE(QString::fromStdString(dlg.SelectedValues("CUST_ID")), QStringLiteral("C002\nC003\nD001"));
    }

    void searchIniIsRememberedAcrossOpenings() {
        Catalogue c;
        std::filesystem::remove(c.fx.file("Search.ini"));
        {
            // The inner scope destroys this dialog before the second one is built, so what the
            // second shows can come only from the saved memory.
            lookup::LookupDialog dlg(c.ed(), c.customers());
            whileOpen([&](QDialog& d) {
                QVERIFY(d.findChild<QRadioButton*>()->group()->checkedId() == 2);  // no file: contains
                key(Qt::Key_Backtab);
                key(Qt::Key_Backtab);
                QCOMPARE(focusName(), QString(lctl::Column));
                key(Qt::Key_Down);  // 客戶名稱
                QTest::mouseClick(d.findChildren<QRadioButton*>().at(1), Qt::LeftButton);  // 字首
                key(Qt::Key_Tab);
                type("永和");
                // Leaving with Escape still saves the column, mode and text; nothing was searched
                // or accepted.
                key(Qt::Key_Escape);
            });
            QVERIFY(!dlg.Execute());
        }
        lookup::LookupDialog again(c.ed(), c.customers());
        whileOpen([&](QDialog& d) {
            QCOMPARE(d.findChild<QComboBox*>(lctl::Column)->currentText(), QStringLiteral("客戶名稱"));
            QCOMPARE(d.findChild<QLineEdit*>(lctl::Text)->text(), QStringLiteral("永和"));
            QCOMPARE(d.findChild<QRadioButton*>()->group()->checkedId(), 1);
            d.findChild<QLineEdit*>(lctl::Text)->setFocus();
            key(Qt::Key_Return);  // searches with what it remembered
            // Prefix mode on the name with 永和 matches 永和行 alone, which is D002.
            QCOMPARE(gridOf(d)->model()->rowCount(), 1);
            key(Qt::Key_Return);
        });
        QVERIFY(again.Execute());
        QCOMPARE(QString::fromStdString(again.ValueOf("CUST_ID").toText()), QStringLiteral("D002"));
    }

    void pickerCollectsWithEnterAndAcceptsWithF3() {
        Catalogue c;
        std::filesystem::remove(c.fx.file("Search.ini"));
        auto picker = lookup::ProductPicker::forCodeCell(c.ed(), 0, "");
        whileOpen([&](QDialog& d) {
            QCOMPARE(focusName(), QString(lctl::Text));
            // The rows are there before any search is made.
            QCOMPARE(gridOf(d)->model()->rowCount(), 4);  // merchandise only
            // Exact mode on 商品編號 from a fresh memory: a prefix needs its wildcard.
            type("P0%");
            key(Qt::Key_Return);
            QCOMPARE(focusName(), QString(lctl::Grid));
            // Enter collects the current row and steps down one, which is why a single Down below
            // skips P002.
            key(Qt::Key_Return);  // P001, then on to P002
            key(Qt::Key_Down);
            key(Qt::Key_Return);  // P003, then on to P010
            key(Qt::Key_Up);
            key(Qt::Key_Up);
            key(Qt::Key_Up);
            key(Qt::Key_Return);  // P001 again
            // A product collected twice counts twice. The text is read as a Qt property, so the
            // test need not know the widget's class.
            QCOMPARE(d.findChild<QWidget*>(lctl::PickedCount)->property("text").toString(), QStringLiteral("3"));
            key(Qt::Key_F3);
        });
        QVERIFY(picker->Execute());
        QCOMPARE(lookup::state(c.ed()).PickedCodes, (std::vector<std::string>{"P001", "P003", "P001"}));
    }

    void pickerEscCancelsAndF3WithoutCollectingTakesTheCurrentRow() {
        Catalogue c;
        auto picker = lookup::ProductPicker::forSingleSearch(c.ed(), 2);
        whileOpen([&](QDialog& d) {
            // The arrow keys have to reach the grid to move its current row.
            gridOf(d)->setFocus();
            key(Qt::Key_Down);
            key(Qt::Key_Escape);
        });
        QVERIFY(!picker->Execute());
        auto again = lookup::ProductPicker::forSingleSearch(c.ed(), 2);
        whileOpen([&](QDialog& d) {
            gridOf(d)->setFocus();
            key(Qt::Key_Down);
            key(Qt::Key_Down);
            key(Qt::Key_F3);
        });
        QVERIFY(again->Execute());
        QVERIFY(lookup::state(c.ed()).PickedCodes.empty());
        // Two Downs from P001 lead to P003, and this search hands back its barcode, not its
        // PROD_ID. The list of collected codes stays empty because Enter was never pressed.
        QCOMPARE(QString::fromStdString(lookup::state(c.ed()).PickedCode), QStringLiteral("4710003"));
    }

    /// With MORVEL_SHOTS=DIR: both dialogs grabbed at 1024 and 800 pixels wide, for looking at.
    void screenshots() {
        const QByteArray dir = qgetenv("MORVEL_SHOTS");
        if (dir.isEmpty()) QSKIP("MORVEL_SHOTS not set");
        Catalogue c;
        // Forty rows with long names and filled pack columns give the picker enough content to
        // judge its layout.
        for (int i = 0; i < 40; ++i)
            c.fx.sql().execute(
                "INSERT INTO PRODUCT (PROD_ID, PROD_BARCODE, PROD_NAME, FLAG, SALE_PRICE, NOW_QTY, PROD_SCALE, UNITNAME, "
                "PROD_ID2, PACK1_QTY, PACK1, PSALE_PRICE) VALUES (:A, :B, :C, '商品', 1280, 36, '500g*12入', '包', :A, 12, '盒', 1150)",
                {{"A", "T" + std::to_string(1000 + i)}, {"B", "47100" + std::to_string(10000000 + i)},
                 {"C", "台灣高山烏龍茶葉禮盒 " + std::to_string(i) + " 號"}});
        for (int width : {1024, 800}) {
            lookup::LookupDialog dlg(c.ed(), c.customers());
            whileOpen([&](QDialog& d) {
                // Integer arithmetic gives dialogs 921 and 720 pixels wide for the two widths.
                d.resize(width * 9 / 10, 520);
                // Gives the resized dialog time to lay itself out and repaint before it is
                // grabbed.
                QTest::qWait(50);
                QVERIFY(d.grab().save(QString("%1/lookup-%2.png").arg(QString(dir)).arg(width)));
                key(Qt::Key_Escape);
            });
            // The result is ignored: Escape closes the dialog once its picture is saved.
            dlg.Execute();
            auto picker = lookup::ProductPicker::forCodeCell(c.ed(), 0, "");
            whileOpen([&](QDialog& d) {
                d.resize(width * 9 / 10, 560);
                QTest::qWait(50);
                QVERIFY(d.grab().save(QString("%1/picker-%2.png").arg(QString(dir)).arg(width)));
                key(Qt::Key_Escape);
            });
            picker->Execute();
        }
    }
};

static RegisterUiTest<LookupDialogsTest> registered;

#include "lookup_dialogs_test.moc"
