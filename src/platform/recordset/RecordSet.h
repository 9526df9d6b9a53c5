#pragma once
// The in-memory record set every business rule hangs on: typed fields, a current row, the states
// browse/insert/edit, events in the classic client-data-set order, nested field validation, a change
// log, navigation, bookmarks, an index and loading from a row source in packets.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Value.h"
#include "platform/recordset/RowSource.h"

/// In a handle struct's constructor: binds the handle `name` to the field of the same name in `set`,
/// so a handle and its column cannot differ.
#define MORVEL_BIND_FIELD(set, name) name((set).field(#name))

namespace morvel {

/// The silent refusal: a handler throws it after showing its message; the action that raised it does
/// not happen and the operator sees nothing more.
struct Abort {};

/// A misuse of a record set (assigning outside insert/edit, unknown field, empty set, missing
/// required value). The text is shown to the operator.
class RecordSetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class RecordSet;

enum class DataSetState { Inactive, Browse, Insert, Edit };

class Field {
public:
    using Validator = std::function<void(Field&)>;
    using Compute = std::function<Value(const RecordSet&, int row)>;

    const std::string& name() const { return name_; }
    FieldType type() const { return type_; }
    int size() const { return size_; }
    int index() const { return index_; }
    bool calculated() const { return static_cast<bool>(compute_); }
    RecordSet& dataSet() const { return *set_; }

    std::string caption;        // column title / label ("單據編號")
    std::string displayFormat;  // "#,#0.00" etc.; empty for none
    bool readOnly = false;      // for views only: code may always assign
    bool required = false;      // post refuses a null/empty value
    bool visible = true;        // for views

    /// Runs whenever the field is assigned in insert or edit state, with the new value readable
    /// through this field. May assign other fields (their validators run at once, nested) or throw
    /// Abort / any error to refuse the assignment.
    Validator onValidate;

    // Reading the current row (the pending value while this field's validator runs).
    Value value() const;
    std::string text() const { return value().toText(); }
    double number() const { return value().toNumber(); }
    int64_t integer() const { return value().toInteger(); }
    bool isNull() const;
    /// Text as shown in views: numbers through displayFormat.
    std::string displayText() const;

    // Assigning the current row (insert or edit state only; runs onValidate).
    void set(const Value& v);
    void setText(std::string_view s) { set(Value(s)); }
    void setNumber(double d) { set(Value(d)); }
    void setInteger(int64_t i) { set(Value(i)); }
    void clear() { set(Value()); }

private:
    friend class RecordSet;
    Field(RecordSet* set, std::string name, FieldType type, int size, int index)
        : set_(set), name_(std::move(name)), type_(type), size_(size), index_(index) {}
    Value coerce(const Value& v) const;

    RecordSet* set_;
    std::string name_;
    FieldType type_;
    int size_;
    int index_;
    Compute compute_;
    const Value* pending_ = nullptr;  // the value being validated
};

/// Notifications for views (grids, data-aware controls). Suspended by disableControls().
class RecordSetListener {
public:
    virtual ~RecordSetListener() = default;
    virtual void stateChanged(RecordSet&) {}
    /// A field of the current row changed (field given) or the current row/position changed (null).
    virtual void dataChanged(RecordSet&, Field*) {}
    /// Rows were added, removed, reordered or reloaded: views re-read everything.
    virtual void layoutChanged(RecordSet&) {}
};

/// A position in the set that survives inserts and deletes of other rows.
using Bookmark = std::optional<uint64_t>;

class RecordSet {
public:
    using Handler = std::function<void(RecordSet&)>;
    enum class Event {
        BeforeOpen, AfterOpen, BeforeClose, AfterClose,
        BeforeInsert, NewRecord, AfterInsert,
        BeforeEdit, AfterEdit,
        BeforePost, AfterPost,
        BeforeCancel, AfterCancel,
        BeforeDelete, AfterDelete,
        BeforeScroll, AfterScroll,
    };
    enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

    explicit RecordSet(std::string name);
    ~RecordSet();
    RecordSet(const RecordSet&) = delete;
    RecordSet& operator=(const RecordSet&) = delete;

    const std::string& name() const { return name_; }

    // Field definitions (while inactive).
    Field& addText(const std::string& name, int size, const std::string& caption = {});
    Field& addNumber(const std::string& name, const std::string& caption = {});
    Field& addInteger(const std::string& name, const std::string& caption = {});
    /// A calculated field: its value is computed from the row on every read, never stored.
    Field& addCalculated(const std::string& name, FieldType type, Field::Compute compute,
                         const std::string& caption = {});
    Field& field(std::string_view name);              // throws RecordSetError when unknown
    const Field& field(std::string_view name) const;
    Field* findField(std::string_view name);
    const std::vector<std::unique_ptr<Field>>& fields() const { return fields_; }
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    Field& fieldAt(int i) { return *fields_.at(i); }

    // Events: handlers run in registration order.
    void on(Event e, Handler h);
    void addListener(RecordSetListener* l);
    void removeListener(RecordSetListener* l);

    // Opening and loading. The provider is asked for a fresh row source at every open; with
    // packetRecords > 0 only that many rows are fetched at first, more as navigation needs them.
    void setProvider(std::function<std::unique_ptr<RowSource>()> provider);
    void setPacketRecords(int n) { packetRecords_ = n; }
    /// The field that keys a row (rows come ordered by it). A row fetched right after a row of the
    /// same key is the same record saved anew by another workstation while the rows were being read:
    /// it takes the place of the earlier one instead of showing the record twice.
    void setFetchKey(const std::string& field);
    /// Rows read backwards by the fetch key: the rows whose key is below `before` (all rows when
    /// `before` is null), highest key first, at most `count`. With it, moving to the last row of a
    /// long list reads the last packet by key instead of every packet in between; the rows between
    /// the packets read from the start and those read from the end come in as navigation reaches
    /// them, so the set stays one list. setProvider() forgets it.
    using TailProvider = std::function<std::unique_ptr<RowSource>(const Value& before, int count)>;
    void setTailProvider(TailProvider provider) { tailProvider_ = std::move(provider); }
    /// Whether rows between the start and the end of the list are still to be read.
    bool hasGap() const { return gap_ >= 0; }
    void open();
    void close();
    bool active() const { return state_ != DataSetState::Inactive; }
    /// Opens with rows taken from a source directly (files, copies); fields are created from the
    /// source's columns when none are defined.
    void openFrom(RowSource& source);
    /// Fetches every row not yet fetched from the open provider.
    void fetchAll();
    bool allFetched() const { return !source_; }
    /// Fetches the next packet of rows (for a view scrolled to the end); false when none came.
    bool fetchPacket();

    DataSetState state() const { return state_; }
    bool isEditing() const { return state_ == DataSetState::Insert || state_ == DataSetState::Edit; }
    bool modified() const { return modified_; }

    // Navigation (each posts a modified pending row first, or cancels an unmodified one).
    void first();
    void prior();
    void next();
    void last();
    void moveBy(int distance);
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty() const { return rows_.empty(); }
    /// Rows fetched so far (all rows once everything is fetched).
    int recordCount() const { return static_cast<int>(rows_.size()); }
    /// 1-based position of the current row; 0 when empty.
    int recNo() const { return rows_.empty() ? 0 : cur_ + 1; }
    void setRecNo(int n);
    bool locate(std::string_view fieldName, const Value& value, bool caseInsensitive = false,
                bool partialKey = false);
    Bookmark bookmark() const;
    bool bookmarkValid(const Bookmark& b) const;
    /// The bookmark of a row (0-based) without moving to it, and the row of a bookmark (-1 when gone).
    Bookmark bookmarkAt(int row) const;
    int rowOf(const Bookmark& b) const { return b ? findRow(*b) : -1; }
    void gotoBookmark(const Bookmark& b);  // throws RecordSetError when the row is gone

    // Editing.
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    /// Posts when modified, cancels otherwise (what navigation does first).
    void checkBrowseMode();

    // Change log since the last open or merge.
    int changeCount() const;
    void cancelUpdates();   // every row back as loaded
    void mergeChangeLog();  // the rows as they stand become the new "as loaded"
    UpdateStatus updateStatus() const;

    // Index: rows kept sorted by these fields (";"-separated); empty for load order.
    void setIndexFieldNames(const std::string& names);
    const std::string& indexFieldNames() const { return indexNames_; }

    // Views.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disableCount_ > 0; }

    // Access to any row (for grids and totals walks). row is 0-based.
    Value valueAt(int row, int fieldIndex) const;
    /// A stored field's value in a row, not copied, for walks over many rows; the row must exist
    /// and the field must not be calculated.
    const Value& storedAt(int row, int fieldIndex) const {
        return rows_[static_cast<size_t>(row)].values[static_cast<size_t>(fieldIndex)];
    }
    std::string displayTextAt(int row, int fieldIndex) const;

    // Whole-data copies and files.
    /// Replaces this set's fields and rows with a copy of another set's (like a data copy).
    void copyFrom(const RecordSet& other);
    /// A source that yields this set's rows (all fields, calculated ones excluded).
    std::unique_ptr<RowSource> rowSource() const;

    /// Everything the set holds (rows, position, state, edit buffer, change log) as it stands now.
    /// restore() puts it back exactly, without events: an operation that must leave the set as it
    /// was when it is refused half-way takes one first.
    struct Snapshot;
    Snapshot snapshot() const;
    void restore(const Snapshot& s);
    /// Replaces the values of the row being inserted or edited by field index, without validation:
    /// a record kept aside comes back exactly as it was, not as its rules would make it anew.
    void replaceValues(const std::vector<Value>& values);

    // Internal to Field.
    Value currentValue(const Field& f) const;
    void assign(Field& f, const Value& v);

private:
    struct Row {
        uint64_t id = 0;
        uint64_t loadSeq = 0;  // order as loaded; new rows get increasing numbers
        std::vector<Value> values;
        UpdateStatus status = UpdateStatus::Unmodified;
    };
    struct Original {
        uint64_t id;
        Row row;  // the row as loaded
        bool deleted = false;
    };

public:
    struct Snapshot {
        std::vector<Row> rows;
        int cur = 0;
        bool eof = true;
        bool bof = true;
        DataSetState state = DataSetState::Inactive;
        bool modified = false;
        std::optional<Row> editOriginal;
        uint64_t nextId = 1;
        uint64_t nextSeq = 1;
        std::vector<Original> originals;
        int changes = 0;
        int gap = -1;
    };

private:
    void fire(Event e);
    void notifyState();
    void notifyData(Field* f);
    void notifyLayout();
    void setState(DataSetState s);
    void requireActive() const;
    void requireBrowse(const char* what);
    bool fetchMore(int count);  // fetches up to count rows (all when count <= 0); false at end
    Row fetchedRow(std::vector<Value>&& values, const std::vector<int>& map);
    void appendFetched(std::vector<Value>&& values);
    // Reading from the end: the last packet (no gap yet) or the packet before the rows read from
    // the end; how many rows came. Closes the gap when the rows meet those read from the start.
    bool canReadTail() const;
    int fetchTail();
    void closeGap();
    const Value* keyAfterGap() const;   // the first key read from the end, null when none
    const Value* keyBeforeGap() const;  // the last key read from the start, null when none
    void beginInsert(bool atEnd);
    void moveTo(int row);
    void resort();
    void placeRow(int i);  // moves row i to its place by the index; the other rows are in order
    bool rowLess(const Row& a, const Row& b) const;
    void rememberOriginal(const Row& r);
    int findRow(uint64_t id) const;
    // The rows are read: browsing at the first row, in index order, without changes; then the
    // listeners and the open events.
    void finishOpen();

    std::string name_;
    std::vector<std::unique_ptr<Field>> fields_;
    // Field lookup by name without regard to case: open addressing over field indexes (-1 free),
    // rebuilt on the first lookup after the fields changed.
    mutable std::vector<int> nameSlots_;
    void indexNames() const;
    std::vector<std::pair<Event, Handler>> handlers_;
    std::vector<RecordSetListener*> listeners_;
    std::function<std::unique_ptr<RowSource>()> provider_;
    std::unique_ptr<RowSource> source_;
    std::vector<int> sourceMap_;  // source column -> field index (-1 unused)
    int packetRecords_ = -1;
    int fetchKey_ = -1;
    uint64_t lastFetchedId_ = 0;
    TailProvider tailProvider_;
    // With a gap, rows_[0, gap_) came from the start of the list and rows_[gap_, end) from its end;
    // rows fetched from the start go in at gap_. -1: the rows are one run.
    int gap_ = -1;
    // Where the rows read from the start of the list end: the gap, or the last row.
    int headEnd() const { return gap_ >= 0 ? gap_ : static_cast<int>(rows_.size()); }
    bool tailRead_ = false;  // rows were read from the end since the last open

    std::vector<Row> rows_;
    int cur_ = 0;
    bool eof_ = true;
    bool bof_ = true;
    DataSetState state_ = DataSetState::Inactive;
    bool modified_ = false;
    std::optional<Row> editOriginal_;  // the current row before edit, for cancel
    uint64_t nextId_ = 1;
    uint64_t nextSeq_ = 1;

    std::vector<Original> originals_;  // first-change copies of loaded rows
    int changes_ = 0;

    std::string indexNames_;
    std::vector<int> indexFields_;
    int disableCount_ = 0;
    bool pendingLayout_ = false;
};

}  // namespace morvel
