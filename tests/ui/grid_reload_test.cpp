// The line grid reloaded under the operator's cursor (a line started or dropped while a cell editor
// is open) follows the record set: the cell editor taken away never moves the lines back to the
// first one, which would cancel the line just started and lose the one under it.
#include <QApplication>
#include <QTest>

#include "GridCursor.h"
#include "OperatorKeys.h"
#include "UiTest.h"
#include "entry/GridColumns.h"
#include "platform/files/Ini.h"
#include "ui/LineGrid.h"

using namespace morvel;
using namespace morvel::test;
using namespace morvel::test::operator_keys;
using namespace morvel::test::grid_cursor;

class GridReloadTest : public QObject {
    Q_OBJECT

    /// A new bill for C005 walked into the grid with Enter, the quantity as the stop-entry column.
    static bool startInTheGrid(WindowFixture& w) {
        IniFile bill(w.f.file("Bill.ini"));
        bill.writeInteger("FormMorvel", "SUBGRID_INDEX", gridcol::V_QTY);
        bill.save();
        if (!w.start()) return false;
        w.showActive();
        return newBillToGrid(*w.window, QStringLiteral("C005"));
    }

    /// Types a code, walks on to its quantity, types it and ends the line with Enter.
    static bool enterLine(ui::EditorWindow& w, const QString& code, const QString& quantity) {
        typeText(code);
        for (int i = 0; i < 10 && gridField(w) != "V_QTY"; ++i) key(Qt::Key_Return);
        if (gridField(w) != "V_QTY") return false;
        typeText(quantity);
        key(Qt::Key_Return);
        return gridField(w) == "TEMPPRODID";
    }

    static QString prodId(Editor& e, int row) {
        return QString::fromStdString(e.CDS_SaleSub.valueAt(row, e.CDS_SaleSub.field("PROD_ID").index()).toText());
    }

private slots:
    void f12FromAStoredLinesCellStartsALineBelowIt() {
        WindowFixture w(demo(), 0);
        QVERIFY(startInTheGrid(w));
        Editor& e = w.ed();
        QVERIFY(enterLine(*w.window, QStringLiteral("D0001"), QStringLiteral("3")));
        // A second line typed and deleted with its cell open: the cursor is back in the first
        // line's code cell, its editor open.
        typeText(QStringLiteral("D0002"));
        key(Qt::Key_Return);
        w.f.prompter.queue("Yes");
        key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(e.CDS_SaleSub.recordCount(), 1);
        QVERIFY(openCellEdit(*w.window));
        w.f.prompter.take();
        key(Qt::Key_F12);
        for (const auto& p : w.f.prompter.shown) qInfo("F12: %s", p.text.c_str());
        QVERIFY2(w.f.prompter.shown.empty(), "F12 shows nothing");
        QCOMPARE(e.CDS_SaleSub.recordCount(), 2);
        QCOMPARE(prodId(e, 0), QStringLiteral("D0001"));
        QCOMPARE(e.CDS_SaleSub.recNo(), 2);
        QCOMPARE(gridField(*w.window), std::string("TEMPPRODID"));
        QVERIFY(openCellEdit(*w.window));
    }
};

static RegisterUiTest<GridReloadTest> registerGridReloadTest;

#include "grid_reload_test.moc"
