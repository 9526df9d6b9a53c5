#include "entry/Editor.h"
#include "platform/text.h"

#include <cxxabi.h>
#include <strings.h>

#include <cstdlib>
#include <filesystem>

#include "entry/BillFields.h"
#include "entry/Records.h"
#include "entry/ControlNames.h"
#include "entry/GridColumns.h"
#include "entry/Journal.h"
#include "entry/SettingsLoader.h"
#include "entry/Toolbar.h"
#include "entry/domain.h"
#include "entry/messages.h"
#include "platform/files/DataPacket.h"
#include "platform/recordset/DisplayFormat.h"

namespace morvel {
namespace {

// Reads the query to its end and keeps column 0 as text, in the order the SQL gives. A query
// without rows yields an empty vector, so the box it fills is simply empty.
std::vector<std::string> firstColumn(db::Connection& c, const std::string& sql) {
    std::vector<std::string> out;
    for (auto q = c.query(sql); !q->eof(); q->next()) out.push_back(q->text(0));
    return out;
}

}  // namespace

Editor::Editor(std::string hostDir, Prompter& prompter, Clock& clock, Launcher& launcher)
    : prompter(prompter), clock(clock), launcher(launcher),
      hostDir_(std::filesystem::absolute(hostDir).lexically_normal().string()) {
    while (hostDir_.size() > 1 && hostDir_.back() == '/') hostDir_.pop_back();
    defineComponents();
    openReadConnection();
    loadDataPacket(Power, hostFile("Power.dat"));
    shared = SharedState{};
    readSettings();
    applyDisplayFormats();
    registerForm();
    bindPreferences();
    layOutGridColumns();
    installToolbar(*this);
    // The unsaved bill is kept aside once per operator action that changed it.
    journal_ = std::make_unique<BillJournal>(*this);
    actionEnd.push_back([this] { journal_->follow(); });
}

void Editor::defineComponents() {
    // The records are the window's components: they exist before any creation step reads them.
    defineRecords(*this);
    // So are the named controls; the boxes beside a code only show the code's name.
    for (const char* name : ctl::declared()) controls.declare(name);
    for (const char* name : {ctl::ProjName, ctl::DepName, ctl::InfoMemo, ctl::CloseDay}) controls.at(name).readOnly = true;
}

void Editor::openReadConnection() {
    // The lookup lists are filled while the window is built.
    db::prepareEmbedded(hostDir_);
    read_ = std::make_unique<db::Connection>("SQLConnection1", db::readNamedConnection(hostDir_));
    read_->open();
    openQuery(CDS_CUST, "select CUST_ID, CUST_NAME,CHRCODE from CUSTOMER order by CHRCODE");
    openQuery(CDS_PROJ, "select * from PROJ_ITEM");
    openQuery(CDS_AccDep, "select * from ACC_DEPART");
    openQuery(CDS_Carter, "select CARTER_ID, CARTER_NAME from CARTER order by CARTER_ID");
}

void Editor::readSettings() {
    // Operator identity, then the warehouse box.
    readPrivateSettings(hostFile("Quorvan.ini"), settings);
    controls.at(ctl::Stock).items = firstColumn(*read_, "SELECT STOCK_ID FROM STOCK_ITEM ORDER BY STOCK_ID");
    // Business switches; the operator's own row overrides department, warehouse and accounts.
    readBusinessSettings(hostFile("Quorvan.dat"), settings);
    checkSettingWidths(*read_, hostFile("Quorvan.ini"), hostFile("Quorvan.dat"), settings);
    applyEmployeeOverride(*read_, settings);
}

void Editor::applyDisplayFormats() {
    auto format = [](Field& f, int decimals) {
        std::string fmt = decimalsFormat(decimals);
        if (!fmt.empty()) f.displayFormat = fmt;
    };
    const BillFields& bill = billFields(*this);
    format(bill.sub.V_QTY, settings.QTY_DOT);
    format(bill.sub.V_PRICE, settings.PRICE_DOT);
    format(bill.sub.AMT, settings.PRICE_DOT);
    // Every total box of the window shows the same separators.
    const SaleMasterFields& h = bill.master;
    for (Field* f : {&h.TOTAL_AMT, &h.TOTAL_MONEY, &h.TOTAL_DISCOUNT, &h.TOTAL_DISCOUNT2, &h.SURPLUS, &h.TFREE_AMT})
        format(*f, settings.TOTAL_DOT);
    format(h.TOTAL_TAX, settings.TAX_DOT);
}

void Editor::registerForm() {
    db::Params form{{"FORM_NAME", Value(msg::FormName)}};
    if (read_->query("select count(*) from SYS_FORMDATA where FORM_NAME = :FORM_NAME", form)->value(0).toInteger() != 0)
        return;
    try {
        read_->execute("insert into SYS_FORMDATA (FORM_NAME, FORM_CAPTION, MASTER_TABLE) "
                       "values (:FORM_NAME, :FORM_CAPTION, 'SAL_MASTER')",
                       {{"FORM_NAME", Value(msg::FormName)}, {"FORM_CAPTION", Value(msg::FormCaption)}});
    } catch (const db::DatabaseError& e) {
        // Another workstation starting at the same moment registered the form first.
        if (!e.isDuplicateKey()) throw;
    }
}

void Editor::bindPreferences() {
    // The accounting link box, then the preferences of Bill.ini.
    const bool accLink = isYes(settings.ACC_LINK);
    prefs = readPreferences(hostFile("Bill.ini"), accLink);
    auto& link = controls.at(ctl::AccLink);
    link.enabled = accLink;
    link.checked = accLink && prefs.acc_check;
    controls.at(ctl::PidClass).items = {"商品編號", "第二代碼", "國際條碼", "不分碼"};
    controls.at(ctl::PidClass).index = prefs.PID_CLASS;
    controls.at(ctl::ViewMode).items = {"一般", "生鮮"};
    controls.at(ctl::ViewMode).index = prefs.VIEW_MODE;
    controls.at(ctl::TitleLock).checked = prefs.title_check;
    controls.at(ctl::PostInsert).checked = prefs.post_insert;
    // The preferences follow their controls while the editor is open.
    controls.onChange[ctl::PidClass] = [this] { prefs.PID_CLASS = controls.at(ctl::PidClass).index; };
    controls.onChange[ctl::ViewMode] = [this] {
        prefs.VIEW_MODE = controls.at(ctl::ViewMode).index;
        applyViewMode(prefs.VIEW_MODE);
    };
    controls.onChange[ctl::TitleLock] = [this] { prefs.title_check = controls.at(ctl::TitleLock).checked; };
    controls.onChange[ctl::PostInsert] = [this] { prefs.post_insert = controls.at(ctl::PostInsert).checked; };
    controls.onChange[ctl::AccLink] = [this] { prefs.acc_check = controls.at(ctl::AccLink).checked; };
    controls.onChange[ctl::SubGridIndex] = [this] { prefs.SUBGRID_INDEX = controls.at(ctl::SubGridIndex).index; };
    // The window opens on the first page of each page control; the follow-up list is read afresh
    // every time its page comes up.
    for (const auto& pages : ctl::pageControls) {
        controls.at(pages.control).index = 0;
        controls.at(pages.control).text = pages.captions->front();
    }
    controls.onChange[ctl::MainPages] = [this] {
        if (controls.at(ctl::MainPages).index == ctl::FollowUpPage) refreshFollowUpList();
    };
}

void Editor::layOutGridColumns() {
    gridColumns.clear();
    for (const auto& c : kGridColumns) {
        GridColumn col;
        col.field = c.field;
        const Field* f = CDS_SaleSub.findField(c.field);
        col.title = f && !f->caption.empty() && f->caption != f->name() ? f->caption : c.title;
        col.width = c.width;
        col.readOnly = c.readOnly;
        col.editButton = c.editButton;
        gridColumns.push_back(col);
    }
    const bool boxes = settings.BOX_SHOW != 1;
    gridColumns[gridcol::BOX_PACKQTY].visible = boxes;
    gridColumns[gridcol::BOX_QTY].visible = boxes;
    const bool items = settings.ITEMCOUNT_SHOW == 0;
    gridColumns[gridcol::ITEM_COUNT].visible = items;
    gridColumns[gridcol::ITEM_UNIT].visible = items;
    if (items) gridColumns[gridcol::ITEM_UNIT].pickList = firstColumn(*read_, "SELECT UNIT_ID FROM PROD_UNIT ORDER BY UNIT_ID ");
}

Editor::~Editor() {
    // Open result sets (the bill list in packets) belong to the read connection: they go first.
    for (RecordSet* s : {&CDS_SaleMaster, &CDS_SaleSub, &CDS_CUST, &CDS_PROJ, &CDS_AccDep, &CDS_Carter, &CDS_Emp,
                         &CDS_AccKind, &Power}) {
        try {
            s->close();
        } catch (...) {
            // A handler's failure while the editor goes away has nobody left to tell.
        }
    }
    // A part going away may still reach the parts installed before it.
    while (!parts_.empty()) {
        auto last = std::move(parts_.back());
        parts_.pop_back();
        last.second.reset();
        partIndex_.erase(last.first);
    }
    write_.reset();
    read_.reset();
}

std::string Editor::typeName(std::type_index type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                    std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(type.name());
}

void Editor::missingPart(const std::type_info& type) {
    throw PartError("editor part " + typeName(std::type_index(type)) + " is not installed");
}

std::string Editor::hostFile(const std::string& name) const { return hostDir_ + "/" + name; }

db::Connection& Editor::read() { return *read_; }

// Opens on first use and opens again if the connection has since been closed, so callers should
// ask for it here and not keep the reference for long.
db::Connection& Editor::write() {
    if (!write_) write_ = std::make_unique<db::Connection>("SQLConnection2", db::readNamedConnection(hostDir_));
    if (!write_->connected()) write_->open();
    return *write_;
}

bool Editor::show() {
    // Without the browse right no bill is loaded at all: the window closes.
    if (permission("S_BROWSE") != 1) {
        prompter.message(msg::NoBrowseRight);
        if (onBrowseDenied) onBrowseDenied();
        return false;
    }

    shared.headerLoaded = false;
    openBillList(settings.PD_DEPID, 500);
    shared.headerLoaded = true;

    if (settings.CUST_SHARED == 0)
        openQuery(CDS_CUST, "select CUST_ID, CUST_NAME, CHRCODE from CUSTOMER  order by CUST_ID ");
    else if (settings.CUST_SHARED == 1)
        openQuery(CDS_CUST, "select CUST_ID, CUST_NAME, CHRCODE from CUSTOMER where PD_DEPID = :PD_DEPID order by CUST_ID",
                  {{"PD_DEPID", Value(settings.PD_DEPID)}});

    auto& stop = controls.at(ctl::SubGridIndex);
    stop.items.clear();
    for (const auto& c : gridColumns) stop.items.push_back(c.title);
    const int last = static_cast<int>(stop.items.size()) - 1;
    stop.index = prefs.SUBGRID_INDEX >= 0 && prefs.SUBGRID_INDEX <= last ? prefs.SUBGRID_INDEX : last;
    prefs.SUBGRID_INDEX = stop.index;
    controls.notify(ctl::SubGridIndex);

    applyViewMode(prefs.VIEW_MODE);
    // A bill an earlier editor of this operator left unsaved (killed, power lost) is offered back.
    journal_->offerRecovery();
    return true;
}

// Both modes work on index ranges that end at DISCOUNT but start at different columns, so
// reordering the grid changes what they affect. A mode other than 0 or 1 leaves the columns alone,
// yet the notification still goes out.
void Editor::applyViewMode(int mode) {
    if (mode == 0) {
        for (int i = gridcol::U_DIS; i <= gridcol::DISCOUNT; ++i) gridColumns[i].visible = true;
    } else if (mode == 1) {
        // The price before discount goes with the fresh mode and does not come back with the normal one.
        for (int i = gridcol::B_PRICE; i <= gridcol::DISCOUNT; ++i) gridColumns[i].visible = false;
    }
    controls.notify(ctl::ViewMode);
}

void Editor::refreshFollowUpList() {
    auto& list = controls.at(ctl::FollowUpList);
    list.items.clear();
    list.items = firstColumn(*read_, "SELECT NEXT_PROCE FROM CUST_SRVINFO  UNION SELECT NEXT_PROCE FROM CUST_SRVINFO ");
    controls.notify(ctl::FollowUpList);
}

bool Editor::close() {
    if (CDS_SaleMaster.isEditing() && !prompter.question(msg::CloseUnsaved)) return false;
    prefs.PID_CLASS = controls.at(ctl::PidClass).index;
    prefs.VIEW_MODE = controls.at(ctl::ViewMode).index;
    prefs.acc_check = controls.at(ctl::AccLink).checked;
    prefs.title_check = controls.at(ctl::TitleLock).checked;
    prefs.post_insert = controls.at(ctl::PostInsert).checked;
    if (controls.at(ctl::SubGridIndex).index >= 0) prefs.SUBGRID_INDEX = controls.at(ctl::SubGridIndex).index;
    writePreferences(hostFile("Bill.ini"), prefs);
    // A bill left on screen at close goes with the window, and so does its journal.
    journal_->remove();
    return true;
}

// Actions may nest. If one action runs another, the depth goes 1, 2, 1, 0 and the end steps run
// once, at 0. They run through runOperatorAction separately, and inAction() is already false by
// then.
bool Editor::run(const std::function<void()>& action) {
    ++actionDepth_;
    const bool done = runOperatorAction(&prompter, action);
    if (--actionDepth_ == 0)
        for (auto& step : actionEnd) runOperatorAction(&prompter, step);
    return done;
}

bool Editor::press(ActionId id) {
    auto it = actions_.find(id);
    if (it == actions_.end()) return false;
    // A disabled or hidden button cannot be clicked.
    if (it->second.enabled && it->second.visible && it->second.run) run(it->second.run);
    return true;
}

bool Editor::key(const std::string& name) {
    // Toolbar shortcuts act even while their button is shown disabled.
    for (auto& [id, a] : actions_) {
        if (a.shortcut != name) continue;
        if (a.run) run(a.run);
        return true;
    }
    auto h = keyHandlers.find(name);
    if (h == keyHandlers.end() || !h->second) return false;
    run(h->second);
    return true;
}

Action& Editor::action(ActionId id) { return actions_[id]; }

// Field names are matched without regard to case, but the form name must match exactly. The first
// row for this form decides, and later rows for it are not read. A closed table, an absent column
// or no matching row gives 0, so access is denied by default.
int Editor::permission(const std::string& right) const {
    auto find = [this](const std::string& name) -> const Field* {
        for (const auto& f : Power.fields())
            if (equalsIgnoreCase(f->name(), name)) return f.get();
        return nullptr;
    };
    const Field* form = find("Form_name");
    const Field* value = find(right);
    if (!Power.active() || !form || !value) return 0;
    for (int row = 0; row < Power.recordCount(); ++row) {
        if (Power.valueAt(row, form->index()).toText() != msg::FormName) continue;
        return Power.valueAt(row, value->index()).toIntegerOr(0) == 1 ? 1 : 0;
    }
    return 0;
}

void Editor::requireRight(const std::string& right) {
    if (permission(right) == 1) return;
    prompter.message(msg::NoRight);
    throw Abort{};
}

// Built-in sets are searched first, then registered ones in order of registration, then grid
// names; on a duplicate name the earlier one hides the later.
RecordSet* Editor::findRecordSet(const std::string& name) {
    for (RecordSet* s : {&CDS_SaleMaster, &CDS_SaleSub, &CDS_CUST, &CDS_PROJ, &CDS_AccDep, &CDS_Carter, &CDS_Emp,
                         &CDS_AccKind, &Power})
        if (s->name() == name) return s;
    for (RecordSet* s : extraSets_)
        if (s->name() == name) return s;
    if (auto g = namedGrids.find(name); g != namedGrids.end()) return g->second;
    return nullptr;
}

// Only the pointer is kept, so the set must outlive any further lookup through this editor.
void Editor::registerRecordSet(RecordSet& set) { extraSets_.push_back(&set); }

void Editor::openQuery(RecordSet& set, const std::string& sql, const db::Params& params, int packetRecords) {
    set.close();
    // The provider holds its own copies of the SQL and parameters, because it can run after the
    // caller's arguments are gone. It captures this editor as well and asks read() for the
    // connection at the time it runs.
    set.setProvider([this, sql, params] { return db::Query::asRowSource(read().query(sql, params)); });
    set.setPacketRecords(packetRecords);
    set.open();
}

void Editor::openBillList(const std::string& department, int packetRecords) {
    RecordSet& set = CDS_SaleMaster;
    db::Params params;
    // Backwards through the descending indexes on the number (and on department and number).
    std::string where, order = " order by MASTERBILLID desc";
    if (!department.empty()) {
        params.push_back({"PD_DEPID", Value(department)});
        where = "PD_DEPID = :PD_DEPID";
        order = " order by PD_DEPID desc, MASTERBILLID desc";
    }
    const std::string select = "select * from SAL_MASTER" + (where.empty() ? std::string() : " where " + where);
    openQuery(set, select + " order by MASTERBILLID", params, packetRecords);
    set.setTailProvider([this, params, where, order](const Value& before, int count) {
        db::Params p = params;
        std::string cond = where;
        if (!before.isNull()) {
            cond += std::string(cond.empty() ? "" : " and ") + "MASTERBILLID < :BEFORE_ID";
            p.push_back({"BEFORE_ID", before});
        }
        const std::string tail = "select * from SAL_MASTER" + (cond.empty() ? std::string() : " where " + cond) +
                                 order + " rows " + std::to_string(std::max(1, count));
        return db::Query::asRowSource(read().query(tail, p));
    });
}

void Editor::refuse(const std::string& text) {
    prompter.warning(text);
    throw Abort{};
}

// Differs from refuse() only in the box shown; callers can rely on neither returning.
void Editor::refuseSkinned(const std::string& text) {
    prompter.skinned(text);
    throw Abort{};
}

}  // namespace morvel
