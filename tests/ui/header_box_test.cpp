// The header's boxes in the window: the customer box (upper case, its list, its pick dialog, its
// exit), the salesperson list loaded when it first drops down, the consignee group and the note menu.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

#include "UiTest.h"
#include "entry/ControlNames.h"
#include "entry/Window.h"
#include "../header/CountingHeaderSteps.h"
#include "header/messages.h"

using namespace morvel;
using namespace morvel::test;

namespace {

// Stores customer C100 and its salesperson E001 in the constructor, before a test calls start(),
// so the window finds them when it loads. The names, address and closing day here are what the
// tests later expect in the header, so change both together.
struct HeaderWindow : WindowFixture {
    HeaderWindow() {
        f.sql().execute("insert into EMPLOYEE (EMPLOYEE_ID, EMPLOYEE_NAME) values ('E001', '王大明')");
        f.sql().execute("insert into CUSTOMER (CUST_ID, CUST_NAME, TAX_KIND, PRICE_FLAG, SALES_ID, FREI_ADD, "
                        "CLOSE_ACCDATE) values ('C100', '大同商行有限公司台北總公司', '1', '2', 'E001', '台北市1號', 25)");
    }
    QComboBox* customerBox() { return qobject_cast<QComboBox*>(window->findControl(ctl::CustomerBox)); }
    QString boxText(const char* name) {
        auto* e = qobject_cast<QLineEdit*>(window->findControl(name));
        return e ? e->text() : QStringLiteral("<none>");
    }
    /// Types into the focused widget, then Tab out of it.
    void typeAndLeave(const QString& text) {
        // Needs a widget that already has the focus, so callers set it and wait for it first. The
        // focus is looked up again for the Tab, in case typing moved it.
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
};

// The tests share no state: each builds its own HeaderWindow, and those that edit the bill press
// F5 first to begin a new one.
class HeaderBoxTest : public QObject {
    Q_OBJECT
private slots:
    void customerTypedInLowerCaseFillsTheHeaderWhenLeft() {
        HeaderWindow w;
        QVERIFY(w.start());
        w.showActive();
        int refills = 0;
        // Hooked up after start(), so lists filled while the window opens stay out of the count.
        countSourceListRefills(w.ed(), refills);
        w.window->pressKey(QStringLiteral("F5"));
        QComboBox* cust = w.customerBox();
        QVERIFY(cust);
        cust->setFocus();
        // Focus may arrive only after the event loop has run, so this polls; keys sent too early
        // would go to another widget.
        QTRY_VERIFY(cust->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("c100"));
        // Checked before the Tab: the upper case comes while typing, not from leaving the box.
        QCOMPARE(cust->currentText(), QStringLiteral("C100"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Leaving the box copies the code to the record and fills the boxes from the customer's
        // row; the salesperson's name comes from EMPLOYEE through SALES_ID E001.
        QCOMPARE(QString::fromStdString(w.ed().CDS_SaleMaster.field("CUST_ID").text()), QStringLiteral("C100"));
        QCOMPARE(w.boxText(ctl::CustName), QStringLiteral("大同商行有限公司台北總公司"));
        QCOMPARE(w.boxText(ctl::SalesName), QStringLiteral("王大明"));
        QCOMPARE(w.boxText(ctl::RecAdd), QStringLiteral("台北市1號"));
        QCOMPARE(qobject_cast<QLabel*>(w.window->findControl(ctl::CloseDay))->text(), QStringLiteral("25"));
        // One exit may refill the source list once only, however many header fields it sets.
        QCOMPARE(refills, 1);
    }

    void refusedCustomerLeavesTheBoxAsItWas() {
        HeaderWindow w;
        QVERIFY(w.start());
        w.showActive();
        w.window->pressKey(QStringLiteral("F5"));
        QComboBox* cust = w.customerBox();
        cust->setFocus();
        QTRY_VERIFY(cust->hasFocus());
        w.typeAndLeave(QStringLiteral("NOPE"));
        QVERIFY(w.saw(header::msg::kWrongCustomer));
        // The new bill had no customer, so going back to the former state means an empty box; the
        // refused code must not linger, nor any name beside it.
        QCOMPARE(cust->currentText(), QString());
        QCOMPARE(w.boxText(ctl::CustName), QString());
    }

    void customerListIsWideEnoughToReadTheNames() {
        HeaderWindow w;
        QVERIFY(w.start());
        QComboBox* cust = w.customerBox();
        QCOMPARE(cust->model()->columnCount(), 3);
        // Column 1 holds the name. The test's long name is the one measured below, in the box's
        // own font.
        QCOMPARE(cust->model()->index(0, 1).data().toString(), QStringLiteral("大同商行有限公司台北總公司"));
        const int nameWidth = cust->fontMetrics().horizontalAdvance(QStringLiteral("大同商行有限公司台北總公司"));
        auto* view = cust->view();
        // The minimum width is set on the list's view, so it can be checked without dropping the
        // list down.
        QVERIFY2(view->minimumWidth() > cust->width() * 3, "the list is wider than the box");
        QVERIFY(view->minimumWidth() > nameWidth);
    }

    void doubleClickPicksACustomer() {
        HeaderWindow w;
        QVERIFY(w.start());
        w.showActive();
        std::string caption;
        // Plays the operator in the pick dialog: notes its caption, moves to C100 and accepts. The
        // caption doubles as a sign that the dialog came up at all.
        w.f.prompter.onWindow = [&](Window& win) {
            caption = win.caption();
            win.locate({{"CUST_ID", Value("C100")}});
            win.accept();
            return true;
        };
        // No F5 yet, so the bill is only being browsed and the double click must leave the caption
        // empty. The same click after F5 has to open the dialog.
        QTest::mouseDClick(w.customerBox()->lineEdit(), Qt::LeftButton);
        QVERIFY2(caption.empty(), "no pick while browsing");
        w.window->pressKey(QStringLiteral("F5"));
        QTest::mouseDClick(w.customerBox()->lineEdit(), Qt::LeftButton);
        QCOMPARE(QString::fromStdString(caption), QStringLiteral("資料查詢擷取"));
        QCOMPARE(w.customerBox()->currentText(), QStringLiteral("C100"));
        QCOMPARE(w.boxText(ctl::CustName), QStringLiteral("大同商行有限公司台北總公司"));
    }

    void salespersonListLoadsWhenItFirstDropsDown() {
        HeaderWindow w;
        QVERIFY(w.start());
        w.showActive();
        auto* sales = qobject_cast<QComboBox*>(w.window->findControl(ctl::Sales));
        QVERIFY(sales);
        // Empty box and closed record set together show that nothing was loaded ahead of the first
        // drop-down.
        QCOMPARE(sales->count(), 0);
        QVERIFY(!w.ed().CDS_Emp.active());
        sales->showPopup();
        QVERIFY(w.ed().CDS_Emp.active());
        // E001 is expected at row 1 of two, so another entry stands ahead of it in the list.
        QCOMPARE(sales->count(), 2);
        QCOMPARE(sales->model()->index(1, 1).data().toString(), QStringLiteral("王大明"));
        sales->hidePopup();
    }

    void mailDeliveryEnablesTheConsigneeBoxes() {
        HeaderWindow w;
        QVERIFY(w.start());
        w.showActive();
        w.window->pressKey(QStringLiteral("F5"));
        auto* group = qobject_cast<QGroupBox*>(w.window->findControl(ctl::ShipTo));
        QVERIFY(group && group->isCheckable());
        QVERIFY(!group->isChecked());
        // Qt disables the children of a checkable group box while it is unchecked.
        QVERIFY(!w.window->findControl(ctl::RecAdd)->isEnabled());
        QRadioButton* mail = nullptr;
        // The button is found by its caption; if the caption changes, mail stays null and the
        // check below stops the test before the click.
        for (auto* r : w.window->findControl(ctl::FrFlag)->findChildren<QRadioButton*>())
            if (r->text() == QStringLiteral("郵寄")) mail = r;
        QVERIFY(mail);
        QTest::mouseClick(mail, Qt::LeftButton);
        // Nobody clicked the group itself: its check mark has to follow the delivery choice.
        QVERIFY(group->isChecked());
        QVERIFY(w.window->findControl(ctl::RecAdd)->isEnabled());
        QVERIFY(w.window->findControl(ctl::RecMem)->isEnabled());
    }

    void noteMenuCopiesTheSelectionAndPastesItBelow() {
        HeaderWindow w;
        QVERIFY(w.start());
        w.showActive();
        w.window->pressKey(QStringLiteral("F5"));
        auto* note = qobject_cast<QPlainTextEdit*>(w.window->findControl(ctl::Note));
        QVERIFY(note);
        note->setPlainText(QStringLiteral("月底前付款 請開發票"));
        QTextCursor c = note->textCursor();
        c.setPosition(0);
        // Selects positions 0 to 5, the five characters before the space, so the copy must be
        // 月底前付款 without the space or the rest.
        c.setPosition(5, QTextCursor::KeepAnchor);
        note->setTextCursor(c);
        emit note->customContextMenuRequested(QPoint(2, 2));
        w.window->menu(Menu::Note)->close();
        w.window->commitFocused();
        QVERIFY(w.ed().press(ActionId::CopyNote));
        // Replaces the whole note after the copy, so the pasted text can only come from what was
        // copied, not from the box.
        QVERIFY(w.ed().run([&] { w.ed().CDS_SaleMaster.field("NOTE").setText("第一行"); }));
        QVERIFY(w.ed().press(ActionId::PasteNote));
        // The paste goes on a new line below the existing text and does not replace it.
        QCOMPARE(note->toPlainText(), QStringLiteral("第一行\n月底前付款"));
    }
};

static RegisterUiTest<HeaderBoxTest> registerHeaderBoxTest;

}  // namespace

#include "header_box_test.moc"
