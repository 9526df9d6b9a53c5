// Every figure of the line grid is read whole: a quantity, a price or an amount as large as a bill may
// hold fits its column, drawn smaller when it must be, never cut or ended with an ellipsis.
#include <QFontMetrics>
#include <QStyle>
#include <QTest>

#include "OperatorKeys.h"
#include "UiTest.h"
#include "ui/LineGrid.h"
#include "ui/Text.h"

using namespace morvel;
using namespace morvel::test;
using morvel::ui::qs;

class GridFiguresTest : public QObject {
    Q_OBJECT

private slots:
    void largestFiguresFitTheirColumns_data() {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<int>("width");
        // Line and bill stay inside ±2,147,483,647 with the tax added.
        QTest::newRow("large quantity at 1024") << 1.0 << -2045000000.0 << 1024;
        QTest::newRow("large price at 1024") << -2045000000.99 << 1.0 << 1024;
        QTest::newRow("large price at 800") << 2045000000.99 << 1.0 << 800;
    }
    void largestFiguresFitTheirColumns() {
        QFETCH(double, price);
        QFETCH(double, quantity);
        QFETCH(int, width);
        WindowFixture w(operator_keys::demo(), 0);
        QVERIFY(w.start());
        w.window->resize(width, 700);
        w.window->show();
        Editor& e = w.ed();
        QVERIFY(e.key("F5"));
        QVERIFY(e.run([&] {
            e.CDS_SaleMaster.field("CUST_ID").setText("C005");
            RecordSet& s = e.CDS_SaleSub;
            s.append();
            s.field("TEMPPRODID").setText("D0001");
            s.field("B_PRICE").setNumber(price);
            s.field("V_QTY").setNumber(quantity);
            s.post();
        }));
        QApplication::processEvents();
        ui::LineGridView* grid = w.window->lineGrid();
        const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
        int figures = 0;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            const FieldType type = e.CDS_SaleSub.field(e.gridColumns[static_cast<size_t>(c)].field).type();
            if (grid->isColumnHidden(c) || (type != FieldType::Number && type != FieldType::Integer)) continue;
            ++figures;
            const QModelIndex cell = grid->model()->index(0, c);
            const int room = grid->columnWidth(c) - 2 * margin - 1;
            // The line's own figure in the face it is drawn in, and the largest the column may hold.
            const QString shown = cell.data(Qt::DisplayRole).toString();
            const QString widest = grid->widestFigure(c);
            const QFont faces[] = {grid->figureFont(cell), ui::fitFont(grid->font(), widest, room)};
            const QString texts[] = {shown, widest};
            for (int i = 0; i < (widest.isEmpty() ? 1 : 2); ++i) {
                QVERIFY2(QFontMetrics(faces[i]).horizontalAdvance(texts[i]) <= room,
                         qPrintable(QStringLiteral("%1 in column %2 (%3 px)").arg(texts[i]).arg(c).arg(grid->columnWidth(c))));
                QVERIFY2(faces[i].pixelSize() >= 7, qPrintable(texts[i]));
            }
        }
        QVERIFY(figures >= 8);
        // The amount is shown in full, in the grid's own face when it fits.
        const int amt = [&] {
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                if (e.gridColumns[static_cast<size_t>(c)].field == "AMT") return c;
            return -1;
        }();
        const QModelIndex amount = grid->model()->index(0, amt);
        QVERIFY2(amount.data(Qt::DisplayRole).toString().remove(QLatin1Char(',')).startsWith(
                     QString::number(price * quantity, 'f', 0).left(5)),
                 qPrintable(amount.data(Qt::DisplayRole).toString()));
        QVERIFY(!grid->grab().isNull());  // the figures' own drawing runs
    }
};

static RegisterUiTest<GridFiguresTest> registerGridFiguresTest;

#include "grid_figures_test.moc"
