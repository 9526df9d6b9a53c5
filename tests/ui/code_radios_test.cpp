// The radio groups of stored codes: each button shows its caption, in order, and a click stores the
// code of that button in the bill's field (or, for the operator's settings, its position).
#include <QAbstractButton>
#include <QButtonGroup>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include "UiTest.h"
#include "ui/Text.h"

using namespace morvel;
using namespace morvel::test;
using morvel::ui::qs;

class CodeRadiosTest : public QObject {
    Q_OBJECT
private slots:
    void buttonsShowTheirCaptionsAndStoreTheirCodes_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("transfer kind") << "TRNIN_FLAG" << QStringList{"訂", "揀", "網", "借"}
                                       << QStringList{"0", "1", "2", "3"};
        QTest::newRow("tax kind") << "TAX_KIND" << QStringList{"外加", "內含", "免稅", "零稅率"}
                                  << QStringList{"0", "1", "2", "3"};
        QTest::newRow("delivery") << "FR_FLAG" << QStringList{"自送", "郵寄", "自取"}
                                  << QStringList{"自送", "郵寄", "自取"};
        QTest::newRow("pricing rule")
            << "PRICE_FLAG"
            << QStringList{"商品售價", "歷史售價", "參考折扣", "末次進價", "固定獲利", "一般價A", "大批價B", "小批價C", "貸價D"}
            << QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8"};
    }
    void buttonsShowTheirCaptionsAndStoreTheirCodes() {
        QFETCH(QString, field);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, stored);
        WindowFixture w;
        QVERIFY(w.start());
        w.showActive();
        w.window->pressKey(QStringLiteral("F5"));
        w.window->lowerPages()->setCurrentIndex(1);  // the pricing rule is on the page "介面設定"
        auto* box = w.window->findChild<QWidget*>(QStringLiteral("CDS_SaleMaster.") + field);
        QVERIFY(box);
        auto* group = box->findChild<QButtonGroup*>();
        QVERIFY(group);
        QStringList shown;
        for (int i = 0; i < group->buttons().size(); ++i) shown << group->button(i)->text();
        QCOMPARE(shown, captions);
        for (int i = static_cast<int>(captions.size()) - 1; i >= 0; --i) {
            // On the button's circle: a narrow window may cut its caption short.
            QAbstractButton* button = group->button(i);
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
            QCOMPARE(qs(w.ed().CDS_SaleMaster.findField(field.toStdString())->text()), stored[i]);
        }
    }

    // The product selection mode is the operator's own setting (Bill.ini), kept by its position.
    void selectionModesShowTheirCaptionsAndKeepTheirPosition() {
        WindowFixture w;
        QVERIFY(w.start());
        w.showActive();
        w.window->lowerPages()->setCurrentIndex(1);
        QWidget* box = w.window->findControl(QStringLiteral("Rg_PidClass"));
        QVERIFY(box);
        auto* group = box->findChild<QButtonGroup*>();
        QVERIFY(group);
        QStringList shown;
        for (int i = 0; i < group->buttons().size(); ++i) shown << group->button(i)->text();
        QCOMPARE(shown, (QStringList{"商品編號", "第二代碼", "國際條碼", "不分碼"}));
        QAbstractButton* barcode = group->button(2);
        QTest::mouseClick(barcode, Qt::LeftButton, {}, QPoint(6, barcode->height() / 2));
        QCOMPARE(w.ed().prefs.PID_CLASS, 2);
    }
};

static RegisterUiTest<CodeRadiosTest> registerCodeRadiosTest;

#include "code_radios_test.moc"
