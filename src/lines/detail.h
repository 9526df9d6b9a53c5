#pragma once
// Small helpers shared by the line rules: field access on the current line and header, number
// reading with the business defaults, and the editor's line state. Internal to this folder.
#include <string>
#include <string_view>

#include "entry/Editor.h"
#include "lines/LineState.h"
#include "lines/Lines.h"

namespace morvel::lines::detail {

inline Field& line(Editor& e, std::string_view name) { return e.CDS_SaleSub.field(name); }
inline Field& head(Editor& e, std::string_view name) { return e.CDS_SaleMaster.field(name); }
inline LineState& state(Editor& e) { return e.part<LineState>(); }

/// A value read as a number; empty or not a number gives `fallback`.
inline double num(const Value& v, double fallback = 0) { return v.toNumberOr(fallback); }
inline double lineNum(Editor& e, std::string_view name, double fallback = 0) {
    return num(line(e, name).value(), fallback);
}
inline double headNum(Editor& e, std::string_view name, double fallback = 0) {
    return num(head(e, name).value(), fallback);
}
inline std::string lineText(Editor& e, std::string_view name) { return line(e, name).text(); }
inline std::string headText(Editor& e, std::string_view name) { return head(e, name).text(); }

inline void setLine(Editor& e, std::string_view name, const Value& v) { line(e, name).set(v); }
inline void setHead(Editor& e, std::string_view name, const Value& v) { head(e, name).set(v); }

/// Products and quotients in extended precision, stored as doubles.
inline double mul(long double a, long double b) { return static_cast<double>(a * b); }
inline double mul(long double a, long double b, long double c) { return static_cast<double>(a * b * c); }

/// The bill's pricing rule: header `PRICE_FLAG` as an integer; empty or not a number counts as 0.
inline int pricingRule(Editor& e) { return static_cast<int>(head(e, "PRICE_FLAG").value().toIntegerOr(0)); }
/// The header's bill discount percent (empty or not a number counts as 100).
inline double billDiscount(Editor& e) { return headNum(e, "U_DIS", 100); }
/// The code being resolved: the line's `TEMPPRODID` (the pending value while it is validated).
inline std::string code(Editor& e) { return lineText(e, "TEMPPRODID"); }

// Steps other files of this folder run.
void fillTimePriceRule0(Editor& e, const db::Query& product);
void fillTimePriceRule1(Editor& e, const db::Query& product);
void resolveTimePriceRule(Editor& e);
void quotationStep(Editor& e);
void promotionStep(Editor& e);
double scheme1ProductPrice(int rule, const db::Query& product, bool& set);
void lineAmountsA(Editor& e);
void lineAmountsB(Editor& e);
void appendMemo(Editor& e, const std::string& line);

}  // namespace morvel::lines::detail
