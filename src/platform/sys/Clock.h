#pragma once
// Today and now, fixed in tests.
#include <chrono>
#include <string>

namespace morvel {

struct DateTime {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime now() const = 0;
    /// "yyyy/mm/dd"
    std::string today() const;
};

class SystemClock : public Clock {
public:
    DateTime now() const override;
};

/// A clock that stands still unless advanced; `now` keeps its milliseconds.
class FixedClock : public Clock {
public:
    explicit FixedClock(DateTime t = {}) : t_(t) {}
    DateTime now() const override { return t_; }
    void set(DateTime t) { t_ = t; }
    /// Parses "yyyy/mm/dd" or "yyyy/mm/dd hh:nn:ss.zzz"; false when malformed.
    bool set(const std::string& text);
    void advanceMs(int ms);

private:
    DateTime t_;
};

/// Formats like the classic FormatDateTime: yyyy yy mm dd hh nn ss zzz, other characters as they are.
std::string formatDateTime(const DateTime& t, const std::string& format);
/// "yyyy/mm/dd" text of a real calendar date? (2008/02/30 is not.)
bool isValidDateText(const std::string& text);
bool parseDateText(const std::string& text, DateTime& out);

}  // namespace morvel
