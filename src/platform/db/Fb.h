#pragma once
// Internal helpers over Firebird's object API: the status wrapper, parameter buffers, error texts.
#include <firebird/Interface.h>

#include <string>

#include "platform/db/Database.h"

namespace morvel::db::fb {

using namespace Firebird;

IMaster* master();
IUtil* util();

/// A throwing status for one call sequence; errors surface as FbException.
class Status {
public:
    Status() : raw_(master()->getStatus()), wrapper_(raw_) {}
    ~Status() { raw_->dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    ThrowStatusWrapper* operator->() { return &wrapper_; }
    ThrowStatusWrapper* get() { return &wrapper_; }

private:
    IStatus* raw_;
    ThrowStatusWrapper wrapper_;
};

/// The server's text and codes of a failed call.
DatabaseError toError(const FbException& e);

/// Releases an interface at scope end unless released by hand.
template <class T>
struct Ref {
    T* p = nullptr;
    Ref() = default;
    explicit Ref(T* x) : p(x) {}
    ~Ref() { reset(); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Ref(Ref&& o) noexcept : p(o.p) { o.p = nullptr; }
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) {
            reset();
            p = o.p;
            o.p = nullptr;
        }
        return *this;
    }
    void reset(T* x = nullptr) {
        if (p) {
            if constexpr (requires { p->release(); }) p->release();
            else p->dispose();
        }
        p = x;
    }
    T* detach() {
        T* x = p;
        p = nullptr;
        return x;
    }
    T* operator->() const { return p; }
    T* get() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

/// The DPB for attaching to or creating `config.database` with the UTF8 connection charset.
/// forceWrite: 1 or 0 sets the database's forced-writes flag, -1 leaves it (and create follows
/// config.forcedWrites).
std::string buildDpb(const ConnectionConfig& config, bool create, int forceWrite = -1);

}  // namespace morvel::db::fb
