/*
 * Shows a search window's state in Qt widgets and hands the operator's input back to it. build()
 * first makes the widgets and then wires them, since the wiring uses nearly all of them. Input
 * goes out through forwardInput(), the button clicks and eventFilter(); changes come back through
 * the callbacks set in followWindow(), which end in controlChanged() and bindRows(). Two guards
 * stop a change from echoing between the sides: syncing_ for the controls, and a comparison of row
 * numbers for the current row.
 */
#include "ui/SearchDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "lookup/SearchWindow.h"
#include "lookup/messages.h"
#include "lookup/names.h"
#include "ui/RecordSetModel.h"
#include "ui/Text.h"

namespace morvel::ui {

namespace lctl = lookup::ctl;
namespace lmsg = lookup::msg;

// The widgets wait for build(), because it reaches the virtual bindRows() and controlChanged(),
// and a call from this constructor would miss a subclass's overrides.
SearchDialog::SearchDialog(lookup::SearchWindow& window, QWidget* parent) : QDialog(parent), window_(window) {
    setWindowTitle(qs(window.caption()));
    setSizeGripEnabled(true);
}

// The window holds callbacks that capture this dialog, so they are cleared before it goes; a later
// change in the window would otherwise call into a destroyed object. The model lets go of its
// record set here too. It is null when build() never ran.
SearchDialog::~SearchDialog() {
    window_.closeView = nullptr;
    window_.rowsChanged = nullptr;
    window_.onFocus = nullptr;
    window_.controls.changed = nullptr;
    if (model_) model_->setRecordSet(nullptr);
}

// The caption is also the key: click() receives it, and refreshNavigation() looks it up in the
// window's buttons, so it must match the window's name for the button exactly.
QPushButton* SearchDialog::addButton(QBoxLayout* row, const char* caption, const char* hint) {
    auto* b = new QPushButton(qs(caption), this);
    b->setObjectName(qs(caption));
    // Enter belongs to the box or grid that has the cursor, never to a default button.
    b->setAutoDefault(false);
    b->setDefault(false);
    if (hint) b->setToolTip(qs(hint));
    const std::string name = caption;
    // The name is captured as a copy, and the buttons' states are read again after each click
    // because the action may have moved the current row.
    connect(b, &QPushButton::clicked, this, [this, name] {
        window_.click(name);
        refreshNavigation();
    });
    buttons_[name] = b;
    row->addWidget(b);
    return b;
}

// gridRow may already hold a subclass's widgets; buildGrid() puts the grid before them and adds
// the row to top.
void SearchDialog::build(QBoxLayout* top, QBoxLayout* gridRow) {
    buildSearchRow(top);
    buildGrid(top, gridRow);
    buildNavigationRow(top);
    forwardInput();
    followWindow();
    // Tabbing into the match mode from either side lands on the mode chosen; Tab from there leaves it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Moves within the group are let through, so another mode can still be reached. With the
        // third mode chosen, Tab onto the first button passes the focus to the third; that second
        // change starts inside the group and returns here.
        if (!modeButtons_.contains(now) || modeButtons_.contains(old)) return;
        QAbstractButton* chosen = mode_->checkedButton();
        if (chosen && chosen != now) chosen->setFocus(Qt::OtherFocusReason);
    });
    // The operator sees where the cursor is, and starts in the search text.
    setStyleSheet(QStringLiteral("QLineEdit:focus, QComboBox:focus { background-color: #fff4b8; border: 2px solid #2f6fd0; }"
                                 "QRadioButton:focus, QPushButton:focus { background-color: #fff4b8; }"
                                 "QTableView:focus { border: 2px solid #2f6fd0; }"));
    text_->setFocus(Qt::OtherFocusReason);
}

// The column choice, the match modes, the text and the search buttons.
void SearchDialog::buildSearchRow(QBoxLayout* top) {
    auto* searchRow = new QHBoxLayout;
    auto* label = new QLabel(qs(lmsg::ColumnLabel), this);
    label->setObjectName("Label1");
    searchRow->addWidget(label);
    column_ = new QComboBox(this);
    column_->setObjectName(lctl::Column);
    column_->setMinimumContentsLength(8);
    // The width comes from the eight characters above and not from the longest entry, so refilling
    // the list does not shift the row.
    column_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    column_->installEventFilter(this);
    searchRow->addWidget(column_);
    searchRow->addWidget(buildModeBox());
    text_ = new QLineEdit(this);
    text_->setObjectName(lctl::Text);
    text_->setMinimumWidth(120);
    searchRow->addWidget(text_, 1);
    addButton(searchRow, lmsg::Search);
    addButton(searchRow, lmsg::Reset, lmsg::ResetHint);
    top->addLayout(searchRow);
}

// One radio button per match mode the window offers, in its order.
QWidget* SearchDialog::buildModeBox() {
    mode_ = new QButtonGroup(this);
    auto* modeBox = new QWidget(this);
    modeBox->setObjectName(lctl::Mode);
    auto* modeRow = new QHBoxLayout(modeBox);
    modeRow->setContentsMargins(4, 0, 4, 0);
    const auto& modes = window_.controls.at(lctl::Mode).items;
    for (int i = 0; i < static_cast<int>(modes.size()); ++i) {
        auto* r = new QRadioButton(qs(modes[static_cast<size_t>(i)]), modeBox);
        // The button's id is its index in the window's list. forwardInput() stores it as the
        // control's index and controlChanged() finds the button by it, so the two must stay equal.
        mode_->addButton(r, i);
        modeRow->addWidget(r);
        r->installEventFilter(this);
        modeButtons_.append(r);
    }
    return modeBox;
}

void SearchDialog::buildGrid(QBoxLayout* top, QBoxLayout* gridRow) {
    grid_ = new QTableView(this);
    grid_->setObjectName(lctl::Grid);
    model_ = new RecordSetModel(this);
    grid_->setModel(model_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be selected only in a lookup that allows it; bindRows() makes the same test
    // before it passes on the marks.
    grid_->setSelectionMode(window_.multiSelect && window_.kind() == WindowKind::Lookup ? QAbstractItemView::ExtendedSelection
                                                                                : QAbstractItemView::SingleSelection);
    // Tab leaves the grid for the next widget instead of walking through its cells.
    grid_->setTabKeyNavigation(false);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    // Room for six digits from the start, so the row header need not widen as more rows are
    // fetched.
    grid_->verticalHeader()->setMinimumWidth(grid_->fontMetrics().horizontalAdvance(QStringLiteral("000000")));
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->installEventFilter(this);
    gridRow->insertWidget(0, grid_, 1);
    top->addLayout(gridRow, 1);
}

// The record buttons and the incremental search; accept and cancel go at its end.
void SearchDialog::buildNavigationRow(QBoxLayout* top) {
    auto* navRow = new QHBoxLayout;
    addButton(navRow, lmsg::First, lmsg::FirstHint);
    addButton(navRow, lmsg::Prior, lmsg::PriorHint);
    addButton(navRow, lmsg::Next, lmsg::NextHint);
    addButton(navRow, lmsg::Last, lmsg::LastHint);
    incremental_ = new QLineEdit(this);
    incremental_->setObjectName(lctl::Incremental);
    incremental_->setMinimumWidth(140);
    incremental_->installEventFilter(this);
    navRow->addWidget(incremental_, 1);
    top->addLayout(navRow);
    bottom_ = navRow;
}

// The operator's input goes to the window.
void SearchDialog::forwardInput() {
    // This signal also fires when the program changes the list, so syncing_ must be checked before
    // anything is written back.
    connect(column_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (syncing_) return;
        auto& c = window_.controls.at(lctl::Column);
        c.index = i;
        c.text = ss(column_->currentText());
    });
    connect(mode_, &QButtonGroup::idClicked, this, [this](int id) {
        if (!syncing_) window_.controls.at(lctl::Mode).index = id;
    });
    connect(text_, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!syncing_) window_.controls.at(lctl::Text).text = ss(t);
    });
    // The text is already in the window's control by now, because textChanged stored it with each
    // key.
    connect(text_, &QLineEdit::returnPressed, this, [this] { window_.run([this] { window_.textEnter(); }); });
    // textEdited fires for the operator's typing only, so the setText() calls on this box start no
    // search.
    connect(incremental_, &QLineEdit::textEdited, this, [this](const QString& t) {
        window_.run([this, t] { window_.incremental(ss(t)); });
    });
    // The record set moved, so the grid follows unless it is already on that row. The column is
    // kept; without a current cell it is -1, which max() turns into 0.
    connect(model_, &RecordSetModel::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < model_->rowCount() && grid_->currentIndex().row() != row)
            grid_->setCurrentIndex(model_->index(row, std::max(0, grid_->currentIndex().column())));
        refreshNavigation();
    });
}

// The window's changes reach the widgets, and the widgets start as the window stands.
void SearchDialog::followWindow() {
    window_.controls.changed = [this](const std::string& name) { controlChanged(name); };
    window_.rowsChanged = [this] { bindRows(); };
    window_.closeView = [this] { done(window_.accepted() ? QDialog::Accepted : QDialog::Rejected); };
    window_.onFocus = [this](const std::string& name) {
        // The four known controls are matched by name; any other name is looked up as an object
        // name, which for a button is its caption.
        QWidget* w = name == lctl::Grid ? static_cast<QWidget*>(grid_)
                     : name == lctl::Incremental ? incremental_
                     : name == lctl::Text ? text_
                     : name == lctl::Column ? static_cast<QWidget*>(column_)
                     : findChild<QWidget*>(qs(name));
        if (w) w->setFocus(Qt::OtherFocusReason);
    };
    // The callbacks report later changes only, so the present state is copied once by hand. The
    // incremental text comes with bindRows(), through refreshNavigation().
    for (const char* c : {lctl::Column, lctl::Mode, lctl::Text}) controlChanged(c);
    bindRows();
}

void SearchDialog::bindRows() {
    // The model needs its record set before the widths are applied, as they depend on the columns
    // shown.
    model_->setRecordSet(window_.rows());
    model_->applyWidths(*grid_);
    // The selection model is new after a reset only when the model is; connect once per model.
    static const char* kBound = "morvelBound";
    if (!grid_->selectionModel()->property(kBound).toBool()) {
        grid_->selectionModel()->setProperty(kBound, true);
        connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& cur) {
            // The rows are asked for on each move and not captured, since this connection is made
            // once while the window may show another record set later.
            RecordSet* rows = window_.rows();
            // Grid rows count from 0 and record numbers from 1: row 4 is record 5. When they
            // already agree, the move came from the record set and nothing is sent back.
            if (!rows || !cur.isValid() || cur.row() + 1 == rows->recNo()) return;
            window_.run([rows, cur] { rows->setRecNo(cur.row() + 1); });
        });
        connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
            if (!window_.multiSelect || window_.kind() != WindowKind::Lookup) return;
            std::vector<int> rows;
            for (const QModelIndex& i : grid_->selectionModel()->selectedRows()) rows.push_back(i.row());
            window_.setMarked(rows);
        });
    }
    RecordSet* rows = window_.rows();
    if (rows && rows->active() && !rows->isEmpty())
        grid_->setCurrentIndex(model_->index(rows->recNo() - 1, 0));
    refreshNavigation();
}

// Without a parent the width stays as given. A width of 900 over an 800 pixel window becomes 800,
// but over a 500 pixel window it becomes 600, the floor. The height is not adjusted.
void SearchDialog::fitSize(int width, int height) {
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    if (over && over->width() < width) width = std::max(over->width(), 600);
    resize(width, height);
}

// The window updates its navigation first, then the enabled flags are copied. A button the window
// does not list keeps its state, and the incremental box is not overwritten while the operator is
// in it.
void SearchDialog::refreshNavigation() {
    window_.updateNavigation();
    for (auto& [name, b] : buttons_) {
        auto it = window_.buttons.find(name);
        if (it != window_.buttons.end()) b->setEnabled(it->second.enabled);
    }
    if (!incremental_->hasFocus()) incremental_->setText(qs(window_.controls.at(lctl::Incremental).text));
}

void SearchDialog::controlChanged(const std::string& name) {
    // c refers to the live control. Clearing the list emits index -1, and without this flag the
    // handler would write that into c.index before it is used to restore the choice.
    syncing_ = true;
    const auto& c = window_.controls.at(name);
    if (name == lctl::Column) {
        column_->clear();
        for (const auto& item : c.items) column_->addItem(qs(item));
        column_->setCurrentIndex(c.index);
    } else if (name == lctl::Mode) {
        // An index without a button leaves the present choice as it is.
        if (auto* b = mode_->button(c.index)) b->setChecked(true);
    } else if (name == lctl::Text) {
        // Equal text is skipped because setText() would move the cursor to the end while the
        // operator types in the middle.
        if (text_->text() != qs(c.text)) text_->setText(qs(c.text));
    } else if (name == lctl::Incremental) {
        if (!incremental_->hasFocus()) incremental_->setText(qs(c.text));
    }
    syncing_ = false;
}

// A spontaneous show, such as restoring a minimised window, leaves the cursor where it was.
void SearchDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Whatever the window system gives the focus to first, the operator starts in the search text.
    if (!event->spontaneous()) text_->setFocus(Qt::OtherFocusReason);
}

// No recursion arises, since closeView ends the dialog with done() and not with reject().
void SearchDialog::reject() {
    // Esc and the close button cancel the window; it then closes the dialog.
    if (window_.isOpen()) window_.run([this] { window_.cancel(); });
    else QDialog::reject();
}

// Returning true keeps Enter from the widget and the dialog.
bool SearchDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (watched == grid_ && enter) {
            gridEnter();
            return true;
        }
        // While the drop-down is open, Enter must still pick the entry in it.
        if (watched == column_ && enter && !column_->view()->isVisible()) {
            window_.columnEnter();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && modeButtons_.contains(qobject_cast<QWidget*>(watched))) {
        // Leaving the match mode (not moving within it) searches when a column and a text are given.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus moved by the program or lost to another application has a different reason and
        // starts no search.
        const bool moved = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                           reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
        QWidget* next = QApplication::focusWidget();
        if (moved && !modeButtons_.contains(next) && isVisible()) window_.run([this] { window_.modeLeft(); });
    } else if (watched == incremental_ && event->type() == QEvent::FocusIn) {
        // The window is told that the incremental box has the cursor for as long as it does.
        window_.focusTarget = lctl::Incremental;
    } else if (watched == incremental_ && event->type() == QEvent::FocusOut) {
        window_.focusTarget.clear();
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace morvel::ui
