#pragma once
// What the lookup dialog and the product picker share: the search column list, the match mode, the
// search text, the search and reset buttons, the navigation buttons, the incremental-search box, the
// rows shown (the opening rows or the last search's result) and the memory in Search.ini.
#include <memory>
#include <string>
#include <vector>

#include "entry/Window.h"
#include "lookup/LookupState.h"
#include "lookup/query.h"

namespace morvel {
class Editor;
}

namespace morvel::lookup {

/// Rows fetched from the server at a time, more as the operator scrolls.
inline constexpr int kPacketRows = 500;

class SearchWindow : public Window {
public:
    RecordSet* rows() override { return shown_; }
    /// The script's search: chooses the column by name, the mode and the text, then searches.
    bool search(const WindowSearch& s) override;

    // The operator's actions (buttons, keys and focus changes of the window).
    /// "開始尋找".
    void runSearch();
    /// "條件重設".
    virtual void reset() = 0;
    /// Enter in the search column list: the cursor goes to the grid.
    void columnEnter() { focus(gridName); }
    /// Enter in the search text box.
    virtual void textEnter() = 0;
    /// The match mode lost the focus: searches when a column is chosen and a text typed.
    void modeLeft();
    /// Typing in the incremental-search box: the first row whose value in its column begins with
    /// the text, compared without regard to case.
    void incremental(const std::string& text);
    /// The column the incremental-search box is bound to (empty: none).
    const std::string& incrementalColumn() const { return incrementalColumn_; }
    /// Sets the navigation buttons' enabled state from the current row (the views call it when the
    /// current row moves).
    void updateNavigation();

    /// The value of a column (name compared without regard to case) in the current row shown;
    /// empty when no column has that name.
    Value ValueOf(const std::string& name) const;
    /// The column names behind the search column list's captions, in the same order.
    const std::vector<std::string>& columnNames() const { return columnNames_; }

protected:
    SearchWindow(Editor& editor, std::string caption, WindowKind kind, std::string iniSection);

    /// The query for a column search; null query when the window runs something else instead.
    virtual SqlQuery columnQuery(const std::string& column, bool textColumn, MatchMode mode, const std::string& text) = 0;
    /// Runs a search other than the column search (the typed query); true when it did.
    virtual bool otherSearch() { return false; }
    /// The caption of a result column.
    virtual std::string captionOf(const std::string& field) const = 0;
    /// Whether a column holds text (LIKE) or not.
    virtual bool isTextColumn(const std::string& field) const = 0;

    /// Runs a query into a new result and shows it when it holds rows; "找不到該條件資料!" when it
    /// holds none (the rows shown stay). `selectOnly` runs it as the operator's typed query.
    void showResult(const SqlQuery& q, bool selectOnly = false);
    /// Shows other rows (the opening rows, a result): views rebind, the incremental column stays.
    void show(RecordSet* rows);
    /// Fills the search column list.
    void setColumns(const std::vector<std::string>& captions, const std::vector<std::string>& names);
    /// Reads Combo, Radio and Edit from the window's section of Search.ini; `onlyIfFile`: leave the
    /// defaults when the file does not exist.
    void readMemory(bool onlyIfFile);
    void writeMemory();
    void setIncrementalColumn(const std::string& field) { incrementalColumn_ = field; }

    Editor& editor_;
    std::string iniSection_;
    RecordSet* shown_ = nullptr;
    std::unique_ptr<RecordSet> query_;  // CDS_Query: the last search result shown
    std::vector<std::string> columnNames_;

private:
    std::string incrementalColumn_;
};

}  // namespace morvel::lookup
