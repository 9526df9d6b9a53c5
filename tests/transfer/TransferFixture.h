#pragma once
// The bill fixture plus the staging rows, files and snapshots the import tests compare against.
#include <string>
#include <vector>

#include "../bill/BillFixture.h"
#include "support/Rows.h"

namespace morvel::test {

/// A record set's rows as text, every field: what "exactly as before" is compared on.
inline std::string rowsText(RecordSet& set) {
    std::string out = std::string(set.isEditing() ? "editing " : "browse ") + std::to_string(set.recNo()) + "\n";
    if (!set.active()) return out;
    for (int r = 0; r < set.recordCount(); ++r) {
        for (int f = 0; f < set.fieldCount(); ++f) {
            if (set.fieldAt(f).calculated()) continue;
            out += set.fieldAt(f).name() + "=" + set.valueAt(r, f).toText() + ";";
        }
        out += "\n";
    }
    return out;
}

class TransferTest : public BillTest {
public:
    /// The bill on screen (header and lines, every field) as text.
    std::string billText() { return rowsText(master()) + "--\n" + rowsText(lines()); }

    /// A new bill with the header a save needs, no lines yet; with a customer typed in first when
    /// one is given (its defaults come before the header's own values, as on the screen).
    void startBill(const std::string& customer = "") {
        ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); })) << shownTexts();
        if (!customer.empty()) ASSERT_TRUE(enterCustomer(customer)) << shownTexts();
        fillHeader();
    }

    /// The customer typed into the customer box (its checks and defaults run); false when refused.
    bool enterCustomer(const std::string& code) {
        return ed().run([&] { master().field("CUST_ID").setText(code); });
    }

    /// A staged front-counter transaction.
    void stagePos(const std::string& date, const std::string& no, const std::string& member = "",
                  const std::string& stock = "") {
        row(fx.sql(), "POS_MASTERS",
            {{"SAL_DATE", date}, {"SAL_NO", no}, {"MCH_NO", "01"}, {"MEMBER_ID", member}, {"STOCK_ID", stock},
             {"SAL_AMT", 0}});
    }
    struct PosLine {
        std::string ord, barcode, vCode;
        double orgQty, orgPrice, salQty, amt, share;
    };
    void stagePosLine(const std::string& date, const std::string& no, const PosLine& l) {
        row(fx.sql(), "POS_SUBS",
            {{"SAL_DATE", date}, {"SAL_NO", no}, {"ORD_NO", l.ord}, {"V_BAR_CODE", l.barcode}, {"V_CODE", l.vCode},
             {"ORG_QTY", l.orgQty}, {"ORG_PRICE", l.orgPrice}, {"SAL_QTY", l.salQty}, {"AMT", l.amt},
             {"TTT_SHARE", l.share}});
    }
    int64_t staged() { return count("SELECT COUNT(*) FROM POS_MASTERS") * 1000 + count("SELECT COUNT(*) FROM POS_SUBS"); }

    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (auto& r : fx.prompter.take()) out.push_back(r.text);
        return out;
    }
    double lineNum(int row, const char* f) { return lines().valueAt(row, lines().field(f).index()).toNumberOr(-1); }
    std::string lineText(int row, const char* f) { return lines().valueAt(row, lines().field(f).index()).toText(); }
};

}  // namespace morvel::test
