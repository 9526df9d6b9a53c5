#pragma once
// The lookup dialog "資料查詢擷取": finds a row of a table and takes it. The caller hands it the rows
// to show first (a record set of its own, or columns the dialog loads itself), the table, its Search.ini
// section and a tail for the query; the operator searches by one column with a match mode, types a
// query of his own, sorts by a column title, steps through the rows and accepts one row (or marks
// several). After Execute the caller reads the accepted row with ValueOf or SelectedValues.
//
//     lookup::LookupDialog dlg(editor, {.TableName = "CUSTOMER",
//                                       .columns = {{"CUST_ID", "客戶編號"}, {"CUST_NAME", "客戶名稱"}},
//                                       .IniSection = "CUSTOMER"});
//     if (dlg.Execute()) code = dlg.ValueOf("CUST_ID").toText();
#include <string>
#include <vector>

#include "lookup/SearchWindow.h"

namespace morvel::lookup {

struct LookupColumn {
    std::string name;
    std::string caption;
};

struct LookupSpec {
    /// The table named after FROM in the search query.
    std::string TableName;
    /// The columns to load and show when the caller gives no record set of its own (the dialog then
    /// opens SELECT these FROM TableName, with SqlTail, in packets). With a record set of the caller
    /// that holds more columns than the use needs, they are the ones shown, searched and selected,
    /// under these titles; empty: all of the record set's columns.
    std::vector<LookupColumn> columns;
    /// The section of Search.ini that remembers the operator's choices (empty: the section with the
    /// empty name).
    std::string IniSection;
    /// Appended after the search condition: " AND ..." conditions with their values bound, and/or an
    /// ORDER BY list. Empty for none.
    SqlQuery SqlTail;
    /// The columns that name a row (the script's choose); empty: the first column.
    std::vector<std::string> keyColumns;
    /// Several rows may be marked (SelectedValues).
    bool multiSelect = false;
};

class LookupDialog : public SearchWindow {
public:
    /// `base`: the caller's own record set (open, or opened here), whose rows show first; its
    /// columns make the search column list, and SearchFields (editor-wide) is set to their names.
    /// A sort made in the dialog sorts it and stays. Without one, the dialog loads lookupSpec.columns.
    LookupDialog(Editor& editor, LookupSpec lookupSpec, RecordSet* base = nullptr);

    /// Shows the dialog until the operator closes it; true when he accepted.
    bool Execute();
    /// The values as text of column `name` in every marked row, one per line; empty when none.
    std::string SelectedValues(const std::string& name) const;
    /// The query the last search of this opening built (text and values), empty when none: set
    /// into LastSearchSQL on accept.
    const SqlQuery& lastBuilt() const { return lastBuilt_; }

    // The operator's actions beyond the shared ones.
    void reset() override;
    void textEnter() override;
    /// A click on the typed-query box: the placeholder goes.
    void memoClicked();
    /// A click on a column title: the rows shown are sorted by that column, the incremental-search
    /// box is bound to it and takes the cursor.
    void titleClicked(const std::string& field) override;
    /// Enter in the grid: accept.
    void gridEnter() { accept(); }

    RecordSet& base() { return *base_; }
    /// The columns this use shows (field and title), in order; empty: every visible column.
    const std::vector<LookupColumn>& shownColumns() const { return spec_.columns; }

protected:
    void opening() override;
    void closing() override { writeMemory(); }
    bool accepting() override;
    SqlQuery columnQuery(const std::string& column, bool textColumn, MatchMode mode, const std::string& text) override;
    bool otherSearch() override;
    std::string captionOf(const std::string& field) const override;
    bool isTextColumn(const std::string& field) const override;

private:
    LookupSpec spec_;
    RecordSet* base_;
    std::unique_ptr<RecordSet> ownBase_;
    SqlQuery lastBuilt_;
};

}  // namespace morvel::lookup
