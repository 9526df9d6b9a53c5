#pragma once
// The editor without its window: settings, both connections, every record set, the shared state of
// the folders, the named controls and actions. The Qt window owns one Editor and only shows it.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <stdexcept>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "entry/ActionIds.h"
#include "entry/Controls.h"
#include "entry/Settings.h"
#include "entry/Toolbar.h"
#include "platform/db/Database.h"
#include "platform/recordset/RecordSet.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Launcher.h"
#include "platform/sys/Prompter.h"

namespace morvel {

class Printer;
class BillJournal;

/// Editor-wide values several folders read and write.
struct SharedState {
    bool headerLoaded = false;   // the bill list is open and its lines follow it
    bool batchResave = false;    // the batch re-save is running
    int closingDay = 31;         // the current customer's closing day
    int promotionSwitch = 0;     // the current customer's PRO_USE: 0 applies date-bound promotions
    int quotationSwitch = 0;     // the current customer's CQ_USE: 0 applies the customer's quotations
    std::string lastSavedBillDate;
    std::string keptInvoiceNumber;
};

/// A part asked for that no install step made, or one made twice: an assembly fault.
class PartError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class Editor {
public:
    /// Runs the creation steps on the working folder `hostDir` (throws on a missing settings file or
    /// an unreachable database, with a message naming the file or the server's text).
    Editor(std::string hostDir, Prompter& prompter, Clock& clock, Launcher& launcher);
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    /// The show steps: opens the bill list and the first bill's lines. Without the browse right it
    /// shows "權限不足", runs onBrowseDenied and returns false having loaded nothing.
    bool show();
    /// Run when show() finds no browse right (the window closes itself).
    std::function<void()> onBrowseDenied;
    /// The close steps; false when the operator refused to leave an unsaved bill.
    bool close();
    /// The unsaved bill kept in the working folder for this operator.
    BillJournal& journal() { return *journal_; }

    const std::string& hostDir() const { return hostDir_; }
    std::string hostFile(const std::string& name) const;  // absolute path in the host folder

    db::Connection& read();   // SQLConnection1
    db::Connection& write();  // SQLConnection2, opened on first use

    /// Runs one operator action: the silent Abort ends it quietly, any other error is shown once
    /// through the prompter. Returns false when the action ended early. When the outermost action
    /// ends, however it ends, the actionEnd steps run.
    bool run(const std::function<void()>& action);
    /// True while an operator action runs.
    bool inAction() const { return actionDepth_ > 0; }
    /// Steps run when an operator action ends: what follows the bill as a whole (a publication for
    /// the suite's programs) is brought up to date once per action, not at every change within it.
    std::vector<std::function<void()>> actionEnd;
    /// Presses a button or menu item (gate included); false when no folder registered it.
    bool press(ActionId id);
    /// A shortcut ("F5", "Ctrl+P"); false when nothing is bound to it.
    bool key(const std::string& name);
    /// Registers a button or menu item, or reaches the one registered.
    Action& action(ActionId id);
    bool hasAction(ActionId id) const { return actions_.count(id) != 0; }
    /// Enables or disables a registered button or menu item; one no folder registered stays absent.
    void setActionEnabled(ActionId id, bool enabled) {
        if (auto a = actions_.find(id); a != actions_.end()) a->second.enabled = enabled;
    }
    const std::map<ActionId, Action>& actions() const { return actions_; }
    /// Keys handled where the focus is (grid keys "Enter", "Up", "Delete", ...), consulted by key()
    /// when no action carries the shortcut.
    std::map<std::string, std::function<void()>> keyHandlers;

    /// The record set of that name (CDS_SaleMaster, CDS_SaleSub, the lookup sets, Power), or null.
    RecordSet* findRecordSet(const std::string& name);
    /// Record sets other folders add (dialogs' lists); findRecordSet finds them by name.
    void registerRecordSet(RecordSet& set);
    /// Grids of the window besides the line grid, by control name ("Grid_History"): findRecordSet
    /// finds the record set each one shows, so a script's read lists its rows.
    std::map<std::string, RecordSet*> namedGrids;

    /// Applies the input mode (0 一般, 1 生鮮) to the line grid's columns.
    void applyViewMode(int mode);
    /// Refills the follow-up list of the "再洽資料" page (each time the page is shown).
    void refreshFollowUpList();

    /// The right `S_INSERT` etc. of this form in Power.dat (0 when no row or not 1).
    int permission(const std::string& right) const;
    /// A refusal: shows `text` in a warning box with one OK button and ends the action silently.
    [[noreturn]] void refuse(const std::string& text);
    /// The same in the skinned message box.
    [[noreturn]] void refuseSkinned(const std::string& text);
    /// The gate: without the right shows "權限不足...!" and throws Abort.
    void requireRight(const std::string& right);

    Prompter& prompter;
    Clock& clock;
    Launcher& launcher;
    /// Prints composed documents to PDF; set by the window or the script, null when none is at hand.
    Printer* printer = nullptr;
    /// Where the operator's cursor is: a control's name ("Cmb_Cust", "CDS_SaleMaster.SALES_ID",
    /// "bsSkinDBGrid1", "CDS_SaleSub.TEMPPRODID"). The window keeps it current; the script follows
    /// what it types into. Keys that act "where the focus is" read it.
    std::string focusedControl;

    Settings settings;
    Preferences prefs;
    SharedState shared;
    Controls controls;
    ToolbarHooks toolbarHooks;
    std::vector<GridColumn> gridColumns;  // the line grid, in grid order

    // Record sets.
    RecordSet CDS_SaleMaster{"CDS_SaleMaster"};
    RecordSet CDS_SaleSub{"CDS_SaleSub"};
    RecordSet CDS_CUST{"CDS_CUST"};
    RecordSet CDS_PROJ{"CDS_PROJ"};
    RecordSet CDS_AccDep{"CDS_AccDep"};
    RecordSet CDS_Carter{"CDS_Carter"};
    RecordSet CDS_Emp{"CDS_Emp"};
    RecordSet CDS_AccKind{"CDS_AccKind"};
    RecordSet Power{"Power"};  // Power.dat

    /// Per-folder state objects, one per type, each made once by the install step of the folder that
    /// owns it and kept for the editor's life. A type local to one source file is a type of its own,
    /// however its name reads.
    template <class T, class... Args>
    T& addPart(Args&&... args) {
        const std::type_index key(typeid(T));
        if (partIndex_.count(key)) throw PartError("editor part " + typeName(key) + " is installed twice");
        auto owned = PartPtr(new T(std::forward<Args>(args)...), [](void* q) { delete static_cast<T*>(q); });
        T* p = static_cast<T*>(owned.get());
        parts_.push_back({key, std::move(owned)});
        partIndex_.emplace(key, p);
        return *p;
    }
    /// The part of type T; throws PartError naming T when no install step made it.
    template <class T>
    T& part() {
        // Found by type alone: the rules reach their state at every field change.
        const auto it = partIndex_.find(std::type_index(typeid(T)));
        if (it == partIndex_.end()) missingPart(typeid(T));
        return *static_cast<T*>(it->second);
    }
    /// True once an install step made the part of type T (a window built again on the same editor
    /// finds the parts the first one made).
    template <class T>
    bool hasPart() const {
        return partIndex_.count(std::type_index(typeid(T))) != 0;
    }
    /// Opens a record set on a query of the read connection (all rows, or packets).
    void openQuery(RecordSet& set, const std::string& sql, const db::Params& params = {},
                   int packetRecords = -1);
    /// Opens the bill list in packets of `packetRecords`, ordered by number: every bill, or those
    /// of one department when `department` is given. Its last packet is read by number (the list's
    /// order backwards), so the last bill is at hand without reading the bills before it.
    void openBillList(const std::string& department, int packetRecords);

private:
    std::string hostDir_;
    std::unique_ptr<db::Connection> read_;
    std::unique_ptr<db::Connection> write_;
    std::unique_ptr<BillJournal> journal_;
    std::map<ActionId, Action> actions_;
    /// The readable name of a part's type ("morvel::lines::LineState").
    static std::string typeName(std::type_index type);
    [[noreturn]] static void missingPart(const std::type_info& type);
    // The creation steps, in the order the constructor runs them.
    void defineComponents();
    void openReadConnection();
    void readSettings();
    void applyDisplayFormats();
    void registerForm();
    void bindPreferences();
    void layOutGridColumns();

    using PartPtr = std::unique_ptr<void, void (*)(void*)>;
    // In the order of installation; they go in the reverse order, before the record sets.
    std::vector<std::pair<std::type_index, PartPtr>> parts_;
    std::unordered_map<std::type_index, void*> partIndex_;
    std::vector<RecordSet*> extraSets_;
    int actionDepth_ = 0;
};

}  // namespace morvel
