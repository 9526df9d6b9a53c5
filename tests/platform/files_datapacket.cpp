/*
 * Saves record sets as XML data packets and loads them again, covering a full round trip, a packet
 * written by another program, and damaged or missing files. Loading works in two ways: a set
 * without fields takes its fields from the packet, and a set with fields is filled by matching
 * names. Errors arrive as DataPacketError with the file's path and, for bad content, what is
 * wrong. Each test works in a temporary folder of its own, and at() and errorOf() reduce the
 * checks to one value or one message.
 */
#include <gtest/gtest.h>

#include "TempDir.h"
#include "platform/files/DataPacket.h"

using namespace morvel;
using morvel::testing::TempDir;

namespace {

using Rows = RowList;

// Turns the field name into a column index first, because valueAt() takes only positions.
Value at(const RecordSet& set, int row, const char* field) { return set.valueAt(row, set.field(field).index()); }

// Loads into a fresh set and returns the error's text. A file that loads by mistake gives
// "(loaded)", which holds none of the expected fragments, so the test fails with a readable
// message.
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

// The three rows hold a full set of values, a mix of empty text and null, and nearly all nulls,
// since empty text and null must stay different in the file.
TEST(DataPacketFile, RoundTripKeepsTypesChineseTextEntitiesAndNulls) {
    TempDir dir;
    RecordSet out("CDS_SaleSub");
    out.addText("PROD_NAME", 40);
    out.addText("NOTE", 0);
    out.addNumber("QTY");
    out.addInteger("RECNO");
    // A calculated field is worked out, not stored, so it must be absent from the file and from
    // the four fields read back.
    out.addCalculated("SHOWN", FieldType::Text, [](const RecordSet&, int) { return Value("never written"); });
    // Quotes, tab and line ends would be changed or break the attribute if written as they are: an
    // XML reader turns raw line breaks in attributes into blanks. The literal "&amp;" has to be
    // escaped again, or it would come back as "&".
    const std::string tricky = "A&B <x> \"q\" 'a'\tend\r\nnext &amp; 中";
    Rows rows({{"PROD_NAME", FieldType::Text, 40}, {"NOTE", FieldType::Text, 0}, {"QTY", FieldType::Number, 0},
               {"RECNO", FieldType::Integer, 0}},
              {{Value("統一麵 原味"), Value(tricky), Value(0.1 + 0.2), Value(int64_t(1))},
               {Value(""), Value(), Value(-12.5), Value(int64_t(5000000000))},
               {Value(), Value("x"), Value(), Value()}});
    out.openFrom(rows);
    const auto path = dir.file("lines.cds");
    saveDataPacket(out, path);

    // The raw text is checked as well, because a writer and reader sharing the same mistake would
    // still pass the round trip.
    const std::string text = dir.read("lines.cds");
    EXPECT_EQ(text.find("never written"), std::string::npos);
    EXPECT_NE(text.find("A&amp;B &lt;x&gt; &quot;q&quot;"), std::string::npos) << text;
    EXPECT_NE(text.find("fieldtype=\"i8\""), std::string::npos) << "5000000000 does not fit four bytes";

    // No fields are defined, so names, types and sizes below come from the packet alone.
    RecordSet in("CDS_Query1");
    loadDataPacket(in, path);
    ASSERT_EQ(in.fieldCount(), 4);
    EXPECT_EQ(in.field("PROD_NAME").type(), FieldType::Text);
    EXPECT_EQ(in.field("PROD_NAME").size(), 40);
    EXPECT_EQ(in.field("QTY").type(), FieldType::Number);
    EXPECT_EQ(in.field("RECNO").type(), FieldType::Integer);
    ASSERT_EQ(in.recordCount(), 3);
    EXPECT_EQ(at(in, 0, "PROD_NAME"), Value("統一麵 原味"));
    EXPECT_EQ(at(in, 0, "NOTE"), Value(tricky));
    // The sum 0.1 + 0.2 is not the double nearest to 0.3, so a number written with too few digits
    // would come back as a different value.
    EXPECT_EQ(at(in, 0, "QTY"), Value(0.1 + 0.2));  // bit for bit
    EXPECT_EQ(at(in, 1, "RECNO"), Value(int64_t(5000000000)));
    EXPECT_EQ(at(in, 1, "PROD_NAME"), Value(""));  // empty text is not null
    EXPECT_TRUE(at(in, 1, "NOTE").isNull());
    EXPECT_TRUE(at(in, 2, "PROD_NAME").isNull());
    EXPECT_TRUE(at(in, 2, "QTY").isNull());
    EXPECT_TRUE(at(in, 2, "RECNO").isNull());
}

// The packet uses what another writer may produce: a byte order mark, a comment, CR LF line ends,
// single quotes and character references. RowState and PARAMS are passed over without an error,
// although an unknown attribute on a row is otherwise refused.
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
    ASSERT_EQ(set.recordCount(), 1);
    EXPECT_EQ(at(set, 0, "CUST_SHARED"), Value(int64_t(1)));
    // Both references give the same character, as hexadecimal 4E2D is 20013 in decimal; together
    // with &apos; the value is four characters long.
    EXPECT_EQ(at(set, 0, "SAL_WORD"), Value("S'中中"));
    EXPECT_EQ(at(set, 0, "TAX_SAL"), Value(0.05));
    EXPECT_TRUE(at(set, 0, "AUTO_DEL_BUY").isNull());  // no attribute: null
    // At two bytes a character, the width of 20 becomes a size of 10.
    EXPECT_EQ(set.field("AUTO_DEL_BUY").size(), 10);    // wide width counts bytes
    EXPECT_EQ(at(set, 0, "DEP_NO"), Value("D&1"));
    // The file holds a date as eight digits; it is read into the slashed text form that queries
    // also give.
    EXPECT_EQ(at(set, 0, "START"), Value("2008/02/27"));
}

// When fields exist already, the set decides what is loaded: names are matched without regard to
// case, and differences between the two lists are not errors.
TEST(DataPacketFile, FillsPredefinedFieldsByNameIgnoringCase) {
    TempDir dir;
    const auto path = dir.write("Power.dat", std::string(kHead) +
        R"(<FIELD attrname="Form_name" fieldtype="string" WIDTH="30"/><FIELD attrname="S_INSERT" fieldtype="i4"/>)"
        R"(<FIELD attrname="EXTRA" fieldtype="i4"/></FIELDS><PARAMS/></METADATA><ROWDATA>)"
        R"(<ROW Form_name="FormMorvel" S_INSERT="1" EXTRA="9"/><ROW Form_name="FormOther" S_INSERT="0"/>)"
        R"(</ROWDATA></DATAPACKET>)");
    RecordSet set("CDS_Power");
    // FORM_NAME and s_insert match packet fields spelt in another case, S_BROWSE has no
    // counterpart, and the packet's EXTRA has none here.
    set.addText("FORM_NAME", 30);
    set.addInteger("s_insert");
    set.addInteger("S_BROWSE");
    loadDataPacket(set, path);
    // EXTRA is dropped and not added, so code that relies on the set's own layout finds it
    // unchanged.
    EXPECT_EQ(set.fieldCount(), 3);
    ASSERT_EQ(set.recordCount(), 2);
    EXPECT_EQ(at(set, 0, "FORM_NAME"), Value("FormMorvel"));
    EXPECT_EQ(at(set, 0, "S_INSERT"), Value(int64_t(1)));
    // A field the packet lacks reads as null, which differs from the stored 0 of S_INSERT in the
    // second row.
    EXPECT_TRUE(at(set, 0, "S_BROWSE").isNull());
    EXPECT_EQ(at(set, 1, "S_INSERT"), Value(int64_t(0)));
}

TEST(DataPacketFile, MalformedFilesNameTheFileAndWhatIsWrong) {
    // Closes FIELDS and METADATA, so the cases that use it only have to supply the rows.
    const std::string fields = R"(<FIELD attrname="N" fieldtype="i4"/><FIELD attrname="T" fieldtype="string" WIDTH="5"/></FIELDS></METADATA>)";
    struct Case { const char* name; std::string content; const char* expected; } cases[] = {
        {"empty", "", "no root element"},
        {"not xml", "S_INSERT=1\n", "text before the root element"},
        {"truncated", std::string(kHead) + fields + "<ROWDATA><ROW N=\"1\"/>", "line 1, column"},
        {"unclosed value", std::string(kHead) + fields + "<ROWDATA><ROW N=\"1/></ROWDATA></DATAPACKET>", "'<' in the value of N"},
        {"mismatched end", std::string(kHead) + fields + "<ROWDATA></ROW></DATAPACKET>", "</ROW> closes <ROWDATA>"},
        {"unknown entity", std::string(kHead) + fields + "<ROWDATA><ROW T=\"&nbsp;\"/></ROWDATA></DATAPACKET>", "unknown entity &nbsp;"},
        {"repeated attribute", std::string(kHead) + fields + "<ROWDATA><ROW N=\"1\" N=\"2\"/></ROWDATA></DATAPACKET>", "attribute N repeated"},
        {"wrong root", "<?xml version=\"1.0\"?>\n<PACKET/>", "line 2, column 1: the root element is <PACKET>"},
        {"no fields", std::string("<DATAPACKET><ROWDATA/></DATAPACKET>"), "no METADATA/FIELDS"},
        {"field without type", std::string(kHead) + "<FIELD attrname=\"N\"/></FIELDS></METADATA></DATAPACKET>", "without fieldtype"},
        {"unsupported type", std::string(kHead) + "<FIELD attrname=\"P\" fieldtype=\"nested\"/></FIELDS></METADATA></DATAPACKET>", "unsupported fieldtype \"nested\""},
        {"not a number", std::string(kHead) + fields + "<ROWDATA>\n<ROW N=\"1x\"/></ROWDATA></DATAPACKET>", "line 2, column 1: field N: \"1x\" is not a whole number"},
        {"unknown column", std::string(kHead) + fields + "<ROWDATA><ROW Q=\"1\"/></ROWDATA></DATAPACKET>", "attribute Q, which is no field"},
        {"invalid utf-8", std::string(kHead) + fields + "<ROWDATA><ROW T=\"\xB2\xCE\"/></ROWDATA></DATAPACKET>", "invalid UTF-8"},
        {"other encoding", "<?xml version=\"1.0\" encoding=\"big5\"?><DATAPACKET/>", "unsupported encoding \"big5\""},
        {"doctype", "<!DOCTYPE x [<!ENTITY a \"b\">]><DATAPACKET/>", "document type declarations are not supported"},
        {"trailing content", "<DATAPACKET/><DATAPACKET/>", "content after the root element"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const auto path = dir.write("bad.dat", c.content);
        const std::string error = errorOf(path);
        // The path followed by a colon has to be in the message whatever the mistake, so that a
        // user knows which file to look at.
        EXPECT_NE(error.find(path + ": "), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
    }
}

// The first row of the bad file is valid and only the second fails. The set must not have taken
// the good row by then, so nothing may be changed until the whole packet has been read.
TEST(DataPacketFile, BadFileLeavesTheSetAsItWas) {
    TempDir dir;
    RecordSet set("CDS_Query1");
    Rows rows({{"N", FieldType::Integer, 0}}, {{Value(int64_t(7))}});
    set.openFrom(rows);
    const auto path = dir.write("bad.dat", std::string(kHead) +
        R"(<FIELD attrname="N" fieldtype="i4"/></FIELDS></METADATA><ROWDATA><ROW N="1"/><ROW N="x"/></ROWDATA></DATAPACKET>)");
    EXPECT_THROW(loadDataPacket(set, path), DataPacketError);
    // Still the one row with 7: neither emptied nor replaced by the 1 from the file.
    ASSERT_EQ(set.recordCount(), 1);
    EXPECT_EQ(at(set, 0, "N"), Value(int64_t(7)));
}

TEST(DataPacketFile, MissingFileAndUnwritableTargetNameTheFile) {
    TempDir dir;
    // file() only forms a path here and nothing is written to it, so the load meets a file that
    // doesn't exist.
    const auto missing = dir.file("Quorvan.dat");
    EXPECT_NE(errorOf(missing).find(missing + ": file not found"), std::string::npos) << errorOf(missing);

    RecordSet set("CDS_Query1");
    set.addText("A", 5);
    // The folder part doesn't exist either, so saving can't create the file and must report it
    // instead of returning as if it had saved.
    const auto target = dir.file("nofolder/out.cds");
    try {
        saveDataPacket(set, target);
        FAIL() << "saved into a missing folder";
    } catch (const DataPacketError& e) {
        EXPECT_NE(std::string(e.what()).find(target), std::string::npos) << e.what();
    }
}
