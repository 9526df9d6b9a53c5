/*
 * Saves RecordSets as XML data packets and loads packets back, checking what survives and how bad
 * input is reported. A test saves or writes a packet in its own TempDir, loads it into a RecordSet
 * and compares cells through `at` or whole contents through `currentRows`. Refused packets go
 * through `errorOf`, which turns the exception into text that must hold the path and the reason.
 * Malformed XML, change logs and unreadable field types are tables of parameterized cases. Many
 * packets are built by string concatenation on `kHead`, which leaves elements open, so the text
 * appended to it has to close them in order. Tests share only constants and can run in any order.
 */
#include <gtest/gtest.h>

#include "TempDir.h"
#include "platform/files/DataPacket.h"
#include "support/RowNames.h"

using namespace morvel;
using morvel::testing::TempDir;

namespace {

using Rows = RowList;

// The column is looked up by name on each call, so the expectations do not depend on the order in
// which a packet declares its fields. Rows count from 0 here, while error messages and CHANGE_LOG
// count them from 1.
Value at(const RecordSet& set, int row, const char* field) { return set.valueAt(row, set.field(field).index()); }

// Loads into a set without fields, so the packet alone decides the structure. A packet that loads
// gives "(loaded)", which holds no path, so a case that was expected to fail then fails its path
// check. Only DataPacketError is caught; another exception type escapes and fails the test.
std::string errorOf(const std::string& path) {
    RecordSet set("CDS_Query1");
    try {
        loadDataPacket(set, path);
    } catch (const DataPacketError& e) {
        return e.what();
    }
    return "(loaded)";
}

const char* const kHead = R"(<?xml version="1.0" standalone="yes"?><DATAPACKET Version="2.0"><METADATA><FIELDS>)";

}  // namespace

// The saved text is checked first and the reloaded set second, since a writer and a reader with
// the same mistake would still agree with each other.
TEST(DataPacketFile, RoundTripKeepsTypesChineseTextEntitiesAndNulls) {
    TempDir dir;
    RecordSet out("CDS_SaleSub");
    out.addText("PROD_NAME", 40);
    out.addText("NOTE", 0);
    out.addNumber("QTY");
    out.addInteger("RECNO");
    // A calculated field has its value from the callback and no column in `rows`. The save has to
    // leave it out, which is why the reloaded set has four fields where this one has five.
    out.addCalculated("SHOWN", FieldType::Text, [](const RecordSet&, int) { return Value("never written"); });
    // Each part can break an attribute value: markup characters, both kinds of quotes, and tab, CR
    // and LF, which an XML parser turns into blanks when they stand there unescaped. The literal
    // "&amp;" has to be escaped once more, or it would come back as a bare "&".
    const std::string tricky = "A&B <x> \"q\" 'a'\tend\r\nnext &amp; 中";
    // The second row pairs an empty text with a null, and the third has a null of each field type,
    // so that leaving an attribute out (null) and writing it empty stay two different things.
    Rows rows({{"PROD_NAME", FieldType::Text, 40}, {"NOTE", FieldType::Text, 0}, {"QTY", FieldType::Number, 0},
               {"RECNO", FieldType::Integer, 0}},
              {{Value("統一麵 原味"), Value(tricky), Value(0.1 + 0.2), Value(int64_t(1))},
               {Value(""), Value(), Value(-12.5), Value(int64_t(5000000000))},
               {Value(), Value("x"), Value(), Value()}});
    out.openFrom(rows);
    const auto path = dir.file("lines.cds");
    saveDataPacket(out, path);

    const std::string text = dir.read("lines.cds");
    EXPECT_EQ(text.find("never written"), std::string::npos);
    EXPECT_NE(text.find("A&amp;B &lt;x&gt; &quot;q&quot;"), std::string::npos) << text;
    EXPECT_NE(text.find("fieldtype=\"i8\""), std::string::npos) << "5000000000 does not fit four bytes";
    // Text is written as wide strings, whose WIDTH counts two bytes a character: a reader that sizes
    // a "string" in bytes of UTF-8 would cut the Chinese name short.
    EXPECT_NE(text.find(R"(<FIELD attrname="PROD_NAME" fieldtype="string.uni" WIDTH="80"/>)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(<FIELD attrname="NOTE" fieldtype="string.uni"/>)"), std::string::npos) << text;

    // No fields are defined beforehand, so the names, types and sizes checked below can come only
    // from the saved metadata.
    RecordSet in("CDS_Query1");
    loadDataPacket(in, path);
    ASSERT_EQ(in.fieldCount(), 4);
    EXPECT_EQ(in.field("PROD_NAME").type(), FieldType::Text);
    // The saved WIDTH of 80 bytes is halved again on loading: 80 / 2 = 40 characters, the size the
    // field started with.
    EXPECT_EQ(in.field("PROD_NAME").size(), 40);
    EXPECT_EQ(in.field("QTY").type(), FieldType::Number);
    EXPECT_EQ(in.field("RECNO").type(), FieldType::Integer);
    ASSERT_EQ(in.recordCount(), 3);
    EXPECT_EQ(at(in, 0, "PROD_NAME"), Value("統一麵 原味"));
    EXPECT_EQ(at(in, 0, "NOTE"), Value(tricky));
    // As a double the sum is 0.30000000000000004. Written with 15 significant digits it would be
    // 0.3, which reads back as a different double.
    EXPECT_EQ(at(in, 0, "QTY"), Value(0.1 + 0.2));  // bit for bit
    EXPECT_EQ(at(in, 1, "RECNO"), Value(int64_t(5000000000)));
    EXPECT_EQ(at(in, 1, "PROD_NAME"), Value(""));  // empty text is not null
    EXPECT_TRUE(at(in, 1, "NOTE").isNull());
    EXPECT_TRUE(at(in, 2, "PROD_NAME").isNull());
    EXPECT_TRUE(at(in, 2, "QTY").isNull());
    EXPECT_TRUE(at(in, 2, "RECNO").isNull());
}

// Covers what other writers put in a packet and saveDataPacket need not: a byte order mark, a
// comment before the root, CR LF between elements, single-quoted values, numeric character
// references, and extra attributes such as `required` and LCID that must not stop the load.
TEST(DataPacketFile, ReadsASettingsFileWrittenElsewhere) {
    TempDir dir;
    const auto path = dir.write(
        "Quorvan.dat",
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\r\n"
        "<!-- settings of the suite -->\r\n"
        "<DATAPACKET Version=\"2.0\">\r\n<METADATA><FIELDS>\r\n"
        "<FIELD attrname=\"CUST_SHARED\" fieldtype=\"i4\"/>\r\n"
        "<FIELD attrname=\"SAL_WORD\" fieldtype=\"string\" WIDTH=\"4\"/>\r\n"
        "<FIELD attrname=\"TAX_SAL\" fieldtype=\"r8\"/>\r\n"
        "<FIELD attrname=\"AUTO_DEL_BUY\" fieldtype=\"string.uni\" WIDTH=\"20\"/>\r\n"
        "<FIELD attrname=\"DEP_NO\" fieldtype=\"string\" WIDTH=\"10\" required=\"true\"/>\r\n"
        "<FIELD attrname=\"START\" fieldtype=\"date\"/>\r\n"
        "</FIELDS><PARAMS LCID=\"1028\"/></METADATA>\r\n"
        "<ROWDATA><ROW RowState=\"4\" CUST_SHARED=\"1\" SAL_WORD='S&apos;&#x4E2D;&#20013;' TAX_SAL=\"0.05\" "
        "DEP_NO=\"D&amp;1\" START=\"20080227\"/></ROWDATA></DATAPACKET>\r\n");
    RecordSet set("CDS_Query1");
    loadDataPacket(set, path);
    // The row has RowState 4 although PARAMS has no CHANGE_LOG; it still counts as a current row,
    // and RowState is not taken for an undeclared field.
    ASSERT_EQ(set.recordCount(), 1);
    EXPECT_EQ(at(set, 0, "CUST_SHARED"), Value(int64_t(1)));
    // Hexadecimal 4E2D is decimal 20013, so both references name the same character. The value is
    // four characters but eight bytes of UTF-8 in a field of WIDTH 4, so a reader that cut at four
    // bytes would fail here.
    EXPECT_EQ(at(set, 0, "SAL_WORD"), Value("S'中中"));
    EXPECT_EQ(at(set, 0, "TAX_SAL"), Value(0.05));
    EXPECT_TRUE(at(set, 0, "AUTO_DEL_BUY").isNull());  // no attribute: null
    EXPECT_EQ(set.field("AUTO_DEL_BUY").size(), 10);    // wide width counts bytes
    EXPECT_EQ(at(set, 0, "DEP_NO"), Value("D&1"));
    // Dates are held as text with slashes: 20080227 in the packet becomes 2008/02/27.
    EXPECT_EQ(at(set, 0, "START"), Value("2008/02/27"));
}

// When the set already has fields, they decide the structure and the packet only fills them.
// S_BROWSE has no column in the packet and stays null; EXTRA has no field in the set and is
// dropped without an error, because the packet itself declares it.
TEST(DataPacketFile, FillsPredefinedFieldsByNameIgnoringCase) {
    TempDir dir;
    // `kHead` is a plain char pointer, so it has to become a std::string before anything can be
    // appended with +.
    const auto path = dir.write("Power.dat", std::string(kHead) +
        R"(<FIELD attrname="Form_name" fieldtype="string" WIDTH="30"/><FIELD attrname="S_INSERT" fieldtype="i4"/>)"
        R"(<FIELD attrname="EXTRA" fieldtype="i4"/></FIELDS><PARAMS/></METADATA><ROWDATA>)"
        R"(<ROW Form_name="FormMorvel" S_INSERT="1" EXTRA="9"/><ROW Form_name="FormOther" S_INSERT="0"/>)"
        R"(</ROWDATA></DATAPACKET>)");
    RecordSet set("CDS_Power");
    set.addText("FORM_NAME", 30);
    set.addInteger("s_insert");
    set.addInteger("S_BROWSE");
    loadDataPacket(set, path);
    // Still the three fields defined above: loading must neither add EXTRA nor replace the
    // predefined ones.
    EXPECT_EQ(set.fieldCount(), 3);
    ASSERT_EQ(set.recordCount(), 2);
    EXPECT_EQ(at(set, 0, "FORM_NAME"), Value("FormMorvel"));
    EXPECT_EQ(at(set, 0, "S_INSERT"), Value(int64_t(1)));
    EXPECT_TRUE(at(set, 0, "S_BROWSE").isNull());
    EXPECT_EQ(at(set, 1, "S_INSERT"), Value(int64_t(0)));
}

// A malformed file names the file and what is wrong with it.
struct BadFile {
    // Names the case in the test list and in failure output. It passes through test::ByName() to
    // gtest, which refuses duplicate test names, so keep the names in one table distinct.
    const char* name;
    std::string content;
    // Only a part of the message, searched for within it, so the wording around it may change
    // without breaking the case.
    const char* expected;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of BadFile.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

// Continues `kHead` and closes FIELDS and METADATA, but not DATAPACKET. A case adds its ROWDATA
// and the end tag, or leaves them out to be malformed.
const std::string kTwoFields =
    R"(<FIELD attrname="N" fieldtype="i4"/><FIELD attrname="T" fieldtype="string" WIDTH="5"/></FIELDS></METADATA>)";

class MalformedDataPacket : public ::testing::TestWithParam<BadFile> {};

// The path has to be followed by a colon and a blank, and the reason has to appear as well; a
// message with only one of the two fails.
TEST_P(MalformedDataPacket, NamesTheFileAndWhatIsWrong) {
    TempDir dir;
    const auto path = dir.write("bad.dat", GetParam().content);
    const std::string error = errorOf(path);
    EXPECT_NE(error.find(path + ": "), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    DataPacketFile, MalformedDataPacket,
    ::testing::Values(
        BadFile{"empty", "", "no root element"},
        BadFile{"not xml", "S_INSERT=1\n", "text before the root element"},
        BadFile{"truncated", std::string(kHead) + kTwoFields + "<ROWDATA><ROW N=\"1\"/>", "line 1, column"},
        BadFile{"unclosed value", std::string(kHead) + kTwoFields + "<ROWDATA><ROW N=\"1/></ROWDATA></DATAPACKET>", "'<' in the value of N"},
        BadFile{"mismatched end", std::string(kHead) + kTwoFields + "<ROWDATA></ROW></DATAPACKET>", "</ROW> closes <ROWDATA>"},
        BadFile{"unknown entity", std::string(kHead) + kTwoFields + "<ROWDATA><ROW T=\"&nbsp;\"/></ROWDATA></DATAPACKET>", "unknown entity &nbsp;"},
        BadFile{"repeated attribute", std::string(kHead) + kTwoFields + "<ROWDATA><ROW N=\"1\" N=\"2\"/></ROWDATA></DATAPACKET>", "attribute N repeated"},
        BadFile{"wrong root", "<?xml version=\"1.0\"?>\n<PACKET/>", "line 2, column 1: the root element is <PACKET>"},
        BadFile{"no fields", std::string("<DATAPACKET><ROWDATA/></DATAPACKET>"), "no METADATA/FIELDS"},
        BadFile{"field without type", std::string(kHead) + "<FIELD attrname=\"N\"/></FIELDS></METADATA></DATAPACKET>", "without fieldtype"},
        BadFile{"unsupported type", std::string(kHead) + "<FIELD attrname=\"P\" fieldtype=\"nested\"/></FIELDS></METADATA></DATAPACKET>", "unsupported fieldtype \"nested\""},
        BadFile{"not a number", std::string(kHead) + kTwoFields + "<ROWDATA>\n<ROW N=\"1x\"/></ROWDATA></DATAPACKET>", "line 2, column 1: field N: \"1x\" is not a whole number"},
        BadFile{"unknown column", std::string(kHead) + kTwoFields + "<ROWDATA><ROW Q=\"1\"/></ROWDATA></DATAPACKET>", "attribute Q, which is no field"},
        BadFile{"invalid utf-8", std::string(kHead) + kTwoFields + "<ROWDATA><ROW T=\"\xB2\xCE\"/></ROWDATA></DATAPACKET>", "invalid UTF-8"},
        BadFile{"other encoding", "<?xml version=\"1.0\" encoding=\"big5\"?><DATAPACKET/>", "unsupported encoding \"big5\""},
        BadFile{"doctype", "<!DOCTYPE x [<!ENTITY a \"b\">]><DATAPACKET/>", "document type declarations are not supported"},
        BadFile{"trailing content", "<DATAPACKET/><DATAPACKET/>", "content after the root element"}),
    test::ByName());

// The first row of the packet is good and the second is not, so the error comes after a row has
// already been read. A loader that filled the set as it went would leave N = 1 here, or no row,
// instead of the 7 from before.
TEST(DataPacketFile, BadFileLeavesTheSetAsItWas) {
    TempDir dir;
    RecordSet set("CDS_Query1");
    Rows rows({{"N", FieldType::Integer, 0}}, {{Value(int64_t(7))}});
    set.openFrom(rows);
    const auto path = dir.write("bad.dat", std::string(kHead) +
        R"(<FIELD attrname="N" fieldtype="i4"/></FIELDS></METADATA><ROWDATA><ROW N="1"/><ROW N="x"/></ROWDATA></DATAPACKET>)");
    EXPECT_THROW(loadDataPacket(set, path), DataPacketError);
    ASSERT_EQ(set.recordCount(), 1);
    EXPECT_EQ(at(set, 0, "N"), Value(int64_t(7)));
}

// Both directions have to name the path: a load from a file that does not exist and a save into a
// folder that does not exist.
TEST(DataPacketFile, MissingFileAndUnwritableTargetNameTheFile) {
    TempDir dir;
    const auto missing = dir.file("Quorvan.dat");
    EXPECT_NE(errorOf(missing).find(missing + ": file not found"), std::string::npos) << errorOf(missing);

    RecordSet set("CDS_Query1");
    set.addText("A", 5);
    const auto target = dir.file("nofolder/out.cds");
    try {
        saveDataPacket(set, target);
        // FAIL() records the failure and returns from the test; it does not throw by default, so
        // the handler below does not hide it.
        FAIL() << "saved into a missing folder";
    } catch (const DataPacketError& e) {
        EXPECT_NE(std::string(e.what()).find(target), std::string::npos) << e.what();
    }
}

namespace {

// A packet with the fields N (i4) and T (string); `params` goes inside <PARAMS>, `rows` inside ROWDATA.
std::string logged(const std::string& params, const std::string& rows) {
    return std::string(kHead) +
           R"(<FIELD attrname="N" fieldtype="i4"/><FIELD attrname="T" fieldtype="string" WIDTH="10"/></FIELDS>)" +
           "<PARAMS " + params + "/></METADATA><ROWDATA>" + rows + "</ROWDATA></DATAPACKET>";
}

// The current rows as "N:T" texts, "-" for a null.
std::string currentRows(const RecordSet& set) {
    // Two rows with N 0 and T "a", then N 3 and a null T, give "0:a 3:-". A set without rows gives
    // an empty text. The order of the rows is part of the result, so the cases also check where a
    // changed row ends up.
    std::string out;
    for (int r = 0; r < set.recordCount(); ++r) {
        if (r) out += " ";
        const Value n = at(set, r, "N"), t = at(set, r, "T");
        out += (n.isNull() ? "-" : n.toText()) + ":" + (t.isNull() ? "-" : t.toText());
    }
    return out;
}

// Serves both tables below, and `rows` changes its meaning with them: the applied cases compare it
// whole, the refused ones search for it inside the message.
struct LogCase {
    const char* name;
    std::string file;
    const char* rows;  // the current rows, or the error's text
};

// gtest prints a parameter through this operator, found in LogCase's own namespace, so a failure
// shows the case name and not the packet.
std::ostream& operator<<(std::ostream& o, const LogCase& c) { return o << c.name; }

// Two fixtures over one parameter type keep the tables apart, since a suite runs every one of its
// tests on each of its cases.
class ChangeLogApplied : public ::testing::TestWithParam<LogCase> {};
class ChangeLogRefused : public ::testing::TestWithParam<LogCase> {};

}  // namespace

// A changed row stands on its own and is not merged with the one it replaces: in "modified without
// log" the original has T "a", the new version leaves T out, and the result is "0:-", not "0:a".
TEST_P(ChangeLogApplied, CurrentRowsAreTheLastVersionsOfTheRecordsNotDeleted) {
    TempDir dir;
    RecordSet set("CDS_Query1");
    loadDataPacket(set, dir.write("set.dat", GetParam().file));
    EXPECT_EQ(currentRows(set), GetParam().rows);
}

// CHANGE_LOG is a list of triples: a row, the row it replaces (0 for an inserted one) and the kind
// of change, with rows counted from 1. In "modified twice", 3 1 8 and 4 3 8 lead from row 1 over
// row 3 to row 4, so N = 11 stands first, before the unchanged 2. Row states add up: 12 is
// inserted (4) and modified (8), 10 is modified (8) and deleted (2), which removes the record.
// When two rows claim row 1, the log is dropped and the last in file order, 3, wins.
INSTANTIATE_TEST_SUITE_P(
    DataPacketFile, ChangeLogApplied,
    ::testing::Values(
        LogCase{"merged", logged("", R"(<ROW N="1" T="a"/><ROW N="2"/>)"), "1:a 2:-"},
        // As TBufDataset saves: edited, deleted and inserted rows with their CHANGE_LOG.
        LogCase{"modified", logged(R"(CHANGE_LOG="2 1 8")", R"(<ROW RowState="1" N="1" T="a"/><ROW T="a" RowState="8" N="0"/><ROW N="3"/>)"), "0:a 3:-"},
        LogCase{"modified without log", logged("", R"(<ROW N="9"/><ROW RowState="1" N="1" T="a"/><ROW RowState="8" N="0"/>)"), "9:- 0:-"},
        LogCase{"deleted", logged(R"(CHANGE_LOG="1 1 2")", R"(<ROW RowState="2" N="1"/><ROW N="2"/>)"), "2:-"},
        LogCase{"deleted without log", logged("", R"(<ROW N="1"/><ROW RowState="2" N="2"/><ROW RowState="3" N="3"/>)"), "1:-"},
        LogCase{"inserted", logged(R"(CHANGE_LOG="2 0 4 1 0 4" AUTOINCVALUE="1")", R"(<ROW RowState="4" N="1"/><ROW RowState="4" N="2" T="中"/>)"), "1:- 2:中"},
        LogCase{"inserted then modified", logged("", R"(<ROW RowState="12" N="5"/>)"), "5:-"},
        LogCase{"deleted row before the inserted one", logged(R"(CHANGE_LOG="2 2 2 1 0 4")", R"(<ROW RowState="4" N="7"/><ROW RowState="2" N="1"/>)"), "7:-"},
        // Each change of a record logged on its own: the chain ends at the last version, which
        // stands where the record was.
        LogCase{"modified twice", logged(R"(CHANGE_LOG="3 1 8 4 3 8")", R"(<ROW RowState="1" N="1"/><ROW N="2"/><ROW RowState="8" N="10"/><ROW RowState="8" N="11"/>)"), "11:- 2:-"},
        LogCase{"inserted, then modified on its own", logged(R"(CHANGE_LOG="1 0 4 2 1 8")", R"(<ROW RowState="4" N="1"/><ROW RowState="8" N="2"/>)"), "2:-"},
        LogCase{"modified, then deleted", logged(R"(CHANGE_LOG="2 1 8 3 2 2")", R"(<ROW RowState="1" N="1"/><ROW RowState="8" N="2"/><ROW RowState="2" N="2"/><ROW N="4"/>)"), "4:-"},
        LogCase{"modified and deleted in one row", logged("", R"(<ROW RowState="1" N="1"/><ROW RowState="10" N="2"/><ROW N="4"/>)"), "4:-"},
        // A log that does not agree with the rows is set aside: the row states and their order
        // decide. The first is what TBufDataset writes after deleting a row once a row was inserted.
        LogCase{"log of TBufDataset after insert and delete", logged(R"(CHANGE_LOG="0 0 8 2 1 4")", R"(<ROW RowState="2" N="1"/><ROW RowState="4" N="7"/>)"), "7:-"},
        LogCase{"log naming a missing row", logged(R"(CHANGE_LOG="3 1 8")", R"(<ROW RowState="1" N="1"/><ROW RowState="8" N="2"/>)"), "2:-"},
        LogCase{"log kind against the row", logged(R"(CHANGE_LOG="2 1 4")", R"(<ROW RowState="1" N="1"/><ROW RowState="8" N="2"/>)"), "2:-"},
        LogCase{"log leaving a row out", logged(R"(CHANGE_LOG="2 1 8")", R"(<ROW RowState="1" N="1"/><ROW RowState="8" N="2"/><ROW RowState="4" N="3"/>)"), "2:- 3:-"},
        LogCase{"log naming an unchanged row", logged(R"(CHANGE_LOG="1 0 4")", R"(<ROW N="1"/>)"), "1:-"},
        LogCase{"log replacing a row twice", logged(R"(CHANGE_LOG="2 1 8 3 1 8")", R"(<ROW RowState="1" N="1"/><ROW RowState="8" N="2"/><ROW RowState="8" N="3"/>)"), "3:-"},
        LogCase{"log naming a row twice", logged(R"(CHANGE_LOG="1 0 4 1 0 4")", R"(<ROW RowState="4" N="1"/>)"), "1:-"},
        LogCase{"blank log", logged(R"(CHANGE_LOG=" ")", R"(<ROW RowState="1" N="1"/><ROW RowState="8" N="2"/>)"), "2:-"}),
    test::ByName());

// The path must be followed by a line position, so a reason given without a place in the packet is
// not enough.
TEST_P(ChangeLogRefused, ErrorNamesTheFileAndWhatDisagrees) {
    TempDir dir;
    const auto path = dir.write("Power.dat", GetParam().file);
    const std::string error = errorOf(path);
    EXPECT_NE(error.find(path + ": line "), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().rows), std::string::npos) << error;
}

// A log that is no list of numbers, or not made of triples, is refused even where the row states
// alone would load: the same two rows load in "log naming a missing row". A well-formed log that
// disagrees is refused only if the states fail as well, and the message then gives both reasons.
// They can name different rows: in "original without its change" the log ties row 3 to row 1 and
// leaves row 2 over, while by file order row 3 follows row 2 and leaves row 1 over.
INSTANTIATE_TEST_SUITE_P(
    DataPacketFile, ChangeLogRefused,
    ::testing::Values(
        LogCase{"not numbers", logged(R"(CHANGE_LOG="2 1 x")", R"(<ROW RowState="1" N="1"/><ROW RowState="8" N="2"/>)"), "CHANGE_LOG \"2 1 x\" is not a list of numbers"},
        LogCase{"not triples", logged(R"(CHANGE_LOG="2 1")", R"(<ROW RowState="1" N="1"/><ROW RowState="8" N="2"/>)"), "is not made of triples"},
        LogCase{"replaces a later row", logged(R"(CHANGE_LOG="1 2 8")", R"(<ROW RowState="8" N="1"/><ROW RowState="1" N="2"/>)"),
                "a modified row (RowState 8) without the row it replaces (RowState 1) before it (and CHANGE_LOG does not agree with the rows: \"1 2 8\": row 1 replaces no earlier row)"},
        LogCase{"replaces a deleted row", logged(R"(CHANGE_LOG="1 1 2 2 1 8")", R"(<ROW RowState="2" N="1"/><ROW RowState="8" N="2"/>)"),
                "without the row it replaces (RowState 1) before it (and CHANGE_LOG does not agree with the rows: row 2 replaces row 1 (RowState 2), which is no changed row)"},
        LogCase{"original without its change", logged(R"(CHANGE_LOG="3 1 8")", R"(<ROW RowState="1" N="1"/><ROW RowState="1" N="2"/><ROW RowState="8" N="3"/>)"),
                "row 1 as loaded (RowState 1) has no changed version after it (and CHANGE_LOG does not agree with the rows: row 2 as loaded (RowState 1) has no changed version after it)"},
        LogCase{"modified first without log", logged("", R"(<ROW RowState="8" N="1"/>)"), "a modified row (RowState 8) without the row it replaces (RowState 1) before it"},
        LogCase{"modified after an unchanged row", logged("", R"(<ROW N="1"/><ROW RowState="8" N="2"/>)"), "without the row it replaces"},
        LogCase{"original last without log", logged("", R"(<ROW N="1"/><ROW RowState="1" N="2"/>)"), "row 2 as loaded (RowState 1) has no changed version after it"},
        LogCase{"row state not a number", logged("", R"(<ROW RowState="x" N="1"/>)"), "RowState \"x\" is not a row state"},
        LogCase{"row state out of range", logged("", R"(<ROW RowState="16" N="1"/>)"), "RowState \"16\" is not a row state"}),
    test::ByName());

TEST(DataPacketFile, ReadsEveryFieldTypeWithAttributesInAnyCaseAndOrder) {
    TempDir dir;
    // Lower-case width and subtype, fieldname beside attrname, attributes in any order, PARAMS with
    // AUTOINCVALUE, type names in either case; a row that leaves a field out has it null there.
    const auto path = dir.write("all.dat", std::string(kHead) +
        R"(<FIELD width="6" fieldname="S" attrname="S" fieldtype="string"/>)"
        R"(<FIELD FieldType="string.uni" ATTRNAME="W" Width="8"/>)"
        R"(<FIELD attrname="I1" fieldtype="i1"/><FIELD attrname="I2" fieldtype="i2"/><FIELD attrname="I4" fieldtype="i4" subtype="Autoinc"/>)"
        R"(<FIELD attrname="I8" fieldtype="i8"/><FIELD attrname="U1" fieldtype="ui1"/><FIELD attrname="U2" fieldtype="ui2"/>)"
        R"(<FIELD attrname="U4" fieldtype="ui4"/><FIELD attrname="U8" fieldtype="ui8"/>)"
        R"(<FIELD attrname="R4" fieldtype="r4"/><FIELD attrname="R8" fieldtype="r8" SUBTYPE="Money"/>)"
        R"(<FIELD attrname="F" fieldtype="fixed" DECIMALS="2" WIDTH="10"/><FIELD attrname="FF" fieldtype="fixedFMT"/>)"
        R"(<FIELD attrname="B" fieldtype="boolean"/><FIELD attrname="D" fieldtype="date"/><FIELD attrname="TM" fieldtype="time"/>)"
        R"(<FIELD attrname="DT" fieldtype="datetime"/><FIELD attrname="M" fieldtype="bin.hex" SUBTYPE="Text"/>)"
        R"(<FIELD attrname="WM" fieldtype="bin.hex" subtype="WideText"/>)"
        R"(<FIELD attrname="Remark_1" fieldname="Remark 1" fieldtype="string" WIDTH="20"/>)"
        R"(</FIELDS><PARAMS AUTOINCVALUE="3" LCID="1028"/></METADATA><ROWDATA>)"
        R"(<ROW U8="18" I8="-5000000000" I4="2" I2="-300" I1="-1" S="統一" W="寬" U1="255" U2="65535" U4="4294967295")"
        R"( R4="1.5" R8="0.1" F="12.34" FF="123456789.125" B="TRUE" D="20080227" TM="10:11:12")"
        R"( DT="20080227T10:11:12000" M="line 1&#10;line 2" WM="中文" Remark_1="備註"/>)"
        R"(<ROW S="x"/></ROWDATA></DATAPACKET>)");
    // The set starts without fields, so the type each `fieldtype` maps to is the loader's own
    // choice and not that of a predefined field.
    RecordSet set("CDS_Query1");
    loadDataPacket(set, path);
    // One field for each FIELD element above. A field type added to the packet needs this count
    // raised and an entry in `wants`, or its value goes unchecked.
    ASSERT_EQ(set.fieldCount(), 21);
    ASSERT_EQ(set.recordCount(), 2);
    // Integers of every width share one signed 64-bit value; 4294967295 would not fit a signed
    // 32-bit one. Booleans, dates and times are held as text, and the 000 at the end of the
    // datetime is dropped. "Remark 1" is found by its `fieldname`, while the row uses the
    // `attrname` Remark_1, as an XML attribute name cannot contain a blank. The line break in M
    // has to be written as a character reference, because a raw one would be read as a blank.
    struct Want {
        const char* field;
        FieldType type;
        Value value;
    } wants[] = {
        {"S", FieldType::Text, Value("統一")}, {"W", FieldType::Text, Value("寬")},
        {"I1", FieldType::Integer, Value(int64_t(-1))}, {"I2", FieldType::Integer, Value(int64_t(-300))},
        {"I4", FieldType::Integer, Value(int64_t(2))}, {"I8", FieldType::Integer, Value(int64_t(-5000000000))},
        {"U1", FieldType::Integer, Value(int64_t(255))}, {"U2", FieldType::Integer, Value(int64_t(65535))},
        {"U4", FieldType::Integer, Value(int64_t(4294967295))}, {"U8", FieldType::Integer, Value(int64_t(18))},
        {"R4", FieldType::Number, Value(1.5)}, {"R8", FieldType::Number, Value(0.1)},
        {"F", FieldType::Number, Value(12.34)}, {"FF", FieldType::Number, Value(123456789.125)},
        {"B", FieldType::Text, Value("TRUE")}, {"D", FieldType::Text, Value("2008/02/27")},
        {"TM", FieldType::Text, Value("10:11:12")}, {"DT", FieldType::Text, Value("2008/02/27 10:11:12")},
        {"M", FieldType::Text, Value("line 1\nline 2")}, {"WM", FieldType::Text, Value("中文")},
        {"Remark 1", FieldType::Text, Value("備註")},
    };
    for (const auto& w : wants) {
        EXPECT_EQ(set.field(w.field).type(), w.type) << w.field;
        EXPECT_EQ(at(set, 0, w.field), w.value) << w.field;
        // The second row gives only S, so each of the other fields has to be null there, whatever
        // its type.
        if (std::string(w.field) != "S") {
            EXPECT_TRUE(at(set, 1, w.field).isNull()) << w.field;
        }
    }
    // WIDTH is taken as it is for "string" (6 stays 6) and halved for "string.uni" (8 bytes make 4
    // characters).
    EXPECT_EQ(set.field("S").size(), 6);
    EXPECT_EQ(set.field("W").size(), 4);
}

struct UnreadableField {
    const char* name;
    // One or more whole FIELD elements, placed inside the FIELDS that `kHead` opens.
    const char* field;
    const char* expected;
};

// Has to stay in the namespace of UnreadableField, where gtest looks for it.
void PrintTo(const UnreadableField& c, std::ostream* os) { *os << c.name; }

class UnreadableFieldType : public ::testing::TestWithParam<UnreadableField> {};

// The packet ends after its metadata, with no ROWDATA, so the field definitions alone have to
// raise the error, even if no row ever uses the field.
TEST_P(UnreadableFieldType, NamesTheFileAndTheField) {
    TempDir dir;
    const auto path = dir.write("Quorvan.dat", std::string(kHead) + GetParam().field + "</FIELDS></METADATA></DATAPACKET>");
    const std::string error = errorOf(path);
    EXPECT_NE(error.find(path + ": line 1, column "), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
}

// The binary type is refused without a SUBTYPE or with Graphics, though it loads as text with Text
// or WideText in the test above. In "DefinedTwice" one element has only a `fieldname` and the
// other only an `attrname`; either serves as the name, names are compared ignoring case, and the
// message quotes the spelling of the second.
INSTANTIATE_TEST_SUITE_P(
    DataPacketFile, UnreadableFieldType,
    ::testing::Values(UnreadableField{"BinaryGraphics", R"(<FIELD attrname="PIC" fieldtype="bin.hex" SUBTYPE="Graphics"/>)",
                                      "field PIC: unsupported fieldtype \"bin.hex\" with SUBTYPE \"Graphics\""},
                      UnreadableField{"Binary", R"(<FIELD attrname="RAW" fieldtype="bin.hex"/>)",
                                      "field RAW: unsupported fieldtype \"bin.hex\""},
                      UnreadableField{"Nested", R"(<FIELD attrname="SUBS" fieldtype="nested"/>)",
                                      "field SUBS: unsupported fieldtype \"nested\""},
                      UnreadableField{"DefinedTwice", R"(<FIELD fieldname="Q" fieldtype="i4"/><FIELD attrname="q" fieldtype="i4"/>)",
                                      "field q defined twice"}),
    test::ByName());
