// The operator's keys around the editor's boxes and dialogs: after a box or dialog closes the next
// key lands where the cursor was (the typed text still there, a refused text selected), F4 opens
// the picks of the customer and project boxes, Alt keys move through the bills and the lower pages,
// Qt's own buttons speak Chinese, and the status line names the bill just saved. Every key goes to
// QApplication::focusWidget().
#include <QAbstractButton>
#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>

#include "GridCursor.h"
#include "OperatorKeys.h"
#include "UiTest.h"
#include "entry/ControlNames.h"
#include "entry/Window.h"
#include "lookup/names.h"
#include "platform/files/Ini.h"
#include "platform/sys/Launcher.h"
#include "platform/sys/messages.h"
#include "ui/LineGrid.h"
#include "ui/QtPrompter.h"
#include "ui/Text.h"
#include "ui/WindowDialog.h"
#include "ui/messages.h"
#include "views/GridKeys.h"

using namespace morvel;
using namespace morvel::test;
using namespace morvel::test::operator_keys;
using namespace morvel::test::grid_cursor;
using morvel::ui::qs;

namespace {

/// F5, customer C001, Enter on to the code cell of the first line.
bool startBillToCodeCell(WindowFixture& w, const QString& customer = QStringLiteral("C001")) {
    return newBillToGrid(*w.window, customer) && gridField(*w.window) == "TEMPPRODID";
}

/// The text box that has the cursor (an editable drop-down's own box included).
QLineEdit* focusedBox() {
    if (auto* c = qobject_cast<QComboBox*>(focused()); c && c->isEditable()) return c->lineEdit();
    return qobject_cast<QLineEdit*>(focused());
}

/// Every warning or error the editor shows opens the real message box over the window (the
/// product's own, with its cursor handling), closed with Enter from the focus as the clerk does;
/// `texts` collects what they said.
void showBoxesForReal(WindowFixture& w, ui::QtPrompter& real, std::vector<std::string>& texts) {
    real.setParent(w.window.get());
    w.f.prompter.onShow = [&real, &texts](const PromptRecord& r) {
        if (r.kind != PromptKind::Warning && r.kind != PromptKind::Error) return;
        texts.push_back(r.text);
        whenDialogOpens([] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); });
        if (r.kind == PromptKind::Error) real.error(r.text);
        else real.warning(r.text);
    };
}

}  // namespace

class DialogKeysTest : public QObject {
    Q_OBJECT
private slots:
    /// F4 on a half-typed code opens the picker with it as the search text; after Esc the code cell's
    /// editor is open again with the text in it, and the next keys finish the code.
    void cancelledPickLeavesTheTypedCodeInTheOpenCell() {
        WindowFixture w(demo(), 0);
        QVERIFY(w.start());
        w.showActive();
        std::string searched;
        w.f.prompter.onWindow = [&](Window& win) {
            searched = win.controls.at(lookup::ctl::Text).text;
            ui::showWindow(win, w.window.get());
            return true;
        };
        QVERIFY(startBillToCodeCell(w));
        typeText(QStringLiteral("D00"));
        whenDialogOpens([] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
        key(Qt::Key_F4);
        QApplication::processEvents();
        // The window system gives the window back when it likes; the operator's next key comes later.
        QVERIFY(QTest::qWaitForWindowActive(w.window.get(), 1000));
        QTest::qWait(20);
        QCOMPARE(searched, std::string("D00"));
        QVERIFY2(inGrid(*w.window), qPrintable("after the picker the cursor is in " + focusName()));
        QCOMPARE(gridField(*w.window), std::string("TEMPPRODID"));
        QVERIFY2(focusedBox(), qPrintable("the code cell's editor is open again, not " + focusName()));
        QCOMPARE(focusedBox()->text(), QStringLiteral("D00"));
        typeText(QStringLiteral("01"));
        key(Qt::Key_Return);
        QCOMPARE(w.ed().CDS_SaleSub.field("PROD_ID").text(), std::string("D0001"));
        w.f.prompter.onWindow = nullptr;
    }

    /// F4 in the code cell of a 1024-pixel window: the picker shows each row's code, barcode, name and
    /// price without scrolling sideways.
    void pickerShowsThePriceWithoutScrolling() {
        WindowFixture w(demo(), 0);
        QVERIFY(w.start());
        w.window->resize(1024, 768);
        w.showActive();
        w.window->resize(1024, 768);
        QApplication::processEvents();
        QString why = QStringLiteral("no picker");
        w.f.prompter.onWindow = [&](Window& win) {
            ui::showWindow(win, w.window.get());
            return true;
        };
        QVERIFY(startBillToCodeCell(w));
        whenDialogOpens([&] {
            auto* grid = QApplication::activeModalWidget()->findChild<QTableView*>(QString::fromLatin1(lookup::ctl::Grid));
            if (!grid) return;
            const auto* model = grid->model();
            int price = -1;
            for (int c = 0; c < model->columnCount(); ++c)
                if (model->headerData(c, Qt::Horizontal).toString() == QStringLiteral("定價")) price = c;
            why = price < 0 ? QStringLiteral("no 定價 column")
                  : grid->columnViewportPosition(price) + grid->columnWidth(price) > grid->viewport()->width()
                      ? QStringLiteral("定價 ends at %1 px, the rows show %2 px")
                            .arg(grid->columnViewportPosition(price) + grid->columnWidth(price))
                            .arg(grid->viewport()->width())
                      : QString();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        key(Qt::Key_F4);
        QApplication::processEvents();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        w.f.prompter.onWindow = nullptr;
    }

    /// A refusal told in a real message box: once it is closed with Enter, the cursor is back in the
    /// refused box with its whole text selected, so the correction replaces it.
    void refusalBoxGivesTheCursorBackWithTheTextSelected_data() {
        QTest::addColumn<bool>("inGridCell");
        QTest::addColumn<bool>("quantityCell");  // in the quantity cell of a line with a product
        QTest::addColumn<QString>("wrong");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("kept");  // what the box shows after the refusal
        QTest::newRow("customer box") << false << false << "NOSUCH" << "C001" << "";
        QTest::newRow("code cell") << true << false << "NOSUCH" << "D0001" << "NOSUCH";
        // A number cell takes back the value its field kept.
        QTest::newRow("quantity cell, not a number") << true << true << "ZZZ9" << "4" << "1";
    }
    void refusalBoxGivesTheCursorBackWithTheTextSelected() {
        QFETCH(bool, inGridCell);
        QFETCH(bool, quantityCell);
        QFETCH(QString, wrong);
        QFETCH(QString, right);
        QFETCH(QString, kept);
        WindowFixture w(demo(), 0);
        QVERIFY(w.start());
        w.showActive();
        ui::QtPrompter real;
        std::vector<std::string> boxes;
        showBoxesForReal(w, real, boxes);
        if (inGridCell) {
            QVERIFY(startBillToCodeCell(w));
            if (quantityCell) {
                typeText(QStringLiteral("D0001"));
                for (int i = 0; i < 8 && gridField(*w.window) != "V_QTY"; ++i) key(Qt::Key_Return);
                QCOMPARE(gridField(*w.window), std::string("V_QTY"));
                QCOMPARE(boxes.size(), size_t(0));
            }
        } else {
            key(Qt::Key_F5);
            QVERIFY(enterUntil(QStringLiteral("CDS_SaleMaster.CUST_ID")));
        }
        typeText(wrong);
        key(Qt::Key_Return);
        QApplication::processEvents();
        QCOMPARE(boxes.size(), size_t(1));
        QVERIFY2(focusedBox(), qPrintable("after the box the cursor is in " + focusName()));
        if (inGridCell) QVERIFY(inGrid(*w.window));
        else QCOMPARE(focusName(), QStringLiteral("CDS_SaleMaster.CUST_ID"));
        QCOMPARE(focusedBox()->text(), kept);
        QCOMPARE(focusedBox()->selectedText(), kept);
        typeText(right);
        QCOMPARE(focusedBox()->text(), right);
        if (quantityCell) {
            key(Qt::Key_Return);
            QCOMPARE(boxes.size(), size_t(1));
            RecordSet& lines = w.ed().CDS_SaleSub;
            QCOMPARE(lines.valueAt(0, lines.field("V_QTY").index()).toText(), right.toStdString());
        }
        w.f.prompter.onShow = nullptr;
    }

    /// A code the customer may not be sold (its stop list) cancels the line it was typed into; when
    /// the box closes the cursor is in the code cell of a line to enter, not on a stored line with no
    /// cell open, so the next scan is not lost.
    void refusedCodeThatCancelsItsLineLeavesACodeCellToTypeIn() {
        WindowFixture w(demo(), 0);
        QVERIFY(w.start());
        w.showActive();
        ui::QtPrompter real;
        std::vector<std::string> boxes;
        showBoxesForReal(w, real, boxes);
        QVERIFY(startBillToCodeCell(w, QStringLiteral("C003")));
        typeText(QStringLiteral("D0001"));
        for (int i = 0; i < 8 && gridField(*w.window) != "V_QTY"; ++i) key(Qt::Key_Return);
        typeText(QStringLiteral("2"));
        key(Qt::Key_Return);
        QCOMPARE(gridField(*w.window), std::string("TEMPPRODID"));
        typeText(QStringLiteral("F0001"));  // on C003's stop list
        key(Qt::Key_Return);
        QApplication::processEvents();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get(), 1000));
        QTest::qWait(20);
        QVERIFY2(boxes == std::vector<std::string>{"商品停止出貨該客戶..!"}, qPrintable(QString::fromStdString(boxes.empty() ? "no box" : boxes.front() + " (" + std::to_string(boxes.size()) + ")")));
        QVERIFY2(inGrid(*w.window) && focusedBox(), qPrintable("after the box the cursor is in " + focusName()));
        QCOMPARE(gridField(*w.window), std::string("TEMPPRODID"));
        typeText(QStringLiteral("D0002"));
        key(Qt::Key_Return);
        RecordSet& lines = w.ed().CDS_SaleSub;
        QCOMPARE(lines.recordCount(), 2);
        QCOMPARE(lines.valueAt(0, lines.field("PROD_ID").index()).toText(), std::string("D0001"));
        QCOMPARE(lines.valueAt(1, lines.field("PROD_ID").index()).toText(), std::string("D0002"));
        w.f.prompter.onShow = nullptr;
    }

    /// F4 in the customer box opens the customer pick, F4 in 專案代號 the project pick; a cancelled
    /// pick leaves what was typed in the box, the cursor there.
    void f4InTheCustomerAndProjectBoxesOpensTheirPicks() {
        WindowFixture w(demo(), 0);
        QVERIFY(w.start());
        w.showActive();
        std::vector<std::string> opened;
        w.f.prompter.onWindow = [&](Window& win) {
            opened.push_back(win.caption());
            // The real dialog, left with Esc.
            whenDialogOpens([] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
            ui::showWindow(win, w.window.get());
            return true;
        };
        key(Qt::Key_F5);
        QVERIFY(enterUntil(QStringLiteral("CDS_SaleMaster.CUST_ID")));
        typeText(QStringLiteral("C0"));
        key(Qt::Key_F4);
        QCOMPARE(opened.size(), size_t(1));
        QCOMPARE(focusName(), QStringLiteral("CDS_SaleMaster.CUST_ID"));
        QVERIFY(focusedBox());
        // The box's own completion may run ahead of the typing: the typed part stays.
        QVERIFY2(focusedBox()->text().startsWith(QStringLiteral("C0")), qPrintable(focusedBox()->text()));
        QVERIFY2(w.f.prompter.take().empty(), "the half-typed code is not refused before the pick");
        QVERIFY2(w.ed().CDS_SaleMaster.field("CUST_ID").text().empty(), "a cancelled pick takes no customer");
        QVERIFY(QTest::qWaitForWindowActive(w.window.get(), 1000));
        QTest::qWait(20);
        QCOMPARE(focusName(), QStringLiteral("CDS_SaleMaster.CUST_ID"));
        QVERIFY(w.ed().CDS_SaleMaster.field("CUST_ID").text().empty());
        typeText(QStringLiteral("01"));
        QVERIFY(enterUntil(QStringLiteral("CDS_SaleMaster.PROJ_ID")));
        key(Qt::Key_F4);
        QCOMPARE(opened.size(), size_t(2));
        QCOMPARE(focusName(), QStringLiteral("CDS_SaleMaster.PROJ_ID"));
        QCOMPARE(w.ed().CDS_SaleMaster.field("CUST_ID").text(), std::string("C001"));
        w.f.prompter.onWindow = nullptr;
    }

    /// The customer pick opens with the cursor in its search text; Enter there searches; Tab out of
    /// the match mode searches but accepts nothing, the dialog stays open.
    void pickDialogStartsInItsSearchTextAndTabNeverAccepts() {
        WindowFixture w(demo(), 0);
        QVERIFY(w.start());
        w.showActive();
        bool accepted = false;
        QString startedIn, afterTab;
        bool openAfterTab = false;
        w.f.prompter.onWindow = [&](Window& win) {
            whenDialogOpens([&] {
                startedIn = focused()->objectName();
                key(Qt::Key_Backtab);  // into the match mode
                key(Qt::Key_Tab);      // and out again, to the search text
                afterTab = focused()->objectName();
                openAfterTab = QApplication::activeModalWidget() != nullptr;
                key(Qt::Key_Escape);
            });
            ui::showWindow(win, w.window.get());
            accepted = win.accepted();
            return true;
        };
        key(Qt::Key_F5);
        QVERIFY(enterUntil(QStringLiteral("CDS_SaleMaster.CUST_ID")));
        key(Qt::Key_F4);
        QCOMPARE(startedIn, QString(lookup::ctl::Text));
        QCOMPARE(afterTab, QString(lookup::ctl::Text));
        QVERIFY(openAfterTab);
        QVERIFY(!accepted);
        QVERIFY(w.ed().CDS_SaleMaster.field("CUST_ID").text().empty());
        QCOMPARE(focusName(), QStringLiteral("CDS_SaleMaster.CUST_ID"));
        w.f.prompter.onWindow = nullptr;
    }

    /// Alt+Home, Alt+PgDn, Alt+End, Alt+PgUp move through the bills as 首筆, 次筆, 末筆, 前筆; Alt+1..3
    /// show the lower pages.
    void altKeysMoveThroughTheBillsAndTheLowerPages() {
        WindowFixture w({}, 3);
        QVERIFY(w.start());
        w.showActive();
        RecordSet& m = w.ed().CDS_SaleMaster;
        auto id = [&] { return m.field("MASTERBILLID").text(); };
        key(Qt::Key_End, Qt::AltModifier);
        QCOMPARE(id(), std::string("S0003"));
        key(Qt::Key_Home, Qt::AltModifier);
        QCOMPARE(id(), std::string("S0001"));
        key(Qt::Key_PageDown, Qt::AltModifier);
        QCOMPARE(id(), std::string("S0002"));
        key(Qt::Key_PageUp, Qt::AltModifier);
        QCOMPARE(id(), std::string("S0001"));
        key(Qt::Key_PageUp, Qt::AltModifier);  // at the first bill: the guard holds
        QCOMPARE(id(), std::string("S0001"));
        // While a bill is entered the list stays where it is.
        key(Qt::Key_F5);
        key(Qt::Key_End, Qt::AltModifier);
        QCOMPARE(m.state(), DataSetState::Insert);
        key(Qt::Key_F9);
        for (int page : {2, 0, 1}) {
            key(static_cast<Qt::Key>(Qt::Key_1 + page), Qt::AltModifier);
            QCOMPARE(w.window->lowerPages()->currentIndex(), page);
        }
    }

    /// With "存檔後新增" ticked the status line names the bill just saved while the next one begins.
    void statusLineNamesTheBillJustSaved() {
        WindowFixture w(demo(), 0);
        {
            IniFile ini(w.f.file("Bill.ini"));
            ini.writeBool("FormMorvel", "post_insert", true);
            ini.save();
        }
        QVERIFY(w.start());
        w.showActive();
        QVERIFY(startBillToCodeCell(w));
        typeText(QStringLiteral("D0001"));
        key(Qt::Key_Return);
        key(Qt::Key_F8);
        QCOMPARE(w.ed().CDS_SaleMaster.state(), DataSetState::Insert);
        auto q = w.f.sql().query("select max(MASTERBILLID) from SAL_MASTER");
        const std::string saved = q->text(0);
        QVERIFY(!saved.empty());
        auto* note = w.window->findChild<QLabel*>(QStringLiteral("Lbl_SavedBill"));
        QVERIFY(note);
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), qs(uimsg::kSavedBill + saved));
        key(Qt::Key_F9);
        QVERIFY(!note->isVisible());
    }

    /// Batch copy marks customers in two columns titled 客戶編號 and 客戶名稱.
    void batchCopyListsCustomersUnderTheirTitles() {
        WindowFixture w(demo(), 0);
        QVERIFY(w.start());
        w.showActive();
        QStringList titles;
        w.f.prompter.onWindow = [&](Window& win) {
            whenDialogOpens([&] {
                auto* grid = QApplication::activeModalWidget()->findChild<QTableView*>(lookup::ctl::Grid);
                for (int c = 0; grid && c < grid->model()->columnCount(); ++c)
                    if (!grid->isColumnHidden(c)) titles << grid->model()->headerData(c, Qt::Horizontal).toString();
                auto* column = QApplication::activeModalWidget()->findChild<QComboBox*>(lookup::ctl::Column);
                for (int i = 0; column && i < column->count(); ++i) titles << column->itemText(i);
                key(Qt::Key_Escape);
            });
            ui::showWindow(win, w.window.get());
            return true;
        };
        QVERIFY(w.window->actionFor(qs(caption::BatchCopy)));
        w.window->actionFor(qs(caption::BatchCopy))->trigger();
        QCOMPARE(titles, (QStringList{"客戶編號", "客戶名稱", "客戶編號", "客戶名稱"}));
        w.f.prompter.onWindow = nullptr;
    }

    /// Qt's own buttons and dialogs are in Traditional Chinese; a file without a viewer is told in
    /// The open and save dialogs start in the working folder, not in the folder the host was
    /// started from; Esc there cancels.
    void fileDialogsStartInTheWorkingFolder_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("open") << false;
        QTest::newRow("save") << true;
    }
    void fileDialogsStartInTheWorkingFolder() {
        QFETCH(bool, save);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QVERIFY(QDir::current() != QDir(home.path()));
        QWidget over;
        over.show();
        QVERIFY(QTest::qWaitForWindowExposed(&over));
        ui::QtPrompter real;
        real.setParent(&over);
        real.setStartFolder(home.path());
        QString shown;
        whenDialogOpens([&] {
            if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
                shown = d->directory().absolutePath();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        const auto chosen = save ? real.saveFile("", "*.txt") : real.openFile("", "*.txt");
        QVERIFY(!chosen);
        QCOMPARE(shown, QDir(home.path()).absolutePath());
    }

    /// Chinese too.
    void standardButtonsAndOwnTextsSpeakChinese() {
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Ok)->text(), QStringLiteral("確定"));
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
        QFileDialog files(nullptr, QStringLiteral("匯出單據"));
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.setAcceptMode(QFileDialog::AcceptSave);
        QStringList english;
        for (auto* b : files.findChildren<QAbstractButton*>())
            if (b->text().contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}")))) english << b->text();
        for (auto* l : files.findChildren<QLabel*>())
            if (l->text().contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}")))) english << l->text();
        QVERIFY2(english.isEmpty(), qPrintable(english.join(QLatin1Char('|'))));
        // The file list's kind of a folder, which Qt's own set leaves in English.
        QCOMPARE(QAbstractFileIconProvider().type(QFileInfo(QStringLiteral("/tmp"))), QStringLiteral("資料夾"));

        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", "/nonexistent");
        QString said;
        try {
            HostLauncher("/tmp").openForOperator("/tmp/bill.pdf");
        } catch (const std::exception& e) {
            said = QString::fromUtf8(e.what());
        }
        qputenv("PATH", path);
        QVERIFY2(said.startsWith(QString::fromUtf8(sysmsg::kCannotOpen)), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("xdg-open")), qPrintable(said));
    }
};

static RegisterUiTest<DialogKeysTest> registerDialogKeysTest;

#include "dialog_keys_test.moc"
