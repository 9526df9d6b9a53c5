// The pages of the editor window: the header panel, the lower pages of the basic page, the voucher
// page and the follow-up page, each control bound to its field or named control.
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QFocusEvent>
#include <QTextCursor>
#include <QValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "entry/Toolbar.h"
#include "header/fields.h"
#include "ui/ControlLinks.h"
#include "ui/DataLinks.h"
#include "ui/EditorWindow.h"
#include "ui/HistoryViews.h"
#include "ui/Text.h"
#include "views/info.h"

namespace morvel::ui {

namespace {

// The row comes back without a parent; the caller must add it to another layout, which then owns
// it.
QHBoxLayout* newRow() {
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

/// A drop-down that runs a step before its list drops down (a list loaded on first use).
class ListCombo : public QComboBox {
public:
    std::function<void()> beforePopup;
    void showPopup() override {
        // Has to come before the base call: QComboBox opens no popup for an empty list, so rows
        // loaded afterwards would show only at a second click.
        if (beforePopup) beforePopup();
        QComboBox::showPopup();
    }
};

/// Whatever is typed is written in upper case.
class UpperCase : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the text in place and accepts it, so typing is never blocked: "ab12" becomes "AB12"
    // in the box as it is typed.
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

/// Watches one widget's events for a step of the window.
class EventHook : public QObject {
public:
    // The hook is a child of the widget it watches and goes away with it, so callers use a bare
    // new and keep no pointer.
    EventHook(QObject* watched, std::function<void(QEvent*)> step) : QObject(watched), step_(std::move(step)) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        step_(event);
        // False lets the event go on to the other filters and the widget; a step observes an event
        // but cannot stop it.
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

/// Wide enough for a code or number of `chars` characters (bill and source numbers are 20, codes
/// 10), the box's frame and, for a drop-down, its arrow: the longest value a column holds is read whole.
int codeWidth(const QFontMetrics& fm, int chars, bool dropDown = false) {
    return fm.horizontalAdvance(QString(chars, QLatin1Char('0'))) + fm.horizontalAdvance(QLatin1Char('W')) +
           (dropDown ? 30 : 12);
}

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

/// The widest amount a total box may hold: a whole amount within ±2,147,483,647 with its decimals.
QString widestAmount(int decimals) {
    QString t = QStringLiteral("-2,147,483,647");
    if (decimals > 0) t += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return t;
}

/// An amount box never cuts digits: where its width does not hold the whole text, its font shrinks
/// until it does.
class FitAmount : public QObject {
public:
    explicit FitAmount(QLineEdit* box) : QObject(box), box_(box), face_(box->font()) {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, [this] { fit(); });
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) fit();
        return false;
    }

private:
    void fit() {
        const int room = box_->contentsRect().width() - 8;
        QFont f = face_;
        for (int px = face_.pixelSize() > 0 ? face_.pixelSize() : 12; px > 6; --px) {
            f.setPixelSize(px);
            if (QFontMetrics(f).horizontalAdvance(box_->text()) <= room) break;
        }
        if (f != box_->font()) box_->setFont(f);
    }

    QLineEdit* box_;
    QFont face_;
};

// The group box takes ownership of the content and is itself returned without a parent, for the
// caller to place in a layout.
QWidget* inGroup(const QString& title, QWidget* content) {
    auto* box = new QGroupBox(title);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(4, 2, 4, 2);
    l->addWidget(content);
    return box;
}

}  // namespace

QLineEdit* EditorWindow::maskedDate(RecordSet& set, const char* field) {
    // The dates typed as "yyyy/mm/dd" take the window's date mask ("!0000/99/99;1;_").
    auto* e = new QLineEdit;
    e->setObjectName(qs(set.name()) + QLatin1Char('.') + QString::fromLatin1(field));
    // In a Qt mask 9 demands a digit and 0 lets it stay blank, so the year is required and month
    // and day may be short. Qt holds back returnPressed while the mask is not satisfied, so
    // clearing the date takes effect when the box is left: its text is then "//", which
    // DateEditLink reads as no date.
    e->setInputMask(QStringLiteral("9999/00/00;_"));
    e->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000/00/00")) + 14);
    // The link belongs to the edit box; links_ only lists it so that the window can reach its
    // links together.
    links_.push_back(new DateEditLink(editor_, set, field, e));
    return e;
}

QWidget* EditorWindow::buildHeaderPanel() {
    RecordSet& m = editor_.CDS_SaleMaster;
    const int em = fontMetrics().horizontalAdvance(QStringLiteral("中"));

    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("HeaderPanel"));
    auto* outer = new QHBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(2);
    outer->addLayout(rows, 1);

    // Row 1: sale date, bill number, transfer kind, order number, bill copy.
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
    QLineEdit* billId = flexible(fieldEdit(m, "MASTERBILLID"), 9 * em, codeWidth(fontMetrics(), 20));
    onDoubleClick(billId, ctl::BillIdEdit);
    r1->addWidget(billId, kFlexStretch);
    r1->addWidget(handlerButton(ctl::BillIdButton, QStringLiteral("…"), QStringLiteral("單據編號")));
    r1->addWidget(label(QStringLiteral("轉入單別")));
    r1->addWidget(fieldRadio(m, "TRNIN_FLAG", {"訂", "揀", "網", "借"}, {"0", "1", "2", "3"}, 2));
    r1->addWidget(label(QStringLiteral("訂購單號")));
    QComboBox* source = flexible(fieldCombo(m, "SOURCEID", {}, true), 9 * em, codeWidth(fontMetrics(), 20, true));
    // The list of the customer's orders shows every number whole.
    source->view()->setTextElideMode(Qt::ElideNone);
    source->view()->setMinimumWidth(codeWidth(fontMetrics(), 20) + 24);
    controls_->add(ctl::SourceId, source, ControlLinks::Kind::Bound);
    r1->addWidget(source, kFlexStretch);
    r1->addWidget(captionButton(qs(toolbar::CopyBill)));
    r1->addStretch(1);
    rows->addLayout(r1);

    // Row 2: customer, department, shipping warehouse, counting terminal.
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
        const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
        if (why == Qt::PopupFocusReason || why == Qt::ActiveWindowFocusReason) return;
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
    custName->setMinimumWidth(10 * em);
    r2->addWidget(custName, 2);
    r2->addWidget(label(QStringLiteral("部門")));
    r2->addWidget(fieldEdit(m, "PD_DEPID", 4 * em));
    r2->addWidget(label(QStringLiteral("出貨倉庫")));
    QComboBox* stock = fieldCombo(m, "STOCK_ID", {}, false, 5 * em);
    controls_->add(ctl::Stock, stock, ControlLinks::Kind::Bound);
    r2->addWidget(stock);
    r2->addWidget(captionButton(qs(caption::TerminalRead)));
    r2->addStretch(1);
    rows->addLayout(r2);

    // Rows 3 and 4: salesperson, closing day, ship-to, tax kind; business number beneath.
    auto* r34 = newRow();
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    auto* r3 = newRow();
    r3->addWidget(label(QStringLiteral("業務人員")));
    QComboBox* sales = lookupBox(m, "SALES_ID", editor_.CDS_Emp, {{"EMPLOYEE_ID", 10}, {"EMPLOYEE_NAME", 20}}, codeWidth(fontMetrics(), 10, true));
    controls_->add(ctl::Sales, sales, ControlLinks::Kind::Bound);
    r3->addWidget(sales);
    QLineEdit* salesName = fieldEdit(m, "SALES_NAME", 5 * em);
    controls_->add(ctl::SalesName, salesName, ControlLinks::Kind::Bound);
    r3->addWidget(salesName);
    auto* closeDay = new QLabel;
    closeDay->setMinimumWidth(2 * em);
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
        g->addWidget(named(fieldEdit(m, "REC_MEM", 6 * em), ctl::RecMem), 0, 1);
        g->addWidget(label(QStringLiteral("電話")), 0, 2);
        g->addWidget(named(flexible(fieldEdit(m, "REC_PHONE"), 9 * em, codeWidth(fontMetrics(), 20)), ctl::RecPhone), 0, 3);
        g->addWidget(label(QStringLiteral("收貨地址")), 1, 0);
        g->addWidget(named(fieldEdit(m, "REC_ADD"), ctl::RecAdd), 1, 1, 1, 3);
        controls_->add(ctl::ShipTo, shipTo, ControlLinks::Kind::Check);
        r34->addWidget(shipTo, 1);
    }
    r34->addWidget(label(QStringLiteral("稅別")));
    r34->addWidget(fieldRadio(m, "TAX_KIND", {"外加", "內含", "免稅", "零稅率"}, {"0", "1", "2", "3"}, 2));
    rows->addLayout(r34);

    // Row 5: delivery, voucher number, consignment.
    auto* r5 = newRow();
    r5->addWidget(label(QStringLiteral("到貨方式")));
    QWidget* delivery = fieldRadio(m, "FR_FLAG", {"自送", "郵寄", "自取"}, {"自送", "郵寄", "自取"}, 3);
    controls_->add(ctl::FrFlag, delivery, ControlLinks::Kind::Bound);
    r5->addWidget(delivery);
    r5->addWidget(label(QStringLiteral("憑證號碼")));
    r5->addWidget(flexible(fieldEdit(m, "SECBILLID"), 8 * em, codeWidth(fontMetrics(), 20)), kFlexStretch);
    r5->addWidget(fieldCheck(m, "SEND_YN", "寄賣"));
    r5->addStretch(1);
    rows->addLayout(r5);

    // Row 6: invoice, home-delivery number, fresh-goods entry.
    auto* r6 = newRow();
    QLabel* invoiceLabel = label(qs(caption::InvoiceNumber));
    pressOnDoubleClick(invoiceLabel, qs(caption::InvoiceNumber));
    r6->addWidget(invoiceLabel);
    QComboBox* invoiceClass =
        fieldCombo(m, "INVOICE_CLASS", {"0,不開", "1,折讓單", "2,二聯式", "3,三聯式", "6,電子式"}, true, 6 * em);
    controls_->add(ctl::InvoiceClass, invoiceClass, ControlLinks::Kind::Bound);
    r6->addWidget(invoiceClass);
    QLineEdit* invoiceDate = maskedDate(m, "INVOICE_DATE");
    controls_->add(ctl::InvoiceDate, invoiceDate, ControlLinks::Kind::Bound);
    r6->addWidget(invoiceDate);
    QToolButton* invoice = captionButton(qs(caption::TakeInvoiceNumber));
    invoice->setText(QStringLiteral("…"));
    invoice->setToolTip(qs(caption::TakeInvoiceNumber));
    r6->addWidget(invoice);
    r6->addWidget(fieldEdit(m, "INVOICE_NUM", codeWidth(fontMetrics(), 10)));
    r6->addWidget(label(QStringLiteral("宅配單號")));
    QLineEdit* homeBill = flexible(fieldEdit(m, "HOME_BILLID"), 7 * em, codeWidth(fontMetrics(), 20));
    controls_->add(ctl::HomeBillId, homeBill, ControlLinks::Kind::Bound);
    r6->addWidget(homeBill, kFlexStretch);
    QLineEdit* fresh = controlEdit(ctl::FreshCode, 8 * em);
    controls_->setEnterOnly(ctl::FreshCode);  // a scan ends with Enter; other keys and clicks do nothing
    fresh->setToolTip(QStringLiteral("生鮮模式"));
    fresh->setPlaceholderText(QStringLiteral("生鮮模式"));
    r6->addWidget(fresh);
    r6->addStretch(1);
    rows->addLayout(r6);

    // Row 7: project, accounting department, text order import.
    auto* r7 = newRow();
    r7->addWidget(label(QStringLiteral("專案代號")));
    QLineEdit* project = flexible(fieldEdit(m, "PROJ_ID"), 6 * em, codeWidth(fontMetrics(), 20));
    controls_->add(ctl::ProjId, project, ControlLinks::Kind::Bound);
    r7->addWidget(project, kFlexStretch);
    r7->addWidget(handlerButton(ctl::ProjButton, QStringLiteral("…"), QStringLiteral("專案代號")));
    new PickKey(editor_, project, ctl::ProjButton);
    QLineEdit* projName = controlEdit(ctl::ProjName, 8 * em);
    projName->setReadOnly(true);
    r7->addWidget(projName);
    r7->addWidget(label(QStringLiteral("部門代號")));
    QComboBox* dep = lookupBox(m, "DEP_NO", editor_.CDS_AccDep, {{"DEP_NO", 10}, {"DEP_NAME", 20}}, codeWidth(fontMetrics(), 10, true));
    controls_->add(ctl::DepNo, dep, ControlLinks::Kind::Bound);
    r7->addWidget(dep);
    QLineEdit* depName = controlEdit(ctl::DepName, 7 * em);
    depName->setReadOnly(true);
    r7->addWidget(depName);
    r7->addWidget(captionButton(qs(caption::TextOrder)));
    r7->addStretch(1);
    rows->addLayout(r7);

    // The information memo, beside the rows while the window is wide enough.
    auto* info = new QPlainTextEdit;
    // The memo takes what the rows leave; it must not hold the window wider than a small screen.
    info->setMinimumWidth(4 * em);
    info->setMaximumWidth(11 * em);
    info->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    info->setContextMenuPolicy(Qt::ActionsContextMenu);
    info->addActions(menu(Menu::Edit)->actions());
    controls_->add(ctl::InfoMemo, info, ControlLinks::Kind::Memo);
    outer->addWidget(info);
    return panel;
}

QWidget* EditorWindow::buildLowerPages() {
    RecordSet& m = editor_.CDS_SaleMaster;
    const int em = fontMetrics().horizontalAdvance(QStringLiteral("中"));
    lowerPages_ = new QTabWidget;
    lowerPages_->setObjectName(QStringLiteral("LowerPages"));
    lowerPages_->setTabPosition(QTabWidget::South);
    lowerPages_->setDocumentMode(true);

    // "基本資料": note, clerk, payment and the bill's totals.
    auto* basic = new QWidget;
    {
        auto* row = new QHBoxLayout(basic);
        row->setContentsMargins(2, 2, 2, 2);
        auto* noteBox = new QVBoxLayout;
        noteBox->addWidget(new QLabel(QStringLiteral("備註")));
        QPlainTextEdit* note = fieldMemo(m, "NOTE");
        controls_->add(ctl::Note, note, ControlLinks::Kind::Bound);
        note->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(note, &QWidget::customContextMenuRequested, this, [this, note](const QPoint& p) {
            // "複製" takes what the operator selected in the box.
            QString selected = note->textCursor().selectedText();
            selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
            editor_.controls.at(ctl::Note).text = ss(selected);
            menu(Menu::Note)->popup(note->mapToGlobal(p));
        });
        note->setMinimumWidth(12 * em);
        noteBox->addWidget(note, 1);
        row->addLayout(noteBox, 2);

        auto* g = new QGridLayout;
        g->setHorizontalSpacing(4);
        g->setVerticalSpacing(2);
        auto pair = [&](int r, int c, const char* caption, QWidget* w) {
            if (caption) g->addWidget(label(qs(caption)), r, c * 2);
            g->addWidget(w, r, c * 2 + 1);
        };
        QComboBox* clerk = lookupBox(m, "CHG_USER", editor_.CDS_Emp, {{"EMPLOYEE_ID", 10}, {"EMPLOYEE_NAME", 20}}, codeWidth(fontMetrics(), 10, true));
        controls_->add(ctl::ChgUser, clerk, ControlLinks::Kind::Bound);
        pair(0, 0, "打單人員", clerk);
        // The amount boxes hold the widest amount whole; narrower, their font shrinks to fit.
        const int amountWidth = fontMetrics().horizontalAdvance(widestAmount(editor_.settings.TOTAL_DOT)) + 14;
        auto amount = [&](const char* field) {
            QLineEdit* e = fieldEdit(m, field);
            e->setMinimumWidth(std::min(amountWidth, 7 * em));
            e->setMaximumWidth(amountWidth);
            e->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            new FitAmount(e);
            return e;
        };
        pair(1, 0, "現收", amount("NOW_REC"));
        {
            auto* acc = new QWidget;
            auto* l = new QHBoxLayout(acc);
            l->setContentsMargins(0, 0, 0, 0);
            l->setSpacing(0);
            l->addWidget(maskedDate(m, "ACC_DATE"));
            l->addWidget(controlDatePicker(ctl::AccDatePicker));
            l->addStretch(1);  // the calendar button stays beside its box
            pair(2, 0, "帳款日期", acc);
        }
        QComboBox* settlement = fieldCombo(m, "BILLAC_TYPE", {"一般", "月結現金", "現收", "寄賣", "押趟"}, true, 6 * em);
        controls_->add(ctl::BillacType, settlement, ControlLinks::Kind::Bound);
        pair(0, 1, "結帳方式", settlement);
        QComboBox* driver = lookupBox(m, "CARTER_ID", editor_.CDS_Carter, {{"CARTER_ID", 10}, {"CARTER_NAME", 20}}, codeWidth(fontMetrics(), 10, true));
        controls_->add(ctl::Carter, driver, ControlLinks::Kind::Bound);
        pair(1, 1, "配送司機", driver);
        pair(2, 1, "運費", amount("FR_AMT"));
        pair(0, 2, "小計", amount("TOTAL_AMT"));
        pair(1, 2, "稅額", amount("TOTAL_TAX"));
        pair(2, 2, "免稅額", amount("TFREE_AMT"));
        pair(0, 3, "總計", amount("TOTAL_MONEY"));
        pair(1, 3, "折讓", amount("TOTAL_DISCOUNT2"));
        pair(2, 3, "應收", amount("SURPLUS"));
        QLineEdit* second = amount("TOTAL_AMT");
        second->setObjectName(QStringLiteral("CDS_SaleMaster.TOTAL_AMT.2"));
        pair(3, 3, nullptr, second);
        row->addLayout(g, 5);
    }
    lowerPages_->addTab(basic, QStringLiteral("基本資料"));

    // "介面設定": the operator's preferences and the bill's pricing rule.
    auto* prefs = new QWidget;
    {
        auto* row = new QHBoxLayout(prefs);
        row->setContentsMargins(2, 2, 2, 2);
        row->addWidget(controlRadio(ctl::PidClass, "商品選擇", {"商品編號", "第二代碼", "國際條碼", "不分碼"}, 2));
        row->addWidget(inGroup(QStringLiteral("價格取用"),
                               fieldRadio(m, "PRICE_FLAG",
                                          {"商品售價", "歷史售價", "參考折扣", "末次進價", "固定獲利", "一般價A",
                                           "大批價B", "小批價C", "貸價D"},
                                          {"0", "1", "2", "3", "4", "5", "6", "7", "8"}, 3)),
                       1);
        row->addWidget(controlRadio(ctl::ViewMode, "輸入模式", {"一般", "生鮮"}, 1));
        auto* col = new QGridLayout;
        col->setVerticalSpacing(2);
        col->addWidget(controlCheck(ctl::TitleLock, "TitleLock"), 0, 0);
        col->addWidget(controlCheck(ctl::PostInsert, "存檔後新增"), 0, 1);
        auto* stop = new QHBoxLayout;
        stop->setSpacing(0);
        stop->addWidget(handlerButton(ctl::SubGridButton, QStringLiteral("終止"), QStringLiteral("終止輸入欄")));
        stop->addWidget(controlCombo(ctl::SubGridIndex, 7 * em));
        col->addLayout(stop, 1, 0);
        col->addWidget(controlCheck(ctl::AccLink, "會計系統連結"), 1, 1);
        auto* rev = new QHBoxLayout;
        rev->addWidget(label(QStringLiteral("銷貨收入")));
        QComboBox* account = lookupBox(m, "ACC_SALIN", editor_.CDS_AccKind,
                                       {{"ACC_NO", 20}, {"ACC_NAME", 25}, {"KIND_CODE", 1}, {"KIND_CODE_NAME", 10}}, 8 * em);
        controls_->add(ctl::AccSalin, account, ControlLinks::Kind::Bound);
        rev->addWidget(account);
        col->addLayout(rev, 2, 0, 1, 2);
        row->addLayout(col);
    }
    lowerPages_->addTab(prefs, QStringLiteral("介面設定"));

    // "歷史資料": the customer's recent sales of the current product.
    auto* history = new QWidget;
    QTableView* historyGrid = nullptr;
    {
        auto* row = new QHBoxLayout(history);
        row->setContentsMargins(2, 2, 2, 2);
        QToolButton* star = handlerButton(ctl::HistoryButton, QStringLiteral("*"), QString());
        star->setFixedWidth(16);
        star->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        row->addWidget(star);
        auto* grid = new QTableView;
        grid->setObjectName(qs(ctl::HistoryGrid));
        grid->verticalHeader()->hide();
        row->addWidget(grid, 1);
        historyGrid = grid;
    }
    const int historyPage = lowerPages_->addTab(history, QStringLiteral("歷史資料"));
    bindRecentSales(editor_, historyGrid, lowerPages_, historyPage);

    // The operator's own choice of page is the page the editor knows of.
    connect(lowerPages_, &QTabWidget::currentChanged, this, [this](int i) {
        auto& pages = editor_.controls.at(ctl::LowerPages);
        if (i < 0 || i >= static_cast<int>(ctl::lowerPageCaptions.size())) return;
        pages.index = i;
        pages.text = ctl::lowerPageCaptions[static_cast<size_t>(i)];
    });
    lowerPages_->setFixedHeight(fontMetrics().height() * 7 + 24);
    return lowerPages_;
}

// Shows the voucher through four named controls and not through record fields, so no data link is
// involved and the editor's code supplies the texts. The two buttons are found by their captions.
QWidget* EditorWindow::buildVoucherPage() {
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    auto* box = new QGroupBox(QStringLiteral("傳票資料"));
    auto* g = new QGridLayout(box);
    auto readOnly = [this](const char* name) {
        QLineEdit* e = controlEdit(name, 0);
        // Read-only still lets the operator select and copy the voucher number, which a disabled
        // box would not.
        e->setReadOnly(true);
        return e;
    };
    g->addWidget(label(QStringLiteral("傳票編號")), 0, 0);
    g->addWidget(readOnly(ctl::VoucherId), 0, 1);
    g->addWidget(label(QStringLiteral("傳票摘要")), 1, 0);
    g->addWidget(readOnly(ctl::VoucherSummary), 1, 1);
    g->addWidget(label(QStringLiteral("傳輸部門")), 2, 0);
    g->addWidget(readOnly(ctl::VoucherDep), 2, 1);
    g->addWidget(label(QStringLiteral("傳輸日期")), 3, 0);
    g->addWidget(readOnly(ctl::VoucherDate), 3, 1);
    g->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(captionButton(qs(caption::PostVoucher)));
    buttons->addWidget(captionButton(qs(caption::OpenVoucher)));
    buttons->addStretch(1);
    // The buttons sit in row 4 across both columns, below the four label and box rows; another row
    // of data has to move them down.
    g->addLayout(buttons, 4, 0, 1, 2);
    outer->addWidget(box);
    outer->addStretch(1);
    return page;
}

// Mixes two sources: the date and the list are named controls, while NEXT_PROCE is a field of the
// bill and follows its editing state through a data link.
QWidget* EditorWindow::buildFollowUpPage() {
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    auto* row = newRow();
    row->addWidget(label(QStringLiteral("再洽日期")));
    row->addWidget(controlEdit(ctl::NextDate, 0, true));
    row->addWidget(label(QStringLiteral("再洽事項")));
    row->addWidget(fieldEdit(editor_.CDS_SaleMaster, "NEXT_PROCE"), 1);
    outer->addLayout(row);
    auto* list = new QListWidget;
    controls_->add(ctl::FollowUpList, list, ControlLinks::Kind::List);
    outer->addWidget(list, 1);
    return page;
}

// Makes an editable drop-down over another record set. Each column entry gives a field and its
// width in characters; the first is the key stored in the bill, the second the name. At least one
// column is required, since at(0) throws on an empty vector. The list is held by reference and
// must outlive the box.
QComboBox* EditorWindow::lookupBox(RecordSet& set, const char* field, RecordSet& list,
                                   const std::vector<std::pair<const char*, int>>& columns, int width) {
    auto* c = new ListCombo;
    c->setObjectName(qs(set.name()) + QLatin1Char('.') + QString::fromLatin1(field));
    // Must come before the link is created, because ComboLink connects the line edit only if the
    // combo is editable by then.
    c->setEditable(true);
    if (width > 0) c->setFixedWidth(width);
    auto* link = new LookupComboLink(editor_, set, field, c, list, columns.at(0).first,
                                     columns.size() > 1 ? columns[1].first : "");
    // The link starts with two columns and an unopened list adds none, so further ones are created
    // here; otherwise the widths set below would find no column to apply to. The minimum of 2
    // keeps the name column even when only a key was given.
    if (auto* model = qobject_cast<QStandardItemModel*>(c->model()))
        model->setColumnCount(static_cast<int>(std::max<size_t>(2, columns.size())));
    // Starts at 2 because the key and the name already went to the constructor.
    for (size_t i = 2; i < columns.size(); ++i) link->addListColumn(columns[i].first);
    links_.push_back(link);
    // Column widths from the list's character counts: fixed, so a long list is not measured row by
    // row, and the list wider than the box so the names can be read.
    if (auto* view = qobject_cast<QTableView*>(c->view())) {
        const int ch = fontMetrics().averageCharWidth() + 1;
        int total = 0;
        // Replaces the ResizeToContents mode set by the link, under which the widths set below
        // would not hold.
        view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        for (size_t i = 0; i < columns.size(); ++i) {
            // With an average character width of 7, ch is 8: a 20-character column gets 20 * 8 + 8
            // = 168 pixels. A one-character column counts as 3 and gets 32, so it stays readable.
            const int w = std::max(3, columns[i].second) * ch + 8;
            view->setColumnWidth(static_cast<int>(i), w);
            total += w;
        }
        // Room for the vertical scroll bar is added to the sum, so that it does not cover the last
        // column of a long list.
        view->setMinimumWidth(total + view->verticalScrollBar()->sizeHint().width() + 4);
    }
    // Gives the list a chance to open each time the box drops down. If that changes the set's
    // state or layout, the link's ListWatch refills the rows before the popup appears.
    c->beforePopup = [this, &list] { editor_.run([this, &list] { header::openList(editor_, list); }); };
    return c;
}

}  // namespace morvel::ui
