// A clerk entering bills one after another in the line grid, every key sent to the focused widget:
// each bill's first line starts in its code cell, Enter in or right of the stop-entry column goes to
// the next line's code while typing there edits the cell, F12 and Ctrl+Delete, the totals strip
// following the line being typed, a scanner's burst, and how many keys a bill and a line take.
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QLineEdit>
#include <QTest>

#include "GridCursor.h"
#include "OperatorKeys.h"
#include "UiTest.h"
#include "entry/ControlNames.h"
#include "entry/GridColumns.h"
#include "lines/Lines.h"
#include "platform/files/Ini.h"
#include "platform/recordset/DisplayFormat.h"
#include "ui/LineGrid.h"
#include "ui/Text.h"
#include "ui/TotalsStrip.h"

using namespace morvel;
using namespace morvel::test;
using namespace morvel::test::operator_keys;
using namespace morvel::test::grid_cursor;
using morvel::ui::qs;

namespace {

/// A cell editor of the grid has the cursor.
bool cellOpen(ui::EditorWindow& w) { return openCellEdit(w) != nullptr; }

/// The cursor is in the code cell with its editor open, ready for a code.
bool inOpenCodeCell(ui::EditorWindow& w) {
    return inGrid(w) && gridField(w) == "TEMPPRODID" && cellOpen(w);
}

/// Counts the operator's keys; a typed text (a code, a quantity) counts as one.
struct Keys {
    int count = 0;
    void press(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        ++count;
        key(k, mods);
    }
    void type(const QString& text) {
        ++count;
        typeText(text);
    }
};

/// The stop-entry column and the product selection mode the clerk chose, in Bill.ini.
void choose(WindowFixture& w, int stopColumn, int productMode = 0) {
    IniFile bill(w.f.file("Bill.ini"));
    bill.writeInteger("FormMorvel", "SUBGRID_INDEX", stopColumn);
    bill.writeInteger("FormMorvel", "PID_CLASS", productMode);
    bill.save();
}

/// Sends key presses the way a scanner's burst arrives: all of them already waiting in the event
/// queue, each delivered to whatever has the focus when its turn comes, ahead of anything the
/// editor queues while handling the ones before.
class KeyBurst : public QObject {
public:
    void post(const QString& text) {
        for (QChar c : text) {
            const bool enter = c == QLatin1Char('\n');
            QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, enter ? Qt::Key_Return : c.unicode(),
                                                            Qt::NoModifier, enter ? QString() : QString(c)));
        }
    }
    bool event(QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return QObject::event(e);
        auto* k = static_cast<QKeyEvent*>(e);
        QKeyEvent copy(QEvent::KeyPress, k->key(), k->modifiers(), k->text());
        if (QWidget* w = QApplication::focusWidget()) QApplication::sendEvent(w, &copy);
        else ++lost;
        return true;
    }
    int lost = 0;
};

}  // namespace

class LineEntryTest : public QObject {
    Q_OBJECT

    /// The window on the folder with the stop-entry column `stop`, a new bill for C005 walked into
    /// the grid.
    static bool startInTheGrid(WindowFixture& w, int stop) {
        choose(w, stop);
        if (!w.start()) return false;
        w.showActive();
        return newBillToGrid(*w.window, QStringLiteral("C005"));
    }

    /// Types a product code and walks on with Enter to its quantity.
    static bool codeToQuantity(ui::EditorWindow& w, const QString& code) {
        typeText(code);
        for (int i = 0; i < 10 && gridField(w) != "V_QTY"; ++i) key(Qt::Key_Return);
        return gridField(w) == "V_QTY";
    }

    static ui::TotalsStrip* strip(ui::EditorWindow& w) { return w.findChild<ui::TotalsStrip*>(); }

private slots:
    void everyNewBillStartsInTheCodeCell_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("cancelled with F9") << false;
        QTest::newRow("saved with 存檔後新增") << true;
    }
    void everyNewBillStartsInTheCodeCell() {
        QFETCH(bool, save);
        WindowFixture w(demo(), 0);
        {
            IniFile bill(w.f.file("Bill.ini"));
            bill.writeBool("FormMorvel", "post_insert", save);  // "存檔後新增"
            bill.save();
        }
        QVERIFY(w.start());
        w.showActive();
        const int before = w.savedBills();
        for (int bill = 1; bill <= 3; ++bill) {
            const QString at = QStringLiteral("bill %1: ").arg(bill);
            if (save && bill > 1) {
                // The saved bill's successor is already begun: the walk starts at its date box.
                QVERIFY2(w.ed().CDS_SaleMaster.state() == DataSetState::Insert, qPrintable(at + "no new bill"));
                key(Qt::Key_Return);
                key(Qt::Key_Return);
                typeText(QStringLiteral("C005"));
                for (int i = 0; i < 30 && !inGrid(*w.window); ++i) key(Qt::Key_Return);
            } else {
                QVERIFY(newBillToGrid(*w.window, QStringLiteral("C005")));
            }
            QVERIFY2(inOpenCodeCell(*w.window), qPrintable(at + "cursor in " + qs(gridField(*w.window))));
            QVERIFY2(w.ed().CDS_SaleSub.recordCount() == 1, qPrintable(at + "one line, the one being entered"));
            // The code typed goes into the code and nowhere else.
            typeText(QStringLiteral("D0003"));
            key(Qt::Key_Return);
            QCOMPARE(w.ed().CDS_SaleSub.field("PROD_ID").text(), std::string("D0003"));
            // The clerk wanders right before finishing the bill, as the drift showed.
            key(Qt::Key_Tab);
            key(Qt::Key_Tab);
            if (save) {
                w.f.prompter.take();
                key(Qt::Key_F8);
                for (const auto& p : w.f.prompter.shown) qInfo("F8: %s", p.text.c_str());
                QVERIFY2(w.savedBills() == before + bill, qPrintable(at + "not saved"));
            } else {
                key(Qt::Key_F9);
            }
        }
    }

    void enterInOrPastTheStopColumnGoesToTheNextCodeAndTypingEditsTheCell() {
        WindowFixture w(demo(), 0);
        QVERIFY(startInTheGrid(w, gridcol::V_QTY));
        QVERIFY(codeToQuantity(*w.window, QStringLiteral("D0001")));
        typeText(QStringLiteral("3"));
        // Tab walks on past the stop-entry column; a price typed there keeps every digit.
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        QCOMPARE(gridField(*w.window), std::string("B_PRICE"));
        typeText(QStringLiteral("25"));
        QVERIFY2(inGrid(*w.window) && gridField(*w.window) == "B_PRICE", "typing right of the stop column stays");
        key(Qt::Key_Return);
        QVERIFY2(inOpenCodeCell(*w.window), "Enter right of the stop column goes to the next line's code");
        QCOMPARE(w.ed().CDS_SaleSub.recNo(), 2);
        QCOMPARE(w.ed().CDS_SaleSub.valueAt(0, w.ed().CDS_SaleSub.field("B_PRICE").index()).toNumber(), 25.0);
        QCOMPARE(w.ed().CDS_SaleSub.valueAt(0, w.ed().CDS_SaleSub.field("V_QTY").index()).toNumber(), 3.0);
    }

    void f12GoesFromTheHeaderToTheLineBeingEntered() {
        WindowFixture w(demo(), 0);
        QVERIFY(w.start());
        w.showActive();
        key(Qt::Key_F5);
        key(Qt::Key_Return);
        key(Qt::Key_Return);
        typeText(QStringLiteral("C005"));
        w.f.prompter.take();
        key(Qt::Key_F12);
        for (const auto& p : w.f.prompter.shown) qInfo("F12: %s", p.text.c_str());
        QVERIFY2(inOpenCodeCell(*w.window), qPrintable("F12 from the customer box ends in " + focusName() + " " + qs(gridField(*w.window))));
        QCOMPARE(w.ed().CDS_SaleMaster.field("CUST_NAME").text().empty(), false);
        typeText(QStringLiteral("D0001"));
        key(Qt::Key_Return);
        // Back to the header and F12 again: the line has a code, so a new one begins below it.
        w.window->findControl(QStringLiteral("CDS_SaleMaster.SECBILLID"))->setFocus();
        QApplication::processEvents();
        QCOMPARE(focusName(), QStringLiteral("CDS_SaleMaster.SECBILLID"));
        key(Qt::Key_F12);
        QVERIFY(inOpenCodeCell(*w.window));
        QCOMPARE(w.ed().CDS_SaleSub.recordCount(), 2);
        QCOMPARE(w.ed().CDS_SaleSub.recNo(), 2);
        // Its code still empty: F12 from the header comes back to it, not to a third line.
        w.window->findControl(QStringLiteral("CDS_SaleMaster.SECBILLID"))->setFocus();
        QApplication::processEvents();
        key(Qt::Key_F12);
        QVERIFY(inOpenCodeCell(*w.window));
        QCOMPARE(w.ed().CDS_SaleSub.recordCount(), 2);
    }

    void ctrlDeleteDeletesTheLineWithTheCellOpen() {
        WindowFixture w(demo(), 0);
        QVERIFY(startInTheGrid(w, gridcol::V_QTY));
        for (const char* code : {"D0001", "D0002"}) {
            QVERIFY(codeToQuantity(*w.window, QString::fromLatin1(code)));
            typeText(QStringLiteral("2"));
            key(Qt::Key_Return);
        }
        key(Qt::Key_Up);  // onto D0002
        key(Qt::Key_Return);  // its name cell
        key(Qt::Key_Return);
        typeText(QStringLiteral("7"));  // a cell editor is open with text typed
        QVERIFY(cellOpen(*w.window));
        const std::string current = w.ed().CDS_SaleSub.field("PROD_ID").text();
        const std::string other = current == "D0001" ? "D0002" : "D0001";
        // No keeps the line and what was typed.
        w.f.prompter.take();
        key(Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY2(w.saw("Delete record?"), "the grid's own question is asked");
        QCOMPARE(w.ed().CDS_SaleSub.recordCount(), 2);
        QVERIFY(cellOpen(*w.window));
        w.f.prompter.queue("Yes");
        key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(w.ed().CDS_SaleSub.recordCount(), 1);
        QCOMPARE(w.ed().CDS_SaleSub.valueAt(0, w.ed().CDS_SaleSub.field("PROD_ID").index()).toText(), other);
        QVERIFY(inGrid(*w.window));
    }

    void totalsStripFollowsTheLineBeingTyped() {
        WindowFixture w(demo(), 0);
        QVERIFY(startInTheGrid(w, gridcol::V_QTY));
        ui::TotalsStrip* s = strip(*w.window);
        QVERIFY(s);
        QVERIFY2(s->text().startsWith(QStringLiteral("筆數 0 ")), qPrintable(s->text()));
        typeText(QStringLiteral("D0001"));
        key(Qt::Key_Return);
        // The line is not posted yet, and the strip already counts it at its price.
        Editor& e = w.ed();
        QVERIFY(e.CDS_SaleSub.isEditing());
        const double price = e.CDS_SaleSub.field("V_PRICE").number();
        QVERIFY(price > 0);
        auto expected = [&](double amount) {
            const double sub = lines::roundTotal(e, amount);
            const double tax = lines::roundTotal(e, sub * e.settings.TAX_SAL);
            return sub + tax;
        };
        auto total = [&] { return s->findChild<QLabel*>(QStringLiteral("total"))->text(); };
        QCOMPARE(total(), qs(formatForDisplay(Value(expected(price)), FieldType::Number,
                                              e.CDS_SaleMaster.field("TOTAL_MONEY").displayFormat)));
        QVERIFY(s->text().startsWith(QStringLiteral("筆數 1 ")));
        for (int i = 0; i < 10 && gridField(*w.window) != "V_QTY"; ++i) key(Qt::Key_Return);
        typeText(QStringLiteral("40"));
        key(Qt::Key_Return);
        // Posted: the strip and the header's totals agree, the words included.
        QCOMPARE(total(), qs(formatForDisplay(e.CDS_SaleMaster.field("TOTAL_MONEY").value(), FieldType::Number,
                                              e.CDS_SaleMaster.field("TOTAL_MONEY").displayFormat)));
        QCOMPARE(e.CDS_SaleMaster.field("TOTAL_MONEY").number(), expected(40 * price));
        QVERIFY2(s->text().endsWith(qs(lines::chineseMoney(expected(40 * price))) + QStringLiteral("元整")),
                 qPrintable(s->text()));
        // The strip stands under the grid, whichever lower page is shown and at 800 pixels.
        w.window->resize(800, 600);
        for (int page = 0; page < w.window->lowerPages()->count(); ++page) {
            w.window->lowerPages()->setCurrentIndex(page);
            QTest::qWait(30);  // the figures' new widths reach the strip's layout
            QVERIFY(s->isVisible());
            const QPoint top = s->mapTo(w.window.get(), QPoint(0, 0));
            const QPoint gridBottom = w.window->lineGrid()->mapTo(w.window.get(), QPoint(0, w.window->lineGrid()->height()));
            QVERIFY2(top.y() >= gridBottom.y() && top.y() - gridBottom.y() < 12, "directly under the grid");
            for (QLabel* l : s->findChildren<QLabel*>())
                QVERIFY2(l->width() >= l->sizeHint().width() && l->mapTo(s, QPoint(l->width(), 0)).x() <= s->width(),
                         qPrintable(QStringLiteral("%1 is cut: %2 of %3 at %4 in %5").arg(l->text()).arg(l->width()).arg(l->sizeHint().width()).arg(l->mapTo(s, QPoint(0,0)).x()).arg(s->width())));
        }
    }

    void scannerBurstGivesOneLinePerScan() {
        WindowFixture w(demo(), 0);
        choose(w, gridcol::TEMPPRODID, 3);
        QVERIFY(w.start());
        w.showActive();
        key(Qt::Key_F5);
        key(Qt::Key_Return);
        key(Qt::Key_Return);
        typeText(QStringLiteral("C005"));
        key(Qt::Key_F12);
        QVERIFY(inOpenCodeCell(*w.window));
        auto barcodes = w.f.sql().query(
            "select first 25 PROD_BARCODE, PROD_ID from PRODUCT where char_length(PROD_BARCODE) = 13 order by PROD_ID");
        QStringList scans, products;
        for (; !barcodes->eof(); barcodes->next()) {
            scans << qs(barcodes->text(0));
            products << qs(barcodes->text(1));
        }
        QCOMPARE(scans.size(), 25);
        w.f.prompter.take();
        KeyBurst burst;
        burst.post(scans.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        QTRY_VERIFY_WITH_TIMEOUT(w.ed().CDS_SaleSub.recordCount() >= 26 || !w.f.prompter.shown.empty(), 20000);
        QApplication::processEvents();
        QCOMPARE(burst.lost, 0);
        QVERIFY2(w.f.prompter.shown.empty(), w.f.prompter.shown.empty() ? "" : w.f.prompter.shown[0].text.c_str());
        RecordSet& lines = w.ed().CDS_SaleSub;
        QCOMPARE(lines.recordCount(), 26);  // and the next one open for the next scan
        QStringList got;
        for (int row = 0; row < 25; ++row) got << qs(lines.valueAt(row, lines.field("PROD_ID").index()).toText());
        QCOMPARE(got, products);
        QVERIFY(inOpenCodeCell(*w.window));
        QVERIFY(lines.field("TEMPPRODID").text().empty());
    }

    /// The keys of the quick path on the demo folder, counted as the clerk presses them.
    void keyboardFigures_data() {
        QTest::addColumn<int>("stop");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("boxShow");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("quantity");  // empty: the scan alone
        QTest::addColumn<int>("keys");          // the code included
        QTest::newRow("typed line") << int(gridcol::V_QTY) << 0 << "0" << "D0001" << "3" << 1 + 6;
        QTest::newRow("typed line, box columns hidden") << int(gridcol::V_QTY) << 0 << "1" << "D0002" << "3" << 1 + 4;
        QTest::newRow("scanned line") << int(gridcol::TEMPPRODID) << 3 << "0" << "4712345601120" << "" << 2;
    }
    void keyboardFigures() {
        QFETCH(int, stop);
        QFETCH(int, mode);
        QFETCH(QString, boxShow);
        QFETCH(QString, code);
        QFETCH(QString, quantity);
        QFETCH(int, keys);
        InitOptions o = demo();
        o.settings["BOX_SHOW"] = boxShow.toStdString();
        WindowFixture w(o, 0);
        choose(w, stop, mode);
        QVERIFY(w.start());
        w.showActive();
        Keys bill;
        bill.press(Qt::Key_F5);
        bill.press(Qt::Key_Return);
        bill.press(Qt::Key_Return);
        bill.type(QStringLiteral("C005"));
        bill.press(Qt::Key_Return);
        bill.press(Qt::Key_F12);
        QVERIFY(inOpenCodeCell(*w.window));
        QVERIFY(bill.count <= 6);

        Keys line;
        line.type(code);
        if (!quantity.isEmpty()) {
            for (int i = 0; i < 10 && gridField(*w.window) != "V_QTY"; ++i) line.press(Qt::Key_Return);
            line.type(quantity);
        }
        line.press(Qt::Key_Return);
        QVERIFY(inOpenCodeCell(*w.window));
        QCOMPARE(w.ed().CDS_SaleSub.recNo(), 2);
        QCOMPARE(line.count, keys);
        const RecordSet& s = w.ed().CDS_SaleSub;
        QVERIFY(!s.valueAt(0, s.field("PROD_ID").index()).toText().empty());
        if (!quantity.isEmpty()) QCOMPARE(s.valueAt(0, s.field("V_QTY").index()).toNumber(), 3.0);
        qInfo("%s: %d keys to the first code cell, %d keys a line", QTest::currentDataTag(), bill.count, line.count);
    }
};

static RegisterUiTest<LineEntryTest> registerLineEntryTest;

#include "line_entry_test.moc"
