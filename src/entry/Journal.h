#pragma once
// The bill being entered, kept beside the working folder's files so that a killed editor, a full
// disk or a lost server loses nothing: the header and lines as the record sets hold them, one file
// per operator, replaced whole after each operator action that changed the bill. The action only
// copies the bill; a writer of its own turns the copy into the file, the newest copy replacing one
// not yet written, so the keys never wait for the disk.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Value.h"

namespace morvel {

class Editor;
class RecordSet;

class BillJournal {
public:
    /// Follows `editor` from now on: its header and line sets must be defined, its settings read.
    explicit BillJournal(Editor& editor);
    ~BillJournal();
    BillJournal(const BillJournal&) = delete;
    BillJournal& operator=(const BillJournal&) = delete;

    /// This editor's journal in the working folder: SaleJournal-<userid>.cds, or -2, -3 ... while
    /// other editors of the operator hold the first ones; empty when there is none to keep.
    const std::string& path() const { return path_; }

    /// At the end of an operator action: a bill in insert or edit that changed since it was last
    /// kept is written; a header back in browse (saved or cancelled) removes the journal. A write
    /// that fails keeps the journal written before it and is told once until a write succeeds.
    void follow();
    /// A journal found when the editor opens: asks whether to bring the bill back; Yes puts it
    /// back in insert (or edit) state exactly as it was kept, No removes the journal.
    void offerRecovery();
    /// The bill is gone on purpose (closed without saving): so is its journal.
    void remove();
    /// Waits until the newest copy of the bill is in the file (or its write failed).
    void flush();

    /// The room kept beside the journal while it lasts, so it can still be written once the disk
    /// is full.
    const std::string& reservePath() const { return reservePath_; }

private:
    class Writer;
    struct Kept;
    void write();
    void read(const std::string& text, Kept& kept) const;
    void recover(Kept& kept);
    void setAside(const std::string& suffix);
    /// The stored header of a bill, column by column; empty when there is none.
    std::vector<std::pair<std::string, Value>> storedHeader(const std::string& billId) const;
    bool storedAsWhenEditBegan(RecordSet& base, const std::string& billId) const;
    std::vector<Value> headerValues() const;

    Editor& editor_;
    std::string path_;
    std::string reservePath_;
    int lockFd_ = -1;  // held for the editor's life: the journal is this editor's
    // What was kept last, to tell a changed bill from an unchanged one at the end of an action.
    std::vector<Value> keptHeader_;
    std::vector<std::pair<std::string, Value>> editBase_;  // the header as stored when the edit began
    int keptState_ = 0;
    int keptLineChanges_ = -1;
    int keptLineCount_ = -1;
    uint64_t keptLineOpens_ = 0;
    uint64_t lineOpens_ = 0;
    bool kept_ = false;
    bool failing_ = false;
    std::unique_ptr<Writer> writer_;
};

}  // namespace morvel
