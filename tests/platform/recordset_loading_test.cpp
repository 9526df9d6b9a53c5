// Loading a record set: packets as the operator moves, a long list read from both ends, views held
// while controls are disabled, and copies.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ListSource.h"
#include "platform/recordset/RecordSet.h"
#include "support/RowNames.h"

using namespace morvel;
using morvel::test::ListSource;

TEST(RecordSetPackets, TheListLoadsInPacketsAsTheOperatorMoves) {
    int pulled = 0;
    RecordSet rs{"CDS_SaleMaster"};
    rs.addText("MASTERBILLID", 20);
    rs.setPacketRecords(500);
    rs.setProvider([&] {
        std::vector<std::vector<Value>> rows;
        for (int i = 0; i < 1200; ++i) rows.push_back({Value(std::to_string(100000 + i))});
        return std::make_unique<ListSource>(std::vector<ColumnDef>{{"MASTERBILLID", FieldType::Text, 20}},
                                            std::move(rows), &pulled);
    });
    rs.open();
    EXPECT_EQ(pulled, 500);
    rs.setRecNo(500);
    rs.next();
    EXPECT_EQ(pulled, 1000);
    EXPECT_EQ(rs.field("MASTERBILLID").text(), "100500");
    EXPECT_TRUE(rs.locate("MASTERBILLID", "101100"));
    EXPECT_EQ(pulled, 1200);
    rs.close();
    rs.open();
    rs.append();  // a new row does not pull the rest of the list in
    EXPECT_EQ(pulled, 1700);
    rs.cancel();
    rs.last();
    EXPECT_EQ(rs.recordCount(), 1200);
    EXPECT_EQ(rs.field("MASTERBILLID").text(), "101199");
}

// A bill list read from both ends: packets from the start, and by key from the end.
struct KeyedList {
    explicit KeyedList(int size, int packet = 4) {
        for (int i = 0; i < size; ++i) keys.push_back(std::to_string(100000 + i));
        rs.addText("MASTERBILLID", 20);
        rs.setPacketRecords(packet);
        rs.setProvider([this] {
            std::vector<std::vector<Value>> rows;
            for (const auto& k : keys) rows.push_back({Value(k)});
            return std::make_unique<ListSource>(cols, std::move(rows), &pulled);
        });
        rs.setFetchKey("MASTERBILLID");
        rs.setTailProvider([this](const Value& before, int count) {
            std::vector<std::vector<Value>> rows;
            for (auto it = keys.rbegin(); it != keys.rend() && static_cast<int>(rows.size()) < count; ++it)
                if (before.isNull() || *it < before.toText()) rows.push_back({Value(*it)});
            return std::make_unique<ListSource>(cols, std::move(rows), &pulled);
        });
        rs.open();
    }
    std::string key() { return rs.field("MASTERBILLID").text(); }
    std::vector<std::string> walkBack() {
        std::vector<std::string> seen;
        for (rs.last(); !rs.bof(); rs.prior()) seen.push_back(key());
        return seen;
    }
    std::vector<ColumnDef> cols{{"MASTERBILLID", FieldType::Text, 20}};
    std::vector<std::string> keys;
    RecordSet rs{"CDS_SaleMaster"};
    int pulled = 0;
};

struct ListSize {
    const char* name;
    int size;
};

class RecordSetFromTheEnd : public ::testing::TestWithParam<ListSize> {};

TEST_P(RecordSetFromTheEnd, LastReadsOnePacketAndTheListStaysWhole) {
    KeyedList l(GetParam().size);
    const int size = GetParam().size;
    l.rs.last();
    EXPECT_EQ(l.key(), l.keys.back());
    EXPECT_LE(l.pulled, 8);  // the first packet and the last, nothing between
    // Back to the first bill through every bill once, in order.
    std::vector<std::string> back = l.walkBack();
    std::vector<std::string> want(l.keys.rbegin(), l.keys.rend());
    EXPECT_EQ(back, want);
    EXPECT_EQ(l.rs.recordCount(), size);
    EXPECT_FALSE(l.rs.hasGap());

    // From the start again after 末筆: forward through the rows between, each once.
    KeyedList f(size);
    f.rs.last();
    std::vector<std::string> forward;
    for (f.rs.first(); !f.rs.eof(); f.rs.next()) forward.push_back(f.key());
    EXPECT_EQ(forward, f.keys);
    EXPECT_EQ(f.rs.recordCount(), size);
}

TEST_P(RecordSetFromTheEnd, BothEndsMeetFromEitherSideAndFindTheMiddle) {
    const int size = GetParam().size;
    KeyedList l(size);
    l.rs.last();
    for (int i = 0; i < 3 && !l.rs.bof(); ++i) l.rs.prior();
    l.rs.first();
    for (int i = 0; i < 5 && !l.rs.eof(); ++i) l.rs.next();
    const std::string middle = l.keys[static_cast<size_t>(size / 2)];
    EXPECT_TRUE(l.rs.locate("MASTERBILLID", Value(middle)));
    EXPECT_EQ(l.key(), middle);
    // After the search the list holds every bill once, in order.
    std::vector<std::string> all;
    for (int r = 0; r < l.rs.recordCount(); ++r) all.push_back(l.rs.valueAt(r, 0).toText());
    EXPECT_EQ(all, l.keys);
    EXPECT_FALSE(l.rs.locate("MASTERBILLID", Value("999999")));
}

INSTANTIATE_TEST_SUITE_P(Sizes, RecordSetFromTheEnd,
                         ::testing::Values(ListSize{"one_packet", 4}, ListSize{"packet_and_one", 5},
                                           ListSize{"two_packets", 8}, ListSize{"overlapping", 7},
                                           ListSize{"long", 41}),
                         test::ByName());

TEST(RecordSetFromTheEnd, ANewRowBetweenTheRunsKeepsTheListInOrder) {
    KeyedList l(30);
    l.rs.last();
    l.rs.first();
    l.rs.next();
    l.rs.insert();  // a new row at the second place, before the rows still to come
    l.rs.field("MASTERBILLID").setText("100000A");
    l.rs.post();
    std::vector<std::string> seen;
    for (l.rs.first(); !l.rs.eof(); l.rs.next()) seen.push_back(l.key());
    std::vector<std::string> want = l.keys;
    want.insert(want.begin() + 1, "100000A");
    EXPECT_EQ(seen, want);
    // The last row deleted, 末筆 again finds the one before it.
    l.rs.last();
    l.rs.deleteRecord();
    l.rs.last();
    EXPECT_EQ(l.key(), l.keys[28]);
}

TEST(RecordSetViews, DisableControlsHoldsNotificationsUntilEnabled) {
    struct Counter : RecordSetListener {
        int data = 0, layout = 0;
        void dataChanged(RecordSet&, Field*) override { ++data; }
        void layoutChanged(RecordSet&) override { ++layout; }
    } counter;
    RecordSet rs{"S"};
    rs.addNumber("N");
    ListSource src({{"N", FieldType::Number, 0}}, {{1.0}, {2.0}, {3.0}});
    rs.openFrom(src);
    rs.addListener(&counter);
    rs.disableControls();
    for (rs.first(); !rs.eof(); rs.next()) {
        rs.edit();
        rs.field("N").setNumber(rs.field("N").number() * 2);
        rs.post();
    }
    EXPECT_EQ(counter.data + counter.layout, 0);
    rs.enableControls();
    EXPECT_EQ(counter.layout, 1);
    rs.removeListener(&counter);
}

TEST(RecordSetCopy, CopyFromTakesFieldsAndRows) {
    RecordSet a{"A"}, b{"B"};
    a.addText("K", 5);
    a.addNumber("V");
    ListSource src({{"K", FieldType::Text, 5}, {"V", FieldType::Number, 0}}, {{"x", 1.5}, {"y", 2.5}});
    a.openFrom(src);
    b.copyFrom(a);
    EXPECT_EQ(b.recordCount(), 2);
    b.last();
    EXPECT_EQ(b.field("V").number(), 2.5);
}
