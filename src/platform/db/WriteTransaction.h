#pragma once
// One short transaction on the write connection that always ends: committed by commit(), rolled back
// by the destructor otherwise. Every numbering step, save and deletion runs in one of these. Starting
// one over a transaction that is still open is refused (a DatabaseError): an open transaction there
// is a fault of whoever left it, and rolling it back unasked would hide that fault and its work.
#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/db/Database.h"

namespace morvel::db {

class WriteTransaction {
public:
    /// `noWait`: a row another transaction holds fails the statement at once instead of waiting.
    explicit WriteTransaction(db::Connection& c, bool noWait = false) : c_(c) {
        c_.startTransaction(noWait);  // refused while another transaction is open
        open_ = true;
    }
    ~WriteTransaction() {
        if (!open_) return;
        try {
            c_.rollback();
        } catch (...) {
        }
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    void commit() {
        c_.commit();
        open_ = false;
    }
    void rollback() {
        open_ = false;
        c_.rollback();
    }
    db::Connection& connection() { return c_; }

private:
    db::Connection& c_;
    bool open_ = false;
};

/// Thrown inside a step that lost a race it can simply run again (a row another workstation created
/// at the same moment).
struct RetryStep {};

/// Runs `step` (which opens its own WriteTransaction) again while it fails on an update conflict
/// with another workstation, waiting a little longer each time; other errors pass at once. The
/// retries end once they have taken the connection's lock timeout: a row another workstation keeps
/// holding fails every attempt only after a whole timeout, and sixty of those would hang the editor.
template <class Step>
auto retryOnConflict(Step step, int attempts = 60) -> decltype(step()) {
    const auto started = std::chrono::steady_clock::now();
    for (int i = 1;; ++i) {
        try {
            return step();
        } catch (const db::DatabaseError& e) {
            const bool outOfTime = e.lockTimeoutSeconds > 0 &&
                                   std::chrono::steady_clock::now() - started >= std::chrono::seconds(e.lockTimeoutSeconds);
            if (!e.isUpdateConflict() || e.isLockTimeout() || outOfTime || i >= attempts) throw;
        } catch (const RetryStep&) {
            if (i >= attempts) throw std::runtime_error("the step kept conflicting with other workstations");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * i));
    }
}

/// The same, with every attempt's transactions on `c` sharing one lock timeout (Connection::LockBudget):
/// a row held by another workstation ends the step within one lock timeout, however often it retried.
template <class Step>
auto retryOnConflict(db::Connection& c, Step step, int attempts = 60) -> decltype(step()) {
    db::Connection::LockBudget budget(c, c.lockTimeoutSeconds());
    return retryOnConflict(std::move(step), attempts);
}

}  // namespace morvel::db
