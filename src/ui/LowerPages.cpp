// The lower pages of the basic page ("基本資料", "介面設定", "歷史資料"), the voucher page and the
// follow-up page.
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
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
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "entry/Toolbar.h"
#include "ui/BoundWidgets.h"
#include "ui/ControlLinks.h"
#include "ui/DataLinks.h"
#include "ui/EditorWindow.h"
#include "ui/HistoryViews.h"
#include "ui/Text.h"
#include "ui/grid/CellDelegate.h"

namespace morvel::ui {

namespace {

/// The widest amount a total box may hold: a whole amount within ±2,147,483,647 with its decimals.
QString widestAmount(int decimals) {
    // The sign and the thousands separators count towards the width. With 2 decimals the text is
    // "-2,147,483,647.00"; with 0 or fewer no point is added.
    QString t = QStringLiteral("-2,147,483,647");
    if (decimals > 0) t += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return t;
}

/// An amount box never cuts digits: where its width does not hold the whole text, its font shrinks
/// until it does.
class FitAmount : public QObject {
public:
    // The box is this object's parent, so the two are destroyed together and nobody has to keep
    // the pointer. face_ holds the font as it was at the start, so each fit begins from the full
    // size and a shorter text can grow back after a long one.
    explicit FitAmount(QLineEdit* box) : QObject(box), box_(box), face_(box->font()) {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, [this] { fit(); });
    }
    // Refits when the box gets a new width or is first shown. It returns false so that the box
    // still handles the event itself.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) fit();
        return false;
    }

private:
    void fit() {
        // Eight pixels are held back from the contents width, so the text is fitted to slightly
        // less than the box's inner space.
        const int room = box_->contentsRect().width() - 8;
        // A face sized in points starts from the window's compact 12 pixels.
        QFont start = face_;
        // QFont::pixelSize() returns -1 for a font whose size was set in points.
        if (start.pixelSize() <= 0) start.setPixelSize(12);
        const QFont f = fitFont(start, box_->text(), room);
        // The font is set only when it changes, which avoids needless layout work on each
        // keystroke.
        if (f != box_->font()) box_->setFont(f);
    }

    QLineEdit* box_;
    QFont face_;
};

/// The row a lower page lays its boxes in, 2 pixels inside the page.
QHBoxLayout* pageRow(QWidget* page) {
    // Constructing the layout with the page installs it there, so a page must not already have a
    // layout when it comes here.
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(2, 2, 2, 2);
    return row;
}

// Adding the content to the layout makes the group box its parent, so the caller only has to place
// the returned box.
QWidget* inGroup(const QString& title, QWidget* content) {
    auto* box = new QGroupBox(title);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(4, 2, 4, 2);
    l->addWidget(content);
    return box;
}

}  // namespace

// Builds the three tabs in the order of ctl::lowerPageCaptions, since a tab's index is used both
// to find its caption and as the value stored in the control. Another page therefore needs an
// entry at the same position in that list.
QWidget* EditorWindow::buildLowerPages() {
    lowerPages_ = new QTabWidget;
    lowerPages_->setObjectName(QStringLiteral("LowerPages"));
    lowerPages_->setTabPosition(QTabWidget::South);
    lowerPages_->setDocumentMode(true);
    lowerPages_->addTab(buildBasicDataPage(), qs(ctl::lowerPageCaptions[0]));
    lowerPages_->addTab(buildPreferencesPage(), qs(ctl::lowerPageCaptions[1]));
    // buildHistoryPage() fills this pointer through its reference parameter, so it has to run
    // before bindRecentSales(), which also needs the index that addTab() returns.
    QTableView* historyGrid = nullptr;
    QWidget* history = buildHistoryPage(historyGrid);
    const int historyPage = lowerPages_->addTab(history, qs(ctl::lowerPageCaptions[2]));
    bindRecentSales(editor_, historyGrid, lowerPages_, historyPage);
    // The operator's own choice of page is the page the editor knows of.
    connect(lowerPages_, &QTabWidget::currentChanged, this, [this](int i) {
        // The connection is made after the tabs are added, so the page changes that addTab()
        // causes do not reach the control. Index and caption are stored together so that they
        // agree.
        auto& pages = editor_.controls.at(ctl::LowerPages);
        // QTabWidget reports -1 when no page is current; that and an index beyond the captions
        // leave the control as it was.
        if (i < 0 || i >= static_cast<int>(ctl::lowerPageCaptions.size())) return;
        pages.index = i;
        pages.text = ctl::lowerPageCaptions[static_cast<size_t>(i)];
    });
    // The height is fixed at seven text lines plus 24 pixels, so it follows the window's font but
    // not the window's size.
    lowerPages_->setFixedHeight(fontMetrics().height() * 7 + 24);
    return lowerPages_;
}

// "基本資料": note, clerk, payment and the bill's totals.
QWidget* EditorWindow::buildBasicDataPage() {
    RecordSet& m = editor_.CDS_SaleMaster;
    auto* basic = new QWidget;
    QHBoxLayout* row = pageRow(basic);
    auto* noteBox = new QVBoxLayout;
    noteBox->addWidget(new QLabel(QStringLiteral("備註")));
    QPlainTextEdit* note = fieldMemo(m, "NOTE");
    controls_->add(ctl::Note, note, ControlLinks::Kind::Bound);
    note->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(note, &QWidget::customContextMenuRequested, this, [this, note](const QPoint& p) {
        // "複製" takes what the operator selected in the box.
        QString selected = note->textCursor().selectedText();
        // QTextCursor::selectedText() separates paragraphs with U+2029 instead of a line feed, so
        // a selection over two lines needs this to become ordinary text.
        selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        // The control receives just the selected part, and it does so before the menu opens, so
        // that a chosen entry finds it there. With nothing selected the control's text becomes
        // empty.
        editor_.controls.at(ctl::Note).text = ss(selected);
        menu(Menu::Note)->popup(note->mapToGlobal(p));
    });
    note->setMinimumWidth(12 * em());
    noteBox->addWidget(note, 1);
    row->addLayout(noteBox, 2);

    auto* g = new QGridLayout;
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(2);
    // Places a caption and its box as one logical column, which takes two grid columns: c = 3 puts
    // the caption in column 6 and the box in column 7. A null caption leaves its cell empty, so
    // the box still lines up with those above it.
    auto pair = [&](int r, int c, const char* caption, QWidget* w) {
        if (caption) g->addWidget(label(qs(caption)), r, c * 2);
        g->addWidget(w, r, c * 2 + 1);
    };
    QComboBox* clerk = lookupBox(m, "CHG_USER", editor_.CDS_Emp, {{"EMPLOYEE_ID", 10}, {"EMPLOYEE_NAME", 20}}, codeWidth(fontMetrics(), 10, true));
    controls_->add(ctl::ChgUser, clerk, ControlLinks::Kind::Bound);
    pair(0, 0, "打單人員", clerk);
    // The amount boxes hold the widest amount whole; narrower, their font shrinks to fit.
    const int amountWidth = fontMetrics().horizontalAdvance(widestAmount(editor_.settings.TOTAL_DOT)) + 14;
    // Makes an amount box that may shrink to 7 em but grows no wider than the widest amount. The
    // std::min keeps the minimum from exceeding the maximum when the widest amount is itself
    // narrower than 7 em.
    auto amount = [&](const char* field) {
        QLineEdit* e = fieldEdit(m, field);
        e->setMinimumWidth(std::min(amountWidth, 7 * em()));
        e->setMaximumWidth(amountWidth);
        e->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Not a leak: the box owns the FitAmount object.
        new FitAmount(e);
        return e;
    };
    pair(1, 0, "現收", amount("NOW_REC"));
    {
        // The date box and its calendar button share one grid cell, so they are wrapped in a
        // widget without margins or spacing.
        auto* acc = new QWidget;
        auto* l = new QHBoxLayout(acc);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        l->addWidget(maskedDate(m, "ACC_DATE"));
        l->addWidget(controlDatePicker(ctl::AccDatePicker));
        l->addStretch(1);  // the calendar button stays beside its box
        pair(2, 0, "帳款日期", acc);
    }
    QComboBox* settlement = fieldCombo(m, "BILLAC_TYPE", {"一般", "月結現金", "現收", "寄賣", "押趟"}, true, 6 * em());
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
    // This is a second box on the field already shown as 小計, so it gets its own object name to
    // keep the two apart when widgets are looked up by name.
    QLineEdit* second = amount("TOTAL_AMT");
    second->setObjectName(QStringLiteral("CDS_SaleMaster.TOTAL_AMT.2"));
    pair(3, 3, nullptr, second);
    // The stretch of 5 against the note's 2 gives the amounts the larger share of the page's
    // width.
    row->addLayout(g, 5);
    return basic;
}

// "介面設定": the operator's preferences and the bill's pricing rule.
QWidget* EditorWindow::buildPreferencesPage() {
    RecordSet& m = editor_.CDS_SaleMaster;
    auto* prefs = new QWidget;
    QHBoxLayout* row = pageRow(prefs);
    QStringList selection;
    // The captions keep the order of selectionModes, so a choice's position in the radio group
    // matches its position in that table.
    for (const auto& mode : selectionModes) selection << qs(mode.caption);
    row->addWidget(controlRadio(ctl::PidClass, "商品選擇", selection, 2));
    row->addWidget(inGroup(QStringLiteral("價格取用"), fieldRadio(m, "PRICE_FLAG", ctl::boundRadio(ctl::PriceFlag), 3)), 1);
    row->addWidget(controlRadio(ctl::ViewMode, "輸入模式", {"一般", "生鮮"}, 1));
    auto* col = new QGridLayout;
    col->setVerticalSpacing(2);
    col->addWidget(controlCheck(ctl::TitleLock, "TitleLock"), 0, 0);
    col->addWidget(controlCheck(ctl::PostInsert, "存檔後新增"), 0, 1);
    // The button and the combo box that belongs with it sit in one row without a gap, and that row
    // fills a single cell of the grid.
    auto* stop = new QHBoxLayout;
    stop->setSpacing(0);
    stop->addWidget(handlerButton(ctl::SubGridButton, QStringLiteral("終止"), QStringLiteral("終止輸入欄")));
    stop->addWidget(controlCombo(ctl::SubGridIndex, 7 * em()));
    col->addLayout(stop, 1, 0);
    col->addWidget(controlCheck(ctl::AccLink, "會計系統連結"), 1, 1);
    auto* rev = new QHBoxLayout;
    rev->addWidget(label(QStringLiteral("銷貨收入")));
    QComboBox* account = lookupBox(m, "ACC_SALIN", editor_.CDS_AccKind,
                                   {{"ACC_NO", 20}, {"ACC_NAME", 25}, {"KIND_CODE", 1}, {"KIND_CODE_NAME", 10}}, 8 * em());
    controls_->add(ctl::AccSalin, account, ControlLinks::Kind::Bound);
    rev->addWidget(account);
    // The account row spans both columns because the lookup box is wider than one of the check
    // boxes above it.
    col->addLayout(rev, 2, 0, 1, 2);
    row->addLayout(col);
    return prefs;
}

// "歷史資料": the customer's recent sales of the current product.
QWidget* EditorWindow::buildHistoryPage(QTableView*& historyGrid) {
    auto* history = new QWidget;
    QHBoxLayout* row = pageRow(history);
    QToolButton* star = handlerButton(ctl::HistoryButton, QStringLiteral("*"), QString());
    star->setFixedWidth(16);
    // The button keeps its 16 pixels of width but stretches over the full height beside the grid.
    star->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    row->addWidget(star);
    auto* grid = new QTableView;
    grid->setObjectName(qs(ctl::HistoryGrid));
    grid->verticalHeader()->hide();
    row->addWidget(grid, 1);
    // Hands the grid to the caller, which still has to bind it; here it has neither a model nor
    // data.
    historyGrid = grid;
    return history;
}

// Lays out the voucher fields as caption and box pairs, with the two voucher actions in a row
// below that spans both columns. The stretch at the end keeps the group at the top of the page.
QWidget* EditorWindow::buildVoucherPage() {
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    auto* box = new QGroupBox(QStringLiteral("傳票資料"));
    auto* g = new QGridLayout(box);
    // Only typing is blocked by the read-only flag; the boxes are still made by controlEdit()
    // under their control names, and the text can be selected and copied.
    auto readOnly = [this](const char* name) {
        QLineEdit* e = controlEdit(name, 0);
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
    buttons->addWidget(actionButton(ActionId::PostVoucher));
    buttons->addWidget(actionButton(ActionId::OpenVoucher));
    buttons->addStretch(1);
    g->addLayout(buttons, 4, 0, 1, 2);
    outer->addWidget(box);
    outer->addStretch(1);
    return page;
}

// Puts the next contact's date and subject in one row above the list. The date belongs to a window
// control while the subject is bound to a field of the sale record, so the two are made by
// different helpers.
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
    // Registered as a List link, unlike the boxes registered as Bound elsewhere, because its
    // content comes from the control and not from a record field.
    controls_->add(ctl::FollowUpList, list, ControlLinks::Kind::List);
    outer->addWidget(list, 1);
    return page;
}

}  // namespace morvel::ui
