// The line grid's cells as the clerk types into them: a refused number leaves the cell showing the
// field's value again, selected whole, so the next keys replace it; and every code, the longest a
// field holds included, is read whole in its cell, while typed and once entered, at 1024 and at 800
// pixels.
#include <QApplication>
#include <algorithm>
#include <QFontInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "GridCursor.h"
#include "OperatorKeys.h"
#include "UiTest.h"
#include "entry/GridColumns.h"
#include "lines/messages.h"
#include "platform/files/Ini.h"
#include "ui/LineGrid.h"
#include "ui/Text.h"

using namespace morvel;
using namespace morvel::test;
using namespace morvel::test::operator_keys;
using namespace morvel::test::grid_cursor;
using morvel::ui::qs;

namespace {

/// The product selection mode in Bill.ini: 3 "不分碼" takes barcodes too.
void chooseProductMode(WindowFixture& w, int mode) {
    IniFile bill(w.f.file("Bill.ini"));
    bill.writeInteger("FormMorvel", "PID_CLASS", mode);
    bill.save();
}

/// F5 and the header walk with Enter to the first code cell of a bill for C005.
bool newBillToTheCodeCell(ui::EditorWindow& w) {
    return newBillToGrid(w, QStringLiteral("C005")) && gridField(w) == "TEMPPRODID" && openCellEdit(w);
}

bool isDigits(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

/// Whether a line edit shows all of its text: it is not scrolled, with the cursor at the end of it.
bool showsWholeText(QLineEdit* edit) {
    edit->end(false);
    const int width = QFontMetrics(edit->font()).horizontalAdvance(edit->text());
    // Unscrolled, the cursor stands after the whole text; scrolled, further left than that.
    const QRect cursor = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    return cursor.center().x() >= width && cursor.right() <= edit->width();
}

}  // namespace

class GridCellsTest : public QObject {
    Q_OBJECT

private slots:
    void refusedNumberShowsTheFieldsValueSelected_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("retyped");
        QTest::addColumn<int>("leave");  // how the cell is left: Enter, Ctrl+Enter or its "…" button
        const QString notANumber = QStringLiteral("'D0003' 不是有效的數值");
        QTest::newRow("barcode scanned into 折前單價")
            << "B_PRICE" << "4700000054321" << QString::fromUtf8(lines::msg::kOutOfRange) << "25" << 0;
        QTest::newRow("code typed into 數量") << "V_QTY" << "D0003" << notANumber << "4" << 0;
        QTest::newRow("code typed into 包裝數, Ctrl+Enter") << "BOX_PACKQTY" << "D0003" << notANumber << "1" << 1;
        QTest::newRow("code typed into 包裝數, its button") << "BOX_PACKQTY" << "D0003" << notANumber << "1" << 2;
    }
    void refusedNumberShowsTheFieldsValueSelected() {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, retyped);
        QFETCH(int, leave);
        WindowFixture w(demo(), 0);
        QVERIFY(w.start());
        w.showActive();
        QVERIFY(newBillToTheCodeCell(*w.window));
        typeText(QStringLiteral("D0001"));
        key(Qt::Key_Return);
        for (int i = 0; i < 12 && gridField(*w.window) != column.toStdString(); ++i) key(Qt::Key_Tab);
        QCOMPARE(qs(gridField(*w.window)), column);
        Field& field = w.ed().CDS_SaleSub.field(column.toStdString());
        const Value before = field.value();
        QVERIFY(!before.isNull());
        // The message is a real modal box: the cell loses the focus to it, and gets it back when the
        // window is active again (the window manager's part, done here by hand offscreen).
        int shown = 0;
        w.f.prompter.onShow = [&](const PromptRecord&) {
            ++shown;
            QMessageBox box(QMessageBox::Warning, QString(), QString(), QMessageBox::Ok, w.window.get());
            QTimer::singleShot(100, &box, &QMessageBox::accept);
            box.exec();
            w.showActive();
        };
        int windows = 0;
        w.f.prompter.onWindow = [&](Window&) {
            ++windows;
            return false;
        };
        w.f.prompter.take();
        typeText(typed);
        if (leave == 0) {
            key(Qt::Key_Return);
        } else if (leave == 1) {
            key(Qt::Key_Return, Qt::ControlModifier);
        } else {
            auto* button = focused()->parentWidget()->findChild<QToolButton*>();
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QTest::qWait(200);
        QCOMPARE(windows, 0);  // a refused cell runs no button
        QCOMPARE(shown, 1);
        QVERIFY(w.saw(message.toStdString()));
        QCOMPARE(field.value().toText(), before.toText());
        QLineEdit* cell = openCellEdit(*w.window);
        QVERIFY2(cell, "the cursor stays in the refused cell");
        QCOMPARE(qs(gridField(*w.window)), column);
        QCOMPARE(cell->text(), qs(before.toText()));
        QCOMPARE(cell->selectedText(), cell->text());
        // What the clerk types now replaces the old value.
        typeText(retyped);
        key(Qt::Key_Tab);
        QCOMPARE(field.value().toNumber(), retyped.toDouble());
        QCOMPARE(shown, 1);
    }

    void everyCodeIsReadWhole_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<int>("width");
        QTest::newRow("13-digit barcode at 1024") << "" << "4712345601120" << 1024;
        QTest::newRow("longest code at 1024") << "P1234567890123456789" << "12345678901234567890" << 1024;
        QTest::newRow("longest code at 800") << "P1234567890123456789" << "12345678901234567890" << 800;
        QTest::newRow("longest code of wide letters at 800") << "WMWMWMWMWMWMWMWMWMWM" << "98765432109876543210"
                                                              << 800;
    }
    void everyCodeIsReadWhole() {
        QFETCH(QString, code);
        QFETCH(QString, barcode);
        QFETCH(int, width);
        WindowFixture w(demo(), 0);
        chooseProductMode(w, 3);
        if (!code.isEmpty())
            w.f.sql().execute("insert into PRODUCT (PROD_ID, PROD_NAME, UNITNAME, IN_PACK, SAL_PACK, PROD_BARCODE, "
                              "PSALE_PRICE, FLAG) values ('" + code.toStdString() + "', '長碼測試', '個', '個', '個', '" +
                              barcode.toStdString() + "', 10, '商品')");
        QVERIFY(w.start());
        w.window->resize(width, 700);
        w.showActive();
        QVERIFY(newBillToTheCodeCell(*w.window));
        // Typed: the whole code stays in sight as it grows, in the grid's face when it is of digits.
        const QString typed = code.isEmpty() ? barcode : code;
        ui::LineGridView* grid = w.window->lineGrid();
        for (int n = 1; n <= typed.size(); ++n) {
            typeText(typed.mid(n - 1, 1));
            QLineEdit* cell = openCellEdit(*w.window);
            QVERIFY(cell);
            QVERIFY2(showsWholeText(cell), qPrintable(cell->text() + QStringLiteral(" is cut")));
        }
        QLineEdit* cell = openCellEdit(*w.window);
        QVERIFY(cell->mapTo(w.window.get(), QPoint(cell->width(), 0)).x() <= w.window->width());
        if (isDigits(typed)) QCOMPARE(QFontInfo(cell->font()).pixelSize(), QFontInfo(grid->font()).pixelSize());
        key(Qt::Key_Return);
        Editor& e = w.ed();
        QCOMPARE(e.CDS_SaleSub.field("PROD_BARCODE").text(), barcode.toStdString());
        // Entered: the code and the barcode cells show them whole, without an ellipsis.
        const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
        for (const char* field : {"TEMPPRODID", "PROD_BARCODE"}) {
            const QModelIndex index = grid->model()->index(0, columnOf(e, field));
            const QString shown = index.data(Qt::DisplayRole).toString();
            QCOMPARE(shown, field == std::string("TEMPPRODID") ? typed : barcode);
            const QFont face = grid->figureFont(index);
            const int room = grid->columnWidth(index.column()) - 2 * margin - 1;
            QVERIFY2(QFontMetrics(face).horizontalAdvance(shown) <= room,
                     qPrintable(QStringLiteral("%1 in %2 px").arg(shown).arg(grid->columnWidth(index.column()))));
            if (isDigits(shown)) QCOMPARE(QFontInfo(face).pixelSize(), QFontInfo(grid->font()).pixelSize());
        }
        QVERIFY(!grid->grab().isNull());  // the cells' own drawing runs
    }
};

static RegisterUiTest<GridCellsTest> registerGridCellsTest;

#include "grid_cells_test.moc"
