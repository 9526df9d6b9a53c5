/*
 * Binds Qt widgets to single fields of a record set and carries values both ways. Record set
 * notifications end in refresh(), which shows the field and sets whether the operator may change
 * it; widget signals go to touched(), and commit() writes the entry through the editor. The flags
 * loading_ and committing_ tell the link's own widget changes from the operator's. Derived links
 * supply show(), entered() and, where the widget needs more, setEditable(). Lookup drop-downs add
 * a table model that reads rows from a second record set on demand and is reset when that set
 * reopens or its layout changes.
 */
#include "ui/DataLinks.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QPlainTextEdit>
#include <QTableView>

#include "entry/Editor.h"
#include "ui/FocusReturn.h"
#include "ui/Text.h"

namespace morvel::ui {

// ---- DataLink ---------------------------------------------------------------------------------

DataLink::DataLink(Editor& editor, RecordSet& set, std::string fieldName, QWidget* widget)
    : QObject(widget), editor_(editor), set_(&set), fieldName_(std::move(fieldName)), widget_(widget) {
    // The link is a child of the widget and is destroyed with it. No refresh() here: show() is
    // pure virtual until the derived class is constructed, so the derived constructors make the
    // first call.
    widget->installEventFilter(this);
    set_->addListener(this);
}

DataLink::~DataLink() { detach(); }

// Can be called more than once: the null set_ marks a detached link. After it field() gives null,
// so a later refresh() shows an empty, read-only control. dataSet() must not be used from then on.
void DataLink::detach() {
    if (!set_) return;
    set_->removeListener(this);
    set_ = nullptr;
}

Field* DataLink::field() const { return set_ ? set_->findField(fieldName_) : nullptr; }

// A null field stands for a change not tied to one field, so the link refreshes then too; changes
// to other fields are ignored.
void DataLink::dataChanged(RecordSet&, Field* f) {
    if (!f || f->name() == fieldName_) refresh();
}

// Replaces whatever is in the widget with the field's value and drops a pending entry. loading_
// must be set around show(), because some widgets signal a change made by the program just as they
// do typing.
void DataLink::refresh() {
    if (!widget_) return;
    Field* f = field();
    const bool active = set_ && set_->active() && f;
    loading_ = true;
    // An empty set has no row to show, except while editing, when the record being entered is not
    // yet one of its rows.
    show(active && (!set_->isEmpty() || set_->isEditing()) ? f : nullptr);
    loading_ = false;
    pending_ = false;
    setEditable(active && set_->isEditing() && !f->readOnly);
}

void DataLink::setEditable(bool editable) { widget_->setProperty("linkEditable", editable); }

// Signals that arrive while the link fills the widget or writes the field are not operator input
// and leave pending_ alone.
void DataLink::touched(bool writeNow) {
    if (loading_ || committing_) return;
    pending_ = true;
    if (writeNow) commit();
}

bool DataLink::commit() {
    if (!pending_) return true;
    // Cleared before the write, so that a nested commit(), for instance from a focus change during
    // validation, returns at once instead of writing twice.
    pending_ = false;
    Field* f = field();
    // With no field, or outside editing, the entry is dropped and the field shown again. That
    // counts as success, since no value was refused. A detached link has a null field, so set_ is
    // not touched here.
    if (!f || !set_->isEditing()) {
        refresh();
        return true;
    }
    const Value v = entered();
    committing_ = true;
    const bool ok = editor_.run([&] { f->set(v); });
    committing_ = false;
    // After a refusal the field still has its former value; showing it again removes the refused
    // entry from the box.
    if (!ok) refresh();
    return ok;
}

bool DataLink::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusOut: {
        // Another window taking the cursor (a pick dialog opened with F4, a message) or the box's own
        // list dropping down is not leaving the box: what is typed stays for the operator to finish.
        const auto* focus = dynamic_cast<QFocusEvent*>(event);
        const Qt::FocusReason why = focus ? focus->reason() : Qt::OtherFocusReason;
        if (!windowOrPopupTook(why)) {
            commit();
            break;
        }
        // The box's own handling of this focus change follows the filter; it ends before the next turn.
        windowTakesFocus_ = true;
        // The timer has this link as its context, so it does not fire once the link is gone.
        QTimer::singleShot(0, this, [this] { windowTakesFocus_ = false; });
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    // The two properties can sit on different objects: a radio link marks its buttons to be
    // blocked, while linkEditable is on the box that holds them.
    case QEvent::KeyPress:
        // Click controls cannot be made read-only by Qt itself: swallow the operator's input.
        if (watched->property("blockWhenReadOnly").toBool() && !widget_->property("linkEditable").toBool()) {
            if (event->type() == QEvent::KeyPress) {
                const int key = static_cast<QKeyEvent*>(event)->key();
                // Tab and Backtab pass, so the keyboard can still leave a read-only control.
                if (key == Qt::Key_Tab || key == Qt::Key_Backtab) break;
            }
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// ---- LineEditLink -----------------------------------------------------------------------------

LineEditLink::LineEditLink(Editor& editor, RecordSet& set, std::string field, QLineEdit* edit)
    : DataLink(editor, set, std::move(field), edit) {
    // textEdited is sent for typing only, not for setText(). Typing just marks the entry pending;
    // Enter or leaving the box writes it.
    connect(edit, &QLineEdit::textEdited, this, [this] { touched(false); });
    connect(edit, &QLineEdit::returnPressed, this, [this] { commit(); });
    refresh();
}

QLineEdit* LineEditLink::edit() const { return static_cast<QLineEdit*>(widget_.data()); }

void LineEditLink::show(const Field* f) {
    if (!f) {
        edit()->clear();
        return;
    }
    // Numbers show formatted; while the operator is in the box they show as typed.
    const bool raw = f->type() == FieldType::Text || (dataSet().isEditing() && edit()->hasFocus());
    edit()->setText(qs(raw ? f->text() : f->displayText()));
}

// An empty box gives an empty Value rather than an empty text.
Value LineEditLink::entered() const {
    const QString t = edit()->text();
    return t.isEmpty() ? Value() : Value(ss(t));
}

void LineEditLink::setEditable(bool editable) {
    DataLink::setEditable(editable);
    edit()->setReadOnly(!editable);
}

// ---- DateEditLink -----------------------------------------------------------------------------

DateEditLink::DateEditLink(Editor& editor, RecordSet& set, std::string field, QLineEdit* edit)
    : LineEditLink(editor, set, std::move(field), edit) {}

Value DateEditLink::entered() const {
    // An untouched mask reads as its literals alone: no date.
    QString t = edit()->text();
    // With the mask's blanks left out, an untouched box reads "//"; without its slashes nothing
    // remains, giving an empty Value. A half-typed date such as "2024/05/" is passed on as it
    // stands, for the field to judge.
    if (QString(t).remove('/').trimmed().isEmpty()) return Value();
    return Value(ss(t));
}

// ---- MemoLink ---------------------------------------------------------------------------------

MemoLink::MemoLink(Editor& editor, RecordSet& set, std::string field, QPlainTextEdit* memo)
    : DataLink(editor, set, std::move(field), memo) {
    // Unlike a line edit's textEdited, textChanged is also sent for setPlainText(); loading_ keeps
    // show() from marking the memo as changed.
    connect(memo, &QPlainTextEdit::textChanged, this, [this] { touched(false); });
    refresh();
}

void MemoLink::show(const Field* f) {
    static_cast<QPlainTextEdit*>(widget_.data())->setPlainText(f ? qs(f->text()) : QString());
}

Value MemoLink::entered() const {
    const QString t = static_cast<QPlainTextEdit*>(widget_.data())->toPlainText();
    return t.isEmpty() ? Value() : Value(ss(t));
}

void MemoLink::setEditable(bool editable) {
    DataLink::setEditable(editable);
    static_cast<QPlainTextEdit*>(widget_.data())->setReadOnly(!editable);
}

// ---- CheckLink --------------------------------------------------------------------------------

CheckLink::CheckLink(Editor& editor, RecordSet& set, std::string field, QCheckBox* box,
                     QString checkedValue, QString uncheckedValue)
    : DataLink(editor, set, std::move(field), box), on_(std::move(checkedValue)), off_(std::move(uncheckedValue)) {
    box->setProperty("blockWhenReadOnly", true);
    connect(box, &QCheckBox::clicked, this, [this] { touched(true); });
    refresh();
}

// Only the exact checked text ticks the box. A null field or any other text, not just the
// unchecked one, shows it cleared.
void CheckLink::show(const Field* f) {
    static_cast<QCheckBox*>(widget_.data())->setChecked(f && qs(f->text()) == on_);
}

Value CheckLink::entered() const {
    return Value(ss(static_cast<QCheckBox*>(widget_.data())->isChecked() ? on_ : off_));
}

// ---- RadioLink --------------------------------------------------------------------------------

RadioLink::RadioLink(Editor& editor, RecordSet& set, std::string field, QWidget* box, QButtonGroup* group,
                     QStringList values)
    : DataLink(editor, set, std::move(field), box), group_(group), values_(std::move(values)) {
    // The filter set by the base class sees the surrounding box only; clicks and keys go to the
    // buttons, so each needs the filter and the blocking mark itself.
    for (QAbstractButton* b : group_->buttons()) {
        b->setProperty("blockWhenReadOnly", true);
        b->installEventFilter(this);
    }
    connect(group_, &QButtonGroup::idClicked, this, [this] { touched(true); });
    refresh();
}

int RadioLink::selectedIndex() const { return group_->checkedId(); }

// Button ids must equal positions in values_. With values "0", "1", "2", "3", a field text of "2"
// is index 2 and checks the button with id 2; an unlisted text gives -1 and clears all buttons.
void RadioLink::show(const Field* f) {
    const int i = f ? static_cast<int>(values_.indexOf(qs(f->text()))) : -1;
    // An exclusive group cannot show "none checked" without this dance.
    group_->setExclusive(false);
    for (QAbstractButton* b : group_->buttons()) b->setChecked(group_->id(b) == i);
    group_->setExclusive(true);
}

// With no button checked the id is -1, which gives an empty Value, as does an id beyond the list.
Value RadioLink::entered() const {
    const int i = group_->checkedId();
    return i >= 0 && i < values_.size() ? Value(ss(values_[i])) : Value();
}

void RadioLink::setEditable(bool editable) {
    DataLink::setEditable(editable);
    // Read-only buttons refuse the focus, so Tab passes over them and the keyboard cannot change
    // the choice.
    for (QAbstractButton* b : group_->buttons()) b->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
}

// ---- ComboLink --------------------------------------------------------------------------------

ComboLink::ComboLink(Editor& editor, RecordSet& set, std::string field, QComboBox* combo)
    : DataLink(editor, set, std::move(field), combo) {
    combo->setProperty("blockWhenReadOnly", true);
    // The typing part of an editable box is a widget of its own with its own focus and key events,
    // so it is filtered as well. It carries no blocking mark; setEditable() makes it read-only
    // instead.
    if (combo->isEditable()) {
        combo->lineEdit()->installEventFilter(this);
        connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this] { touched(false); });
        connect(combo->lineEdit(), &QLineEdit::returnPressed, this, [this] { commit(); });
    }
    connect(combo, &QComboBox::activated, this, [this, combo] {
        // An editable box also reports a choice when another window takes the cursor while its text
        // is in its list (a pick dialog opened with F4): that is typing not yet finished, written
        // when the operator leaves the box. A choice made in the box or its list is written at once.
        touched(!(combo->isEditable() && windowTakesFocus_));
    });
    refresh();
}

QComboBox* ComboLink::combo() const { return static_cast<QComboBox*>(widget_.data()); }

// A text missing from the list gives index -1: a fixed list then shows no choice, while an
// editable box still shows the text. setEditText() must come last, because changing the index
// replaces the edit text.
void ComboLink::show(const Field* f) {
    const QString t = f ? qs(f->text()) : QString();
    if (combo()->isEditable()) {
        combo()->setCurrentIndex(static_cast<int>(combo()->findText(t)));
        combo()->setEditText(t);
    } else {
        combo()->setCurrentIndex(static_cast<int>(combo()->findText(t)));
    }
}

Value ComboLink::entered() const {
    const QString t = combo()->currentText();
    return t.isEmpty() ? Value() : Value(ss(t));
}

void ComboLink::setEditable(bool editable) {
    DataLink::setEditable(editable);
    if (combo()->isEditable()) combo()->lineEdit()->setReadOnly(!editable);
}

// ---- LookupListModel --------------------------------------------------------------------------

LookupListModel::LookupListModel(RecordSet& set, QObject* parent) : QAbstractTableModel(parent), set_(&set) {}

void LookupListModel::setColumns(std::vector<std::string> fields) {
    beginResetModel();
    fields_ = std::move(fields);
    resolve();
    endResetModel();
}

// Looks up the field indexes once, so data() need not search by name for each cell, and fixes the
// row count for the views. Call it only between beginResetModel() and endResetModel(), since both
// may change. If the key column is not found the list has no rows; another missing column is
// merely blank.
void LookupListModel::resolve() {
    index_.clear();
    for (const std::string& name : fields_) {
        const Field* f = set_ && !name.empty() ? set_->findField(name) : nullptr;
        index_.push_back(f ? f->index() : -1);
    }
    rows_ = set_ && set_->active() && !index_.empty() && index_.front() >= 0 ? set_->recordCount() : 0;
}

void LookupListModel::reload() {
    beginResetModel();
    resolve();
    endResetModel();
}

// Without a set, resolve() gives no rows and data() returns empty texts, so a view that outlives
// the link reads nothing from the set.
void LookupListModel::forget() {
    beginResetModel();
    set_ = nullptr;
    resolve();
    endResetModel();
}

int LookupListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int LookupListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(std::max<size_t>(2, fields_.size()));
}

QVariant LookupListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    const int row = index.row(), col = index.column();
    // The set may have shrunk since rows_ was announced, so the row is checked against its present
    // count too.
    if (!set_ || row < 0 || row >= rows_ || row >= set_->recordCount() || col < 0 ||
        col >= static_cast<int>(index_.size()) || index_[static_cast<size_t>(col)] < 0)
        return QString();
    return qs(set_->valueAt(row, index_[static_cast<size_t>(col)]).toText());
}

// Handles exact, case-sensitive searches without wrapping, as findText() makes by default; others
// go to Qt's own search. The wanted text is converted once and compared with the stored one,
// sparing a QString and a QVariant per row. A negative hits returns every match from the start row
// on.
QModelIndexList LookupListModel::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                       Qt::MatchFlags flags) const {
    const bool exact = (flags & Qt::MatchTypeMask) == Qt::MatchExactly && (flags & Qt::MatchCaseSensitive) &&
                       !(flags & Qt::MatchWrap) && (role == Qt::DisplayRole || role == Qt::EditRole);
    const int col = start.column();
    if (!exact || !set_ || col < 0 || col >= static_cast<int>(index_.size()) || index_[static_cast<size_t>(col)] < 0)
        return QAbstractTableModel::match(start, role, value, hits, flags);
    const std::string want = ss(value.toString());
    const int field = index_[static_cast<size_t>(col)];
    const int end = std::min(rows_, set_->recordCount());
    QModelIndexList found;
    for (int row = std::max(0, start.row()); row < end && (hits < 0 || found.size() < hits); ++row)
        if (set_->valueAt(row, field).toText() == want) found << this->index(row, col);
    return found;
}

// ---- LookupComboLink --------------------------------------------------------------------------

LookupComboLink::LookupComboLink(Editor& editor, RecordSet& set, std::string field, QComboBox* combo,
                                 RecordSet& lookup, std::string keyField, std::string listField)
    : ComboLink(editor, set, std::move(field), combo),
      lookup_(&lookup),
      keyField_(std::move(keyField)),
      listField_(std::move(listField)),
      model_(new LookupListModel(lookup, combo)) {
    auto* view = new QTableView(combo);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setShowGrid(false);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The box's width does not follow its items: measuring every row of a long list is what would
    // make the window slow to open.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Applies only when no length was set before; a caller's own value is kept.
    if (combo->minimumContentsLength() == 0) combo->setMinimumContentsLength(8);
    model_->setColumns({keyField_, listField_});
    combo->setModel(model_);
    combo->setView(view);
    // Column 0 is the key, so the box shows, searches and returns keys, while the list also shows
    // the names.
    combo->setModelColumn(0);
    watch_.link = this;
    // Recorded before listening starts, so the first state notice is compared with the real state
    // and only an opening or closing refills the list.
    watch_.active = lookup_->active();
    lookup_->addListener(&watch_);
    // The base constructor already refreshed, but against the combo's earlier model; the value has
    // to be found again in the lookup rows.
    refresh();
}

// The lookup set must outlive the link, as the pointer is used here. The model belongs to the
// combo and may already be gone, hence the guarded pointer.
LookupComboLink::~LookupComboLink() {
    if (lookup_) lookup_->removeListener(&watch_);
    if (model_) model_->forget();
}

// The reset can change the box's index and text, so it runs under loading_; refresh() then puts
// the field's value back.
void LookupComboLink::fillList() {
    watch_.active = lookup_->active();
    loading_ = true;
    model_->reload();
    loading_ = false;
    refresh();
}

Value LookupComboLink::entered() const { return ComboLink::entered(); }

// Rebuilds the whole column list: key and name stay columns 0 and 1, so the first added field
// becomes column 2.
void LookupComboLink::addListColumn(std::string field) {
    moreFields_.push_back(std::move(field));
    std::vector<std::string> columns{keyField_, listField_};
    columns.insert(columns.end(), moreFields_.begin(), moreFields_.end());
    loading_ = true;
    model_->setColumns(std::move(columns));
    loading_ = false;
    refresh();
}

// ---- LabelLink --------------------------------------------------------------------------------

LabelLink::LabelLink(Editor& editor, RecordSet& set, std::string field, QLabel* label)
    : DataLink(editor, set, std::move(field), label) {
    refresh();
}

void LabelLink::show(const Field* f) {
    static_cast<QLabel*>(widget_.data())->setText(f ? qs(f->displayText()) : QString());
}

}  // namespace morvel::ui
