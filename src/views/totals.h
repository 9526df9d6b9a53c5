#pragma once
// The figures of the totals strip under the line grid: how many lines the bill has and what it comes
// to, the line being typed included, so the clerk sees the total while still entering the line. The
// header's own totals change only when a line is posted; these are read afresh at every change.
#include <string>

namespace morvel {
class Editor;
}

namespace morvel::views {

struct RunningTotals {
    /// Lines with a product code, the one being entered included.
    int lines = 0;
    /// 小計 (before tax, the tax-free part included), 稅額 and 總計 by the bill's tax kind, rounded
    /// as the header's totals are; 小計 + 稅額 = 總計.
    double subtotal = 0;
    double tax = 0;
    double total = 0;
    /// The total in capital numerals, as the bill post writes it.
    std::string words;
};

/// The bill's figures now. While the bill is entered or edited they are summed from the lines as they
/// stand (a line's tax-free part counts once the line's post has worked it out); while it is only
/// shown they are the saved header's.
RunningTotals runningTotals(Editor& editor);

}  // namespace morvel::views
