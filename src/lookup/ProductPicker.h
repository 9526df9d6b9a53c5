#pragma once
// The product picker "資料查詢擷取(覆選)": the operator browses or searches the merchandise of PRODUCT,
// collects products (double-click or Enter in the grid) and confirms with F3; the caller then makes
// one bill line per collected code, or changes the current line to PickedCode when none was
// collected. Layout, search rules and Search.ini memory are the lookup dialog's, with every column
// compared by LIKE, no typed query and no title sorting.
//
//     auto picker = lookup::ProductPicker::forCodeCell(editor, mode, typedText);   // F4
//     if (picker->Execute()) for (auto& code : lookup::state(editor).PickedCodes) ...
#include <memory>
#include <string>
#include <vector>

#include "lookup/SearchWindow.h"

namespace morvel::lookup {

/// One column of the picker's grid: PRODUCT's column, its caption, its width in characters, its
/// type (for CDS_PRODUCT; the cost columns have no field there).
struct PickerColumn {
    const char* name;
    const char* caption;
    int chars;
    FieldType type;
    int size;            // characters, for text
    bool field = true;   // CDS_PRODUCT has a field for it
};

/// The grid's columns in order.
const std::vector<PickerColumn>& pickerColumns();

class ProductPicker : public SearchWindow {
public:
    /// `codeMode` is the product selection mode (0 PROD_ID, 1 PROD_ID2, 2 PROD_BARCODE, 3 PROD_ID);
    /// `searchFields` the columns the searches select ("*" or names separated by ","). The rows
    /// shown first are CDS_PRODUCT opened on `firstQuery`.
    ProductPicker(Editor& editor, int codeMode, std::string searchFields, SqlQuery firstQuery);

    /// F4 in the line grid's code cell: every column of the merchandise whose code (by the mode)
    /// begins with what the cell holds.
    static std::unique_ptr<ProductPicker> forCodeCell(Editor& editor, int codeMode, const std::string& typed);
    /// "單品查詢": CDS_PRODUCT's columns of all merchandise, in the mode's order.
    static std::unique_ptr<ProductPicker> forSingleSearch(Editor& editor, int codeMode);

    /// Shows the picker until the operator closes it; true when he accepted. PickedCodes and
    /// PickedCode (lookup::state) hold what was collected.
    bool Execute();

    int CodeMode() const { return codeMode_; }
    /// The column collected by the mode.
    const char* codeColumn() const;
    const std::vector<std::string>& PickedCodes() const;
    RecordSet& CDS_PRODUCT() { return *product_; }

    // The operator's actions beyond the shared ones.
    /// Double-click in the grid (and the script's multi-select choice): collects the row's code.
    void mark() override;
    /// Enter in the grid: collects, then moves to the next row.
    void gridEnter();
    /// Delete in the list: removes that entry; the selection moves to the entry above.
    void removePicked(int index);
    /// "重新選取": empties the list.
    void clearPicked();
    void reset() override;
    void textEnter() override { runSearch(); }

protected:
    void opening() override;
    void closing() override { writeMemory(); }
    bool accepting() override;
    SqlQuery columnQuery(const std::string& column, bool textColumn, MatchMode mode, const std::string& text) override;
    std::string captionOf(const std::string& field) const override;
    bool isTextColumn(const std::string&) const override { return true; }

private:
    void showPicked();

    int codeMode_;
    std::string searchFields_;
    SqlQuery firstQuery_;
    std::string typed_;  // what the code cell held at F4: the search text to start from
    std::unique_ptr<RecordSet> product_;
};

}  // namespace morvel::lookup
