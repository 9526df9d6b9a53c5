#pragma once
// Small helpers shared by the line rules: number reading with the business defaults and the
// editor's line state; the pricing rules are in pricing.h. Internal to this folder.
#include <cstdint>
#include <string>

#include "entry/Editor.h"
#include "entry/domain.h"
#include "lines/LineFields.h"
#include "lines/LineState.h"
#include "lines/Lines.h"
#include "lines/pricing.h"

namespace morvel::lines::detail {

inline LineState& state(Editor& e) { return lineState(e); }

/// A value read as a number; empty or not a number gives `fallback`.
inline double num(const Value& v, double fallback = 0) { return v.toNumberOr(fallback); }
/// A field of the current row read as a number the same way.
inline double num(const Field& f, double fallback = 0) { return num(f.value(), fallback); }
/// Products and quotients in extended precision, stored as doubles.
inline double mul(long double a, long double b) { return static_cast<double>(a * b); }
inline double mul(long double a, long double b, long double c) { return static_cast<double>(a * b * c); }

/// The header's bill discount percent (empty or not a number counts as 100).
inline double billDiscount(const HeadFields& h) { return num(h.U_DIS, 100); }
inline double billDiscount(Editor& e) { return billDiscount(headFields(e)); }
/// The code being resolved: the line's `TEMPPRODID` (the pending value while it is validated).
inline std::string code(const LineFields& l) { return l.TEMPPRODID.text(); }
inline std::string code(Editor& e) { return code(lineFields(e)); }
/// A flag that is on unless it is stored as "N" (`MEM_DISCOUNT`, `SEC_DIS`), as its stored text.
inline std::string flagOnUnlessNo(const std::string& stored) { return storedFlag(!isNo(stored)); }

// Steps other files of this folder run.
/// A line's `AMT` and `B_AMT` from its prices and quantity, rounded to whole units when
/// `TOTAL_KINDS` is 1; other `TOTAL_KINDS` leave them as they are.
void setPriceAmounts(Editor& e);
/// The net price `U_DIS` × `B_PRICE` / 100, in exact decimals.
double netPrice(double discount, double price);
/// Refuses with "數值超出範圍..!" new amounts of the current line (`AMT`, `B_AMT`) that leave
/// ±kAmountLimit, or with which the bill's sums or totals would. Nothing is assigned before it.
void requireAmountsInRange(Editor& e, Decimal amt, Decimal bAmt);
/// While one lives, requireAmountsInRange passes these amounts of the current line without judging
/// them again (a rule that judged them and then assigns the field whose rule would).
class ApprovedAmounts {
public:
    ApprovedAmounts(Editor& e, Decimal amt, Decimal bAmt) : st_(state(e)), saved_(st_.approvedAmounts) {
        st_.approvedAmounts = {amt, bAmt};
    }
    ~ApprovedAmounts() { st_.approvedAmounts = saved_; }
    ApprovedAmounts(const ApprovedAmounts&) = delete;
    ApprovedAmounts& operator=(const ApprovedAmounts&) = delete;

private:
    LineState& st_;
    std::optional<std::pair<Decimal, Decimal>> saved_;
};
/// A line rule's message text, with the import's place of the line appended while one names it.
inline std::string lineMessage(Editor& e, const std::string& text) {
    const LineState& st = state(e);
    return st.importPlace.empty() ? text : text + " " + st.importPlace;
}
/// A line's tax-free amount `FREE_AMT` and levy amount `HEA_AMT` from their unit amounts and the
/// quantity; while `SAL_CACUFREE` is 0 a tax-exempt product's tax-free unit amount is its price.
void setTaxFreeAndLevyAmounts(Editor& e);
/// Keeping LineState::postedSums up, from the line set's events: before and after a line's post,
/// before and after its delete, and any open or close of the set.
void linePostStarting(Editor& e);
void linePosted(Editor& e);
void lineDeleting(Editor& e);
void lineDeleted(Editor& e);
void linesReloaded(Editor& e);
void appendMemo(Editor& e, const std::string& line);

}  // namespace morvel::lines::detail
