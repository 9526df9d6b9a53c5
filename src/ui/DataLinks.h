#pragma once
// Data-aware controls: a Qt widget bound to one field of a record set. The link shows the field's
// value and follows the record set's moves, edits and state; the operator's text goes into the field
// when the control is left (or Enter is pressed, or the window commits before an action), so that the
// field's validation runs at that moment. A refused value leaves the field as it was and the control
// shows the field again. While the record set is browsing the control is read-only: editing starts
// only through the record toolbar and its rights.
#include <QAbstractTableModel>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <string>
#include <vector>

#include "platform/recordset/RecordSet.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace morvel {
class Editor;

namespace ui {

class DataLink : public QObject, public RecordSetListener {
    Q_OBJECT
public:
    DataLink(Editor& editor, RecordSet& set, std::string fieldName, QWidget* widget);
    ~DataLink() override;

    RecordSet& dataSet() const { return *set_; }
    const std::string& fieldName() const { return fieldName_; }
    Field* field() const;
    QWidget* widget() const { return widget_; }

    /// Writes the operator's pending value into the field (its validation runs). False when the
    /// value was refused; true when written or when nothing was pending.
    bool commit();
    /// Whether the operator changed the control since it last showed the field.
    bool pending() const { return pending_; }
    /// Shows the field's current value and the read-only state for the record set's state.
    void refresh();
    /// Stops following the record set (the window calls it before the editor goes away).
    void detach();

    void stateChanged(RecordSet&) override { refresh(); }
    void dataChanged(RecordSet&, Field* f) override;
    void layoutChanged(RecordSet&) override { refresh(); }

protected:
    /// Puts the field's value into the widget.
    virtual void show(const Field* field) = 0;
    /// The value the operator entered.
    virtual Value entered() const = 0;
    virtual void setEditable(bool editable);
    /// The operator changed the control: remember it, and write at once for click controls.
    void touched(bool writeNow);

    bool eventFilter(QObject* watched, QEvent* event) override;

    Editor& editor_;
    RecordSet* set_;
    std::string fieldName_;
    QPointer<QWidget> widget_;
    bool pending_ = false;
    bool loading_ = false;  // show() in progress: widget signals are ours, not the operator's
    // A write in progress: what the box does meanwhile (an editable combo box that loses the focus
    // to the refusal's message box "activates" the typed text) is not a second entry of it.
    bool committing_ = false;
    bool windowTakesFocus_ = false;  // another window is taking the cursor from the box right now
};

/// One-line edit. Numbers show through the field's display format except while being edited.
class LineEditLink : public DataLink {
    Q_OBJECT
public:
    LineEditLink(Editor& editor, RecordSet& set, std::string field, QLineEdit* edit);

protected:
    void show(const Field* field) override;
    Value entered() const override;
    void setEditable(bool editable) override;
    QLineEdit* edit() const;
};

/// The masked date entry ("yyyy/mm/dd" with the literals kept).
class DateEditLink : public LineEditLink {
    Q_OBJECT
public:
    DateEditLink(Editor& editor, RecordSet& set, std::string field, QLineEdit* edit);

protected:
    Value entered() const override;
};

class MemoLink : public DataLink {
    Q_OBJECT
public:
    MemoLink(Editor& editor, RecordSet& set, std::string field, QPlainTextEdit* memo);

protected:
    void show(const Field* field) override;
    Value entered() const override;
    void setEditable(bool editable) override;
};

/// Check box storing one text for ticked and another for cleared ("Y"/"N").
class CheckLink : public DataLink {
    Q_OBJECT
public:
    CheckLink(Editor& editor, RecordSet& set, std::string field, QCheckBox* box, QString checkedValue,
              QString uncheckedValue);

protected:
    void show(const Field* field) override;
    Value entered() const override;

private:
    QString on_, off_;
};

/// Radio group: the button at position i stores values[i]; a value not in the list checks none.
class RadioLink : public DataLink {
    Q_OBJECT
public:
    RadioLink(Editor& editor, RecordSet& set, std::string field, QWidget* box, QButtonGroup* group,
              QStringList values);
    int selectedIndex() const;

protected:
    void show(const Field* field) override;
    Value entered() const override;
    void setEditable(bool editable) override;

private:
    QButtonGroup* group_;
    QStringList values_;
};

/// Drop-down whose items offer values; editable ones accept any typed text.
class ComboLink : public DataLink {
    Q_OBJECT
public:
    ComboLink(Editor& editor, RecordSet& set, std::string field, QComboBox* combo);

protected:
    void show(const Field* field) override;
    Value entered() const override;
    void setEditable(bool editable) override;
    QComboBox* combo() const;
};

/// The rows of a lookup record set as a list model: each row's key, name and further columns read
/// from the set when the view asks, so a list of many thousands of rows costs nothing to fill.
class LookupListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    LookupListModel(RecordSet& set, QObject* parent);
    /// Fields shown, in column order (the key first); a name the set lacks shows an empty column.
    void setColumns(std::vector<std::string> fields);
    /// The set was reopened or its rows changed: views read everything again.
    void reload();
    /// The set is going away: the list shows no rows from now on.
    void forget();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    /// Exact searches (what the box does to show a value) compare the stored texts directly.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                          Qt::MatchFlags flags) const override;

private:
    void resolve();
    RecordSet* set_;
    std::vector<std::string> fields_;
    std::vector<int> index_;  // field index per column, -1 when the set has no such field
    int rows_ = 0;            // rows as last announced to the views
};

/// Drop-down over a lookup record set: shows `keyField` and `listField` of each row, stores the key.
/// The list follows the lookup set (a reopened or changed set is read again, once).
class LookupComboLink : public ComboLink {
    Q_OBJECT
public:
    LookupComboLink(Editor& editor, RecordSet& set, std::string field, QComboBox* combo,
                    RecordSet& lookup, std::string keyField, std::string listField);
    ~LookupComboLink() override;
    /// Shows the lookup set's rows as they are now.
    void fillList();
    /// A further column of the list (after the key and the name).
    void addListColumn(std::string field);

protected:
    Value entered() const override;

private:
    struct ListWatch : RecordSetListener {
        LookupComboLink* link = nullptr;
        bool active = false;
        void layoutChanged(RecordSet&) override { link->fillList(); }
        void stateChanged(RecordSet& s) override {
            // Editing a row of the set changes no rows of the list; opening or closing it does.
            if (s.active() != active) link->fillList();
        }
    };
    RecordSet* lookup_;
    std::string keyField_, listField_;
    std::vector<std::string> moreFields_;
    QPointer<LookupListModel> model_;
    ListWatch watch_;
};

/// A label showing a field's display text.
class LabelLink : public DataLink {
    Q_OBJECT
public:
    LabelLink(Editor& editor, RecordSet& set, std::string field, QLabel* label);

protected:
    void show(const Field* field) override;
    Value entered() const override { return Value(); }
};

}  // namespace ui
}  // namespace morvel
