// The information memo in the window: a click on the customer box fills it while the window is wide
// enough, the customer-name box's hint, and the basic page brought up by a source number.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include "UiTest.h"
#include "entry/ControlNames.h"

using namespace morvel;
using namespace morvel::test;

// Each test puts its rows in the database before start() and then drives the real widgets,
// checking the result in the widget, in the editor's own control state, or in both. A control's
// text is thus held twice, and the tests rely on the two being kept in step.
class InfoWindowTest : public QObject {
    Q_OBJECT
private slots:
    void customerClickFillsTheMemoOnlyWhenItIsShown_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("memo");
        // The middle line comes from the return inserted by the test: date, product, and the
        // quantity 2 shown as 2.00 with its unit.
        QTest::newRow("wide") << 1024 << QStringLiteral("退貨記錄:________________\n2008/01/10:P001:2.00個\n"
                                                         "備忘錄記錄:________________");
        // The expected text equals the placeholder the test writes first, so this row means the
        // click changed nothing.
        QTest::newRow("too narrow") << 800 << QStringLiteral("before");
    }
    void customerClickFillsTheMemoOnlyWhenItIsShown() {
        QFETCH(int, width);
        QFETCH(QString, memo);
        WindowFixture w;
        w.f.sql().execute("INSERT INTO SALBK_SUB (MASTERBILLID, KEYINTIME, BILL_DATE, CUST_ID, PROD_ID, V_QTY, V_UNIT) "
                          "VALUES ('SB1', 'k1', '2008/01/10', 'C001', 'P001', 2, '個')");
        QVERIFY(w.start());
        w.showActive();
        w.window->resize(width, 768);
        // Lets the resize take effect before the click, since the width decides whether the memo
        // is filled.
        QCoreApplication::processEvents();
        // A known text tells an untouched memo from one that was filled or emptied. Setting it
        // changes the editor's side only; notify announces the change to the window.
        w.ed().controls.at(ctl::InfoMemo).text = "before";
        w.ed().controls.notify(ctl::InfoMemo);

        auto* cust = qobject_cast<QComboBox*>(w.window->findControl(ctl::CustomerBox));
        QVERIFY(cust && cust->lineEdit());
        QTest::mouseClick(cust->lineEdit(), Qt::LeftButton);
        auto* box = qobject_cast<QPlainTextEdit*>(w.window->findControl(ctl::InfoMemo));
        QVERIFY(box);
        QCOMPARE(QString::fromStdString(w.ed().controls.at(ctl::InfoMemo).text), memo);
        // The editor's text is checked at both widths, the widget's only when the box has not been
        // hidden.
        if (!box->isHidden()) QCOMPARE(box->toPlainText(), memo);
    }

    void nameBoxHintShowsTheCustomer() {
        WindowFixture w;
        // Works whether or not C001 already exists: MATCHING updates the row with that key or
        // inserts a new one.
        w.f.sql().execute("UPDATE OR INSERT INTO CUSTOMER (CUST_ID, CUST_NAME, TEL_1, FAX, BUSINESS_ADD) VALUES "
                          "('C001', '大同商行', '02-1234', '02-5678', '中山路1號') MATCHING (CUST_ID)");
        QVERIFY(w.start());
        w.showActive();
        auto* name = qobject_cast<QLineEdit*>(w.window->findControl(ctl::CustName));
        QVERIFY(name);
        QEvent enter(QEvent::Enter);
        // Sends the event a pointer entering the box would cause, without moving the mouse.
        // sendEvent returns after delivery, so the hint can be read at once.
        QApplication::sendEvent(name, &enter);
        QCOMPARE(name->toolTip(), QStringLiteral("客戶電話: 02-1234\n客戶傳真: 02-5678\n客戶地址: 中山路1號"));
        // In milliseconds, so the hint stays for five seconds.
        QCOMPARE(name->toolTipDuration(), 5000);
    }

    void sourceNumberBringsUpTheBasicPage() {
        WindowFixture w;
        w.f.sql().execute("UPDATE OR INSERT INTO CUSTOMER (CUST_ID, CUST_NAME, TAX_KIND, PRICE_FLAG) VALUES "
                          "('C001', '大同商行', '0', '0') MATCHING (CUST_ID)");
        QVERIFY(w.start());
        w.showActive();
        w.window->resize(1024, 768);
        QCoreApplication::processEvents();
        // Pins the starting page, so that the later check proves a switch and not a page that was
        // there all along.
        QCOMPARE(w.window->lowerPages()->tabText(w.window->lowerPages()->currentIndex()), QStringLiteral("歷史資料"));
        w.window->pressKey("F5");
        QVERIFY(w.ed().run([&] { w.ed().CDS_SaleMaster.field("CUST_ID").setText("C001"); }));
        // Set after the customer and in a run of its own. The test stores no document numbered
        // O-NONE; entering the number is enough to bring the page up.
        QVERIFY(w.ed().run([&] { w.ed().CDS_SaleMaster.field("SOURCEID").setText("O-NONE"); }));
        QCOMPARE(w.window->lowerPages()->tabText(w.window->lowerPages()->currentIndex()), QStringLiteral("基本資料"));
        // The operator's own choice of page is what the editor knows.
        w.window->lowerPages()->setCurrentIndex(1);
        // The page was changed on the widget alone, so the editor's text can only match if the
        // window reports the change back.
        QCOMPARE(QString::fromStdString(w.ed().controls.at(ctl::LowerPages).text), QStringLiteral("介面設定"));
    }
};

static RegisterUiTest<InfoWindowTest> registerInfoWindowTest;

#include "info_window_test.moc"
