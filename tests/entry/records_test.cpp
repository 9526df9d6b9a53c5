// The bill records: field definitions and the header-to-lines loading.
#include <gtest/gtest.h>

#include "entry/ControlNames.h"
#include "support/EditorFixture.h"
#include "support/RowNames.h"

using namespace morvel;
using namespace morvel::test;

namespace {

// Checks the bill header set and its line set against a test database: their field definitions,
// their agreement with the table columns, and how moving through the headers reloads the lines.
// Tests that need rows insert them by SQL first and then open the editor, since the list is read
// at that point. Where a handler has to see the first load, create() and show() are called apart
// and the handler is attached in between. lines() folds the line set into one string, so order,
// numbering and content are compared together.
struct Bills : EditorFixture {
    void bill(const std::string& id) {
        sql().execute("insert into SAL_MASTER (MASTERBILLID) values (:ID)", {{"ID", Value(id)}});
    }
    void line(const std::string& id, const std::string& key, const std::string& code) {
        sql().execute("insert into SAL_SUB (MASTERBILLID, KEYINTIME, TEMPPRODID) values (:ID, :K, :C)",
                      {{"ID", Value(id)}, {"K", Value(key)}, {"C", Value(code)}});
    }
    /// TEMPPRODID of every line with its RECID: "1:P1 2:P2".
    std::string lines() {
        // Rows are read by index without moving the set, so a test can call this between its own
        // steps and keep its current record.
        RecordSet& s = ed().CDS_SaleSub;
        std::string out;
        for (int r = 0; r < s.recordCount(); ++r) {
            if (r) out += ' ';
            out += s.valueAt(r, s.field("RECID").index()).toText() + ":" +
                   s.valueAt(r, s.field("TEMPPRODID").index()).toText();
        }
        return out;
    }
};

}  // namespace

TEST(BillRecords, FieldsInOrderWithSizesAndCaptions) {
    Bills f;
    f.create();
    RecordSet& m = f.ed().CDS_SaleMaster;
    RecordSet& s = f.ed().CDS_SaleSub;
    // The counts, together with the first and last names below, pin both ends of the definitions:
    // a field added, dropped or moved to an end shows up here and needs these numbers changed.
    EXPECT_EQ(m.fieldCount(), 57);
    EXPECT_EQ(s.fieldCount(), 63);
    EXPECT_EQ(m.fieldAt(0).name(), "MASTERBILLID");
    EXPECT_TRUE(m.fieldAt(0).required);
    EXPECT_EQ(m.fieldAt(0).size(), 20);
    EXPECT_EQ(m.fieldAt(0).caption, "單據編號");
    EXPECT_EQ(m.fieldAt(m.fieldCount() - 1).name(), "ACC_SALIN");
    EXPECT_EQ(m.field("TOTAL_MONEY").type(), FieldType::Number);
    EXPECT_EQ(m.field("NOTE").size(), 100);
    EXPECT_EQ(s.fieldAt(0).name(), "RECID");
    EXPECT_TRUE(s.fieldAt(0).calculated());
    EXPECT_EQ(s.fieldAt(s.fieldCount() - 1).name(), "PD_SERIAL_NO");
    EXPECT_EQ(s.field("V_QTY").type(), FieldType::Number);
    EXPECT_EQ(s.field("STOCK_QTY").size(), 5);
}

// The records against the schema itself: every field but the calculated one is a column of its
// table, a text field holds exactly the column's characters, a number field is a column the server
// keeps as a number and an integer field one it keeps whole. A field wider than its column would
// fail the save; a narrower one would cut what the operator typed.
TEST(BillRecords, EveryFieldMatchesItsTableColumn) {
    Bills f;
    f.create();
    for (auto [set, table] : {std::pair{&f.ed().CDS_SaleMaster, "SAL_MASTER"}, std::pair{&f.ed().CDS_SaleSub, "SAL_SUB"}}) {
        for (const auto& fld : set->fields()) {
            if (fld->calculated()) continue;
            // In the system tables a column only names its domain in RDB$FIELD_SOURCE; type,
            // length and scale sit in RDB$FIELDS, hence the join. The coalesce turns a null length
            // or scale into 0, so the values below can be read as integers.
            auto q = f.sql().query(
                "select f.RDB$FIELD_TYPE, coalesce(f.RDB$CHARACTER_LENGTH, 0), coalesce(f.RDB$FIELD_SCALE, 0) "
                "from RDB$RELATION_FIELDS r join RDB$FIELDS f on f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE "
                "where r.RDB$RELATION_NAME = :T and r.RDB$FIELD_NAME = :F",
                {{"T", Value(table)}, {"F", Value(fld->name())}});
            if (q->eof()) {
                // Reported without stopping, so one run lists all the mismatches; the continue
                // keeps value() from being read on an empty result.
                ADD_FAILURE() << table << "." << fld->name() << " is no column";
                continue;
            }
            const int64_t type = q->value(0).toInteger(), chars = q->value(1).toInteger(), scale = q->value(2).toInteger();
            const bool text = type == 14 || type == 37;                  // CHAR, VARCHAR
            // The server stores NUMERIC and DECIMAL as scaled integers, so the type alone does not
            // tell. A NUMERIC(9,2) column is type 8 with scale -2: not whole here, but a number on
            // the next line.
            const bool whole = (type == 7 || type == 8 || type == 16) && scale == 0;  // SMALLINT, INTEGER, BIGINT
            const bool number = type == 10 || type == 27 || ((type == 7 || type == 8 || type == 16) && scale < 0);
            switch (fld->type()) {
                case FieldType::Text:
                    EXPECT_TRUE(text) << table << "." << fld->name() << " type " << type;
                    EXPECT_EQ(fld->size(), chars) << table << "." << fld->name();
                    break;
                case FieldType::Integer:
                    EXPECT_TRUE(whole) << table << "." << fld->name() << " type " << type;
                    break;
                default:
                    // A number field may also sit on a whole column, which loses nothing. The
                    // reverse is refused above, as an integer field cannot hold the fraction of a
                    // scaled column.
                    EXPECT_TRUE(number || whole) << table << "." << fld->name() << " type " << type;
                    break;
            }
        }
    }
}

TEST(BillRecords, LinesFollowTheCurrentBillInEntryOrder) {
    Bills f;
    f.bill("S001");
    f.bill("S002");
    f.bill("S003");
    // Inserted out of order on purpose: 002 goes in before 001, so P1 comes first only if the
    // lines are sorted by KEYINTIME and not by insertion.
    f.line("S001", "080227-101112 002", "P2");
    f.line("S001", "080227-101112 001", "P1");
    f.line("S001", "080227-101113 000", "P3");
    f.line("S003", "080227-090000 000", "Q1");
    f.open();
    EXPECT_EQ(f.lines(), "1:P1 2:P2 3:P3");
    f.ed().CDS_SaleMaster.next();
    EXPECT_EQ(f.lines(), "") << "a bill without lines shows none";
    EXPECT_TRUE(f.ed().CDS_SaleSub.active());
    f.ed().CDS_SaleMaster.next();
    // RECID starts again at 1 for the new bill; it does not run on from the three lines of S001.
    EXPECT_EQ(f.lines(), "1:Q1");
    f.ed().CDS_SaleMaster.first();
    EXPECT_EQ(f.lines(), "1:P1 2:P2 3:P3");
}

TEST(BillRecords, LineNumbersFollowPositionAfterDelete) {
    Bills f;
    f.bill("S001");
    for (const char* k : {"1", "2", "3"}) f.line("S001", std::string("080227-10111") + k + " 000", std::string("P") + k);
    f.open();
    f.ed().CDS_SaleMaster.edit();
    RecordSet& s = f.ed().CDS_SaleSub;
    s.first();
    s.next();
    s.deleteRecord();
    // RECID is calculated from the position, so once P2 is gone P3 moves up from 3 to 2.
    EXPECT_EQ(f.lines(), "1:P1 2:P3");
}

TEST(BillRecords, EmptyBillListOpensNoLines) {
    Bills f;
    // This line has no header row. It must stay out of sight, so the empty result below cannot
    // come from an empty table.
    f.line("", "080227-101112 000", "ORPHAN");
    f.open();
    EXPECT_TRUE(f.ed().CDS_SaleMaster.isEmpty());
    EXPECT_TRUE(f.ed().CDS_SaleSub.active());
    EXPECT_TRUE(f.ed().CDS_SaleSub.isEmpty());
}

TEST(BillRecords, HeaderLoadedFlagIsClearedWhileTheListOpens) {
    Bills f;
    f.bill("S001");
    f.open();
    // Starts as true, so the test also fails if the handler is never called.
    bool seenDuringOpen = true;
    f.ed().CDS_SaleMaster.on(RecordSet::Event::BeforeOpen,
                             [&](RecordSet&) { seenDuringOpen = f.ed().shared.headerLoaded; });
    // The list was already opened by open() before the handler was attached, so it is closed and
    // opened again to fire BeforeOpen.
    f.ed().CDS_SaleMaster.close();
    f.ed().CDS_SaleMaster.open();
    EXPECT_FALSE(seenDuringOpen);
    EXPECT_TRUE(f.ed().shared.headerLoaded);
}

TEST(BillRecords, LinesLoadOnceWhenTheListOpens) {
    Bills f;
    f.bill("S001");
    f.bill("S002");
    f.create();
    int opens = 0;
    // Attached between create() and show(), so the very first load of the lines is counted.
    f.ed().CDS_SaleSub.on(RecordSet::Event::AfterOpen, [&](RecordSet&) { ++opens; });
    f.ed().show();
    EXPECT_EQ(opens, 1);
    // Moving from S001 to S002 costs exactly one more load.
    f.ed().CDS_SaleMaster.last();
    EXPECT_EQ(opens, 2);
}

TEST(BillRecords, DroppingANewBillBringsBackTheCurrentBillsLines) {
    Bills f;
    f.bill("S001");
    f.line("S001", "080227-101112 000", "P1");
    f.open();
    RecordSet& m = f.ed().CDS_SaleMaster;
    // Appending moves the header to a record with no lines, which empties the line set; cancel has
    // to load the lines of S001 again, not just restore the header.
    m.append();
    m.field("MASTERBILLID").setText("WAIT");
    EXPECT_EQ(f.lines(), "") << "a new bill starts without lines";
    m.cancel();
    EXPECT_EQ(m.field("MASTERBILLID").text(), "S001");
    EXPECT_EQ(f.lines(), "1:P1");
}

// 末筆 on a long bill list reads the last packet by number (backwards), not every packet between;
// 前筆 from there and 次筆 from the start both reach every bill once, in order, as one list. With a
// department set, only its bills, from both ends.
struct LongListCase {
    const char* name;
    const char* department;
};
class LongBillList : public ::testing::TestWithParam<LongListCase> {};

TEST_P(LongBillList, LastReadsTheEndAndTheListStaysOne) {
    Bills f;
    const std::string department = GetParam().department;
    std::vector<std::string> mine;
    // One transaction around all the inserts, committed before the editor is created so that its
    // list can see them.
    f.sql().startTransaction();
    for (int i = 0; i < 1201; ++i) {
        char id[16];
        // The number is padded to six digits so that text order equals number order: S000999 sorts
        // before S001000.
        std::snprintf(id, sizeof id, "S%06d", i);
        // Numbers divisible by 3 go to D2, which gives 401 bills there and 800 in D1. Both S000000
        // and S001200 are D2, so the D1 list must begin at S000001 and end at S001199, differing
        // from the full list at both ends.
        const std::string dep = i % 3 == 0 ? "D2" : "D1";
        f.sql().execute("insert into SAL_MASTER (MASTERBILLID, PD_DEPID) values (:ID, :D)",
                        {{"ID", Value(std::string(id))}, {"D", Value(dep)}});
        if (department.empty() || dep == department) mine.push_back(id);
    }
    f.sql().execute("insert into SAL_SUB (MASTERBILLID, KEYINTIME, TEMPPRODID) values (:ID, '080227-101112 000', 'P9')",
                    {{"ID", Value(mine.back())}});
    f.sql().commit();
    f.create();
    f.ed().settings.PD_DEPID = department;
    ASSERT_TRUE(f.ed().show());
    RecordSet& m = f.ed().CDS_SaleMaster;
    m.last();
    EXPECT_EQ(m.field("MASTERBILLID").text(), mine.back());
    EXPECT_EQ(f.lines(), "1:P9") << "the last bill's lines follow";
    // Checked before the walk back, which reads the skipped bills and would raise the count.
    EXPECT_LE(m.recordCount(), 1000) << "the bills between the first and last packets are not read";
    std::vector<std::string> back;
    // Stepping back from the first bill sets bof and ends the loop, so a bill read twice or left
    // out where packets meet changes the result.
    for (m.last(); !m.bof(); m.prior()) back.push_back(m.field("MASTERBILLID").text());
    EXPECT_EQ(back, std::vector<std::string>(mine.rbegin(), mine.rend()));

    f.ed().action(ActionId::Refresh).run();  // the list read again from the start
    m.last();
    std::vector<std::string> forward;
    for (m.first(); !m.eof(); m.next()) forward.push_back(m.field("MASTERBILLID").text());
    EXPECT_EQ(forward, mine);
}

INSTANTIATE_TEST_SUITE_P(Bills, LongBillList,
                         ::testing::Values(LongListCase{"every_bill", ""}, LongListCase{"one_department", "D1"}),
                         test::ByName());
