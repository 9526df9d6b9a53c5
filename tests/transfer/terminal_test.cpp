/*
 * Tests the import of counts from the terminal into the open bill. The fixture's launcher is told
 * which temppdt.dat the library PT600Dll.dll leaves behind, and transfer::readTerminal then brings
 * that file into the bill's lines. packet() builds well-formed files, while two of the refusal
 * cases hand in broken text directly. The refusal tests take the bill's text before the run and
 * expect the same text after it.
 */
#include <filesystem>
#include <fstream>

#include "TransferFixture.h"
#include "bill/BillState.h"
#include "platform/files/FileText.h"
#include "platform/files/Ini.h"
#include "lines/messages.h"
#include "support/RowNames.h"
#include "transfer/terminal.h"

using namespace morvel;
using namespace morvel::test;

namespace {

struct Item {
    std::string code, shortCode;
    double qty;
    std::string unit;
};

/// temppdt.dat as the reader library writes it.
std::string packet(const std::vector<Item>& items) {
    std::string out =
        "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"TEMPPRODID\" fieldtype=\"string\" WIDTH=\"20\"/>"
        "<FIELD attrname=\"PROD_BARCODE\" fieldtype=\"string\" WIDTH=\"20\"/>"
        "<FIELD attrname=\"P_QTY\" fieldtype=\"r8\"/>"
        "<FIELD attrname=\"V_UNIT\" fieldtype=\"string\" WIDTH=\"10\"/>"
        "</FIELDS><PARAMS/></METADATA><ROWDATA>";
    for (const auto& i : items) {
        char qty[32];
        // %g keeps six significant digits and may use an exponent: 1e15 goes out as 1e+15 and
        // 4.2e7 as 4.2e+07, while a count with more digits would be rounded. The texts are put in
        // without escaping, so they must hold no quote, ampersand or angle bracket.
        std::snprintf(qty, sizeof qty, "%g", i.qty);
        out += "<ROW TEMPPRODID=\"" + i.code + "\" PROD_BARCODE=\"" + i.shortCode + "\" P_QTY=\"" + qty +
               "\" V_UNIT=\"" + i.unit + "\"/>";
    }
    return out + "</ROWDATA></DATAPACKET>";
}

}  // namespace

class TerminalImport : public TransferTest {
protected:
    void arrange() override {
        fx.sql().execute("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, UNITNAME, SALE_PRICE, FLAG, STOCK_QTY, IN_PACK, "
                         "SAL_PACK) VALUES ('123456', '短碼品', '個', 10, '商品', 'N', '個', '個')");
    }
    /// The library, when called, writes these items.
    void libraryWrites(const std::vector<Item>& items) {
        fx.launcher.writeDir = fx.dir;
        fx.launcher.libraryWrites["PT600Dll.dll"]["temppdt.dat"] = packet(items);
    }
    bool read() { return ed().press(ActionId::TerminalRead); }
};

TEST_F(TerminalImport, ButtonFollowsTheBillsState) {
    EXPECT_FALSE(ed().action(ActionId::TerminalRead).enabled);
    startBill();
    EXPECT_FALSE(ed().action(ActionId::TerminalRead).enabled);
}

TEST_F(TerminalImport, RecordsMergeByCodeAndUnitAndAddNewLines) {
    startBill();
    addLine({"P001", 1, 100});
    // The bill's one P001 takes the 2 and becomes 3, and the two P002 records add up to 1 + 4 = 5.
    // The last record shares only its code with the first line, not its unit.
    libraryWrites({{"P001", "", 2, "個"}, {"P002", "", 1, "串"}, {"P002", "", 4, "串"}, {"P001", "", 1, "箱"}});
    ASSERT_TRUE(ed().run([this] { transfer::readTerminal(ed()); })) << shownTexts();

    IniFile ini(fx.file("PT600.ini"));
    EXPECT_EQ(ini.readString("PT600", "MODE"), "0");
    EXPECT_EQ(ini.readString("PT600", "CLASS"), "1");
    ASSERT_EQ(fx.launcher.launches.size(), 1u);
    EXPECT_EQ(fx.launcher.launches[0].name, "PT600Dll.dll");
    EXPECT_EQ(fx.launcher.launches[0].args, std::vector<std::string>{"ShowDlg"});

    ASSERT_EQ(lines().recordCount(), 3) << billText();
    EXPECT_EQ(lineText(0, "PROD_ID"), "P001");
    EXPECT_EQ(lineNum(0, "V_QTY"), 3);
    EXPECT_EQ(lineText(1, "PROD_ID"), "P002");
    EXPECT_EQ(lineNum(1, "V_QTY"), 5);
    EXPECT_EQ(lineText(2, "PROD_ID"), "P001");  // boxes are not pieces: a line of their own
    EXPECT_EQ(lineText(2, "V_UNIT"), "箱");
    EXPECT_EQ(lineNum(2, "V_QTY"), 1);
}

TEST_F(TerminalImport, FirstRecordDecidesTheShortBarcodeKey) {
    startBill();
    // The full codes differ and the short one is shared, so a single line of 1 + 2 = 3 can only
    // come from keying both records by the short code.
    libraryWrites({{"20123456", "123456", 1, ""}, {"99999999", "123456", 2, ""}});
    ASSERT_TRUE(ed().run([this] { transfer::readTerminal(ed()); })) << shownTexts();
    ASSERT_EQ(lines().recordCount(), 1);
    EXPECT_EQ(lineText(0, "PROD_ID"), "123456");
    EXPECT_EQ(lineNum(0, "V_QTY"), 3);
}

TEST_F(TerminalImport, OnlyAFileWrittenThisTimeIsImported) {
    startBill();
    // A leftover from an earlier reading. The stream is a temporary that closes at the end of this
    // statement, so the file is complete before the import starts. The run must still succeed, add
    // nothing and remove it.
    std::ofstream(fx.file("temppdt.dat")) << packet({{"P001", "", 5, "個"}});
    ASSERT_TRUE(ed().run([this] { transfer::readTerminal(ed()); })) << shownTexts();  // library wrote nothing
    EXPECT_EQ(lines().recordCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(fx.file("temppdt.dat")));
}

struct TerminalRefusal {
    const char* name;
    std::string file;
};

class TerminalRefused : public TerminalImport, public ::testing::WithParamInterface<TerminalRefusal> {};

TEST_P(TerminalRefused, LeavesTheBillAsBefore) {
    startBill();
    addLine({"P001", 1, 100});
    fx.prompter.take();
    const std::string before = billText();
    fx.launcher.writeDir = fx.dir;
    fx.launcher.libraryWrites["PT600Dll.dll"]["temppdt.dat"] = GetParam().file;
    EXPECT_FALSE(ed().run([this] { transfer::readTerminal(ed()); }));
    EXPECT_EQ(billText(), before);
}

// In the first case the P001 record fits the line already on the bill, so any merge made before
// NOSUCH stops the run has to be undone. The second case uses a known code, which leaves the
// absent fields as the cause.
INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalRefused,
    ::testing::Values(TerminalRefusal{"UnknownCodeAfterAMerge", packet({{"P001", "", 2, "個"}, {"NOSUCH", "", 1, ""}})},
                      TerminalRefusal{"MissingField",
                                      "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA>"
                                      "<FIELDS><FIELD attrname=\"TEMPPRODID\" fieldtype=\"string\" WIDTH=\"20\"/>"
                                      "</FIELDS><PARAMS/></METADATA><ROWDATA><ROW TEMPPRODID=\"P001\"/></ROWDATA>"
                                      "</DATAPACKET>"},
                      TerminalRefusal{"Malformed", "<DATAPACKET"}),
    test::ByName());

// A count that takes a line or the bill beyond ±2,147,483,647 stops the import with the range
// message; the bill stays as it was before the reading, never a line of 4e16.
struct TerminalRangeCase {
    const char* name;
    Item item;
};

class TerminalBeyondTheRange : public TerminalImport, public ::testing::WithParamInterface<TerminalRangeCase> {};

TEST_P(TerminalBeyondTheRange, CountIsRefused) {
    const TerminalRangeCase& c = GetParam();
    // At 50 apiece the third case's 42,000,000 pieces, with the 2 of the first record, make
    // 2,100,000,100. That is still under 2,147,483,647, so the bill goes over only once tax is
    // added.
    fx.sql().execute("UPDATE PRODUCT SET PSALE_PRICE = 50 WHERE PROD_ID = 'P002'");
    startBill();
    addLine({"P001", 1, 100});
    const std::string before = billText();
    libraryWrites({{"P002", "", 2, "串"}, c.item});
    // Drops the messages gathered so far, so that texts() holds only what the import shows.
    fx.prompter.take();
    EXPECT_FALSE(ed().run([this] { transfer::readTerminal(ed()); }));
    EXPECT_EQ(texts(), std::vector<std::string>{lines::msg::kOutOfRange});
    EXPECT_EQ(billText(), before);
    // A refused import must leave the bill open and able to be cancelled.
    ASSERT_TRUE(ed().run([this] { bill::cancelBill(ed()); }));
}

INSTANTIATE_TEST_SUITE_P(
    TerminalImport, TerminalBeyondTheRange,
    ::testing::Values(TerminalRangeCase{"MergedIntoALine", {"P001", "", 1e15, "個"}},
                      TerminalRangeCase{"NewLine", {"P002", "", 1e15, "串"}},
                      TerminalRangeCase{"NewLineTakingTheBillsTotalWithItsTaxOver", {"P002", "", 4.2e7, "串"}}),
    test::ByName());
