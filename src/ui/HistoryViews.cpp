/*
 * Puts Qt widgets over editor and window objects that hold the data themselves: record sets appear
 * in read-only grids, and boxes and buttons are tied to a window's controls by name. Typed text is
 * copied into the named control, while button clicks are handed to the window by caption. The way
 * back runs through hooks on the window, which the dialogs set in their constructors and clear in
 * their destructors, so a window must outlive its dialog. Both dialogs end through the closeView
 * hook, which turns the window's accepted state into the dialog result.
 */
#include "ui/HistoryViews.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "entry/Editor.h"
#include "entry/Window.h"
#include "ui/FocusReturn.h"
#include "ui/RecordSetModel.h"
#include "ui/Text.h"
#include "views/history.h"
#include "views/messages.h"
#include "views/pricewriteback.h"

namespace morvel::ui {
namespace {

namespace vmsg = views::msg;

/// A read-only grid over `set` with the columns' captions (read live, so the sort arrows show) and
/// widths; the view's current row follows the set's.
RecordSetModel* showRows(QTableView* grid, RecordSet& set, const std::vector<views::HistoryColumn>& columns,
                         QColor stripe) {
    // The grid owns the model, but the model and the fitting step below only refer to `set`, so
    // the record set must outlive the grid.
    auto* model = new RecordSetModel(grid);
    model->stripe = stripe;
    std::vector<RecordSetModel::Column> cols;
    for (const auto& c : columns) cols.push_back({c.field, std::string(), 0});
    model->setColumns(std::move(cols));
    model->setRecordSet(&set);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    model->applyWidths(*grid);
    std::vector<int> base;
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        // A listed width above zero replaces the one from applyWidths; otherwise that one stands.
        // Whichever holds is read back into `base` as the column's floor.
        if (columns[static_cast<size_t>(i)].width > 0) grid->setColumnWidth(i, columns[static_cast<size_t>(i)].width);
        base.push_back(grid->columnWidth(i));
    }
    // Bill numbers, codes and amounts are read whole: a column is never narrower than the widest of
    // its values (names keep their width and are cut at the column's end).
    auto fit = [grid, model, base, &set] {
        const QFontMetrics fm(grid->font());
        // Only the first 500 rows are measured, which bounds the work on each change; a wider
        // value further down does not widen its column.
        const int rows = std::min(model->rowCount(), 500);
        for (int c = 0; c < model->columnCount() && c < static_cast<int>(base.size()); ++c) {
            const Field* f = set.findField(model->fieldAt(c));
            if (f && f->type() == FieldType::Text && f->size() > 20) continue;
            // Measuring starts from the base width, not the present one, so a column can shrink
            // again. With a base of 80 and a widest value of 95 pixels the column becomes 109;
            // once only short values remain it returns to 80.
            int widest = base[static_cast<size_t>(c)];
            for (int r = 0; r < rows; ++r)
                widest = std::max(widest, fm.horizontalAdvance(model->index(r, c).data().toString()) + 14);
            if (grid->columnWidth(c) != widest) grid->setColumnWidth(c, widest);
        }
    };
    // The grid is the context of these connections, so they end with it. New rows, changed values
    // and a full reset each measure the columns again.
    QObject::connect(model, &QAbstractItemModel::modelReset, grid, fit);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, grid, fit);
    QObject::connect(model, &QAbstractItemModel::dataChanged, grid, fit);
    fit();
    QObject::connect(model, &RecordSetModel::currentRowChanged, grid, [grid](int row) {
        if (row < 0) return;
        grid->selectRow(row);
        grid->scrollTo(grid->model()->index(row, 0));
    });
    return model;
}

// The caption serves as button text, object name and the key given to window.click(), so it must
// match the name the window expects. Auto-default is off because a QDialog would otherwise let
// Enter in a text box press one of these buttons.
QPushButton* windowButton(Window& window, const char* caption, QWidget* parent) {
    auto* b = new QPushButton(qs(caption), parent);
    b->setObjectName(qs(caption));
    b->setAutoDefault(false);
    const std::string name = caption;
    QObject::connect(b, &QPushButton::clicked, parent, [&window, name] { window.click(name); });
    return b;
}

// Text and read-only state are taken from the control once, at creation. Later changes need a
// hook, as the price dialog has with controls.changed.
QLineEdit* windowBox(Window& window, const std::string& name, QWidget* parent) {
    auto* e = new QLineEdit(qs(window.controls.at(name).text), parent);
    e->setObjectName(qs(name));
    e->setReadOnly(window.controls.at(name).readOnly);
    return e;
}

}  // namespace

void bindRecentSales(Editor& editor, QTableView* grid, QTabWidget* pages, int page) {
    views::RecentSales& panel = views::recentSales(editor);
    showRows(grid, panel.rows, views::recentSalesColumns(), QColor());
    grid->horizontalHeader()->setSectionsClickable(true);
    QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, grid, [&editor](int section) {
        editor.run([&editor, section] { views::sortRecentSales(editor, section); });
    });
    // currentChanged reports only later switches, so the flag is first set from the page already
    // showing. With `page` 2 and tab 0 open it starts false and turns true when tab 2 is chosen.
    panel.pageShown = pages->currentIndex() == page;
    QObject::connect(pages, &QTabWidget::currentChanged, grid,
                     [&editor, page](int index) { views::recentSales(editor).pageShown = index == page; });
}

// ---- trade history ------------------------------------------------------------------------------

TradeHistoryDialog::TradeHistoryDialog(Window& window, QWidget* parent) : QDialog(parent), window_(window) {
    using W = views::TradeHistoryWindow;
    setWindowTitle(qs(window.caption()));
    auto* top = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("客戶代號"), this));
    head->addWidget(windowBox(window, W::CustId, this));
    head->addWidget(windowBox(window, W::CustName, this), 1);
    head->addWidget(new QLabel(QStringLiteral("商品條碼"), this));
    QLineEdit* code = windowBox(window, W::ProdCode, this);
    // The typed code goes into the control at every edit, so it is already there when the search
    // button is clicked.
    connect(code, &QLineEdit::textEdited, this, [this](const QString& t) { window_.controls.at(W::ProdCode).text = ss(t); });
    head->addWidget(code, 1);
    head->addWidget(windowButton(window, vmsg::kHistorySearch, this));
    head->addWidget(windowButton(window, vmsg::kHistoryLeave, this));
    top->addLayout(head);

    auto* pages = new QTabWidget(this);
    const QColor aqua(0x00, 0xFF, 0xFF);
    auto* purchases = new QTableView(this);
    purchases->setObjectName(qs(window.detailGridName));
    showRows(purchases, *window.detailRows(), views::purchaseColumns(), aqua);
    auto* sales = new QTableView(this);
    sales->setObjectName(qs(window.gridName));
    showRows(sales, *window.rows(), views::salesColumns(), aqua);
    pages->addTab(purchases, QStringLiteral("進項資料"));
    pages->addTab(sales, QStringLiteral("銷項資料"));
    pages->setCurrentIndex(1);
    top->addWidget(pages, 1);

    window.closeView = [this] { done(window_.accepted() ? QDialog::Accepted : QDialog::Rejected); };
    resize(900, 480);
    code->setFocus();
}

// The hook captures this dialog; clearing it keeps the window from calling into a destroyed
// object.
TradeHistoryDialog::~TradeHistoryDialog() { window_.closeView = nullptr; }

// Esc and the title bar's close box both arrive here. While the window is open the request goes to
// its cancel(), and hiding the dialog is left to closeView; done() does not call reject(), so the
// two cannot loop.
void TradeHistoryDialog::reject() {
    if (window_.isOpen()) window_.run([this] { window_.cancel(); });
    else QDialog::reject();
}

// ---- price write-back ---------------------------------------------------------------------------

PriceWriteBackDialog::PriceWriteBackDialog(Window& window, QWidget* parent) : QDialog(parent), window_(window) {
    setWindowTitle(qs(window.caption()));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    for (const auto& box : views::priceLineBoxes) {
        grid->addWidget(new QLabel(qs(box.label), this), row, 0);
        QLineEdit* e = windowBox(window, box.control, this);
        // These boxes take no cursor by Tab or click and get no event filter, but they are entered
        // in `widgets_` so that the changed hook can refresh them.
        e->setFocusPolicy(Qt::NoFocus);
        widgets_[box.control] = e;
        grid->addWidget(e, row++, 1);
    }
    for (const auto& box : views::priceBoxes) {
        grid->addWidget(new QLabel(qs(box.label), this), row, 0);
        QLineEdit* e = windowBox(window, box.control, this);
        const std::string name = box.control;
        widgets_[name] = e;
        e->installEventFilter(this);
        // Each change the operator makes runs the box's change handler at once (its copies).
        connect(e, &QLineEdit::textEdited, this, [this, name](const QString& t) {
            // The control must hold the new text before its change handler runs, since the handler
            // is given the window and not the text.
            window_.controls.at(name).text = ss(t);
            window_.controls.run(window_, name);
        });
        grid->addWidget(e, row++, 1);
    }
    top->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (const char* caption : {vmsg::kPriceConfirm, vmsg::kPriceDiscard}) {
        QPushButton* b = windowButton(window, caption, this);
        widgets_[caption] = b;
        buttons->addWidget(b);
    }
    top->addLayout(buttons);

    window.controls.changed = [this](const std::string& name) {
        auto it = widgets_.find(name);
        auto* e = it == widgets_.end() ? nullptr : qobject_cast<QLineEdit*>(it->second);
        const QString t = qs(window_.controls.at(name).text);
        // Equal text is left alone because setText moves the cursor to the end. If the operator
        // makes "120" into "1250" by typing in the middle, the box already matches and the cursor
        // stays. setText does not emit textEdited, so a refresh does not run the change handler
        // again.
        if (e && e->text() != t) e->setText(t);
    };
    window.onFocus = [this](const std::string& name) { follow(name); };
    window.closeView = [this] { done(window_.accepted() ? QDialog::Accepted : QDialog::Rejected); };
    // A focus target chosen before the dialog existed is honoured; otherwise the cursor starts in
    // the first price box.
    follow(window.focusTarget.empty() ? views::priceBoxes[0].control : window.focusTarget);
}

// All three hooks capture this dialog and reach its widgets, so they are cleared before the
// members and child boxes go.
PriceWriteBackDialog::~PriceWriteBackDialog() {
    window_.closeView = nullptr;
    window_.onFocus = nullptr;
    window_.controls.changed = nullptr;
}

// Names without a widget here are ignored. A text box also has its content selected, so typing
// replaces the old value; a button only takes the focus.
void PriceWriteBackDialog::follow(const std::string& name) {
    auto it = widgets_.find(name);
    if (it == widgets_.end()) return;
    it->second->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(it->second)) e->selectAll();
}

// Installed on the price boxes only, whose object names are their control names. Focus events are
// noted and passed on to the box; Enter and Escape are consumed.
bool PriceWriteBackDialog::eventFilter(QObject* watched, QEvent* event) {
    const std::string name = ss(watched->objectName());
    switch (event->type()) {
        case QEvent::FocusIn:
            window_.focusTarget = name;
            break;
        case QEvent::FocusOut: {
            // Leaving a box, not a box losing the cursor to a message box or another window.
            if (windowOrPopupTook(static_cast<QFocusEvent*>(event)->reason())) break;
            // Boxes without an exit handler queue nothing.
            if (!window_.controls.exitHandler(name)) break;
            // After the focus change is through, so a click on a button lands first.
            QMetaObject::invokeMethod(
                this,
                [this, name] {
                    // The window may have closed between the focus change and this queued call. If
                    // the dialog itself is gone, Qt drops the call, as the dialog is its context.
                    if (!window_.isOpen()) return;
                    window_.controls.runExit(window_, name);
                },
                Qt::QueuedConnection);
            break;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // The target is set before key() so that the window knows which box the key came
                // from. Returning true keeps the key from the box and from QDialog's own handling.
                window_.focusTarget = name;
                window_.key("Enter");
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                window_.focusTarget = name;
                window_.key("Escape");
                return true;
            }
            break;
        }
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

// With nothing done here the dialog stays visible, and QDialog then ignores the close event too.
// closeView still works because done() does not pass through reject().
void PriceWriteBackDialog::reject() {
    // No close box and no Esc: the window closes by "異動確認" or "放棄".
}

}  // namespace morvel::ui
