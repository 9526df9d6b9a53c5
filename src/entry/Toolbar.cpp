/*
 * Binds the toolbar buttons to editor actions and keeps enabling, the state line and the bill date
 * and customer boxes in step with the header record set. installToolbar wraps each button's work
 * in its rights check, then adds a listener that calls updateToolbar on state, layout and position
 * changes. updateToolbar works everything out afresh from the record set, the settings and the
 * hooks. The hooks are looked up when a button is pressed, so they may be set after installing;
 * search, print, approve and bill copy become enabled at the next updateToolbar.
 */
#include "entry/Toolbar.h"

#include "entry/BillFields.h"
#include "entry/ControlNames.h"
#include "entry/BillList.h"
#include "entry/Editor.h"
#include "entry/messages.h"

namespace morvel {
namespace toolbar {

// Built on the first call and kept for the whole run, so references to its entries stay valid. An
// empty right means that pressing the button checks nothing, as for Cancel, Refresh and Close.
const std::vector<Button>& buttons() {
    using A = ActionId;
    static const std::vector<Button> list = {
        {A::New, "F5", "S_INSERT", "Btn_New"},         {A::Delete, "F6", "S_DELETE", "Btn_Delete"},
        {A::Edit, "F7", "S_EDIT", "Btn_Edit"},          {A::Save, "F8", "S_POST", "Btn_Save"},
        {A::Cancel, "F9", "", "Btn_Cancel"},            {A::Refresh, "", "", "Btn_Refresh"},
        {A::First, "", "S_BROWSE", "Btn_First"},        {A::Prior, "", "S_BROWSE", "Btn_Prior"},
        {A::Next, "", "S_BROWSE", "Btn_Next"},          {A::Last, "", "S_BROWSE", "Btn_Last"},
        {A::Search, "F1", "S_BROWSE", "Btn_Search"},    {A::Print, "F2", "S_PRINT", "Btn_Print"},
        {A::Approve, "", "S_AGREE", "Btn_Approve"},     {A::Close, "", "", "Btn_Close"},
    };
    return list;
}

// Copies the toolbar table first, so a button added there can also be found by name here, and then
// appends the buttons that stand outside the toolbar. Both lookups below take the first match, so
// control names and actions should stay unique in this list.
const std::vector<NamedButton>& namedButtons() {
    static const std::vector<NamedButton> list = [] {
        std::vector<NamedButton> l;
        for (const Button& b : buttons()) l.push_back({b.control, b.action});
        const NamedButton others[] = {
            {"Btn_CopyBill", ActionId::CopyBill},
            {"Btn_TerminalRead", ActionId::TerminalRead},
            {"Btn_TakeInvoiceNumber", ActionId::TakeInvoiceNumber},
            {"Btn_TxtTran", ActionId::TextOrder},
            {"Btn_PostVoucher", ActionId::PostVoucher},
            {"Btn_OpenVoucher", ActionId::OpenVoucher},
        };
        l.insert(l.end(), std::begin(others), std::end(others));
        return l;
    }();
    return list;
}

// Compares the full text, case included: "Btn_Save" gives ActionId::Save, "btn_save" gives no
// action.
std::optional<ActionId> buttonAction(const std::string& control) {
    for (const NamedButton& b : namedButtons())
        if (control == b.control) return b.action;
    return std::nullopt;
}

std::string buttonName(ActionId action) {
    for (const NamedButton& b : namedButtons())
        if (action == b.action) return b.control;
    return {};
}

}  // namespace toolbar

namespace {

/// Follows the header record set for the toolbar. Lives in the editor's part store, so it outlives
/// nothing it listens to.
struct ToolbarListener : RecordSetListener {
    // Null until installToolbar sets it; the callbacks use it unchecked, so it must be set before
    // the listener is added.
    Editor* editor = nullptr;
    ~ToolbarListener() override {
        // Takes the listener off so that the record set keeps no pointer to a destroyed object.
        // The record set must still exist at this point.
        if (editor) editor->CDS_SaleMaster.removeListener(this);
    }
    void stateChanged(RecordSet&) override { updateToolbar(*editor); }
    void dataChanged(RecordSet&, Field* f) override {
        if (!f) updateToolbar(*editor);  // a move, not a field edit
    }
    void layoutChanged(RecordSet&) override { updateToolbar(*editor); }
};

/// Runs the hook when set, else the plain record-set step (an editor without the bill folder).
void runOr(const std::function<void()>& hook, const std::function<void()>& plain) {
    if (hook)
        hook();
    else
        plain();
}

/// Reloads the bill list from the server and comes back to the bill that was current; a reload that
/// fails leaves the list as it was.
void refreshBills(Editor& e) {
    RecordSet& m = e.CDS_SaleMaster;
    // The bill's id is taken as text before the reload, because the current position may not
    // survive it. With no current bill the id is empty.
    const std::string current = m.active() && !m.isEmpty() ? billFields(e).master.MASTERBILLID.text() : std::string();
    refreshBillList(e, current);
}

// Notifies the views only when one of the three flags really changes. updateToolbar runs on every
// move between bills, and most of those moves change nothing here.
void setControl(Editor& e, const char* name, bool enabled, bool visible, bool readOnly) {
    ControlState& c = e.controls.at(name);
    if (c.enabled == enabled && c.visible == visible && c.readOnly == readOnly) return;
    c.enabled = enabled;
    c.visible = visible;
    c.readOnly = readOnly;
    e.controls.notify(name);
}

}  // namespace

void updateToolbar(Editor& e) {
    using A = ActionId;
    const RecordSet& m = e.CDS_SaleMaster;
    const ToolbarHooks& hooks = e.toolbarHooks;
    const DataSetState state = m.state();
    const bool active = m.active();
    const bool editing = m.isEditing();
    // An inactive set is neither browsing nor editing, so every button that depends on either is
    // disabled for it.
    const bool browsing = active && !editing;
    const bool hasRows = active && !m.isEmpty();
    const bool atFirst = m.recNo() <= 1;
    // recordCount covers only the rows fetched so far. With 50 rows fetched, more on the server
    // and record 50 current, allFetched is false, so Next and Last stay enabled and can bring in
    // the rest.
    const bool atLast = m.allFetched() && m.recNo() >= m.recordCount();

    e.setActionEnabled(A::New, browsing);
    e.setActionEnabled(A::Delete, browsing && hasRows);
    e.setActionEnabled(A::Edit, browsing && hasRows);
    e.setActionEnabled(A::Save, editing);
    e.setActionEnabled(A::Cancel, editing);
    e.setActionEnabled(A::Refresh, browsing);
    e.setActionEnabled(A::First, browsing && hasRows && !atFirst);
    e.setActionEnabled(A::Prior, browsing && hasRows && !atFirst);
    e.setActionEnabled(A::Next, browsing && hasRows && !atLast);
    e.setActionEnabled(A::Last, browsing && hasRows && !atLast);
    // These three depend only on their hook, not on the record set's state, so they stay enabled
    // while a bill is being edited.
    e.setActionEnabled(A::Search, static_cast<bool>(hooks.search));
    e.setActionEnabled(A::Print, static_cast<bool>(hooks.print));
    e.setActionEnabled(A::Approve, static_cast<bool>(hooks.approve));
    e.setActionEnabled(A::Close, true);
    e.setActionEnabled(A::CopyBill, state == DataSetState::Browse && static_cast<bool>(hooks.copyBill));

    // The state line; an inactive set leaves it as it was.
    const char* line = nullptr;
    if (state == DataSetState::Browse) line = msg::StateBrowse;
    if (state == DataSetState::Edit) line = msg::StateEdit;
    if (state == DataSetState::Insert) line = msg::StateInsert;
    // The text is compared first so that moving between bills does not notify the state line
    // again.
    if (line && e.controls.at(ctl::StateLine).text != line) {
        e.controls.at(ctl::StateLine).text = line;
        e.controls.notify(ctl::StateLine);
    }

    // Bill date and customer. A new bill may always set both; a saved bill being edited keeps them
    // when SAL_ED_HEAD is 1, since its stock and receivables were booked on that date and customer.
    if (state == DataSetState::Insert ||
        (state == DataSetState::Edit && e.settings.SAL_ED_HEAD != 1)) {
        setControl(e, ctl::BillDate, true, true, false);
        setControl(e, ctl::BillDateBox, true, true, false);
        setControl(e, ctl::CustomerBox, true, true, false);
    } else if (state == DataSetState::Edit) {
        // Locked: the date stays visible but read-only, its input box is hidden, and the customer
        // box stays visible but disabled.
        setControl(e, ctl::BillDate, false, true, true);
        setControl(e, ctl::BillDateBox, false, false, false);
        setControl(e, ctl::CustomerBox, false, true, false);
    } else if (state == DataSetState::Browse) {
        // The same flags as for a locked edit, so going from browsing to such an edit changes no
        // control and notifies none.
        setControl(e, ctl::BillDate, false, true, true);
        setControl(e, ctl::BillDateBox, false, false, false);
        setControl(e, ctl::CustomerBox, false, true, false);
    }
}

// Sets up the actions first, then the listener, and finally applies the current state once. The
// closures keep pointers to the editor and its record set, so the editor must outlive every action
// that can still run.
void installToolbar(Editor& editor) {
    using toolbar::Button;
    using A = ActionId;
    Editor* e = &editor;
    RecordSet* m = &editor.CDS_SaleMaster;

    auto add = [&](const Button& b, std::function<void()> work) {
        Action& a = editor.action(b.action);
        a.shortcut = b.shortcut;
        const std::string right = b.right;
        a.run = [e, right, work = std::move(work)] {
            // The right is checked before the work, so a check that throws leaves the bill
            // untouched.
            if (!right.empty()) e->requireRight(right);
            work();
        };
    };
    const auto& list = toolbar::buttons();
    auto button = [&](ActionId id) -> const Button& {
        for (const Button& b : list)
            if (b.action == id) return b;
        // Reached only when an id used below is missing from the button table, which is a
        // programming mistake and not an operator error.
        throw std::logic_error(std::string("no toolbar button ") + actionCaption(id));
    };

    // The inner function is the fallback for an editor without the hook; once newBill is set,
    // append is no longer called from here.
    add(button(A::New), [e, m] { runOr(e->toolbarHooks.newBill, [m] { m->append(); }); });
    // Deleting has no question of its own; a pending new or edited bill would vanish unasked, so the
    // key only deletes a bill that is shown as saved.
    add(button(A::Delete), [e, m] {
        // The wrapper has already checked S_DELETE by now. An inactive set is turned away here as
        // well as a pending bill.
        if (m->state() != DataSetState::Browse) throw Abort{};
        runOr(e->toolbarHooks.deleteBill, [m] { m->deleteRecord(); });
    });
    add(button(A::Edit), [e, m] { runOr(e->toolbarHooks.editBill, [m] { m->edit(); }); });
    add(button(A::Save), [e, m] { runOr(e->toolbarHooks.saveBill, [m] { m->post(); }); });
    add(button(A::Cancel), [e, m] { runOr(e->toolbarHooks.cancelBill, [m] { m->cancel(); }); });
    add(button(A::Refresh), [e] { refreshBills(*e); });
    add(button(A::First), [m] { m->first(); });
    add(button(A::Prior), [m] { m->prior(); });
    add(button(A::Next), [m] { m->next(); });
    add(button(A::Last), [m] { m->last(); });
    add(button(A::Search), [e] {
        if (auto& f = e->toolbarHooks.search) f();
    });
    add(button(A::Print), [e] {
        if (auto& f = e->toolbarHooks.print) f();
    });
    add(button(A::Approve), [e] {
        if (auto& f = e->toolbarHooks.approve) f();
    });
    add(button(A::Close), [e] {
        if (auto& f = e->toolbarHooks.closeWindow)
            f();
        else
            e->close();
    });
    // Bill copy is not in the toolbar table, so its action is set directly, without a shortcut or
    // a rights check from there.
    Action& copy = editor.action(A::CopyBill);
    copy.run = [e] {
        if (auto& f = e->toolbarHooks.copyBill) f();
    };

    auto& listener = editor.addPart<ToolbarListener>();
    listener.editor = e;
    m->addListener(&listener);
    // The listener hears only later changes, so the state at installation has to be applied here.
    updateToolbar(editor);
}

}  // namespace morvel
