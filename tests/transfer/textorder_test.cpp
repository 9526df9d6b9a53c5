/*
 * Tests the import of a text order, first the parser alone and then the whole import into an open
 * bill. record(), header() and detail() lay out the file's lines by byte position; parseTextOrder
 * turns such text into a TextOrder or a refusal, and importTextOrder applies a file to the bill.
 * Unknown codes go to ORDER_ERR.TXT under the data folder, while a broken rule refuses the whole
 * file and leaves the bill as it was.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "TransferFixture.h"
#include "lines/Lines.h"
#include "platform/files/FileText.h"
#include "lines/messages.h"
#include "support/RowNames.h"
#include "transfer/messages.h"
#include "transfer/textorder.h"
#include "transfer/textorder_parse.h"

using namespace morvel;
using namespace morvel::test;

namespace {

/// A record laid out by byte positions (1-based), blanks between.
std::string record(char kind, std::initializer_list<std::pair<size_t, std::string>> fields) {
    std::string line(1, kind);
    for (const auto& [at, text] : fields) {
        // Pads only up to the field's start, so fields must come in rising order, and a text too
        // long for its place is partly overwritten by the next. With code P001 and quantity 3, the
        // code fills bytes 2 to 5, blanks run to byte 39 and the 3 stands at byte 40.
        if (line.size() < at - 1) line.resize(at - 1, ' ');
        line.replace(at - 1, text.size(), text);
    }
    return line;
}
std::string header(const std::string& cert) { return record('M', {{25, cert}}); }
std::string detail(const std::string& code, const std::string& qty, const std::string& price) {
    return record('D', {{2, code}, {40, qty}, {60, price}});
}

}  // namespace

TEST(TextOrderParse, FieldsByBytePositions) {
    auto r = transfer::parseTextOrder(header("CERT0000001") + "\r\n" + detail("P001", "3", "000000000012500") + "\n" +
                                      "\n" + "X ignored\n" + detail("P002", "", "12500") + "\n" + "Dshort\n");
    ASSERT_TRUE(std::holds_alternative<transfer::TextOrder>(r));
    const auto& o = std::get<transfer::TextOrder>(r);
    EXPECT_TRUE(o.hasCertificate);
    EXPECT_EQ(o.certificate, "CERT0000001");
    ASSERT_EQ(o.lines.size(), 3u);
    EXPECT_EQ(o.lines[0].line, 1);
    EXPECT_EQ(o.lines[0].code, "P001");
    EXPECT_EQ(o.lines[0].qty, 3);
    // The last two digits are decimals: 12500 is 125.00, and without its fifteenth byte the field
    // reads 1250, or 12.50.
    EXPECT_EQ(o.lines[0].price15, 125);
    EXPECT_EQ(o.lines[0].price14, 12.5);  // the 14-byte reading stops one digit early
    EXPECT_EQ(o.lines[1].line, 4);
    EXPECT_EQ(o.lines[1].qty, 0);
    EXPECT_EQ(o.lines[1].price15, 125);
    EXPECT_EQ(o.lines[2].code, "short");
    EXPECT_EQ(o.lines[2].qty, 0);
}

TEST(TextOrderParse, HeaderOnlyOnTheFirstTwoLines) {
    // A second header within the first two lines replaces the first. In the other text the blank
    // line counts, which puts header C on the third line, reported as 2 because the parser counts
    // from 0.
    auto second = transfer::parseTextOrder(header("A") + "\n" + header("B") + "\n");
    ASSERT_TRUE(std::holds_alternative<transfer::TextOrder>(second));
    EXPECT_EQ(std::get<transfer::TextOrder>(second).certificate, "B");
    auto third = transfer::parseTextOrder("\n" + detail("P001", "1", "1") + "\n" + header("C") + "\n");
    ASSERT_TRUE(std::holds_alternative<transfer::TextOrderRefusal>(third));
    EXPECT_EQ(std::get<transfer::TextOrderRefusal>(third).line, 2);
}

TEST(TextOrderParse, Big5DecodedAfterSlicingAndCutCharactersReported) {
    // "蘋果" in Big5 is ā5 ab aa 47; a code of 13 bytes ending in the lead byte of a character is cut.
    const std::string apple = "\xC4\xAB\xAA\x47";
    // The second code is 12 digits and then the four bytes, so the field's thirteenth byte is only
    // half of a character. That record is kept out of lines and reported in cutLines alone.
    auto r = transfer::parseTextOrder(detail(apple, "1", "100") + "\n" + detail("123456789012" + apple, "1", "1") + "\n");
    const auto& o = std::get<transfer::TextOrder>(r);
    ASSERT_EQ(o.lines.size(), 1u);
    EXPECT_EQ(o.lines[0].code, "蘋果");
    EXPECT_EQ(o.cutLines, std::vector<int>{1});
}

TEST(TextOrderParse, NumbersThatAreNotPlainDecimalsCountAsZero) {
    // strtod would take 0x10, inf and nan as numbers and turn 1e400 into infinity, so its result
    // alone can't decide. Blanks around a number are allowed, a blank inside it is not.
    for (const char* text : {"", "abc", "0x10", "1e400", "inf", "nan", "12 3"}) EXPECT_EQ(transfer::orderNumber(text), 0) << text;
    EXPECT_EQ(transfer::orderNumber(" 2.5 "), 2.5);
}

class TextOrderImport : public TransferTest {
protected:
    std::string dataHome;
    void arrange() override {
        // C1 may not be sold P002, which a refusal case relies on, and 8800001 is a sale barcode
        // of P001.
        fx.sql().execute("INSERT INTO CUSTOMER (CUST_ID, CUST_NAME, TAX_KIND, SALES_ID) VALUES ('C1', '停售客戶', '0', 'A001')");
        fx.sql().execute("INSERT INTO CUST_PD_STOP (PROD_ID, CUST_ID) VALUES ('P002', 'C1')");
        fx.sql().execute("INSERT INTO PROD_SALE (PROD_ID, SAL_BARCODE, PACK_QTY, SAL_UNITNAME, SAL_PRICE) "
                         "VALUES ('P001', '8800001', 1, '個', 100)");
        // The error file goes under XDG_DATA_HOME, so pointing that into the fixture's folder
        // keeps the tests out of the user's own data.
        dataHome = fx.dir + "/xdg";
        ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    }
    std::string write(const std::string& text) {
        const std::string path = fx.file("order.txt");
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    bool import(const std::string& path) {
        return ed().run([&] { transfer::importTextOrder(ed(), path); });
    }
    // The fallback text tells an absent file from one that was written empty, and the tests rely
    // on the difference.
    std::string errorFile() { return readWholeFile(dataHome + "/morvel/ORDER_ERR.TXT").value_or("<none>"); }
};

TEST_F(TextOrderImport, KnownCodesBecomeLinesAndUnknownOnesGoToTheErrorFile) {
    ed().settings.PROD_CODE = 1;  // sale barcodes resolve under this code scheme
    startBill();
    // The 8800001 price ends in 990: fifteen bytes would give 9.90 and fourteen give 0.99, so the
    // B_PRICE check shows which reading was used. The blank quantity still makes a line, of 0, and
    // NOSUCH makes none but does not fail the import.
    const std::string path = write(header("CERT1") + "\n" + detail("P001", "2", "12500") + "\n" +
                                   detail("NOSUCH", "1", "100") + "\n" + detail("8800001", "3", "000000000000990") + "\n" +
                                   detail("P002", "", "500") + "\n");
    ASSERT_TRUE(import(path)) << shownTexts() << billText();
    EXPECT_EQ(text("SECBILLID"), "CERT1");
    ASSERT_EQ(lines().recordCount(), 3);
    EXPECT_EQ(lineText(0, "PROD_ID"), "P001");
    EXPECT_EQ(lineNum(0, "V_QTY"), 2);
    EXPECT_EQ(lineNum(0, "B_PRICE"), 125);
    EXPECT_EQ(lineText(1, "PROD_ID"), "P001");  // a sale barcode: the 14-byte price
    EXPECT_EQ(lineNum(1, "V_QTY"), 3);
    EXPECT_DOUBLE_EQ(lineNum(1, "B_PRICE"), 0.99);
    EXPECT_EQ(lineText(2, "PROD_ID"), "P002");
    EXPECT_EQ(lineNum(2, "V_QTY"), 0);
    EXPECT_EQ(errorFile(), std::string("NOSUCH") + transfer::msg::kCodeMissing + "\n");
    EXPECT_EQ(fx.launcher.opened, std::vector<std::string>{dataHome + "/morvel/ORDER_ERR.TXT"});
}

// The import sums the bill once, at its end: the totals are those a fresh sum of its lines gives.
TEST_F(TextOrderImport, TheBillsTotalsAreTheSumOfTheImportedLines) {
    startBill();
    std::string text = header("CERT2") + "\n";
    for (int i = 0; i < 12; ++i) text += detail(i % 2 ? "P001" : "P002", std::to_string(1 + i % 4), "000000000012500") + "\n";
    ASSERT_TRUE(import(write(text))) << shownTexts() << billText();
    // Twelve lines from two codes: unlike the terminal's records, equal codes are not merged.
    ASSERT_EQ(lines().recordCount(), 12);
    RecordSet& m = master();
    std::vector<double> imported;
    for (const char* f : {"TB_AMT", "TFREE_AMT", "TOTAL_AMT", "TOTAL_TAX", "TOTAL_MONEY", "THEA_AMT"})
        imported.push_back(m.field(f).value().toNumber());
    // This is TOTAL_MONEY; without the check, two sets of zeros would also compare equal. Both
    // loops must list the fields in the same order.
    EXPECT_GT(imported[4], 0);
    ASSERT_TRUE(ed().run([this] { lines::recomputeTotals(ed()); }));
    std::vector<double> summed;
    for (const char* f : {"TB_AMT", "TFREE_AMT", "TOTAL_AMT", "TOTAL_TAX", "TOTAL_MONEY", "THEA_AMT"})
        summed.push_back(m.field(f).value().toNumber());
    EXPECT_EQ(imported, summed);
}

TEST_F(TextOrderImport, AFileWithoutDetailsSetsOnlyTheCertificateAndEmptiesTheErrorFile) {
    startBill();
    // Leaves an old report behind, so that the import has something to empty.
    std::filesystem::create_directories(dataHome + "/morvel");
    std::ofstream(dataHome + "/morvel/ORDER_ERR.TXT") << "old\n";
    ASSERT_TRUE(import(write(header("ONLY") + "\n")));
    EXPECT_EQ(text("SECBILLID"), "ONLY");
    EXPECT_EQ(lines().recordCount(), 0);
    EXPECT_EQ(errorFile(), "");
    EXPECT_TRUE(fx.launcher.opened.empty());
}

struct OrderRefusal {
    const char* name;
    std::string file;
    std::string shown;  // "" for a line rule's own message
};

class TextOrderRefused : public TextOrderImport, public ::testing::WithParamInterface<OrderRefusal> {};

TEST_P(TextOrderRefused, LeavesTheBillAsBeforeAndWritesNoErrorFile) {
    startBill();
    addLine({"P002", 4, 50});
    ASSERT_TRUE(enterCustomer("C1")) << shownTexts();  // P002 is stopped for C1 from now on
    fx.prompter.take();
    const std::string before = billText();
    EXPECT_FALSE(import(write(GetParam().file)));
    if (!GetParam().shown.empty()) EXPECT_EQ(texts(), std::vector<std::string>{GetParam().shown});
    EXPECT_EQ(billText(), before);
    EXPECT_EQ(errorFile(), "<none>");
}

// The messages count lines from 1. In the quantity case each factor is within the limit, but
// 99,999,999 times 99,999 is about 1e13; in the price case 9,999,999,999,999.99 is too large by
// itself. In the second and last cases a good line comes before the bad one and must not stay on
// the bill either.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextOrderRefused,
    ::testing::Values(
        OrderRefusal{"HeaderOnTheThirdLine",
                     header("A") + "\n" + detail("P001", "1", "100") + "\n" + header("B") + "\n",
                     std::string(transfer::msg::kSingleBillOnly) + " 3"},
        // The rule's own message, with the file's line and code for the clerk to mend.
        OrderRefusal{"LineRefusedByItsRules",
                     header("A") + "\n" + detail("P001", "1", "100") + "\n" + detail("P002", "1", "100") + "\n",
                     std::string(lines::msg::kProductStopped) + " 第3行 P002"},
        OrderRefusal{"QuantityBeyondTheAmountRange",
                     header("A") + "\n" + detail("P001", "99999999", "000000009999900") + "\n",
                     std::string(lines::msg::kOutOfRange) + " 第2行 P001"},
        OrderRefusal{"PriceBeyondTheAmountRange",
                     detail("P001", "1", "000000000100") + "\n" + detail("P001", "3", "999999999999999") + "\n",
                     std::string(lines::msg::kOutOfRange) + " 第2行 P001"}),
    test::ByName());

// The file's codes were found by the import itself: a sale barcode and an international barcode
// become lines also when the clerk's selection mode reads only product codes.
TEST_F(TextOrderImport, CodesTheImportFoundResolveWhateverTheSelectionMode) {
    fx.sql().execute("UPDATE PRODUCT SET PROD_BARCODE = '4710000000002' WHERE PROD_ID = 'P002'");
    ed().settings.PROD_CODE = 0;
    ed().prefs.PID_CLASS = 0;  // 商品編號
    startBill();
    const std::string path = write(header("CERT2") + "\n" + detail("P001", "2", "10000") + "\n" +
                                   detail("8800001", "3", "00000000009900") + "\n" +
                                   detail("4710000000002", "1", "5000") + "\n");
    ASSERT_TRUE(import(path)) << shownTexts() << billText();
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(text("SECBILLID"), "CERT2");
    ASSERT_EQ(lines().recordCount(), 3);
    EXPECT_EQ(lineText(1, "TEMPPRODID"), "8800001");
    EXPECT_EQ(lineText(1, "PROD_ID"), "P001");
    EXPECT_EQ(lineText(1, "V_UNIT"), "個");
    EXPECT_EQ(lineNum(1, "V_QTY"), 3);
    EXPECT_DOUBLE_EQ(lineNum(1, "B_PRICE"), 99);
    EXPECT_EQ(lineText(2, "PROD_ID"), "P002");
    EXPECT_EQ(errorFile(), "");
    // What the clerk types is still read by the mode.
    ASSERT_TRUE(ed().run([this] {
        lines().append();
        lines().field("TEMPPRODID").setText("4710000000002");
    }));
    // This is the barcode the import has just resolved, so its way of finding codes must end with
    // the import and not carry over to typing.
    EXPECT_EQ(lines().field("PROD_ID").text(), "");
    EXPECT_EQ(texts(), std::vector<std::string>{lines::msg::kWrongProductCode});
}

TEST_F(TextOrderImport, ButtonAsksForTheFileAndACancelDoesNothing) {
    startBill();
    const std::string before = billText();
    // With nothing queued the prompter answers as a cancel, and the press itself still succeeds.
    ASSERT_TRUE(ed().press(ActionId::TextOrder));
    EXPECT_EQ(billText(), before);
    write(detail("P001", "1", "100") + "\n");
    fx.prompter.queue("order.txt");  // relative to the working folder
    ASSERT_TRUE(ed().press(ActionId::TextOrder));
    EXPECT_EQ(lines().recordCount(), 1);
}
