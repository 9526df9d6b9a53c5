#include "lines/Decimal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace morvel::lines {

namespace {

using Raw = __int128;

/// 10^n for n from 0 to 38.
Raw pow10(int n) {
    static const auto table = [] {
        struct T {
            Raw p[39];
        } t{};
        t.p[0] = 1;
        for (int i = 1; i <= 38; ++i) t.p[i] = t.p[i - 1] * 10;
        return t;
    }();
    return table.p[n];
}

constexpr Raw kLimit = static_cast<Raw>(1000000000000000000LL) * static_cast<Raw>(1000000000000000000LL) * 100;  // 10^38

Raw clampRaw(Raw r) { return r > kLimit ? kLimit : r < -kLimit ? -kLimit : r; }

/// n / d rounded half away from zero (d > 0).
Raw divideRounded(Raw n, Raw d) {
    Raw q = n / d, r = n % d;
    if (r < 0) r = -r;
    if (r * 2 >= d) q += n < 0 ? -1 : 1;
    return q;
}

/// mantissa × 10^exponent as a count of 10^-12, rounded half away from zero; saturates.
Raw scaled(Raw mantissa, int exponent) {
    const int shift = exponent + Decimal::kDecimals;
    if (mantissa == 0) return 0;
    if (shift >= 0) {
        if (shift > 38) return mantissa < 0 ? -kLimit : kLimit;
        Raw out;
        if (__builtin_mul_overflow(mantissa, pow10(shift), &out)) return mantissa < 0 ? -kLimit : kLimit;
        return clampRaw(out);
    }
    if (-shift > 38) return 0;
    return divideRounded(mantissa, pow10(-shift));
}

/// The shortest decimal text of x read as mantissa × 10^exponent (at most 17 digits).
void decompose(double x, Raw& mantissa, int& exponent) {
    mantissa = 0;
    exponent = 0;
    if (!std::isfinite(x) || x == 0) return;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf - 1, x);
    *res.ptr = '\0';  // the exponent is read up to the end of the text
    const char* p = buf;
    const char* end = res.ptr;
    bool negative = false;
    if (p < end && *p == '-') negative = true, ++p;
    int fraction = 0;
    bool inFraction = false;
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.') {
            inFraction = true;
            continue;
        }
        mantissa = mantissa * 10 + (*p - '0');
        if (inFraction) ++fraction;
    }
    int e = 0;
    if (p < end && *p == 'e') e = std::atoi(p + 1);
    exponent = e - fraction;
    if (negative) mantissa = -mantissa;
}

}  // namespace

Decimal Decimal::saturated(bool negative) { return Decimal(negative ? -kLimit : kLimit); }

Decimal Decimal::of(double x) {
    // Most amounts have six decimals or fewer: below 2^31 two such decimals lie further apart than
    // two doubles, so the one that reads back as x is its shortest text, found without formatting.
    if (std::fabs(x) < 2147483648.0) {
        const double scaledUp = std::round(x * 1e6);
        if (scaledUp / 1e6 == x) return Decimal(static_cast<Raw>(static_cast<int64_t>(scaledUp)) * pow10(6));
    }
    Raw m;
    int e;
    decompose(x, m, e);
    return Decimal(scaled(m, e));
}

Decimal Decimal::ofWhole(int64_t n) { return Decimal(static_cast<Raw>(n) * pow10(kDecimals)); }

Decimal Decimal::product(double a, double b) {
    Raw ma, mb;
    int ea, eb;
    decompose(a, ma, ea);
    decompose(b, mb, eb);
    // Two mantissas of at most 17 digits: their product fits 128 bits.
    return Decimal(scaled(ma * mb, ea + eb));
}

std::string Decimal::text() const {
    Raw r = raw_;
    const bool negative = r < 0;
    if (negative) r = -r;
    // Digits from the last; at least one before the point.
    char buf[64];
    int n = 0;
    while (r > 0 || n <= kDecimals) {
        buf[n++] = static_cast<char>('0' + static_cast<int>(r % 10));
        r /= 10;
    }
    int first = 0;  // trailing zeros of the fraction are dropped
    while (first < kDecimals && buf[first] == '0') ++first;
    std::string out;
    if (negative) out += '-';
    for (int i = n - 1; i >= kDecimals; --i) out += buf[i];
    if (first < kDecimals) {
        out += '.';
        for (int i = kDecimals - 1; i >= first; --i) out += buf[i];
    }
    return out;
}

double Decimal::toDouble() const { return std::strtod(text().c_str(), nullptr); }

Decimal Decimal::operator+(Decimal o) const {
    Raw out;
    if (__builtin_add_overflow(raw_, o.raw_, &out)) return saturated(raw_ < 0);
    return Decimal(clampRaw(out));
}

Decimal Decimal::operator-(Decimal o) const { return *this + (-o); }
Decimal Decimal::operator-() const { return Decimal(-raw_); }

Decimal Decimal::operator*(Decimal o) const {
    Raw out;
    if (__builtin_mul_overflow(raw_, o.raw_, &out)) return saturated((raw_ < 0) != (o.raw_ < 0));
    return Decimal(clampRaw(divideRounded(out, pow10(kDecimals))));
}

Decimal Decimal::dividedBy(Decimal d, int decimals) const {
    if (d.raw_ == 0) return Decimal();
    if (decimals < 0) decimals = 0;
    if (decimals > kDecimals) decimals = kDecimals;
    Raw n, den = d.raw_;
    if (__builtin_mul_overflow(raw_, pow10(decimals), &n)) return saturated((raw_ < 0) != (den < 0));
    if (den < 0) n = -n, den = -den;
    Raw q = divideRounded(n, den), out;
    if (__builtin_mul_overflow(q, pow10(kDecimals - decimals), &out)) return saturated(q < 0);
    return Decimal(clampRaw(out));
}

Decimal Decimal::rounded(int decimals) const {
    if (decimals < 0) decimals = 0;
    if (decimals >= kDecimals) return *this;
    const Raw unit = pow10(kDecimals - decimals);
    return Decimal(clampRaw(divideRounded(raw_, unit) * unit));
}

}  // namespace morvel::lines
