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

/// Formats like the classic FormatDateTime: yyyy yy mm dd hh nn ss zzz (letters in either case; single
/// letters unpadded, zz at least two digits), text in quotes and other characters as they are.
std::string formatDateTime(const DateTime& t, const std::string& format);
/// "yyyy/mm/dd" text of a real calendar date? (2008/02/30 is not.)
bool isValidDateText(const std::string& text);
/// Reads a "yyyy/mm/dd" text into the date part of `out` (time 00:00:00.000); false when not a date.
bool parseDateText(const std::string& text, DateTime& out);
/// The calendar date `days` days later (earlier when negative); the time of day is kept.
DateTime addDays(const DateTime& t, int days);

/// A date as typed into a masked date box ("2008/2/5", "2008/02/05", blanks or "_" for empty places)
/// written "yyyy/mm/dd"; throws ConversionError when it is no calendar date.
std::string readTypedDate(const std::string& text);

}  // namespace morvel
