// The header panel of the basic page: the bill's header fields in seven rows, and beside them the
// information memo.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "entry/Toolbar.h"
#include "ui/BoundWidgets.h"
#include "ui/ControlLinks.h"
#include "ui/DataLinks.h"
#include "ui/EditorWindow.h"
#include "ui/FocusReturn.h"
#include "ui/Text.h"
#include "views/info.h"

namespace morvel::ui {

namespace {

/// Whatever is typed is written in upper case.
class UpperCase : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

/// Watches one widget's events for a step of the window.
class EventHook : public QObject {
public:
    EventHook(QObject* watched, std::function<void(QEvent*)> step) : QObject(watched), step_(std::move(step)) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        step_(event);
        return false;
    }

private:
    std::function<void(QEvent*)> step_;
};

/// F4 in a box opens its pick dialog, as its double-click or button does (the drop-down's own
/// list stays on Alt+Down). What was typed in the box is not written first: a cancelled pick leaves
/// it in the box as it was.
class PickKey : public QObject {
public:
    PickKey(Editor& editor, QWidget* box, std::string handler)
        : QObject(box), pick_([&editor, handler] {
              editor.controls.run(editor, handler);
          }) {
        box->installEventFilter(this);
        for (QWidget* child : box->findChildren<QWidget*>()) child->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() != Qt::Key_F4 || (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        pick_();
        return true;
    }

private:
    std::function<void()> pick_;
};

/// A box of a 20-character number: as wide as the number where the row has room (a window of 1024
/// pixels), narrower down to `narrow` in a small window; it takes the row's room before the row's
/// end does.
template <class Box>
Box* flexible(Box* box, int narrow, int wide) {
    box->setMinimumWidth(std::min(narrow, wide));
    box->setMaximumWidth(wide);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return box;
}
/// The stretch of such a box in its row.
constexpr int kFlexStretch = 20;

}  // namespace

QWidget* EditorWindow::buildHeaderPanel() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("HeaderPanel"));
    auto* outer = new QHBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(2);
    outer->addLayout(rows, 1);
    rows->addLayout(buildBillRow());
    rows->addLayout(buildCustomerRow());
    rows->addLayout(buildSalesRows());
    rows->addLayout(buildDeliveryRow());
    rows->addLayout(buildInvoiceRow());
    rows->addLayout(buildProjectRow());
    outer->addWidget(buildInfoMemo());
    return panel;
}

// Row 1: sale date, bill number, transfer kind, order number, bill copy.
QHBoxLayout* EditorWindow::buildBillRow() {
    RecordSet& m = editor_.CDS_SaleMaster;
    auto* r1 = newRow();
    r1->addWidget(label(QStringLiteral("銷貨日期")));
    {
        // The typed date box and the calendar box share one place: the typed box, where the
        // operator types the date, lies on top of the calendar box's text, and the calendar's
        // button shows beside it. The covered text never takes the cursor.
        auto* place = new QWidget;
        auto* stack = new QGridLayout(place);
        stack->setContentsMargins(0, 0, 0, 0);
        QLineEdit* typed = controlEdit(ctl::BillDate, 0, true);
        QWidget* bound = fieldDate(m, "BILL_DATE", ctl::BillDateBox);
        if (auto* covered = bound->findChild<QLineEdit*>()) covered->setFocusPolicy(Qt::NoFocus);
        stack->addWidget(bound, 0, 0, Qt::AlignLeft);
        stack->addWidget(typed, 0, 0, Qt::AlignLeft);
        typed->raise();
        r1->addWidget(place);
    }
    r1->addWidget(label(QStringLiteral("單據編號")));
    QLineEdit* billId = flexible(fieldEdit(m, "MASTERBILLID"), 9 * em(), codeWidth(fontMetrics(), 20));
    onDoubleClick(billId, ctl::BillIdEdit);
    r1->addWidget(billId, kFlexStretch);
    r1->addWidget(handlerButton(ctl::BillIdButton, QStringLiteral("…"), QStringLiteral("單據編號")));
    r1->addWidget(label(QStringLiteral("轉入單別")));
    r1->addWidget(fieldRadio(m, "TRNIN_FLAG", ctl::boundRadio(ctl::TrninFlag), 2));
    r1->addWidget(label(QStringLiteral("訂購單號")));
    QComboBox* source = flexible(fieldCombo(m, "SOURCEID", {}, true), 9 * em(), codeWidth(fontMetrics(), 20, true));
    // The list of the customer's orders shows every number whole.
    source->view()->setTextElideMode(Qt::ElideNone);
    source->view()->setMinimumWidth(codeWidth(fontMetrics(), 20) + 24);
    controls_->add(ctl::SourceId, source, ControlLinks::Kind::Bound);
    r1->addWidget(source, kFlexStretch);
    r1->addWidget(actionButton(ActionId::CopyBill));
    r1->addStretch(1);
    return r1;
}

// Row 2: customer, department, shipping warehouse, counting terminal.
QHBoxLayout* EditorWindow::buildCustomerRow() {
    RecordSet& m = editor_.CDS_SaleMaster;
    auto* r2 = newRow();
    QLabel* custLabel = label(QStringLiteral("客戶編號"));
    onDoubleClick(custLabel, ctl::CustLabel);
    r2->addWidget(custLabel);
    QComboBox* cust = lookupBox(m, "CUST_ID", editor_.CDS_CUST, {{"CUST_ID", 10}, {"CUST_NAME", 50}, {"CHRCODE", 25}},
                                codeWidth(fontMetrics(), 10, true));
    controls_->add(ctl::CustomerBox, cust, ControlLinks::Kind::Bound);
    cust->setValidator(new UpperCase(cust));
    onDoubleClick(cust->lineEdit(), ctl::doubleClick(ctl::CustomerBox).c_str());
    new PickKey(editor_, cust, ctl::doubleClick(ctl::CustomerBox));
    // Leaving the box: the code goes into the bill first, then the box's own exit step runs.
    new EventHook(cust, [this, cust](QEvent* e) {
        // Its own list dropping down, or another window taking the focus, is not leaving the box.
        if (e->type() != QEvent::FocusOut || !isVisible()) return;
        if (windowOrPopupTook(static_cast<QFocusEvent*>(e)->reason())) return;
        for (DataLink* l : links_)
            if (l->widget() == cust && !l->commit()) return;
        editor_.controls.runExit(editor_, ctl::CustomerBox);
        refreshAll();
    });
    r2->addWidget(cust);
    QLineEdit* custName = fieldEdit(m, "CUST_NAME");
    controls_->add(ctl::CustName, custName, ControlLinks::Kind::Bound);
    // A click on either customer box shows the customer's history in the memo; the mouse over the
    // name shows how to reach the customer.
    for (QWidget* box : {static_cast<QWidget*>(cust->lineEdit()), static_cast<QWidget*>(custName)}) {
        const std::string name = box == custName ? ctl::CustName : ctl::CustomerBox;
        new EventHook(box, [this, name](QEvent* e) {
            if (e->type() != QEvent::MouseButtonRelease) return;
            editor_.controls.run(editor_, name);
        });
    }
    new EventHook(custName, [this, custName](QEvent* e) {
        if (e->type() != QEvent::Enter) return;
        std::string hint;
        editor_.run([&] { hint = views::customerHint(editor_); });
        custName->setToolTip(qs(hint));
        custName->setToolTipDuration(views::kCustomerHintMs);
    });
    onDoubleClick(custName, ctl::doubleClick(ctl::CustName).c_str());
    custName->setMinimumWidth(10 * em());
    r2->addWidget(custName, 2);
    r2->addWidget(label(QStringLiteral("部門")));
    r2->addWidget(fieldEdit(m, "PD_DEPID", 4 * em()));
    r2->addWidget(label(QStringLiteral("出貨倉庫")));
    QComboBox* stock = fieldCombo(m, "STOCK_ID", {}, false, 5 * em());
    controls_->add(ctl::Stock, stock, ControlLinks::Kind::Bound);
    r2->addWidget(stock);
    r2->addWidget(actionButton(ActionId::TerminalRead));
    r2->addStretch(1);
    return r2;
}

// Rows 3 and 4: salesperson, closing day, ship-to, tax kind; business number beneath.
QHBoxLayout* EditorWindow::buildSalesRows() {
    RecordSet& m = editor_.CDS_SaleMaster;
    auto* r34 = newRow();
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    auto* r3 = newRow();
    r3->addWidget(label(QStringLiteral("業務人員")));
    QComboBox* sales = lookupBox(m, "SALES_ID", editor_.CDS_Emp, {{"EMPLOYEE_ID", 10}, {"EMPLOYEE_NAME", 20}}, codeWidth(fontMetrics(), 10, true));
    controls_->add(ctl::Sales, sales, ControlLinks::Kind::Bound);
    r3->addWidget(sales);
    QLineEdit* salesName = fieldEdit(m, "SALES_NAME", 5 * em());
    controls_->add(ctl::SalesName, salesName, ControlLinks::Kind::Bound);
    r3->addWidget(salesName);
    auto* closeDay = new QLabel;
    closeDay->setMinimumWidth(2 * em());
    controls_->add(ctl::CloseDay, closeDay, ControlLinks::Kind::Label);
    r3->addWidget(closeDay);
    left->addLayout(r3);
    auto* r4 = newRow();
    r4->addWidget(label(QStringLiteral("統一編號")));
    QLineEdit* businessNum = fieldEdit(m, "BUSINESS_NUM", codeWidth(fontMetrics(), 10));
    controls_->add(ctl::BusinessNum, businessNum, ControlLinks::Kind::Bound);
    r4->addWidget(businessNum);
    r4->addStretch(1);
    left->addLayout(r4);
    r34->addLayout(left);
    {
        auto* shipTo = new QGroupBox(QStringLiteral("指定寄貨"));
        shipTo->setCheckable(true);
        auto* g = new QGridLayout(shipTo);
        g->setContentsMargins(4, 0, 4, 2);
        g->setVerticalSpacing(2);
        auto named = [this](QLineEdit* e, const char* name) {
            controls_->add(name, e, ControlLinks::Kind::Bound);
            return e;
        };
        g->addWidget(label(QStringLiteral("收貨人")), 0, 0);
        g->addWidget(named(fieldEdit(m, "REC_MEM", 6 * em()), ctl::RecMem), 0, 1);
        g->addWidget(label(QStringLiteral("電話")), 0, 2);
        g->addWidget(named(flexible(fieldEdit(m, "REC_PHONE"), 9 * em(), codeWidth(fontMetrics(), 20)), ctl::RecPhone), 0, 3);
        g->addWidget(label(QStringLiteral("收貨地址")), 1, 0);
        g->addWidget(named(fieldEdit(m, "REC_ADD"), ctl::RecAdd), 1, 1, 1, 3);
        controls_->add(ctl::ShipTo, shipTo, ControlLinks::Kind::Check);
        r34->addWidget(shipTo, 1);
    }
    r34->addWidget(label(QStringLiteral("稅別")));
    r34->addWidget(fieldRadio(m, "TAX_KIND", ctl::boundRadio(ctl::TaxKind), 2));
    return r34;
}

// Row 5: delivery, voucher number, consignment.
QHBoxLayout* EditorWindow::buildDeliveryRow() {
    RecordSet& m = editor_.CDS_SaleMaster;
    auto* r5 = newRow();
    r5->addWidget(label(QStringLiteral("到貨方式")));
    QWidget* delivery = fieldRadio(m, "FR_FLAG", ctl::boundRadio(ctl::FrFlag), 3);
    controls_->add(ctl::FrFlag, delivery, ControlLinks::Kind::Bound);
    r5->addWidget(delivery);
    r5->addWidget(label(QStringLiteral("憑證號碼")));
    r5->addWidget(flexible(fieldEdit(m, "SECBILLID"), 8 * em(), codeWidth(fontMetrics(), 20)), kFlexStretch);
    r5->addWidget(fieldCheck(m, "SEND_YN", "寄賣"));
    r5->addStretch(1);
    return r5;
}

// Row 6: invoice, home-delivery number, fresh-goods entry.
QHBoxLayout* EditorWindow::buildInvoiceRow() {
    RecordSet& m = editor_.CDS_SaleMaster;
    auto* r6 = newRow();
    QLabel* invoiceLabel = label(qs(caption::InvoiceNumber));
    pressOnDoubleClick(invoiceLabel, ActionId::InvoiceNumber);
    r6->addWidget(invoiceLabel);
    QStringList invoiceClasses;
    for (const std::string& item : ctl::invoiceClassItems()) invoiceClasses << qs(item);
    QComboBox* invoiceClass = fieldCombo(m, "INVOICE_CLASS", invoiceClasses, true, 6 * em());
    controls_->add(ctl::InvoiceClass, invoiceClass, ControlLinks::Kind::Bound);
    r6->addWidget(invoiceClass);
    QLineEdit* invoiceDate = maskedDate(m, "INVOICE_DATE");
    controls_->add(ctl::InvoiceDate, invoiceDate, ControlLinks::Kind::Bound);
    r6->addWidget(invoiceDate);
    QToolButton* invoice = actionButton(ActionId::TakeInvoiceNumber);
    invoice->setText(QStringLiteral("…"));
    invoice->setToolTip(qs(caption::TakeInvoiceNumber));
    r6->addWidget(invoice);
    r6->addWidget(fieldEdit(m, "INVOICE_NUM", codeWidth(fontMetrics(), 10)));
    r6->addWidget(label(QStringLiteral("宅配單號")));
    QLineEdit* homeBill = flexible(fieldEdit(m, "HOME_BILLID"), 7 * em(), codeWidth(fontMetrics(), 20));
    controls_->add(ctl::HomeBillId, homeBill, ControlLinks::Kind::Bound);
    r6->addWidget(homeBill, kFlexStretch);
    QLineEdit* fresh = controlEdit(ctl::FreshCode, 8 * em());
    controls_->setEnterOnly(ctl::FreshCode);  // a scan ends with Enter; other keys and clicks do nothing
    fresh->setToolTip(QStringLiteral("生鮮模式"));
    fresh->setPlaceholderText(QStringLiteral("生鮮模式"));
    r6->addWidget(fresh);
    r6->addStretch(1);
    return r6;
}

// Row 7: project, accounting department, text order import.
QHBoxLayout* EditorWindow::buildProjectRow() {
    RecordSet& m = editor_.CDS_SaleMaster;
    auto* r7 = newRow();
    r7->addWidget(label(QStringLiteral("專案代號")));
    QLineEdit* project = flexible(fieldEdit(m, "PROJ_ID"), 6 * em(), codeWidth(fontMetrics(), 20));
    controls_->add(ctl::ProjId, project, ControlLinks::Kind::Bound);
    r7->addWidget(project, kFlexStretch);
    r7->addWidget(handlerButton(ctl::ProjButton, QStringLiteral("…"), QStringLiteral("專案代號")));
    new PickKey(editor_, project, ctl::ProjButton);
    QLineEdit* projName = controlEdit(ctl::ProjName, 8 * em());
    projName->setReadOnly(true);
    r7->addWidget(projName);
    r7->addWidget(label(QStringLiteral("部門代號")));
    QComboBox* dep = lookupBox(m, "DEP_NO", editor_.CDS_AccDep, {{"DEP_NO", 10}, {"DEP_NAME", 20}}, codeWidth(fontMetrics(), 10, true));
    controls_->add(ctl::DepNo, dep, ControlLinks::Kind::Bound);
    r7->addWidget(dep);
    QLineEdit* depName = controlEdit(ctl::DepName, 7 * em());
    depName->setReadOnly(true);
    r7->addWidget(depName);
    r7->addWidget(actionButton(ActionId::TextOrder));
    r7->addStretch(1);
    return r7;
}

// The information memo, beside the rows while the window is wide enough.
QPlainTextEdit* EditorWindow::buildInfoMemo() {
    auto* info = new QPlainTextEdit;
    // The memo takes what the rows leave; it must not hold the window wider than a small screen.
    info->setMinimumWidth(4 * em());
    info->setMaximumWidth(11 * em());
    info->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    info->setContextMenuPolicy(Qt::ActionsContextMenu);
    info->addActions(menu(Menu::Edit)->actions());
    controls_->add(ctl::InfoMemo, info, ControlLinks::Kind::Memo);
    return info;
}

}  // namespace morvel::ui
