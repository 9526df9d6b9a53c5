/*
 * Turns wall time into calendar fields and converts those fields to and from text. Clocks yield a
 * DateTime, which formatDateTime renders and parseDateText reads back for the date part. Both the
 * strict parser and the lenient reader of typed dates end in the same calendar check. Date
 * arithmetic goes through a serial day number, so month ends and leap years need no handling of
 * their own in addDays or advanceMs.
 */
#include "platform/sys/Clock.h"

#include <cctype>
#include <cstdio>
#include <ctime>

#include "platform/Value.h"

namespace morvel {

namespace {

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Requires m in 1..12, since it indexes the table; callers check the month first.
int daysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's civil algorithms).
int64_t daysFromCivil(int y, int m, int d) {
    // Years are counted from March, so the leap day falls at the end: January and February belong
    // to the year before.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to make the era round
    // down and keep yoe in 0..399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1970-01-01 becomes y 1969, era 4, yoe 369, doy 306, doe 135080; 584388 + 135080 - 719468
    // gives 0.
    return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The corrections take out the leap days gathered so far; the last term acts only on the final
    // day of an era, keeping yoe at 399 rather than 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March as 0, so 10 and 11 are January and February, which the last line
    // moves into the next civil year.
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// The width is a minimum: 5 in width 2 gives "05", 123 stays "123".
void appendNumber(std::string& out, int value, int width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (value < 0) out += '-';
    if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
    out += digits;
}

// Reads exactly `count` digits at text[pos]; false when any is not a digit.
bool readDigits(const std::string& text, size_t pos, size_t count, int& out) {
    if (pos + count > text.size()) return false;
    // On failure `out` may hold a partial number, so callers read into locals.
    out = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

std::string Clock::today() const { return formatDateTime(now(), "yyyy/mm/dd"); }

DateTime SystemClock::now() const {
    const auto tp = std::chrono::system_clock::now();
    // Seconds and milliseconds come from one reading, so they cannot disagree across a second
    // boundary.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(tp.time_since_epoch()).count();
    const std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    localtime_r(&secs, &tm);
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                    static_cast<int>(ms % 1000)};
}

bool FixedClock::set(const std::string& text) {
    DateTime t;
    if (!parseDateText(text.substr(0, 10), t)) return false;
    if (text.size() > 10) {
        // " hh:nn:ss" with an optional ".zzz"
        if (text.size() != 19 && text.size() != 23) return false;
        if (text[10] != ' ' || text[13] != ':' || text[16] != ':') return false;
        if (!readDigits(text, 11, 2, t.hour) || !readDigits(text, 14, 2, t.minute) ||
            !readDigits(text, 17, 2, t.second))
            return false;
        if (text.size() == 23 && (text[19] != '.' || !readDigits(text, 20, 3, t.millisecond))) return false;
        if (t.hour > 23 || t.minute > 59 || t.second > 59) return false;
    }
    // Assigned only after every check has passed, so malformed text leaves the clock as it was.
    t_ = t;
    return true;
}

void FixedClock::advanceMs(int ms) {
    int64_t total = ((static_cast<int64_t>(t_.hour) * 60 + t_.minute) * 60 + t_.second) * 1000 + t_.millisecond + ms;
    const int64_t msPerDay = 86400000;
    int64_t dayShift = total / msPerDay;
    total %= msPerDay;
    // The remainder takes the sign of the total. At midnight, -1 ms gives total -1 and shift 0,
    // corrected here to 86399999 and -1: 23:59:59.999 of the day before.
    if (total < 0) {
        total += msPerDay;
        --dayShift;
    }
    t_ = addDays(t_, static_cast<int>(dayShift));
    t_.millisecond = static_cast<int>(total % 1000);
    t_.second = static_cast<int>(total / 1000 % 60);
    t_.minute = static_cast<int>(total / 60000 % 60);
    t_.hour = static_cast<int>(total / 3600000);
}

DateTime addDays(const DateTime& t, int days) {
    DateTime r = t;
    civilFromDays(daysFromCivil(t.year, t.month, t.day) + days, r.year, r.month, r.day);
    return r;
}

// Runs of one letter form a token, in either case: y (yy, yyyy), m, d, h, n, s (one letter without
// padding, two with), z (z bare, zz at least two digits, zzz three). Text in single or double quotes
// is copied without the quotes; any other character is copied as it is.
std::string formatDateTime(const DateTime& t, const std::string& format) {
    std::string out;
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c == '"' || c == '\'') {
            // An unclosed quote runs to the end of the format.
            const size_t end = format.find(c, i + 1);
            out.append(format, i + 1, (end == std::string::npos ? format.size() : end) - i - 1);
            i = end == std::string::npos ? format.size() : end + 1;
            continue;
        }
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        size_t run = 1;
        while (i + run < format.size() &&
               std::tolower(static_cast<unsigned char>(format[i + run])) == lower)
            ++run;
        const int width = run >= 2 ? 2 : 1;
        switch (lower) {
        case 'y':
            // Three or more letters give the four-digit year; a single y gives two digits, just as
            // yy does.
            if (run >= 3) appendNumber(out, t.year, 4);
            else appendNumber(out, t.year % 100, 2);
            break;
        // m is the month even right after h; minutes need n.
        case 'm': appendNumber(out, t.month, width); break;
        case 'd': appendNumber(out, t.day, width); break;
        case 'h': appendNumber(out, t.hour, width); break;
        case 'n': appendNumber(out, t.minute, width); break;
        case 's': appendNumber(out, t.second, width); break;
        case 'z': appendNumber(out, t.millisecond, run >= 3 ? 3 : static_cast<int>(run)); break;
        default: out.append(format, i, run); break;
        }
        i += run;
    }
    return out;
}

bool parseDateText(const std::string& text, DateTime& out) {
    if (text.size() != 10 || text[4] != '/' || text[7] != '/') return false;
    int y, m, d;
    if (!readDigits(text, 0, 4, y) || !readDigits(text, 5, 2, m) || !readDigits(text, 8, 2, d)) return false;
    // The month is checked before daysInMonth uses it as an index.
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return false;
    out = DateTime{y, m, d, 0, 0, 0, 0};
    return true;
}

bool isValidDateText(const std::string& text) {
    DateTime ignored;
    return parseDateText(text, ignored);
}

std::string readTypedDate(const std::string& text) {
    int part[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int k = 0;
    bool ok = true;
    for (char c : text) {
        if (c == '/') {
            if (++k > 2) ok = false;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            // After a third slash k is past the arrays, so reading stops; ok is already false.
            if (k > 2) break;
            part[k] = part[k] * 10 + (c - '0');
            ++digits[k];
        } else if (c != ' ' && c != '_') {
            ok = false;
        }
    }
    char buf[16];
    // Counts digits, not values: the year needs all four, month and day one or two, which also
    // keeps the text within buf.
    if (ok && k == 2 && digits[0] == 4 && digits[1] >= 1 && digits[1] <= 2 && digits[2] >= 1 &&
        digits[2] <= 2) {
        std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", part[0], part[1], part[2]);
        // Padding makes "2008/2/5" into "2008/02/05" for the strict check; "2008/2/30" fails there
        // and falls through to the throw.
        if (isValidDateText(buf)) return buf;
    }
    throw ConversionError("'" + text + "' 不是有效的日期");
}

}  // namespace morvel
