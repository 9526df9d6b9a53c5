// Every header box and total box shows its value whole: bill, source and other numbers of 20
// characters at 1024 pixels, and the largest amounts the totals allow (±2,147,483,647) at 1024 and
// at 800 pixels, where a box too narrow for its amount shrinks its font rather than cut digits.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "UiTest.h"
#include "ui/Text.h"
#include "views/history.h"

using namespace morvel;
using namespace morvel::test;

namespace {

/// Whether the box shows all of its text in the room its frame leaves.
bool showsWhole(QLineEdit* e, QString* why) {
    // Measured in the font the box has at this moment, so a box that has shrunk its font is judged
    // by the smaller digits.
    const int need = QFontMetrics(e->font()).horizontalAdvance(e->text());
    const int room = e->contentsRect().width() - 6;
    if (need <= room) return true;
    *why = QStringLiteral("%1 needs %2 px for \"%3\", has %4").arg(e->objectName()).arg(need).arg(e->text()).arg(room);
    return false;
}

// For a combo box the text sits in its inner line edit. The result is null when no such control
// exists or the combo is not editable, so callers check it before use.
QLineEdit* boxOf(ui::EditorWindow& w, const char* name) {
    QWidget* c = w.findChild<QWidget*>(QString::fromLatin1(name));
    if (auto* combo = qobject_cast<QComboBox*>(c)) return combo->lineEdit();
    return qobject_cast<QLineEdit*>(c);
}

InitOptions operatorDemo() {
    InitOptions o;
    o.demo = true;
    return o;
}

}  // namespace

class BoxWidthsTest : public QObject {
    Q_OBJECT
private slots:
    void longestValuesShowWhole_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("1024 pixels") << 1024;
        QTest::newRow("800 pixels") << 800;
    }
    void longestValuesShowWhole() {
        QFETCH(int, width);
        // Zero fixture bills, so the long row inserted below does not stand among S0001 and its
        // followers.
        WindowFixture w({}, 0);
        w.f.sql().execute(
            "insert into SAL_MASTER (MASTERBILLID, BILL_DATE, CUST_ID, AGREE, SOURCEID, SECBILLID, HOME_BILLID, PROJ_ID, "
            "REC_PHONE, BUSINESS_NUM, INVOICE_NUM, TOTAL_AMT, TOTAL_TAX, TOTAL_MONEY, SURPLUS, NOW_REC, FR_AMT, "
            "TFREE_AMT, TOTAL_DISCOUNT2) values ('S2027010300010000123', '2027/01/03', 'C001', 'N', "
            "'O2008020500010000456', 'V2027010300099999888', 'H2027010300012345678', 'P2027010300012345678', "
            "'02-2700334312345678', '8709968100', 'AB12345678', 2147483647, -2147483647, -2147483647, 2147483647, "
            "-2147483647, 2147483647, -2147483647, 2147483647)");
        QVERIFY(w.start());
        w.window->resize(width, 768);
        w.showActive();
        // Resized again because showing the window may change its size. The width is then
        // compared, since a window whose minimum size is larger would silently stay wider than 800
        // and the narrow case would test nothing.
        w.window->resize(width, 768);
        QApplication::processEvents();
        QCOMPARE(w.window->width(), width);
        // The totals are checked at both widths and the number boxes only from 1024 up: 9 boxes at
        // 800 pixels, 18 at 1024. Negative amounts are the longest, as -2,147,483,647 takes 14
        // characters.
        const std::vector<const char*> totals = {
            "CDS_SaleMaster.TOTAL_AMT", "CDS_SaleMaster.TOTAL_TAX", "CDS_SaleMaster.TOTAL_MONEY",
            "CDS_SaleMaster.SURPLUS", "CDS_SaleMaster.NOW_REC", "CDS_SaleMaster.FR_AMT",
            "CDS_SaleMaster.TFREE_AMT", "CDS_SaleMaster.TOTAL_DISCOUNT2", "CDS_SaleMaster.TOTAL_AMT.2"};
        std::vector<const char*> boxes = totals;
        if (width >= 1024)
            for (const char* b : {"CDS_SaleMaster.MASTERBILLID", "CDS_SaleMaster.SOURCEID", "CDS_SaleMaster.SECBILLID",
                                  "CDS_SaleMaster.HOME_BILLID", "CDS_SaleMaster.PROJ_ID", "CDS_SaleMaster.REC_PHONE",
                                  "CDS_SaleMaster.BUSINESS_NUM", "CDS_SaleMaster.INVOICE_NUM", "CDS_SaleMaster.CUST_ID"})
                boxes.push_back(b);
        // The first page is brought up and the pending events are handled before measuring, so
        // that the widths read below are those of a finished layout.
        w.window->lowerPages()->setCurrentIndex(0);
        QApplication::processEvents();
        for (const char* name : boxes) {
            QLineEdit* e = boxOf(*w.window, name);
            QVERIFY2(e, name);
            // An empty box would pass the width check whatever its size.
            QVERIFY2(!e->text().isEmpty(), name);
            QString why;
            QVERIFY2(showsWhole(e, &why), qPrintable(why));
        }
        // Proves that the box holds the full amount with its separators, and not some shorter text
        // that fits easily. The stored value is negative; the search leaves the sign out.
        QVERIFY(boxOf(*w.window, "CDS_SaleMaster.TOTAL_MONEY")->text().contains(QStringLiteral("2,147,483,647")));
        // The list of source numbers is wide enough for a whole number.
        auto* source = w.window->findChild<QComboBox*>(QStringLiteral("CDS_SaleMaster.SOURCEID"));
        QVERIFY(source->view()->minimumWidth() >= QFontMetrics(source->font()).horizontalAdvance(QStringLiteral("O2008020500010000456")));
        // With any other elide mode a list entry that is too long would be shortened with dots.
        QCOMPARE(source->view()->textElideMode(), Qt::ElideNone);
    }

    /// The customer's recent sales under the lines show each bill number, code and amount whole.
    void historyGridShowsNumbersWhole() {
        WindowFixture w(operatorDemo(), 0);
        w.f.sql().execute(
            "insert into SAL_MASTER (MASTERBILLID, BILL_DATE, CUST_ID, AGREE, FLAG) values "
            "('S2027010300010000123', '2027/01/02', 'C001', 'N', '銷貨')");
        w.f.sql().execute(
            "insert into SAL_SUB (MASTERBILLID, CUST_ID, BILL_DATE, FLAG, TEMPPRODID, PROD_ID, PROD_NAME, V_QTY, V_UNIT, "
            "B_PRICE, AMT, KEYINTIME) values ('S2027010300010000123', 'C001', '2027/01/02', '銷貨', 'D0001', 'D0001', "
            "'無糖綠茶', 123456, '瓶', 1234567.5, 2147483647, '2027/01/02 10:00:00')");
        QVERIFY(w.start());
        w.window->resize(1024, 768);
        w.showActive();
        w.window->lowerPages()->setCurrentIndex(2);
        RecordSet& m = w.ed().CDS_SaleMaster;
        RecordSet& l = w.ed().CDS_SaleSub;
        QVERIFY(w.ed().key("F5"));
        // The list depends on the customer and the product of the current line, so both are set
        // before the refresh. C001 and D0001 match the sale inserted above.
        QVERIFY(w.ed().run([&] {
            m.field("CUST_ID").setText("C001");
            l.append();
            l.field("TEMPPRODID").setText("D0001");
            views::refreshRecentSales(w.ed());  // as the grid's keys do when the line changes
        }));
        QApplication::processEvents();
        auto* grid = w.window->findChild<QTableView*>(QStringLiteral("Grid_History"));
        QVERIFY(grid);
        // Without a row, index(0, c) is invalid and gives empty text, which would fit every
        // column.
        QVERIFY2(grid->model()->rowCount() >= 1, "the earlier sale is shown");
        const QFontMetrics fm(grid->font());
        bool sawBill = false;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            const QString text = grid->model()->index(0, c).data().toString();
            if (text == QStringLiteral("S2027010300010000123")) sawBill = true;
            if (text == QStringLiteral("無糖綠茶")) continue;  // names keep their width
            // Only the first row is measured. The text needs 8 pixels to spare: in a column of 140
            // pixels a text of 132 passes and one of 133 fails.
            QVERIFY2(fm.horizontalAdvance(text) + 8 <= grid->columnWidth(c),
                     qPrintable(QStringLiteral("column %1 cuts \"%2\"").arg(c).arg(text)));
        }
        // Shows that the measured row was the inserted sale, and so that its 20-character number
        // was among the texts checked.
        QVERIFY(sawBill);
        w.ed().key("F9");
    }
};

static RegisterUiTest<BoxWidthsTest> registerBoxWidthsTest;

#include "box_widths_test.moc"
