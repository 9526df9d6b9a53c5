#pragma once
// One short transaction on the write connection that always ends: committed by commit(), rolled back
// by the destructor otherwise. Every numbering step, save and deletion runs in one of these, so no
// later step ever finds a transaction left open by an earlier failure.
#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/db/Database.h"

namespace morvel::db {

class WriteTransaction {
public:
    explicit WriteTransaction(db::Connection& c) : c_(c) {
        if (c_.inTransaction()) c_.rollback();
        c_.startTransaction();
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
/// with another workstation, waiting a little longer each time; other errors pass at once.
template <class Step>
auto retryOnConflict(Step step, int attempts = 60) -> decltype(step()) {
    for (int i = 1;; ++i) {
        try {
            return step();
        } catch (const db::DatabaseError& e) {
            if (!e.isUpdateConflict() || i >= attempts) throw;
        } catch (const RetryStep&) {
            if (i >= attempts) throw std::runtime_error("the step kept conflicting with other workstations");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * i));
    }
}

}  // namespace morvel::db
