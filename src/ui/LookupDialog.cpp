/*
 * Connects the generic search dialog to a lookup window that also has a free-text query box. The
 * constructor lays out the shared parts through build(), inserts the memo and wires the signals.
 * Edits in the memo go straight into the window's control, and changes made by the window come
 * back through controlChanged(), with syncing_ stopping the echo. User actions such as a title
 * click, a double-click or Esc run inside window_.run().
 */
#include "ui/LookupDialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "lookup/LookupDialog.h"
#include "lookup/messages.h"
#include "lookup/names.h"
#include "ui/RecordSetModel.h"
#include "ui/Text.h"

namespace morvel::ui {

namespace lctl = lookup::ctl;
namespace lmsg = lookup::msg;

namespace {
// The reference cast throws std::bad_cast if the window is of another type, so a wrong pairing
// cannot go on unnoticed.
lookup::LookupDialog& logic(Window& w) { return dynamic_cast<lookup::LookupDialog&>(w); }
}  // namespace

LookupDialog::LookupDialog(Window& window, QWidget* parent) : SearchDialog(dynamic_cast<lookup::SearchWindow&>(window), parent) {
    auto* top = new QVBoxLayout(this);
    auto* gridRow = new QHBoxLayout;
    build(top, gridRow);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(lctl::Memo);
    memo_->setTabChangesFocus(true);
    memo_->setFixedHeight(memo_->fontMetrics().height() * 2 + 12);
    memo_->setPlainText(qs(window_.controls.at(lctl::Memo).text));
    memo_->viewport()->installEventFilter(this);
    // Index 1 makes the memo the second item of the column, so build() must have filled the layout
    // first.
    top->insertWidget(1, memo_);
    connect(memo_, &QPlainTextEdit::textChanged, this, [this] {
        // While controlChanged() is writing the control's text into the memo, this signal must not
        // write it back.
        if (!syncing_) window_.controls.at(lctl::Memo).text = ss(memo_->toPlainText());
    });
    bottom_->addStretch();
    addButton(bottom_, lmsg::LookupOk);
    addButton(bottom_, lmsg::LookupCancel);

    grid_->horizontalHeader()->setSectionsClickable(true);
    grid_->horizontalHeader()->setSortIndicatorShown(false);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // The section number is turned into a field name before run(), so the action does not
        // depend on the column order when it executes.
        const std::string field = model_->fieldAt(section);
        window_.run([this, field] { logic(window_).titleClicked(field); });
    });
    connect(grid_, &QTableView::doubleClicked, this, [this] { gridEnter(); });
    fitSize(860, 520);
}

void LookupDialog::bindRows() {
    // A use that names its columns shows just those, under its titles.
    std::vector<RecordSetModel::Column> columns;
    // The columns must be set before the base class binds the rows.
    for (const auto& c : logic(window_).shownColumns()) columns.push_back({c.name, c.caption, 0});
    model_->setColumns(columns);
    SearchDialog::bindRows();
}

void LookupDialog::gridEnter() { window_.run([this] { window_.accept(); }); }

void LookupDialog::controlChanged(const std::string& name) {
    if (name == lctl::Memo && memo_) {
        syncing_ = true;
        // Setting the text resets the cursor and the undo history, so it is replaced only when it
        // really differs, as it does not while the user types.
        if (memo_->toPlainText() != qs(window_.controls.at(lctl::Memo).text))
            memo_->setPlainText(qs(window_.controls.at(lctl::Memo).text));
        syncing_ = false;
        return;
    }
    SearchDialog::controlChanged(name);
}

bool LookupDialog::eventFilter(QObject* watched, QEvent* event) {
    if (memo_ && watched == memo_->viewport() && event->type() == QEvent::MouseButtonPress)
        logic(window_).memoClicked();
    // Esc on the column box cancels the dialog only while its drop-down is closed; with the list
    // open the event passes on and the box handles it.
    if (watched == column_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !column_->view()->isVisible()) {
        window_.run([this] { window_.cancel(); });
        return true;
    }
    return SearchDialog::eventFilter(watched, event);
}

}  // namespace morvel::ui
