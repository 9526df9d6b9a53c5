#pragma once
// A read-only table model over any record set, for the editor's windows that list rows: columns by
// field (title, width in characters), numbers right-aligned, alternate rows tinted, further packets
// fetched as the view scrolls to the end. The view's current row follows the record set's.
#include <QAbstractTableModel>
#include <QColor>
#include <string>
#include <vector>

#include "platform/recordset/RecordSet.h"

class QTableView;

namespace morvel::ui {

class RecordSetModel : public QAbstractTableModel, public RecordSetListener {
    Q_OBJECT
public:
    struct Column {
        std::string field;
        std::string title;  // empty: the field's caption, else its name
        int chars = 0;      // display width in characters; 0: from the field's size
    };

    explicit RecordSetModel(QObject* parent = nullptr);
    ~RecordSetModel() override;

    /// Shows another record set (null for none). Columns without a field in it are left out.
    void setRecordSet(RecordSet* set);
    RecordSet* recordSet() const { return set_; }
    /// The columns to show; empty: every visible field, in order.
    void setColumns(std::vector<Column> columns);
    const std::string& fieldAt(int column) const { return shown_[static_cast<size_t>(column)].field; }
    /// The display width of a column in characters.
    int charsAt(int column) const;
    /// Alternate rows' tint (none when invalid).
    QColor stripe{0xFF, 0xFF, 0x80};  // colour value 8454143

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    void dataChanged(RecordSet&, Field*) override;
    void layoutChanged(RecordSet&) override;

    /// Sets each column's width from its characters and title, within [min, max] pixels.
    void applyWidths(QTableView& view, int maxPixels = 420) const;

signals:
    /// The record set's current row (0-based) changed; -1 when empty.
    void currentRowChanged(int row);

private:
    void rebuild();

    RecordSet* set_ = nullptr;
    std::vector<Column> columns_;
    std::vector<Column> shown_;
    std::vector<int> fieldIndex_;
    bool fetching_ = false;
    int count_ = 0;
};

}  // namespace morvel::ui
