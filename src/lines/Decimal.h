#pragma once
// Exact decimal money. A bill's amounts are sums of many line amounts; summed as binary fractions
// they land a hair either side of a half (645.4999… or 645.5000…) depending on the order of the
// lines, and the rounded totals follow. Summed here they are exact, so the order never matters.
#include <cstdint>
#include <string>

namespace morvel::lines {

/// A signed count of 10^-12: twelve decimals, about 10^26 either way. Sums and differences are
/// exact; products and quotients are rounded half away from zero where the call says. Values beyond
/// the range saturate (they are far outside any amount a bill may hold, so a range check still
/// refuses them).
class Decimal {
public:
    static constexpr int kDecimals = 12;

    constexpr Decimal() = default;
    /// The decimal a double stands for: its shortest text that reads back as the same double (0.1
    /// for 0.1, 102.07 for 102.07: what was typed or stored), rounded half away from zero at twelve
    /// decimals. Not a finite number gives 0.
    static Decimal of(double x);
    static Decimal ofWhole(int64_t n);
    /// The exact product of the decimals two doubles stand for, rounded half away from zero at
    /// twelve decimals: 3 × 33.333333333333336 is 100, 3 × 0.1 is 0.3.
    static Decimal product(double a, double b);

    /// The nearest double.
    double toDouble() const;
    /// Plain decimal text without trailing zeros ("645.5", "-3", "0").
    std::string text() const;

    Decimal operator+(Decimal o) const;
    Decimal operator-(Decimal o) const;
    Decimal operator-() const;
    Decimal& operator+=(Decimal o) { return *this = *this + o; }
    Decimal& operator-=(Decimal o) { return *this = *this - o; }
    /// Rounded half away from zero at twelve decimals.
    Decimal operator*(Decimal o) const;
    /// This over `d`, rounded half away from zero to `decimals` decimals (0 to 12); 0 when `d` is 0.
    Decimal dividedBy(Decimal d, int decimals) const;
    /// Rounded half away from zero to `decimals` decimals (0 to 12): 2.5 → 3, −2.5 → −3.
    Decimal rounded(int decimals) const;

    bool isZero() const { return raw_ == 0; }
    Decimal abs() const { return raw_ < 0 ? -*this : *this; }
    friend bool operator==(Decimal a, Decimal b) { return a.raw_ == b.raw_; }
    friend bool operator<(Decimal a, Decimal b) { return a.raw_ < b.raw_; }
    friend bool operator>(Decimal a, Decimal b) { return b < a; }
    friend bool operator<=(Decimal a, Decimal b) { return !(b < a); }
    friend bool operator>=(Decimal a, Decimal b) { return !(a < b); }

private:
    using Raw = __int128;
    explicit constexpr Decimal(Raw raw) : raw_(raw) {}
    static Decimal saturated(bool negative);
    Raw raw_ = 0;
};

}  // namespace morvel::lines
