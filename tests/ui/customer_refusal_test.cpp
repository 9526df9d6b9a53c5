// A refused customer's message in the window: shown once, whichever key leaves the box. The message
// box is a real modal window here, as in the editor, so the customer box loses the focus to it and
// gets it back, as it does for the operator.
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "OperatorKeys.h"
#include "UiTest.h"
#include "entry/ControlNames.h"
#include "header/messages.h"

using namespace morvel;
using namespace morvel::test;

namespace {

class CustomerRefusalTest : public QObject {
    Q_OBJECT
private slots:
    void refusedCustomerIsShownOnce_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("leaveKey");
        QTest::addColumn<QString>("message");
        QTest::newRow("stopped, left with Enter") << "C901" << int(Qt::Key_Return) << header::msg::kCustomerStopped;
        QTest::newRow("stopped, left with Tab") << "C901" << int(Qt::Key_Tab) << header::msg::kCustomerStopped;
        QTest::newRow("overdue, left with Enter") << "C902" << int(Qt::Key_Return) << header::msg::kPaymentOverdue;
        QTest::newRow("unknown, left with Enter") << "C999" << int(Qt::Key_Return) << header::msg::kWrongCustomer;
    }

    void refusedCustomerIsShownOnce() {
        QFETCH(QString, code);
        QFETCH(int, leaveKey);
        QFETCH(QString, message);
        WindowFixture w;
        w.f.sql().execute("insert into CUSTOMER (CUST_ID, CUST_NAME, STATE) values ('C901', '長春商行', 'True')");
        w.f.sql().execute("insert into CUSTOMER (CUST_ID, CUST_NAME, ACC_LIMIT_DAY) values ('C902', '福德雜貨店', 30)");
        w.f.sql().execute("insert into SAL_MASTER (MASTERBILLID, BILL_DATE, CUST_ID, ACC_DATE, SURPLUS, PD_DEPID) "
                          "values ('S200001010001', '2000/01/01', 'C902', '2000/01/01', 100, '')");
        QVERIFY(w.start());
        w.showActive();
        w.ed().settings.Sal_Acc_Chk = 0;
        // Every message opens a modal box that takes the focus until it is closed.
        int shown = 0;
        w.f.prompter.onShow = [&](const PromptRecord&) {
            ++shown;
            QMessageBox box(QMessageBox::Warning, QString(), QString(), QMessageBox::Ok, w.window.get());
            QTimer::singleShot(100, &box, &QMessageBox::accept);
            box.exec();
        };
        w.window->pressKey(QStringLiteral("F5"));
        auto* cust = qobject_cast<QComboBox*>(w.window->findControl(ctl::CustomerBox));
        QVERIFY(cust);
        cust->setFocus();
        QTRY_VERIFY(cust->hasFocus());
        operator_keys::typeText(code);
        operator_keys::key(static_cast<Qt::Key>(leaveKey));
        QTest::qWait(400);  // the box's focus coming back, and anything it might set off
        QCOMPARE(shown, 1);
        QVERIFY(w.saw(message.toStdString()));
        QCOMPARE(QString::fromStdString(w.ed().CDS_SaleMaster.field("CUST_ID").text()), QString());
    }
};

static RegisterUiTest<CustomerRefusalTest> registerCustomerRefusalTest;

}  // namespace

#include "customer_refusal_test.moc"
