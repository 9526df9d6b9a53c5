#pragma once
// The pricing state of the line being resolved. One value per editor, shared by the code
// resolution, the line fill and the price steps; other folders reach it through `lines::lineState`.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "lines/Decimal.h"
#include "platform/db/Database.h"
#include "platform/recordset/RecordSet.h"
#include "platform/sys/Clock.h"

namespace morvel {
class Editor;
}

namespace morvel::lines {

struct LineState {
    /// The unit the product is sold in on this line (scheme 0): `UNITNAME`, `PACK1` or `PACK2`.
    std::string resolvedUnit;
    /// "N" when the product refuses the member (bill) discount, else "Y".
    std::string memberDiscount;
    /// "N" when today's price promotion of the code forbids a second discount, else "Y".
    std::string secondDiscount;
    /// A quotation of the customer itself priced the last line that ran the quotation step.
    bool quotationApplied = false;
    /// A promotion of the customer itself priced this line.
    bool promotionApplied = false;
    /// The time of the last `KEYINTIME` given out, so the next one is strictly later.
    DateTime lastKeyTime;
    bool hasLastKeyTime = false;
    /// The amounts of the line being edited as it was last posted (`AMT`, `FREE_AMT`, `B_AMT`,
    /// `HEA_AMT`): until its edit is posted the totals count these.
    double postedAmounts[4] = {0, 0, 0, 0};
    /// The bill's lines summed exactly as they were last posted (every line but a new one still
    /// being entered; a line being edited at its posted amounts), kept up as each line is posted or
    /// deleted, so that a line's range check and the totals cost the same in a long bill as in a
    /// short one. Exact sums, so keeping them up gives what summing every line gives.
    struct PostedSums {
        /// The sums stand for the line set while its change count and its count of posted lines
        /// are still these; anything else (a load, a merged change log) has them summed anew.
        bool valid = false;
        int changes = 0;
        int lines = 0;
        std::array<Decimal, 4> amounts;  // AMT, FREE_AMT, B_AMT, HEA_AMT
        /// What the line's post or delete under way started from, for its after-event to apply.
        struct Change {
            bool pending = false;
            bool edited = false;  // an edited line, counted until now at `before`
            Bookmark row;
            int changes = 0;
            std::array<Decimal, 4> before;
        } change;
    } postedSums;
    /// The bill header is being posted: its stamping posts every line without the stock and cost checks.
    bool headerPosting = false;
    /// A line was posted or deleted while the header post ran: the totals wait for settleTotals.
    bool totalsPending = false;
    /// Bulk work posting many lines is running (BulkPosting): the totals wait for its end.
    int bulkPosting = 0;
    /// The warehouse found in `STOCK_ITEM` during this header post: stamping every line with the
    /// header's warehouse looks it up once. Empty when none was found yet.
    std::string warehouseFound;

    /// An import that found its codes itself is making lines (see ImportedLines): codes resolve by
    /// any product code or sale barcode, and the line rules' messages end with `importPlace`.
    bool importedLines = false;
    std::string importPlace;

    /// Amounts of the current line just judged in range, while the rule that judged them assigns a
    /// field whose own rule would judge them again (see detail::ApprovedAmounts).
    std::optional<std::pair<Decimal, Decimal>> approvedAmounts;

    /// What one code resolution has read and its later steps need again, forgotten when it ends:
    /// the customer's class (the quotation and the promotion step) and the product's whole row
    /// (the fill that setting `PROD_ID` runs).
    std::optional<std::string> customerClass;
    std::shared_ptr<const db::Query> productRow;

    /// Run after every product fill: the product information and, when shown, the history grid.
    /// The lookup folder installs these; empty means nothing to refresh.
    std::function<void(Editor&)> productInfoRefresh;
    std::function<void(Editor&)> historyRefresh;
};

/// The editor's line state: the folders above read the pricing flags and set the refresh hooks here.
LineState& lineState(Editor& editor);

}  // namespace morvel::lines
