/*
 * Moves the cursor of a bill's lines and fills those lines from product searches, without touching
 * any grid widget. The position has two halves: the row is the current record of CDS_SaleSub, the
 * column is GridState::column, and a step changes one or both for the window to show afterwards.
 * installGrid binds the routines to keys, actions and edit buttons and resets the column on record
 * set events, so it has to run before any of them is used. The searches run a modal pick and, once
 * it is confirmed, write the chosen code or pack size into line fields.
 */
#include "views/GridKeys.h"

#include <memory>

#include "entry/BillFields.h"
#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "lines/LineState.h"
#include "lookup/LookupDialog.h"
#include "lookup/LookupState.h"
#include "lookup/ProductPicker.h"
#include "transfer/links.h"
#include "views/history.h"
#include "views/messages.h"

namespace morvel::views {
namespace {

using Ev = RecordSet::Event;

/// CDS_ProdSale: the sale packages of PROD_SALE, kept between the package searches.
struct ProdSale {
    // Null until prodSale first runs; the part owns the set, so references to it stay good as long
    // as the part lives.
    std::unique_ptr<RecordSet> set;
};

// Builds the set on the first call and returns the same one afterwards, so the fields are added
// and the set is registered with the editor only once.
RecordSet& prodSale(Editor& e) {
    auto& p = e.part<ProdSale>();
    if (!p.set) {
        p.set = std::make_unique<RecordSet>("CDS_ProdSale");
        RecordSet& s = *p.set;
        s.addText("PROD_ID", 20, "主商品代號");
        s.addText("SAL_BARCODE", 20, "銷售條碼");
        s.addText("SAL_NAME", 50, "銷售品名");
        s.addInteger("PACK_QTY", "包裝數");
        s.addText("SAL_UNITNAME", 10, "單位");
        s.addNumber("SAL_PRICE", "售價");
        s.addNumber("STD_COST", "標準成本");
        s.addNumber("VIP_PRICE", "會員價");
        s.addText("CHG_DATE", 10, "CHG_DATE");
        e.registerRecordSet(s);
    }
    return *p.set;
}

// Ends in a space because the callers append their WHERE or ORDER BY directly.
constexpr const char* kProdSaleColumns =
    "SELECT PROD_ID, SAL_BARCODE, SAL_NAME, PACK_QTY, SAL_UNITNAME, SAL_PRICE, STD_COST, VIP_PRICE, CHG_DATE "
    "FROM PROD_SALE ";

void openProdSale(Editor& e, const std::string& sql, const db::Params& params) {
    RecordSet& s = prodSale(e);
    e.openQuery(s, sql, params);
}

// Any index outside 0 to 3, such as -1 for no choice, counts as mode 0.
int codeMode(Editor& e) {
    const int mode = e.controls.at(ctl::PidClass).index;
    return mode >= 0 && mode <= 3 ? mode : 0;
}

/// The line the operator works on, in editing: a new one when there is none.
void editCurrentLine(Editor& e) {
    // A line already in editing is left as it is, so values typed but not yet stored survive a
    // pick.
    RecordSet& s = e.CDS_SaleSub;
    if (s.isEditing()) return;
    if (s.isEmpty()) s.append();
    else s.edit();
}

// The search starts one step away, so `column` itself is never the answer. With columns 0 and 2
// visible and 1 hidden, 0 with step 1 gives 2, and 2 with step 1 gives -1. `step` must not be 0,
// or a hidden column would be tested forever.
int visibleColumnFrom(const std::vector<GridColumn>& columns, int column, int step) {
    for (int c = column + step; c >= 0 && c < static_cast<int>(columns.size()); c += step)
        if (columns[static_cast<size_t>(c)].visible) return c;
    return -1;
}

// lineDown sets the column only when it appends a line; here it is set as well when the line below
// already exists.
void toLineBelow(Editor& e) {
    lineDown(e);
    gridState(e).column = gridcol::TEMPPRODID;
}

}  // namespace

GridState& gridState(Editor& editor) { return editor.part<GridState>(); }

int nextVisibleColumn(const std::vector<GridColumn>& columns, int column) {
    return visibleColumnFrom(columns, column, 1);
}

int priorVisibleColumn(const std::vector<GridColumn>& columns, int column) {
    return visibleColumnFrom(columns, column, -1);
}

// With stop column 5, Enter wraps from 5 and 6 but not from 4. A negative stop column, which
// stopColumn gives when there are no columns, never wraps.
bool enterWraps(int column, int stopColumn) { return stopColumn >= 0 && column >= stopColumn; }

int stopColumn(Editor& editor) {
    // With nothing chosen the last column is the stop: 7 for eight columns, hidden or not.
    const int chosen = editor.controls.at(ctl::SubGridIndex).index;
    return chosen >= 0 ? chosen : static_cast<int>(editor.gridColumns.size()) - 1;
}

void lineDown(Editor& editor) {
    RecordSet& s = editor.CDS_SaleSub;
    if (!s.active()) return;
    // Record numbers count from 1, so in a bill of three lines number 3 is the last. An empty set
    // counts as being at its end and gets its first line.
    const bool last = s.isEmpty() || s.recNo() >= s.recordCount();
    if (!last) {
        s.next();
        return;
    }
    // A new line nobody has typed into is where the next one would go: stay on it.
    if (s.state() == DataSetState::Insert && !s.modified()) return;
    s.append();
    // A new line starts with its product code, as one made by Insert does.
    gridState(editor).column = gridcol::TEMPPRODID;
}

// Unlike Down, this keeps the column whatever happens to the line.
void lineUp(Editor& editor) {
    RecordSet& s = editor.CDS_SaleSub;
    if (!s.active() || (s.isEmpty() && !s.isEditing())) return;
    // An untouched new line goes away as the cursor leaves it. Made below the last line, its going
    // leaves the cursor on the line above already.
    if (s.state() == DataSetState::Insert && !s.modified()) {
        // Must be read before the cancel, which changes both the position and the count. A new
        // line inserted between others still needs the prior() below to reach the line above.
        const bool belowTheLast = s.recNo() >= s.recordCount();
        s.cancel();
        if (belowTheLast) return;
    }
    s.prior();
}

void enterKey(Editor& editor) {
    GridState& g = gridState(editor);
    // The stop column is tested before any move, so visible columns to its right are not visited
    // by Enter. If stop column 5 is hidden, Enter goes from 4 to 6 and wraps from there.
    if (enterWraps(g.column, stopColumn(editor))) {
        toLineBelow(editor);
        return;
    }
    tabKey(editor);
}

void tabKey(Editor& editor) {
    GridState& g = gridState(editor);
    const int next = nextVisibleColumn(editor.gridColumns, g.column);
    if (next < 0) {
        toLineBelow(editor);
        return;
    }
    g.column = next;
}

// At the first visible column nothing changes; the cursor does not go back to the line above.
void backTabKey(Editor& editor) {
    GridState& g = gridState(editor);
    const int prior = priorVisibleColumn(editor.gridColumns, g.column);
    if (prior >= 0) g.column = prior;
}

void toEntryLine(Editor& editor) {
    RecordSet& s = editor.CDS_SaleSub;
    if (!editor.CDS_SaleMaster.isEditing() || !s.active()) return;
    // With no line at all there is no code to read, so the first line is appended straight away.
    if (s.isEmpty() && !s.isEditing()) {
        s.append();
    } else {
        // Moving to the last line stores a line being edited elsewhere, as any move does.
        if (s.recNo() != s.recordCount()) s.last();
        // Tests the line reached by last(), not the one the cursor came from. A last line without
        // a code is reused, so pressing F12 repeatedly does not pile up blank lines.
        if (!billFields(editor).sub.TEMPPRODID.text().empty()) s.append();
    }
    gridState(editor).column = gridcol::TEMPPRODID;
    editor.prompter.focus("CDS_SaleSub.TEMPPRODID");
}

void enterGrid(Editor& editor) {
    GridState& g = gridState(editor);
    if (g.closeSourceList) g.closeSourceList();
    RecordSet& s = editor.CDS_SaleSub;
    // The isEditing test keeps a first line that is already being entered from being followed by a
    // second one.
    if (editor.CDS_SaleMaster.isEditing() && s.active() && s.isEmpty() && !s.isEditing()) s.append();
    // Only columns left of the code cell are pulled to it; a click further right keeps its column.
    if (g.column <= gridcol::TEMPPRODID) g.column = gridcol::TEMPPRODID;
}

void refreshLineViews(Editor& editor) {
    auto& line = lines::lineState(editor);
    refreshRecentSales(editor);
    if (line.productInfoRefresh) line.productInfoRefresh(editor);
}

void insertLine(Editor& editor) {
    editor.CDS_SaleSub.insert();
    gridState(editor).column = gridcol::TEMPPRODID;
}

void deleteLine(Editor& editor, const char* question) {
    RecordSet& s = editor.CDS_SaleSub;
    // Checked before asking, so no question appears when there is no line; removeLine repeats the
    // check because it can be called on its own.
    if (!s.active() || (s.isEmpty() && !s.isEditing())) return;
    if (!editor.prompter.question(question)) return;
    removeLine(editor);
}

void removeLine(Editor& editor) {
    RecordSet& s = editor.CDS_SaleSub;
    if (!s.active() || (s.isEmpty() && !s.isEditing())) return;
    // A line in Insert state is not stored yet, so there is no record to delete and cancelling is
    // enough.
    if (s.state() == DataSetState::Insert) {
        s.cancel();
        return;
    }
    s.deleteRecord();
}

void cancelLine(Editor& editor) {
    RecordSet& s = editor.CDS_SaleSub;
    if (s.isEditing()) s.cancel();
}

void pickForCodeCell(Editor& editor, const std::string& typed) {
    auto picker = lookup::ProductPicker::forCodeCell(editor, codeMode(editor), typed);
    if (!picker->Execute()) return;
    RecordSet& s = editor.CDS_SaleSub;
    const lookup::LookupState& picked = lookup::state(editor);
    if (!picked.PickedCodes.empty()) {
        // `picked` refers to state shared through the editor, so the loop runs over its own copy
        // and does not depend on what setting a code does to that state.
        const std::vector<std::string> codes = picked.PickedCodes;
        // Drops the new line holding the typed text, which the first append would otherwise store.
        // Typing "A1" and collecting three codes thus gives three lines and none for "A1". A
        // stored line being edited is not cancelled.
        if (s.state() == DataSetState::Insert) s.cancel();
        // Appending stores the line before; the last one stays open for its quantity.
        for (const std::string& code : codes) {
            s.append();
            billFields(editor).sub.TEMPPRODID.setText(code);
        }
    } else {
        editCurrentLine(editor);
        billFields(editor).sub.TEMPPRODID.setText(picked.PickedCode);
    }
    gridState(editor).column = gridcol::TEMPPRODID;
}

// Differs from pickForCodeCell in posting each line, the last one included, so no line is left
// open, and in leaving the grid's column alone.
void singleProductSearch(Editor& editor) {
    auto picker = lookup::ProductPicker::forSingleSearch(editor, codeMode(editor));
    if (!picker->Execute()) return;
    RecordSet& s = editor.CDS_SaleSub;
    const lookup::LookupState& picked = lookup::state(editor);
    if (!picked.PickedCodes.empty()) {
        const std::vector<std::string> codes = picked.PickedCodes;
        for (const std::string& code : codes) {
            s.append();
            billFields(editor).sub.TEMPPRODID.setText(code);
            s.post();
        }
    } else {
        editCurrentLine(editor);
        billFields(editor).sub.TEMPPRODID.setText(picked.PickedCode);
        s.post();
    }
}

void packageSearch(Editor& editor) {
    RecordSet& packs = prodSale(editor);
    if (!packs.active()) openProdSale(editor, std::string(kProdSaleColumns) + "ORDER BY SAL_BARCODE", {});
    lookup::LookupSpec lookupSpec;
    lookupSpec.TableName = "PROD_SALE";
    lookupSpec.IniSection = "PROD_SALE";
    lookupSpec.keyColumns = {"SAL_BARCODE"};
    lookup::LookupDialog dlg(editor, lookupSpec, &packs);
    if (!dlg.Execute()) return;
    const std::string barcode = dlg.ValueOf("SAL_BARCODE").toText();
    // Opened only after the dialog is confirmed, so backing out leaves the line untouched. The
    // barcode then goes into the same field as a typed code, and the line stays open.
    editCurrentLine(editor);
    billFields(editor).sub.TEMPPRODID.setText(barcode);
}

void packSizePick(Editor& editor) {
    RecordSet& s = editor.CDS_SaleSub;
    if (!s.active() || (s.isEmpty() && !s.isEditing()) || packColumnsLocked(editor)) return;
    // Queried afresh on each call because the rows depend on the current line's product.
    openProdSale(editor, std::string(kProdSaleColumns) + "WHERE PROD_ID = :PROD_ID ORDER BY PACK_QTY DESC",
                 {{"PROD_ID", billFields(editor).sub.PROD_ID.value()}});
    lookup::LookupSpec lookupSpec;
    lookupSpec.TableName = "PROD_SALE";
    lookupSpec.SqlTail = {" ORDER BY PACK_QTY", {}};
    lookupSpec.keyColumns = {"PACK_QTY"};
    lookup::LookupDialog dlg(editor, lookupSpec, &prodSale(editor));
    if (!dlg.Execute()) return;
    const Value size = dlg.ValueOf("PACK_QTY");
    editCurrentLine(editor);
    billFields(editor).sub.BOX_PACKQTY.set(size);
}

bool packColumnsLocked(Editor& editor) {
    RecordSet& s = editor.CDS_SaleSub;
    if (!s.active() || (s.isEmpty() && !s.isEditing())) return false;
    // A pack count of 12 locks the columns; 1 or null leaves them open, as does having no line.
    const Value v = billFields(editor).sub.PACK_QTY.value();
    // An empty or unreadable pack count is one pack, as everywhere else.
    return !v.isNull() && v.toNumber() != 1;
}

// `row` counts from 0, unlike recNo: three lines allow 0 to 2. The value is read by row, so the
// current line need not be the one asked about.
bool isFirstSaleLine(Editor& editor, int row) {
    RecordSet& s = editor.CDS_SaleSub;
    if (row < 0 || row >= s.recordCount()) return false;
    return s.valueAt(row, billFields(editor).sub.FR_SYN.index()).toText() == "*";
}

bool sortByTitle(Editor& editor, int column) {
    if (editor.controls.at(ctl::TitleLock).checked) return false;
    if (column < 0 || column >= static_cast<int>(editor.gridColumns.size())) return false;
    RecordSet& s = editor.CDS_SaleSub;
    if (!s.active()) return false;
    std::string field = editor.gridColumns[static_cast<size_t>(column)].field;
    // `field` is a copy, so the replacement does not alter the grid's column definition.
    if (field == "RECID") field = "KEYINTIME";
    if (!s.findField(field)) return false;
    s.setIndexFieldNames(field);
    return true;
}

// The handlers keep a plain pointer to the editor, so it must outlive them.
void installGrid(Editor& editor) {
    editor.addPart<GridState>();
    editor.addPart<ProdSale>();
    Editor* e = &editor;
    RecordSet& sub = editor.CDS_SaleSub;
    // A title sort lasts until the lines are loaded again.
    sub.on(Ev::AfterOpen, [](RecordSet& s) {
        if (s.indexFieldNames() != "KEYINTIME") s.setIndexFieldNames("KEYINTIME");
    });
    // Every bill starts entering in the code cell, whatever column the last bill ended in.
    for (Ev ev : {Ev::AfterOpen, Ev::AfterClose})
        sub.on(ev, [e](RecordSet&) { gridState(*e).column = gridcol::TEMPPRODID; });
    // Covers moves between bills as well, whether or not the lines are reopened with them.
    for (Ev ev : {Ev::AfterInsert, Ev::AfterCancel, Ev::AfterScroll})
        editor.CDS_SaleMaster.on(ev, [e](RecordSet&) { gridState(*e).column = gridcol::TEMPPRODID; });

    auto& keys = editor.keyHandlers;
    keys["Enter"] = [e] { enterKey(*e); };
    keys["Tab"] = [e] { tabKey(*e); };
    keys["Shift+Tab"] = [e] { backTabKey(*e); };
    // The line views are refreshed here and not in lineDown, so Enter and Tab, which also go
    // through lineDown, do not refresh them.
    keys["Down"] = [e] {
        lineDown(*e);
        refreshLineViews(*e);
    };
    keys["Up"] = [e] {
        lineUp(*e);
        refreshLineViews(*e);
    };
    keys["Insert"] = [e] { insertLine(*e); };
    keys["Ctrl+Delete"] = [e] { deleteLine(*e, msg::DeleteRecordQuestion); };
    keys["Escape"] = [e] { cancelLine(*e); };
    keys["F12"] = [e] { toEntryLine(*e); };
    // Does nothing outside the code cell; inside it, the text shown there narrows the picker.
    keys["F4"] = [e] {
        if (gridState(*e).column != gridcol::TEMPPRODID) return;
        pickForCodeCell(*e, shownText(billFields(*e).sub.TEMPPRODID));
    };

    editor.action(ActionId::NewLine).run = [e] { insertLine(*e); };
    editor.action(ActionId::DeleteLine).run = [e] { deleteLine(*e, msg::DeleteLineQuestion); };
    editor.action(ActionId::CancelLine).run = [e] { cancelLine(*e); };
    editor.action(ActionId::SingleSearch).run = [e] { singleProductSearch(*e); };
    editor.action(ActionId::PackageSearch).run = [e] { packageSearch(*e); };
    // The hook is looked up at each run, so it may be installed after this point; while it is
    // empty the command does nothing.
    editor.action(ActionId::ProductHistory).run = [e] {
        if (auto& history = gridState(*e).productHistory) history(*e);
    };

    auto& buttons = editor.controls.onChange;
    // A click into the grid is its arrival; the window calls enterGrid as the grid takes the focus.
    buttons[ctl::LineGrid] = [e] { enterGrid(*e); };
    buttons[ctl::gridButton("TEMPPRODID")] = [e] {
        if (auto& popup = gridState(*e).popupMenu) popup(Menu::Code);
    };
    buttons[ctl::gridButton("V_UNIT")] = [e] {
        if (auto& popup = gridState(*e).popupMenu) popup(Menu::Unit);
    };
    // No lock test is needed here, since packSizePick itself returns on a locked line.
    buttons[ctl::gridButton("BOX_PACKQTY")] = [e] { packSizePick(*e); };
    // Product maintenance opens on the line's product.
    buttons[ctl::gridButton("V_NAME")] = [e] { transfer::openProductMaintenance(*e); };
}

}  // namespace morvel::views
