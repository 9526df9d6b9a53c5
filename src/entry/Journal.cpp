#include "entry/Journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "entry/BillFields.h"
#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "entry/messages.h"
#include "platform/files/DataPacket.h"
#include "platform/files/FileText.h"

namespace morvel {
namespace {

constexpr const char* kState = "JOURNAL_STATE";
constexpr const char* kClosingDay = "JOURNAL_CLOSING_DAY";
constexpr const char* kPromotion = "JOURNAL_PRO_USE";
constexpr const char* kQuotation = "JOURNAL_CQ_USE";
constexpr const char* kLastBillDate = "JOURNAL_LAST_BILL_DATE";
constexpr const char* kInvoiceNumber = "JOURNAL_INVOICE_NUMBER";
constexpr const char* kPacketEnd = "</DATAPACKET>";
// Room for the journal of a bill of a thousand lines or two, written once more beside itself.
constexpr off_t kReserveBytes = 4 << 20;
// Editors of one operator on one folder at the same time.
constexpr int kSlots = 64;

/// The operator's id as part of a file name: letters, digits, "-" and "_" as they are, every other
/// byte as %XX, so no id can name a path outside the folder.
std::string fileNamePart(const std::string& id) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : id) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

/// A box that belongs to the bill on screen, not to the operator's preferences (those come from
/// Bill.ini) nor to lists the editor fills itself.
bool isBillBox(const std::string& name) {
    for (const char* pref : {ctl::PidClass, ctl::ViewMode, ctl::TitleLock, ctl::PostInsert, ctl::AccLink, ctl::SubGridIndex})
        if (name == pref) return false;
    return true;
}

std::vector<ColumnDef> storedColumns(const RecordSet& set) {
    std::vector<ColumnDef> cols;
    for (const auto& f : set.fields())
        if (!f->calculated()) cols.push_back({f->name(), f->type(), f->size()});
    return cols;
}

/// The value of a journal column by name in its one header row; null when the column is absent.
Value columnValue(RecordSet& set, const std::string& name) {
    const Field* f = set.findField(name);
    return f && !set.isEmpty() ? set.valueAt(0, f->index()) : Value();
}

}  // namespace

/// Writes the copies of the bill it is handed, one at a time, on a thread of its own; a copy
/// handed while another is being written replaces any copy still waiting.
class BillJournal::Writer {
public:
    struct Copy {
        std::unique_ptr<RowList> header, lines, boxes, base;
        bool firstOfBill = false;  // take the reserve before the first write of a bill
    };

    Writer(std::string path, std::string reservePath)
        : path_(std::move(path)), reservePath_(std::move(reservePath)), thread_([this] { run(); }) {}
    ~Writer() {
        flush();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void submit(Copy copy) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // A bill begun keeps its right to the reserve even when its first copy is overtaken.
            if (pending_ && pending_->firstOfBill) copy.firstOfBill = true;
            pending_ = std::move(copy);
        }
        wake_.notify_all();
    }
    void flush() {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return !pending_ && !busy_; });
    }
    /// Drops the copy still waiting and waits for the one being written.
    void drop() {
        std::unique_lock<std::mutex> lock(mutex_);
        pending_.reset();
        idle_.wait(lock, [this] { return !busy_; });
        failure_.clear();
    }
    /// Why the latest write failed; empty when it went well.
    std::string failure() {
        std::lock_guard<std::mutex> lock(mutex_);
        return failure_;
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || pending_; });
            if (!pending_) return;
            Copy copy = std::move(*pending_);
            pending_.reset();
            busy_ = true;
            lock.unlock();
            const std::string failure = write(copy);
            lock.lock();
            busy_ = false;
            failure_ = failure;
            idle_.notify_all();
        }
    }

    std::string write(Copy& copy) {
        if (copy.firstOfBill) keepReserve();
        try {
            const std::string text = formatDataPacket(*copy.header, path_) + formatDataPacket(*copy.lines, path_) +
                                     formatDataPacket(*copy.boxes, path_) + formatDataPacket(*copy.base, path_);
            try {
                // Replaced whole by a rename, without waiting for the disk at every line.
                replaceFileAtomically(path_, text);
            } catch (const std::runtime_error&) {
                // A full disk: the room kept for this moment is given to the journal.
                if (::unlink(reservePath_.c_str()) != 0) throw;
                replaceFileAtomically(path_, text);
            }
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return {};
    }

    void keepReserve() {
        // Blocks really allocated, not a sparse file: room the disk cannot give to anyone else.
        // Where the disk has no room for it there is none, and the journal takes its chances.
        const int fd = ::open(reservePath_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return;
        struct stat st {};
        const bool whole = ::fstat(fd, &st) == 0 && st.st_blocks * 512 >= kReserveBytes;
        if (!whole && ::posix_fallocate(fd, 0, kReserveBytes) != 0) {
            ::close(fd);
            ::unlink(reservePath_.c_str());
            return;
        }
        ::close(fd);
    }

    const std::string path_;
    const std::string reservePath_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::optional<Copy> pending_;
    bool busy_ = false;
    bool stop_ = false;
    std::string failure_;
    std::thread thread_;
};

BillJournal::BillJournal(Editor& editor) : editor_(editor) {
    // Editors of one operator open at once on one folder each keep a journal of their own: the
    // first free slot is this editor's for its life, held by a lock the system lets go of however
    // the editor ends, so a journal is offered back only once its editor is gone.
    const std::string base = editor.hostFile("SaleJournal-" + fileNamePart(editor.settings.userid));
    for (int slot = 1; slot <= kSlots && lockFd_ < 0; ++slot) {
        const std::string name = slot == 1 ? base : base + "-" + std::to_string(slot);
        const int fd = ::open((name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) break;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        lockFd_ = fd;
        path_ = name + ".cds";
    }
    // Without a slot (a folder that may not be written, every slot taken) there is no journal.
    if (lockFd_ < 0) return;
    reservePath_ = path_ + ".reserve";
    writer_ = std::make_unique<Writer>(path_, reservePath_);
    // A line set opened anew (another bill, or the same bill reloaded) is a change even when its
    // count of rows and changes happens to match what was kept.
    editor_.CDS_SaleSub.on(RecordSet::Event::AfterOpen, [this](RecordSet&) { ++lineOpens_; });
    // The bill as stored when its edit began: brought back later, the edit resumes only on a bill
    // nobody has saved since.
    editor_.CDS_SaleMaster.on(RecordSet::Event::AfterEdit, [this](RecordSet&) {
        editBase_.clear();
        try {
            editBase_ = storedHeader(billFields(editor_).master.MASTERBILLID.text());
        } catch (const std::exception&) {
            // Without the stored bill to compare with, a journal of this edit is not resumed over
            // whatever is stored then; the edit itself goes on.
            editBase_.clear();
        }
    });
}

BillJournal::~BillJournal() {
    // What the editor last handed over reaches the file before the lock is let go.
    writer_.reset();
    if (lockFd_ >= 0) ::close(lockFd_);
}

void BillJournal::flush() {
    if (writer_) writer_->flush();
}

std::vector<Value> BillJournal::headerValues() const {
    std::vector<Value> values;
    for (const auto& f : editor_.CDS_SaleMaster.fields())
        if (!f->calculated()) values.push_back(f->value());
    return values;
}

void BillJournal::follow() {
    if (lockFd_ < 0) return;
    const RecordSet& master = editor_.CDS_SaleMaster;
    if (!master.isEditing()) {
        // Saved, cancelled or never begun: nothing to bring back.
        if (kept_) remove();
        return;
    }
    // A write that failed since the last action is told once; the journal written before it stays
    // whole, and the bill itself stays on screen.
    const std::string failure = writer_->failure();
    if (!failure.empty() && !failing_) editor_.prompter.warning(std::string(msg::JournalWriteFailed) + "\n" + failure);
    failing_ = !failure.empty();

    const RecordSet& lines = editor_.CDS_SaleSub;
    std::vector<Value> header = headerValues();
    const int state = static_cast<int>(master.state());
    if (kept_ && state == keptState_ && lines.changeCount() == keptLineChanges_ &&
        lines.recordCount() == keptLineCount_ && lineOpens_ == keptLineOpens_ && header == keptHeader_)
        return;
    write();
    kept_ = true;
    keptHeader_ = std::move(header);
    keptState_ = state;
    keptLineChanges_ = lines.changeCount();
    keptLineCount_ = lines.recordCount();
    keptLineOpens_ = lineOpens_;
}

void BillJournal::write() {
    const RecordSet& master = editor_.CDS_SaleMaster;
    const RecordSet& lines = editor_.CDS_SaleSub;

    std::vector<ColumnDef> headerCols = storedColumns(master);
    std::vector<Value> header = headerValues();
    // What the editor knows of the bill beyond its fields: the state it was in, the customer's
    // switches that price its next lines, and the invoice number it holds.
    const SharedState& shared = editor_.shared;
    headerCols.push_back({kState, FieldType::Text, 10});
    header.emplace_back(master.state() == DataSetState::Insert ? "insert" : "edit");
    headerCols.push_back({kClosingDay, FieldType::Integer, 0});
    header.emplace_back(static_cast<int64_t>(shared.closingDay));
    headerCols.push_back({kPromotion, FieldType::Integer, 0});
    header.emplace_back(static_cast<int64_t>(shared.promotionSwitch));
    headerCols.push_back({kQuotation, FieldType::Integer, 0});
    header.emplace_back(static_cast<int64_t>(shared.quotationSwitch));
    headerCols.push_back({kLastBillDate, FieldType::Text, 0});
    header.emplace_back(shared.lastSavedBillDate);
    headerCols.push_back({kInvoiceNumber, FieldType::Text, 0});
    header.emplace_back(shared.keptInvoiceNumber);
    auto headerRows = std::make_unique<RowList>(std::move(headerCols));
    headerRows->add(std::move(header));

    // The posted lines; a line still being typed has passed none of its checks.
    std::vector<int> stored;
    for (const auto& f : lines.fields())
        if (!f->calculated()) stored.push_back(f->index());
    auto lineRows = std::make_unique<RowList>(storedColumns(lines));
    const int pending = lines.state() == DataSetState::Insert ? lines.recNo() - 1 : -1;
    for (int row = 0; row < lines.recordCount(); ++row) {
        if (row == pending) continue;
        std::vector<Value> values;
        values.reserve(stored.size());
        for (int index : stored) values.push_back(lines.storedAt(row, index));
        lineRows->add(std::move(values));
    }
    auto boxRows = std::make_unique<RowList>(std::vector<ColumnDef>{
        {"NAME", FieldType::Text, 0}, {"TEXT", FieldType::Text, 0}, {"CHECKED", FieldType::Integer, 0},
        {"ITEM_INDEX", FieldType::Integer, 0}});
    for (const auto& [name, box] : editor_.controls.all())
        if (isBillBox(name))
            boxRows->add({Value(name), Value(box.text), Value(int64_t(box.checked)), Value(int64_t(box.index))});

    std::vector<ColumnDef> baseCols;
    std::vector<Value> baseRow;
    if (master.state() == DataSetState::Edit)
        for (const auto& [column, value] : editBase_) {
            baseCols.push_back({column, value.isNumber() ? FieldType::Number : FieldType::Text, 0});
            baseRow.push_back(value);
        }
    auto baseRows = std::make_unique<RowList>(std::move(baseCols));
    if (!baseRow.empty()) baseRows->add(std::move(baseRow));

    Writer::Copy copy;
    copy.base = std::move(baseRows);
    copy.header = std::move(headerRows);
    copy.lines = std::move(lineRows);
    copy.boxes = std::move(boxRows);
    // The room is taken while the disk still has it: when the bill is begun.
    copy.firstOfBill = !kept_;
    writer_->submit(std::move(copy));
}

/// A journal as read back: its three record sets.
struct BillJournal::Kept {
    RecordSet header{"journal"};
    RecordSet lines{"journal lines"};
    RecordSet boxes{"journal boxes"};
    RecordSet base{"journal base"};  // the edited bill as stored when the edit began
};

void BillJournal::offerRecovery() {
    if (lockFd_ < 0) return;
    std::optional<std::string> text;
    Kept kept;
    try {
        text = readWholeFile(path_);
        if (!text) return;
        read(*text, kept);
    } catch (const std::runtime_error& e) {
        // A journal this editor cannot read is told, naming the file, and put aside.
        editor_.prompter.error(e.what());
        setAside(".unreadable");
        return;
    }
    if (!editor_.prompter.question(msg::RecoverJournal)) {
        remove();
        return;
    }
    editor_.run([&] { recover(kept); });
}

void BillJournal::setAside(const std::string& suffix) {
    // Not offered at every start and not lost: whoever looks after the folder can still read what
    // the journal holds.
    const std::string aside = path_ + suffix;
    if (::rename(path_.c_str(), aside.c_str()) != 0 && errno != ENOENT) {
        const int err = errno;
        editor_.prompter.error(path_ + ": cannot be put aside as " + aside + ": " + std::strerror(err));
    }
}

std::vector<std::pair<std::string, Value>> BillJournal::storedHeader(const std::string& billId) const {
    std::vector<std::pair<std::string, Value>> out;
    auto q = editor_.read().query("select * from SAL_MASTER where MASTERBILLID = :MASTERBILLID",
                                  {{"MASTERBILLID", Value(billId)}});
    if (q->eof()) return out;
    const auto& cols = q->columns();
    for (size_t i = 0; i < cols.size(); ++i) out.emplace_back(cols[i].name, q->value(static_cast<int>(i)));
    return out;
}

bool BillJournal::storedAsWhenEditBegan(RecordSet& base, const std::string& billId) const {
    if (base.isEmpty()) return false;
    const auto now = storedHeader(billId);
    if (now.empty() || static_cast<int>(now.size()) != base.fieldCount()) return false;
    for (const auto& [column, value] : now)
        if (value.toText() != columnValue(base, column).toText()) return false;
    return true;
}

void BillJournal::read(const std::string& text, Kept& kept) const {
    // Four packets one after the other: the header, the lines, the boxes, the edit's base.
    std::vector<std::string_view> packets;
    const std::string_view all(text);
    for (size_t from = 0, end; (end = all.find(kPacketEnd, from)) != std::string_view::npos;
         from = end + std::strlen(kPacketEnd))
        packets.push_back(all.substr(from, end + std::strlen(kPacketEnd) - from));
    if (packets.size() != 4) throw DataPacketError(path_ + ": not a bill kept by this editor");
    readDataPacket(kept.header, path_, packets[0]);
    readDataPacket(kept.lines, path_, packets[1]);
    readDataPacket(kept.boxes, path_, packets[2]);
    readDataPacket(kept.base, path_, packets[3]);
    if (kept.header.isEmpty()) throw DataPacketError(path_ + ": no bill in the journal");
}

void BillJournal::recover(Kept& kept) {
    RecordSet& header = kept.header;
    RecordSet& boxes = kept.boxes;
    RecordSet& master = editor_.CDS_SaleMaster;
    master.checkBrowseMode();
    // The bill is begun (or its edit started) as the operator would, so every rule that follows a
    // new or edited bill is in step, and then takes the values it had. A bill being edited comes
    // back on its own row of the list; one that is gone from the list comes back as a new bill.
    const bool edited = columnValue(header, kState).toText() == "edit" &&
                        master.locate("MASTERBILLID", columnValue(header, "MASTERBILLID"));
    if (edited && !storedAsWhenEditBegan(kept.base, columnValue(header, "MASTERBILLID").toText())) {
        // Another workstation saved the bill since: resuming the edit would put this editor's
        // version over theirs without a word.
        editor_.prompter.warning(msg::JournalBillChangedElsewhere);
        setAside(".outdated");
        return;
    }
    if (edited)
        master.edit();
    else
        master.append();
    std::vector<Value> values;
    for (const auto& f : master.fields()) values.push_back(f->calculated() ? Value() : columnValue(header, f->name()));
    master.replaceValues(values);
    if (edited) {
        // The edit goes on from the bill as it was stored when it began, not as it is now.
        editBase_.clear();
        for (const auto& f : kept.base.fields())
            editBase_.emplace_back(f->name(), kept.base.valueAt(0, f->index()));
    }

    // The boxes not bound to a field (the typed bill date, the follow-up date) as they were.
    for (int row = 0; row < boxes.recordCount(); ++row) {
        const std::string name = boxes.valueAt(row, 0).toText();
        if (!isBillBox(name) || !editor_.controls.has(name)) continue;
        auto& box = editor_.controls.at(name);
        box.text = boxes.valueAt(row, 1).toText();
        box.checked = boxes.valueAt(row, 2).toIntegerOr(0) != 0;
        box.index = static_cast<int>(boxes.valueAt(row, 3).toIntegerOr(-1));
        editor_.controls.notify(name);
    }

    SharedState& shared = editor_.shared;
    shared.closingDay = static_cast<int>(columnValue(header, kClosingDay).toIntegerOr(shared.closingDay));
    shared.promotionSwitch = static_cast<int>(columnValue(header, kPromotion).toIntegerOr(0));
    shared.quotationSwitch = static_cast<int>(columnValue(header, kQuotation).toIntegerOr(0));
    shared.lastSavedBillDate = columnValue(header, kLastBillDate).toText();
    shared.keptInvoiceNumber = columnValue(header, kInvoiceNumber).toText();

    auto rows = kept.lines.rowSource();
    editor_.CDS_SaleSub.openFrom(*rows);
    // What is on screen now is what the journal holds.
    follow();
}

void BillJournal::remove() {
    if (lockFd_ < 0) return;
    // A copy still on its way would bring the journal back after it is gone.
    writer_->drop();
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT) {
        const int err = errno;
        throw std::runtime_error(path_ + ": cannot be removed: " + std::strerror(err));
    }
    ::unlink(reservePath_.c_str());
    kept_ = false;
    failing_ = false;
}

}  // namespace morvel
