// The record set's rows: nested validation, events, posting and cancelling, the change log, the
// index, navigation and fields by name.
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

namespace {

// Defining the fields and opening the rows are separate steps, so a test can attach validators,
// handlers or the required flag first and then call openWith, without the load replacing them.
// KEYINTIME, CODE and QTY are loaded from the source; PRICE and AMT have no source column and stay
// unset until a test assigns them.
struct RecordSetRows : ::testing::Test {
    RecordSet rs{"CDS_Lines"};
    std::vector<std::string> log;

    void SetUp() override {
        rs.addText("KEYINTIME", 20);
        rs.addText("CODE", 20);
        rs.addNumber("QTY");
        rs.addNumber("PRICE");
        rs.addNumber("AMT");
        // RECID is worked out from the row's zero-based position, so row 0 reads 1. Its value
        // depends on where the row stands now, not on what was loaded.
        rs.addCalculated("RECID", FieldType::Integer,
                         [](const RecordSet&, int row) { return Value(int64_t(row + 1)); });
    }
    // Each row gives its values in the order KEYINTIME, CODE, QTY. The source is a local that ends
    // with this call, so the set must have taken every row it needs by the time openFrom returns.
    void openWith(std::vector<std::vector<Value>> rows) {
        ListSource src({{"KEYINTIME", FieldType::Text, 20}, {"CODE", FieldType::Text, 20}, {"QTY", FieldType::Number, 0}},
                       std::move(rows));
        rs.openFrom(src);
    }
    // Reads through valueAt instead of first and next, because moving the cursor could post or
    // cancel a row still being edited. The result is in the set's present order, which is what the
    // index tests compare.
    std::vector<std::string> codes() {
        std::vector<std::string> out;
        for (int r = 0; r < rs.recordCount(); ++r) out.push_back(rs.valueAt(r, rs.field("CODE").index()).toText());
        return out;
    }
};

}  // namespace

TEST_F(RecordSetRows, NestedValidationRunsInAssignmentOrderAndSeesTheNewValue) {
    // Each validator logs before it assigns anything, so the log shows the nesting. Setting CODE
    // to A1 sets PRICE to 5, then QTY to 2, and QTY's validator multiplies 2 by 5 to put 10 in
    // AMT. PRICE has to come before QTY, or the amount would be worked out without the price.
    rs.field("CODE").onValidate = [&](Field& f) {
        log.push_back("CODE=" + f.text());
        rs.field("PRICE").setNumber(5);
        rs.field("QTY").setNumber(2);
    };
    rs.field("PRICE").onValidate = [&](Field& f) { log.push_back("PRICE=" + f.text()); };
    rs.field("QTY").onValidate = [&](Field& f) {
        log.push_back("QTY=" + f.text());
        rs.field("AMT").setNumber(f.number() * rs.field("PRICE").number());
    };
    rs.field("AMT").onValidate = [&](Field& f) { log.push_back("AMT=" + f.text()); };
    openWith({});
    rs.append();
    rs.field("CODE").setText("A1");
    EXPECT_EQ(log, (std::vector<std::string>{"CODE=A1", "PRICE=5", "QTY=2", "AMT=10"}));
    EXPECT_EQ(rs.field("AMT").number(), 10);
    EXPECT_EQ(rs.field("CODE").text(), "A1");
}

TEST_F(RecordSetRows, AbortRefusesTheAssignmentButKeepsCompletedNestedOnes) {
    // While the validator runs, the field already shows the new text, which is how BAD can be
    // recognised. PRICE is assigned before the throw, so the refusal puts CODE back to OK but does
    // not undo the 7.
    rs.field("CODE").onValidate = [&](Field& f) {
        rs.field("PRICE").setNumber(7);
        if (f.text() == "BAD") throw Abort{};
    };
    openWith({});
    rs.append();
    rs.field("CODE").setText("OK");
    EXPECT_THROW(rs.field("CODE").setText("BAD"), Abort);
    EXPECT_EQ(rs.field("CODE").text(), "OK");
    EXPECT_EQ(rs.field("PRICE").number(), 7);
}

TEST_F(RecordSetRows, AssigningOutsideEditOrInsertFails) {
    openWith({{"1", "A", 1.0}});
    // A try block is used because the message is checked as well as the type. If nothing is
    // thrown, FAIL ends the test there.
    try {
        rs.field("QTY").setNumber(3);
        FAIL();
    } catch (const RecordSetError& e) {
        EXPECT_NE(std::string(e.what()).find("not in edit or insert mode"), std::string::npos);
    }
}

TEST_F(RecordSetRows, AppendPostsAModifiedRowAndCancelsAnUntouchedOne) {
    int posts = 0, cancels = 0;
    rs.on(RecordSet::Event::AfterPost, [&](RecordSet&) { ++posts; });
    rs.on(RecordSet::Event::AfterCancel, [&](RecordSet&) { ++cancels; });
    // The handler assigns QTY on each new row, yet that must not mark the row as modified.
    // Otherwise the second append would post an untouched row instead of cancelling it.
    rs.on(RecordSet::Event::NewRecord, [&](RecordSet& s) { s.field("QTY").setNumber(1); });
    openWith({});
    rs.append();
    EXPECT_FALSE(rs.modified()) << "new-record defaults are not the operator's change";
    rs.append();  // untouched: cancelled
    EXPECT_EQ(cancels, 1);
    // The one row counted here is the second append's pending row, as the first was cancelled.
    // After CODE is set, the third append posts that row and adds another, so the count is 2 until
    // cancel drops the last and leaves A.
    EXPECT_EQ(rs.recordCount(), 1);
    rs.field("CODE").setText("A");
    rs.append();  // modified: posted
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.field("QTY").number(), 1);
    rs.cancel();
    EXPECT_EQ(codes(), (std::vector<std::string>{"A"}));
}

// A failing new-record handler ends the insert; what goes is the row the insert added, also when the
// handler (or a view it woke) has moved the cursor or cancelled that row already.
struct FailingDefaultsCase {
    const char* name;
    // Runs inside the NewRecord handler just before it throws, while the insert is still under
    // way, so it can move the cursor or end the insert first.
    std::function<void(RecordSet&)> before;
};

class NewRecordHandlerFails : public ::testing::TestWithParam<FailingDefaultsCase> {};

TEST_P(NewRecordHandlerFails, TakesOnlyTheNewRowAway) {
    RecordSet set{"CDS_Lines"};
    set.addText("KEYINTIME", 20);
    set.addText("CODE", 20);
    set.addNumber("QTY");
    ListSource src({{"KEYINTIME", FieldType::Text, 20}, {"CODE", FieldType::Text, 20}, {"QTY", FieldType::Number, 0}},
                   {{Value("1"), Value("A"), Value(1.0)}, {Value("2"), Value("B"), Value(2.0)}});
    set.openFrom(src);
    set.last();
    // The cases leave the cursor on the new row, on A, or on B after the new row is already gone.
    // A cleanup that simply deleted the current row would take A or B in the last two, so both are
    // checked by name afterwards.
    set.on(RecordSet::Event::NewRecord, [&](RecordSet& s) {
        GetParam().before(s);
        throw std::runtime_error("defaults failed");
    });
    // The handler's own exception must reach the caller of append, with the set back in browse
    // state rather than stuck in the insert.
    EXPECT_THROW(set.append(), std::runtime_error);
    EXPECT_EQ(set.state(), DataSetState::Browse);
    ASSERT_EQ(set.recordCount(), 2);
    EXPECT_EQ(set.valueAt(0, set.field("CODE").index()).toText(), "A");
    EXPECT_EQ(set.valueAt(1, set.field("CODE").index()).toText(), "B");
}

INSTANTIATE_TEST_SUITE_P(
    RecordSetRows, NewRecordHandlerFails,
    ::testing::Values(FailingDefaultsCase{"CursorLeftOnTheNewRow", [](RecordSet&) {}},
                      FailingDefaultsCase{"CursorMovedToTheFirstRowWhichCancelsTheNewOne",
                                          [](RecordSet& s) { s.first(); }},
                      FailingDefaultsCase{"NewRowCancelledCursorOnTheLastRow",
                                          [](RecordSet& s) {
                                              s.cancel();
                                              s.last();
                                          }}),
    test::ByName());

TEST_F(RecordSetRows, EventsFireInTheClassicOrder) {
    // The name is copied into each handler because the handlers run long after the loop variable
    // has gone, and because a plain capture of a structured binding is not allowed before C++20.
    for (auto [e, name] : std::vector<std::pair<RecordSet::Event, std::string>>{
             {RecordSet::Event::BeforeInsert, "before-insert"}, {RecordSet::Event::NewRecord, "new-record"},
             {RecordSet::Event::AfterInsert, "after-insert"}, {RecordSet::Event::BeforePost, "before-post"},
             {RecordSet::Event::AfterPost, "after-post"}, {RecordSet::Event::BeforeEdit, "before-edit"},
             {RecordSet::Event::AfterEdit, "after-edit"}, {RecordSet::Event::AfterCancel, "after-cancel"},
             {RecordSet::Event::BeforeDelete, "before-delete"}, {RecordSet::Event::AfterDelete, "after-delete"},
             {RecordSet::Event::AfterScroll, "after-scroll"}})
        rs.on(e, [this, name = name](RecordSet&) { log.push_back(name); });
    openWith({});
    // Drops whatever opening the set logged, so the expected list starts with the append.
    log.clear();
    rs.append();
    rs.field("CODE").setText("A");
    rs.post();
    rs.edit();
    rs.cancel();
    rs.deleteRecord();
    // The append ends with a scroll, while the post and the cancelled edit log none. Deleting the
    // single row scrolls again, after after-delete.
    EXPECT_EQ(log, (std::vector<std::string>{"before-insert", "new-record", "after-insert", "after-scroll",
                                             "before-post", "after-post", "before-edit", "after-edit",
                                             "after-cancel", "before-delete", "after-delete", "after-scroll"}));
}

TEST_F(RecordSetRows, AbortInBeforePostKeepsTheRowPending) {
    // A quantity of 0 is refused and the set stays in Insert, so the same row can be corrected to
    // 2 and posted without starting over.
    rs.on(RecordSet::Event::BeforePost, [](RecordSet& s) {
        if (s.field("QTY").number() <= 0) throw Abort{};
    });
    openWith({});
    rs.append();
    rs.field("QTY").setNumber(0);
    EXPECT_THROW(rs.post(), Abort);
    EXPECT_EQ(rs.state(), DataSetState::Insert);
    rs.field("QTY").setNumber(2);
    rs.post();
    EXPECT_EQ(rs.state(), DataSetState::Browse);
}

TEST_F(RecordSetRows, RequiredFieldRefusesThePost) {
    // CODE is left unset. Assigning QTY still succeeds, since the required check comes at post and
    // not while fields are being filled.
    rs.field("CODE").required = true;
    openWith({});
    rs.append();
    rs.field("QTY").setNumber(1);
    EXPECT_THROW(rs.post(), RecordSetError);
}

TEST_F(RecordSetRows, CancelUpdatesRestoresEveryRowAsLoaded) {
    openWith({{"1", "A", 1.0}, {"2", "B", 2.0}, {"3", "C", 3.0}});
    rs.locate("CODE", "B");
    rs.edit();
    rs.field("QTY").setNumber(20);
    rs.post();
    rs.first();
    rs.deleteRecord();  // A
    rs.append();
    rs.field("CODE").setText("D");
    rs.post();
    EXPECT_EQ(codes(), (std::vector<std::string>{"B", "C", "D"}));
    // The three changes are the edit of B, the deletion of A and the insertion of D. Cancelling
    // them removes D, brings A back to its first place and returns B's quantity from 20 to 2.
    EXPECT_EQ(rs.changeCount(), 3);
    rs.cancelUpdates();
    EXPECT_EQ(codes(), (std::vector<std::string>{"A", "B", "C"}));
    ASSERT_TRUE(rs.locate("CODE", "B"));
    EXPECT_EQ(rs.field("QTY").number(), 2);
    EXPECT_EQ(rs.changeCount(), 0);
}

TEST_F(RecordSetRows, MergedChangesSurviveALaterCancelUpdates) {
    openWith({{"1", "A", 1.0}});
    rs.append();
    rs.field("CODE").setText("B");
    rs.post();
    // Merging makes the posted B part of the baseline. The later cancelUpdates therefore undoes
    // just the deletion of A; without the merge B would be removed too.
    rs.mergeChangeLog();
    rs.first();
    rs.deleteRecord();
    rs.cancelUpdates();
    EXPECT_EQ(codes(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(RecordSetRows, CancelOfAnEditRestoresTheRow) {
    openWith({{"1", "A", 1.0}});
    rs.edit();
    rs.field("QTY").setNumber(9);
    rs.cancel();
    EXPECT_EQ(rs.field("QTY").number(), 1);
    // An edit that is cancelled before posting leaves no entry in the change log.
    EXPECT_EQ(rs.changeCount(), 0);
}

TEST_F(RecordSetRows, ReplacedValuesRunNoRuleAndCancelLikeTyping) {
    // A record kept aside comes back as it was: no validator changes it on the way.
    int validated = 0;
    rs.field("QTY").onValidate = [&](Field&) { ++validated; };
    openWith({{"1", "A", 1.0}});
    EXPECT_THROW(rs.replaceValues({Value("9"), Value("Z"), Value(5.0)}), RecordSetError) << "not while browsing";
    rs.edit();
    // Values go in by field position, so the sixth, 99, falls on RECID and is ignored: the row is
    // still the first and reads 1. AMT takes the given 490 as it is, with no rule working it out.
    rs.replaceValues({Value("1"), Value("B"), Value(7.0), Value(70.0), Value(490.0), Value(int64_t(99))});
    EXPECT_EQ(validated, 0);
    EXPECT_TRUE(rs.modified());
    EXPECT_EQ(rs.field("CODE").text(), "B");
    EXPECT_EQ(rs.field("AMT").number(), 490);
    EXPECT_EQ(rs.field("RECID").integer(), 1) << "a calculated field is never written";
    rs.cancel();
    EXPECT_EQ(rs.field("CODE").text(), "A");
    rs.append();
    // A list shorter than the field count is accepted; these three values fill KEYINTIME, CODE and
    // QTY.
    rs.replaceValues({Value("2"), Value("C"), Value(3.0)});
    rs.post();
    EXPECT_EQ(codes(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(validated, 0);
}

TEST_F(RecordSetRows, LocateAndBookmarks) {
    openWith({{"1", "A", 1.0}, {"2", "bb", 2.0}, {"3", "C", 3.0}});
    EXPECT_TRUE(rs.locate("CODE", "BB", /*caseInsensitive=*/true));
    EXPECT_EQ(rs.recNo(), 2);
    EXPECT_TRUE(rs.locate("QTY", 3.0));
    EXPECT_EQ(rs.field("CODE").text(), "C");
    EXPECT_FALSE(rs.locate("CODE", "Z"));
    EXPECT_EQ(rs.field("CODE").text(), "C") << "a failed locate stays put";
    // The cursor stands on C, the third row, yet the match is the second, so the search does not
    // just run forward from the current row. The prefix "b" matches "bb" with case respected.
    EXPECT_TRUE(rs.locate("CODE", "b", false, /*partialKey=*/true));
    // The mark belongs to the row and not to its number: bb moves from second to first when A is
    // deleted and is still found. Once bb itself is deleted, the mark is invalid and going to it
    // throws.
    auto mark = rs.bookmark();
    rs.first();
    rs.deleteRecord();  // A goes; the bookmark still finds bb
    rs.gotoBookmark(mark);
    EXPECT_EQ(rs.field("CODE").text(), "bb");
    rs.deleteRecord();
    EXPECT_FALSE(rs.bookmarkValid(mark));
    EXPECT_THROW(rs.gotoBookmark(mark), RecordSetError);
}

TEST_F(RecordSetRows, CalculatedRowNumberFollowsPosition) {
    openWith({{"1", "A", 1.0}, {"2", "B", 2.0}, {"3", "C", 3.0}});
    rs.last();
    EXPECT_EQ(rs.field("RECID").integer(), 3);
    rs.first();
    rs.deleteRecord();
    rs.last();
    // With A gone, C is the second row, so its number drops from 3 to 2 although C itself was not
    // touched.
    EXPECT_EQ(rs.field("RECID").integer(), 2);
}

TEST_F(RecordSetRows, IndexKeepsRowsSortedAndEqualKeysInLoadOrder) {
    openWith({{"3", "C", 1.0}, {"1", "A", 1.0}, {"1", "A2", 1.0}, {"2", "B", 1.0}});
    rs.setIndexFieldNames("KEYINTIME");
    EXPECT_EQ(codes(), (std::vector<std::string>{"A", "A2", "B", "C"}));
    rs.append();
    rs.field("KEYINTIME").setText("0");
    rs.field("CODE").setText("Z");
    rs.post();
    // The appended row moves from the end to the front on posting, because key "0" sorts before
    // "1". The cursor has to follow it there.
    EXPECT_EQ(codes().front(), "Z");
    EXPECT_EQ(rs.field("CODE").text(), "Z") << "the posted row stays current";
}

// A posted row whose key changed lands where a stable sort of all rows puts it: after the rows of
// its new key that stood before it, before those that stood after it.
namespace {

struct KeyEditCase {
    const char* name;
    const char* row;  // the row whose key is edited
    const char* key;
    std::vector<std::string> order;
};

// RecordSetRows is already a gtest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class EditedKey : public RecordSetRows, public ::testing::WithParamInterface<KeyEditCase> {};

}  // namespace

TEST_P(EditedKey, MovesLikeAStableSort) {
    const KeyEditCase& c = GetParam();
    // The rows are loaded already in key order, 1 1 2 2 3 4, so setting the index moves nothing
    // and any change in order comes from the edited key.
    openWith({{"1", "A", 1.0}, {"1", "A2", 1.0}, {"2", "B", 1.0}, {"2", "B2", 1.0}, {"3", "C", 1.0}, {"4", "D", 1.0}});
    rs.setIndexFieldNames("KEYINTIME");
    ASSERT_TRUE(rs.locate("CODE", Value(c.row)));
    rs.edit();
    rs.field("KEYINTIME").setText(c.key);
    rs.post();
    EXPECT_EQ(codes(), c.order) << c.row << " to " << c.key;
    EXPECT_EQ(rs.field("CODE").text(), c.row) << "the posted row stays current";
}

// D going from 4 to 1 lands behind A and A2, which stood before it. A going from 1 to 2 lands
// ahead of B and B2, which stood after it, and going to 3 it passes both and stops before C.
INSTANTIATE_TEST_SUITE_P(
    RecordSetRows, EditedKey,
    ::testing::Values(KeyEditCase{"BackwardBehindTheEqualKeysBeforeIt", "D", "1", {"A", "A2", "D", "B", "B2", "C"}},
                      KeyEditCase{"ForwardAheadOfTheEqualKeysAfterIt", "A", "2", {"A2", "A", "B", "B2", "C", "D"}},
                      KeyEditCase{"ForwardPastAWholeKey", "A", "3", {"A2", "B", "B2", "A", "C", "D"}},
                      KeyEditCase{"UnchangedKeyStays", "B2", "2", {"A", "A2", "B", "B2", "C", "D"}},
                      KeyEditCase{"ToTheEnd", "C", "9", {"A", "A2", "B", "B2", "D", "C"}},
                      KeyEditCase{"ToTheFront", "B", "0", {"B", "A", "A2", "B2", "C", "D"}}),
    test::ByName());

TEST_F(RecordSetRows, NavigationEofBofAndLoop) {
    openWith({{"1", "A", 1.0}, {"2", "B", 2.0}});
    std::vector<std::string> seen;
    rs.first();
    while (!rs.eof()) {
        seen.push_back(rs.field("CODE").text());
        rs.next();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B"}));
    // Stepping past the last row sets eof but leaves the cursor on row 2. The first prior then
    // goes to A, and the second has nowhere to go and sets bof.
    EXPECT_EQ(rs.recNo(), 2);
    rs.prior();
    rs.prior();
    EXPECT_TRUE(rs.bof());
    RecordSet empty{"E"};
    empty.addText("X", 5);
    ListSource none({{"X", FieldType::Text, 5}}, {});
    empty.openFrom(none);
    EXPECT_TRUE(empty.eof());
    EXPECT_EQ(empty.recordCount(), 0);
    // With no current row, a field reads as empty text or 0 instead of throwing.
    EXPECT_EQ(empty.field("X").text(), "");
    EXPECT_EQ(empty.field("X").number(), 0);
}

TEST_F(RecordSetRows, EditOnAnEmptySetInsertsAndDeleteOnEmptyFails) {
    openWith({});
    EXPECT_THROW(rs.deleteRecord(), RecordSetError);
    // There is no row to edit, so edit starts an insert, and the refused delete before it does not
    // get in the way.
    rs.edit();
    EXPECT_EQ(rs.state(), DataSetState::Insert);
}

TEST_F(RecordSetRows, TextIsCutToTheFieldSizeInCharacters) {
    RecordSet s{"S"};
    s.addText("NAME", 3);
    ListSource none({{"NAME", FieldType::Text, 3}}, {});
    s.openFrom(none);
    s.append();
    // Four characters go in and three remain. Each takes three bytes in UTF-8, so a limit counted
    // in bytes would have kept just the first.
    s.field("NAME").setText("商品名稱");
    EXPECT_EQ(s.field("NAME").text(), "商品名");
}

// Enough fields that the name table has to grow past its first size, two names alike in all but
// case (the first one answers), and a field added after a lookup (found all the same).
class FieldsByName : public ::testing::Test {
protected:
    // The order fixes the indexes the tests use: CODE is 0, F0 to F39 are 1 to 40, the lower-case
    // code is 41 and LATE is 42. Adding or moving a field here means changing those numbers.
    FieldsByName() {
        rs.addText("CODE", 10);
        for (int i = 0; i < 40; ++i) rs.addNumber(std::string("F").append(std::to_string(i)));
        rs.addText("code", 10);
        // This lookup has to stay before LATE is added; it is what makes LATE a field defined
        // after the names were first searched.
        EXPECT_EQ(nullptr, rs.findField("NOPE"));
        rs.addNumber("LATE");
    }
    RecordSet rs{"CDS_Fields"};
};

TEST_F(FieldsByName, TheSecondOfTwoAlikeIsNeverFoundAndAnUnknownNameThrows) {
    // Field 41 can be reached by its index, but its name leads to field 0. For an unknown name
    // findField returns null, while field throws.
    EXPECT_NE(&rs.fieldAt(41), rs.findField("code"));
    EXPECT_THROW(rs.field("MISSING"), RecordSetError);
}

struct FieldNameCase {
    const char* name;
    const char* typed;
    int index;  // of the field found; -1 for none
};

class FieldByName : public FieldsByName, public ::testing::WithParamInterface<FieldNameCase> {};

TEST_P(FieldByName, FoundWithoutRegardToCaseTheFirstOfTwoAlike) {
    const FieldNameCase& c = GetParam();
    // Compares addresses, so finding a different field with an equal name would fail. An index of
    // -1 expects null and keeps fieldAt from being called with it.
    EXPECT_EQ(c.index < 0 ? nullptr : &rs.fieldAt(c.index), rs.findField(c.typed)) << c.typed;
}

INSTANTIATE_TEST_SUITE_P(RecordSetFields, FieldByName,
                         ::testing::Values(FieldNameCase{"AsDefined", "CODE", 0},
                                           FieldNameCase{"OtherCaseFindsTheFirst", "code", 0},
                                           FieldNameCase{"MixedCase", "CoDe", 0},
                                           FieldNameCase{"PastTheFirstTableSize", "f39", 40},
                                           FieldNameCase{"AddedAfterALookup", "LATE", 42},
                                           FieldNameCase{"AddedAfterALookupOtherCase", "late", 42},
                                           FieldNameCase{"PrefixIsNoMatch", "COD", -1},
                                           FieldNameCase{"EmptyName", "", -1}),
                         test::ByName());

// Handles bound to a set's fields once (the bill's line and header handles) rely on this: opening,
// closing and reloading change the rows, never the Field objects.
TEST(RecordSetFields, AFieldStaysTheSameObjectAcrossOpenCloseAndReload) {
    RecordSet rs("CDS_Lines");
    // The references are taken before the first open and used to the end, so they would dangle if
    // any load rebuilt the fields.
    Field& code = rs.addText("CODE", 10);
    Field& qty = rs.addNumber("QTY");
    auto expectHandlesRead = [&](const char* wantCode, double wantQty) {
        EXPECT_EQ(&code, &rs.field("CODE"));
        EXPECT_EQ(&qty, &rs.field("QTY"));
        EXPECT_EQ(rs.fieldCount(), 2);
        EXPECT_EQ(code.text(), wantCode);
        EXPECT_EQ(qty.number(), wantQty);
    };
    // Columns in another order, and one the set does not define.
    ListSource first({{"QTY", FieldType::Number, 0}, {"NOTE", FieldType::Text, 5}, {"CODE", FieldType::Text, 10}},
                     {{2.0, "n", "A1"}});
    // Columns are matched by name: QTY arrives first and still fills qty, and NOTE adds no field,
    // so the count stays 2.
    rs.openFrom(first);
    expectHandlesRead("A1", 2);
    rs.close();
    rs.setProvider([] {
        return std::make_unique<ListSource>(std::vector<ColumnDef>{{"CODE", FieldType::Text, 10}},
                                            std::vector<std::vector<Value>>{{"B2"}});
    });
    rs.open();
    EXPECT_EQ(&code, &rs.field("CODE"));
    EXPECT_EQ(code.text(), "B2");
    // The provider's rows have no QTY column, so the field is null and the 2 from the earlier rows
    // does not linger.
    EXPECT_TRUE(qty.isNull());
    ListSource again({{"CODE", FieldType::Text, 10}, {"QTY", FieldType::Number, 0}}, {{"C3", 4.0}});
    rs.openFrom(again);  // closes the open set first
    expectHandlesRead("C3", 4);
}
