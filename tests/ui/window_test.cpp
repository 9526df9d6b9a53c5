// The window's own behaviour: the browse right at opening, the close question, the width rule, the
// follow-up page, the line grid's columns, and the map of pages, menus and captions.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "UiTest.h"
#include "entry/ControlNames.h"
#include "platform/files/Ini.h"
#include "ui/LineGrid.h"
#include "ui/Text.h"

using namespace morvel;
using namespace morvel::test;

namespace {

// One character per model column in model order, '1' for shown and '0' for hidden, so a whole
// layout compares as one string. "11100..." means columns 0 to 2 are shown and 3 and 4 are hidden.
// A column inserted in the model shifts each later position in the expected strings.
QString visibleColumns(ui::EditorWindow& w) {
    QString s;
    for (int c = 0; c < w.lineGrid()->model()->columnCount(); ++c) s += w.lineGrid()->isColumnHidden(c) ? '0' : '1';
    return s;
}

// Separators come out as "-", so a comparison covers the grouping and the order of a menu as well
// as its captions. Texts are taken as they are, with their & mnemonics and any trailing blank.
QStringList menuCaptions(QMenu* m) {
    QStringList out;
    for (QAction* a : m->actions()) out << (a->isSeparator() ? QString("-") : a->text());
    return out;
}

}  // namespace

// Each test builds its own WindowFixture, so no bill, setting or preference carries over from one
// to the next. Whatever the start itself has to see, such as rights, settings, Bill.ini or table
// rows, is put in place before start().
class WindowTest : public QObject {
    Q_OBJECT
private slots:
    // A refused start must stop early: start() returns false after exactly one message, and no
    // bill data is open behind it.
    void withoutBrowseRightNothingLoadsAndWindowCloses() {
        WindowFixture w(withoutRights({"S_BROWSE"}));
        QVERIFY(!w.start());
        const auto shown = w.f.prompter.take();
        QCOMPARE(shown.size(), size_t(1));
        QCOMPARE(shown[0].kind, PromptKind::Message);
        QCOMPARE(QString::fromStdString(shown[0].text), QStringLiteral("權限不足"));
        QVERIFY(!w.ed().CDS_SaleMaster.active());
        // The line set may be closed or open without rows; either counts as nothing loaded.
        QVERIFY(!w.ed().CDS_SaleSub.active() || w.ed().CDS_SaleSub.isEmpty());
        QVERIFY(w.window->isHidden());
        QCOMPARE(w.window->result(), int(QDialog::Rejected));
    }

    // An empty key leaves the window browsing, and an empty answer queues nothing for the
    // prompter. The only rows that stay open are those answered No; browsing closes without a
    // question.
    void closeAsksOnlyWhileABillIsPending_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");
        QTest::newRow("browsing") << "" << "" << false << true;
        QTest::newRow("inserting, No") << "F5" << "No" << true << false;
        QTest::newRow("inserting, Yes") << "F5" << "Yes" << true << true;
        QTest::newRow("editing, No") << "F7" << "No" << true << false;
        QTest::newRow("editing, Yes") << "F7" << "Yes" << true << true;
    }
    // Each row brings the window into its state by key, queues the answer, closes, and then checks
    // four things: the return value of close(), the prompts shown, the visibility and the
    // preferences file.
    void closeAsksOnlyWhileABillIsPending() {
        QFETCH(QString, key);
        QFETCH(QString, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        WindowFixture w;
        // Only the close writes the preferences back: start from a folder without them.
        {
            IniFile bill(w.f.file("Bill.ini"));
            bill.eraseSection("FormMorvel");
            bill.save();
        }
        QVERIFY(w.start());
        // Shown first, because the visibility check after the close would pass for a window that
        // had never been on screen.
        w.window->show();
        if (!key.isEmpty()) w.window->pressKey(key);
        // Taken after the key and before the close, so a refused close can be compared with the
        // state the key produced, Insert or Edit alike.
        const auto state = w.ed().CDS_SaleMaster.state();
        if (!answer.isEmpty()) w.f.prompter.queue(answer.toStdString());
        // Drops the prompts shown so far, so the count below covers the close alone. The answer
        // queued just above survives this: the Yes rows still close.
        w.f.prompter.take();

        // QWidget::close() returns false when the close event is ignored, which is how a No
        // reaches the caller.
        QCOMPARE(w.window->close(), closed);

        const auto shown = w.f.prompter.take();
        // The cast gives both sides the type size_t, as QCOMPARE wants equal types.
        QCOMPARE(shown.size(), size_t(asked ? 1 : 0));
        if (asked) {
            QCOMPARE(shown[0].kind, PromptKind::Question);
            QCOMPARE(QString::fromStdString(shown[0].text), QStringLiteral("單據位存檔是否離開. now?"));
        }
        QCOMPARE(w.window->isVisible(), !closed);
        // Staying keeps the pending bill as it was; leaving writes the preferences.
        if (!closed) QCOMPARE(w.ed().CDS_SaleMaster.state(), state);
        // Reads the file afresh from disk. The section was erased before start(), so the key can
        // only be there if this close wrote it: "editing, No" expects it absent, "editing, Yes"
        // expects it present.
        QCOMPARE(IniFile(w.f.file("Bill.ini")).hasKey("FormMorvel", "SUBGRID_INDEX"), closed);
    }

    // The toolbar's close action must ask the same question as close(). The first trigger finds no
    // answer and leaves the window open with the bill pending; the second one finds Yes and closes
    // it.
    void closeButtonTakesTheSamePath() {
        WindowFixture w;
        QVERIFY(w.start());
        w.window->show();
        w.window->pressKey("F5");
        w.window->actionFor("關閉")->trigger();  // no answer queued: No
        QVERIFY(w.window->isVisible());
        w.f.prompter.queue("Yes");
        w.window->actionFor("關閉")->trigger();
        QVERIFY(!w.window->isVisible());
    }

    // The limit is 850: at 849 the memo is hidden and the first lower page is in front, at 850 the
    // memo shows and the history page is in front. A change of the limit needs both neighbouring
    // rows changed.
    void widthDecidesMemoAndLowerPage_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("memo");
        QTest::addColumn<QString>("page");
        QTest::newRow("800") << 800 << false << "基本資料";
        QTest::newRow("849") << 849 << false << "基本資料";
        QTest::newRow("850") << 850 << true << "歷史資料";
        QTest::newRow("1024") << 1024 << true << "歷史資料";
    }
    void widthDecidesMemoAndLowerPage() {
        QFETCH(int, width);
        QFETCH(bool, memo);
        QFETCH(QString, page);
        WindowFixture w;
        QVERIFY(w.start());
        w.window->show();
        // Start from the other side, with another page chosen by hand.
        w.window->resize(memo ? 800 : 1024, 768);
        // Page 1 is one that no row expects, so the final page can only come from the second
        // resize. It is chosen after the first resize, which crosses the limit and may pick a page
        // itself. For the row 850 the path is 800, page 1, 850, history page.
        w.window->lowerPages()->setCurrentIndex(1);
        w.window->resize(width, 768);
        QCoreApplication::processEvents();
        // Guards the row itself: if a minimum size kept the window wider than asked, the checks
        // below would test another width.
        QCOMPARE(w.window->width(), width);
        // isHidden() reports the control's own hidden state, whereas isVisible() would also depend
        // on its parents being on screen.
        QCOMPARE(!w.window->findControl(ctl::InfoMemo)->isHidden(), memo);
        QCOMPARE(w.window->lowerPages()->tabText(w.window->lowerPages()->currentIndex()), page);
    }

    // Enter moves the cursor forward from a header box and Escape takes it back to the same box.
    void enterAndEscapeWalkTheHeader() {
        WindowFixture w;
        QVERIFY(w.start());
        w.showActive();
        w.ed().key("F7");
        // The consignee boxes take the cursor only while the "指定寄貨" group is ticked.
        w.ed().controls.at(ctl::ShipTo).checked = true;
        // Setting the flag in the controls does not run the change handler, so the test runs the
        // one registered for this control by hand, as a click on the group would.
        QVERIFY(w.ed().run(w.ed().controls.onChange.at(ctl::ShipTo)));
        auto* name = w.window->findChild<QLineEdit*>(QStringLiteral("CDS_SaleMaster.INVOICE_NUM"));
        QVERIFY(name);
        name->setFocus();
        // Focus may arrive only after events are processed, so this waits for it instead of
        // testing once.
        QTRY_VERIFY(name->hasFocus());
        QTest::keyClick(name, Qt::Key_Return);
        QWidget* next = QApplication::focusWidget();
        QVERIFY(next && next != name);
        // The key goes to the box that Enter reached, since Escape has to act from where the
        // cursor now is.
        QTest::keyClick(next, Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(name));
        // QDialog closes on Escape by default, so the header has to take the key before the dialog
        // sees it.
        QVERIFY2(w.window->isVisible(), "Escape in the header does not close the window");
    }

    // The list holds each different follow-up text once: three rows with two texts give 2 entries.
    // A row added later appears only when the page is shown again.
    void followUpListIsReadEachTimeItsPageShows() {
        WindowFixture w;
        auto note = [&](const char* id, const char* text) {
            w.f.sql().execute("insert into CUST_SRVINFO (SOURCE_ID, SOURCE_FLAG, NEXT_PROCE) values (:ID, 'G', :T)",
                              {{"ID", Value(id)}, {"T", Value(text)}});
        };
        note("S1", "回電");
        note("S2", "回電");
        note("S3", "送樣品");
        QVERIFY(w.start());
        auto* list = qobject_cast<QListWidget*>(w.window->findControl(ctl::FollowUpList));
        QVERIFY(list);
        QTabWidget* pages = w.window->mainPages();
        pages->setCurrentIndex(2);
        QCOMPARE(pages->tabText(2), QStringLiteral("再洽資料"));
        QCOMPARE(list->count(), 2);
        note("S4", "報價");
        pages->setCurrentIndex(0);
        // Leaving the page does not read the table: the new text is stored, yet the list still has
        // 2 entries. Coming back makes it 3.
        QCOMPARE(list->count(), 2);
        pages->setCurrentIndex(2);
        QCOMPARE(list->count(), 3);
    }

    void gridColumnsFollowSettingsAndInputMode_data() {
        QTest::addColumn<QString>("boxShow");
        QTest::addColumn<QString>("itemCountShow");
        QTest::addColumn<int>("viewMode");
        QTest::addColumn<QString>("visible");
        // Columns: 序 code name pack boxes count unit qty unit price-before discount price amount free
        // list warehouse margin scale barcode remark serial.
        QTest::newRow("defaults") << "0" << "1" << 0 << "111110011111111111111";
        // BOX_SHOW 1 hides positions 3 and 4, pack and boxes; the values 0 and 2 used in the other
        // rows show them.
        QTest::newRow("BOX_SHOW 1") << "1" << "1" << 0 << "111000011111111111111";
        // Only ITEMCOUNT_SHOW 0 shows positions 5 and 6, count and its unit. An empty setting
        // behaves like 1 and hides them, as the next row checks.
        QTest::newRow("ITEMCOUNT_SHOW 0") << "0" << "0" << 0 << "111111111111111111111";
        QTest::newRow("ITEMCOUNT_SHOW empty") << "0" << "" << 0 << "111110011111111111111";
        // Fresh mode hides positions 9 to 16, from the price before discount to the margin, on top
        // of what the two settings decide.
        QTest::newRow("fresh mode") << "0" << "1" << 1 << "111110011000000001111";
        QTest::newRow("fresh mode, both shown") << "2" << "0" << 1 << "111111111000000001111";
    }
    void gridColumnsFollowSettingsAndInputMode() {
        QFETCH(QString, boxShow);
        QFETCH(QString, itemCountShow);
        QFETCH(int, viewMode);
        QFETCH(QString, visible);
        InitOptions o;
        o.settings["BOX_SHOW"] = boxShow.toStdString();
        o.settings["ITEMCOUNT_SHOW"] = itemCountShow.toStdString();
        WindowFixture w(o);
        // The input mode is a saved preference, so it must be in Bill.ini before start() reads it.
        IniFile ini(w.f.file("Bill.ini"));
        ini.writeInteger("FormMorvel", "VIEW_MODE", viewMode);
        ini.save();
        QVERIFY(w.start());
        // Checked first, because the layout strings are positional and each has 21 characters.
        QCOMPARE(w.window->lineGrid()->model()->columnCount(), 21);
        QCOMPARE(visibleColumns(*w.window), visible);
    }

    void switchingInputModeShowsAndHidesColumns() {
        WindowFixture w;
        QVERIFY(w.start());
        w.window->show();
        QWidget* mode = w.window->findControl(ctl::ViewMode);
        auto radios = mode->findChildren<QRadioButton*>();
        QCOMPARE(radios.size(), 2);
        QCOMPARE(radios[1]->text(), QStringLiteral("生鮮"));
        // The mouse clicks need the radio buttons on screen, so their lower page is opened first.
        w.window->lowerPages()->setCurrentIndex(1);
        QTest::mouseClick(radios[1], Qt::LeftButton);
        QCOMPARE(visibleColumns(*w.window), QStringLiteral("111110011000000001111"));
        QTest::mouseClick(radios[0], Qt::LeftButton);
        // The price before discount stays hidden once the fresh mode hid it.
        QCOMPARE(visibleColumns(*w.window), QStringLiteral("111110011011111111111"));
        // The preference follows the click back to the first button, though the columns do not
        // return fully to the default layout.
        QCOMPARE(w.ed().prefs.VIEW_MODE, 0);
    }

    // Pins the captions and order of pages and menus. The comparison is exact: a lost mnemonic or
    // the trailing blank after one of the edit captions would fail it.
    void windowMapHasEveryPageAndMenu() {
        WindowFixture w;
        QVERIFY(w.start());
        ui::EditorWindow& win = *w.window;
        QCOMPARE(win.windowTitle(), QStringLiteral("銷售單據維護"));
        QTabWidget* main = win.mainPages();
        QCOMPARE(main->count(), 3);
        QCOMPARE(main->tabText(0), QStringLiteral("基本模式(&X)"));
        QCOMPARE(main->tabText(1), QStringLiteral("傳票資料"));
        QCOMPARE(main->tabText(2), QStringLiteral("再洽資料"));
        QTabWidget* lower = win.lowerPages();
        QCOMPARE(lower->count(), 3);
        QCOMPARE(lower->tabText(0), QStringLiteral("基本資料"));
        QCOMPARE(lower->tabText(1), QStringLiteral("介面設定"));
        QCOMPARE(lower->tabText(2), QStringLiteral("歷史資料"));
        QCOMPARE(menuCaptions(win.menu(Menu::OtherFunctions)),
                 QStringList({"歷史售價", "批次複製", "-", "配送單匯出", "再洽事項", "-", "盤點訂購匯入", "匯出單據",
                              "前台轉入", "-", "條碼輔助列印"}));
        QCOMPARE(menuCaptions(win.menu(Menu::Search)), QStringList({"主檔查詢", "子檔查詢", "篩選查詢"}));
        QCOMPARE(menuCaptions(win.menu(Menu::Approve)), QStringList({"批次覆核"}));
        QCOMPARE(menuCaptions(win.menu(Menu::Grid)), QStringList({"新增明細", "刪除明細", "取消編輯"}));
        QCOMPARE(menuCaptions(win.menu(Menu::Code)), QStringList({"單品查詢", "包裝查詢", "歷史商品"}));
        QCOMPARE(menuCaptions(win.menu(Menu::Note)), QStringList({"複製", "貼上"}));
        QCOMPARE(menuCaptions(win.menu(Menu::Edit)), QStringList({"剪下(&T)", "複製(&C) ", "貼上(&P)"}));
        // Menu items whose work no folder has registered are shown disabled.
        for (QAction* a : win.menu(Menu::OtherFunctions)->actions())
            if (!a->isSeparator() && !w.ed().hasAction(captionedAction(a->text().toStdString()))) QVERIFY(!a->isEnabled());
    }

    // The scan is P2's barcode with "-7" behind it, so finding P2 also shows that the suffix does
    // not spoil the lookup. Losing the focus must not count as Enter, or a click elsewhere would
    // add a line.
    void freshGoodsBoxAddsALineOnEnterOnly() {
        WindowFixture w;
        w.f.sql().execute("insert into PRODUCT (PROD_ID, PROD_NAME, UNITNAME, IN_PACK, SAL_PACK, PROD_BARCODE, "
                          "PSALE_PRICE, STOCK_QTY) values ('P2', '香蕉', '串', '串', '串', '4710000000001', 50, 'N')");
        QVERIFY(w.start());
        w.ed().prefs.PID_CLASS = 3;  // codes resolve by barcode too
        w.showActive();
        w.ed().key("F5");
        auto* fresh = w.window->findChild<QLineEdit*>(QString::fromLatin1(ctl::FreshCode));
        auto* other = w.window->findChild<QLineEdit*>(QStringLiteral("CDS_SaleMaster.INVOICE_NUM"));
        QVERIFY(fresh && other);
        QTest::mouseClick(fresh, Qt::LeftButton);
        QTRY_VERIFY(fresh->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), "4710000000001-7");
        // A click elsewhere leaves the scan in the box unhandled.
        QTest::mouseClick(other, Qt::LeftButton);
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(w.ed().CDS_SaleSub.recordCount(), 0);
        QCOMPARE(fresh->text(), QStringLiteral("4710000000001-7"));
        // Enter in the box adds the line.
        QTest::mouseClick(fresh, Qt::LeftButton);
        QTRY_VERIFY(fresh->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Exactly one line, although the box has lost and regained the focus with the same scan in
        // it.
        QCOMPARE(w.ed().CDS_SaleSub.recordCount(), 1);
        QCOMPARE(QString::fromStdString(w.ed().CDS_SaleSub.field("PROD_ID").text()), QStringLiteral("P2"));
        // The box is emptied once its line is added, so a second Enter has no old scan to repeat.
        QCOMPARE(fresh->text(), QString());
    }

    // Moves to the changed bill and back, to show that the text boxes, radio groups and tick box
    // follow the current record.
    void headerControlsShowTheCurrentBill() {
        WindowFixture w;
        w.f.sql().execute("update SAL_MASTER set CUST_NAME = '大同商行', TAX_KIND = '1', FR_FLAG = '郵寄', "
                          "SEND_YN = 'Y' where MASTERBILLID = 'S0002'");
        QVERIFY(w.start());
        w.window->actionFor("次筆")->trigger();
        // A missing box gives "<missing>" instead of an empty text, so the last check, which
        // expects an empty name, cannot pass because the box is gone.
        auto text = [&](const char* name) {
            auto* e = w.window->findChild<QLineEdit*>(QString::fromLatin1(name));
            return e ? e->text() : QStringLiteral("<missing>");
        };
        QCOMPARE(text("CDS_SaleMaster.MASTERBILLID"), QStringLiteral("S0002"));
        QCOMPARE(text("CDS_SaleMaster.CUST_NAME"), QStringLiteral("大同商行"));
        // Gives the caption of the ticked button in a group, or an empty text if none is ticked.
        // The stored value need not be the caption: TAX_KIND '1' shows as 內含, while FR_FLAG stores
        // 郵寄 itself.
        auto checked = [&](const char* name) {
            QWidget* box = w.window->findChild<QWidget*>(QString::fromLatin1(name));
            for (auto* r : box->findChildren<QRadioButton*>())
                if (r->isChecked()) return r->text();
            return QString();
        };
        QCOMPARE(checked("CDS_SaleMaster.TAX_KIND"), QStringLiteral("內含"));
        QCOMPARE(checked("CDS_SaleMaster.FR_FLAG"), QStringLiteral("郵寄"));
        QVERIFY(w.window->findChild<QCheckBox*>("CDS_SaleMaster.SEND_YN")->isChecked());
        // The first bill has no customer name, so the name of S0002 must disappear from the box.
        w.window->actionFor("首筆")->trigger();
        QCOMPARE(text("CDS_SaleMaster.CUST_NAME"), QString());
    }
};

static RegisterUiTest<WindowTest> registerWindowTest;

#include "window_test.moc"
