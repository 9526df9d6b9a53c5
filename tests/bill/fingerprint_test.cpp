// The edit fingerprint reads a bill as the save writes it: a bill this editor saved, still on
// screen as posted (a field left empty that the save writes as 0, 100, today or the customer), is
// not taken for one another workstation changed.
#include "BillFixture.h"
#include "bill/messages.h"
#include "bill/save.h"

#include <string_view>

using namespace morvel;
using namespace morvel::test;

namespace {

struct Column {
    const char* table;  // "header" or "line"
    const char* name;
};

std::vector<Column> savedColumns() {
    std::vector<Column> out;
    for (const char* c : bill::kHeaderColumns) out.push_back({"header", c});
    for (const char* c : bill::kLineColumns) out.push_back({"line", c});
    return out;
}

/// The columns whose emptying refuses the save: the bill stays in editing and is never written.
bool emptiedRefusesTheSave(const Column& col) {
    static const Column refusing[] = {
        {"header", "TAX_KIND"}, {"header", "STOCK_ID"},  {"header", "SALES_NAME"},
        {"header", "BILL_DATE"}, {"line", "KEYINTIME"},
    };
    for (const Column& r : refusing)
        if (std::string_view(r.table) == col.table && std::string_view(r.name) == col.name) return true;
    return false;
}

class FingerprintOfSavedBill : public BillTest, public ::testing::WithParamInterface<Column> {};

}  // namespace

TEST_P(FingerprintOfSavedBill, FieldLeftEmptyAtTheSaveIsTheValueTheSaveWrote) {
    const Column col = GetParam();
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    fillHeader();
    addLine({"P001", 2, 10});
    addLine({"P002", 1, 5});
    // Emptied as the operator or a rule could leave it; a field whose own rule refuses the empty
    // value keeps what it had.
    if (std::string(col.table) == "header") {
        ed().run([&] { master().field(col.name).clear(); });
    } else {
        for (lines().first(); !lines().eof(); lines().next()) {
            lines().edit();
            ed().run([&] { lines().field(col.name).clear(); });
            ed().run([&] { lines().post(); });
            if (lines().isEditing()) lines().cancel();
        }
    }
    ed().run([this] { bill::saveBill(ed()); });
    if (emptiedRefusesTheSave(col)) {
        EXPECT_TRUE(master().isEditing()) << "a bill without " << col.name << " was saved: " << shownTexts();
        return;
    }
    ASSERT_FALSE(master().isEditing()) << "a bill without " << col.name << " is not saved: " << shownTexts();
    const std::string first = text("MASTERBILLID");
    saveNewBill({{"P002", 3, 30}});  // this editor's last save is now another bill

    ASSERT_TRUE(master().locate("MASTERBILLID", Value(first)));
    fx.prompter.take();
    ASSERT_TRUE(ed().run([this] { bill::editBill(ed()); })) << shownTexts();
    EXPECT_FALSE(saw(bill::msg::kReloadedElsewhere)) << col.table << " " << col.name;
    EXPECT_EQ(text("MASTERBILLID"), first);
}

INSTANTIATE_TEST_SUITE_P(EveryColumnTheSaveWrites, FingerprintOfSavedBill, ::testing::ValuesIn(savedColumns()),
                         [](const ::testing::TestParamInfo<Column>& info) {
                             return std::string(info.param.table) + "_" + info.param.name;
                         });
