#pragma once
// The line grid's model: a table over a record set whose columns are the editor's grid columns
// (title, width, visibility, read-only, edit button). The current row of the view and of the record
// set move together; a cell edit assigns the field, so its validation runs.
#include <QAbstractTableModel>
#include <functional>
#include <vector>

#include "entry/Controls.h"
#include "platform/recordset/RecordSet.h"

namespace morvel {
class Editor;

namespace ui {

class LineGridModel : public QAbstractTableModel, public RecordSetListener {
    Q_OBJECT
public:
    /// `columns` is read at every reset; `editable` says whether cells may be edited now.
    LineGridModel(Editor& editor, RecordSet& set, const std::vector<GridColumn>& columns,
                  std::function<bool()> editable, QObject* parent = nullptr);
    ~LineGridModel() override;
    void detach();

    RecordSet& dataSet() const { return *set_; }
    const GridColumn& column(int c) const { return (*columns_)[static_cast<size_t>(c)]; }
    /// The field index behind a column; -1 when the record set has no such field.
    int fieldIndex(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    /// Makes `row` the record set's current row (posting or cancelling a pending line first, as
    /// any move does); false when that was refused.
    bool moveTo(int row);
    /// Re-reads everything (columns and rows).
    void reload();
    /// Whether the last setData was refused by the field's validation.
    bool lastRefused() const { return refused_; }
    /// Before writing a cell editor that may not call setData at all (a read-only one).
    void forgetRefusal() { refused_ = false; }
    /// The model shows the bill's lines (the line grid's keys, colours and locks apply).
    bool isBillLines() const;

    void stateChanged(RecordSet&) override;
    void dataChanged(RecordSet&, Field* f) override;
    void layoutChanged(RecordSet&) override { reload(); }

signals:
    /// The record set's current row (0-based) changed; -1 when empty.
    void currentRowChanged(int row);

private:
    void syncRows();
    int currentRow() const;

    Editor& editor_;
    RecordSet* set_;
    const std::vector<GridColumn>* columns_;
    std::function<bool()> editable_;
    int rows_ = 0;
    int lastCurrent_ = -1;
    bool refused_ = false;
};

}  // namespace ui
}  // namespace morvel
