#pragma once
// The line grid: a table model over a record set whose columns are the editor's grid columns
// (title, width, visibility, read-only, edit button), and the view that shows it. The current row of
// the view and of the record set move together; a cell edit assigns the field, so its validation runs.
#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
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
};

/// The cell editor of a column with an edit button: a line edit and a "…" button that runs the
/// editor's handler for that column's button.
class GridButtonDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    GridButtonDelegate(Editor& editor, LineGridModel& model, QObject* parent);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    Editor& editor_;
    LineGridModel& model_;
};

class LineGridView : public QTableView {
    Q_OBJECT
public:
    LineGridView(Editor& editor, LineGridModel* model, QWidget* parent = nullptr);
    LineGridModel* gridModel() const { return model_; }
    /// Applies the columns' titles, widths and visibility.
    void syncColumns();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void followRecordSet(int row);

    LineGridModel* model_;
    bool following_ = false;
};

}  // namespace ui
}  // namespace morvel
