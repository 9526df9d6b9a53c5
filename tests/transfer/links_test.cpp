/*
 * Checks what the bill editor hands to things outside itself: the label file, sibling programs and
 * libraries, a small published text file, and the batch re-save of stored bills. Links saves one
 * four-line bill through the editor, then empties the launcher's and prompter's records, so a test
 * counts only what it caused itself. Tests usually change rows by SQL, reload, press a key, and
 * then read files or the recorded launches. HostPrograms puts a second editor on the same folder
 * with a launcher that starts real scripts. The published file is read through published(), which
 * flushes the writer first.
 */
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../bill/BillFixture.h"
#include "assembly/Assembly.h"
#include "entry/Window.h"
#include "entry/WindowScript.h"
#include "platform/files/FileText.h"
#include "platform/files/Ini.h"
#include "support/RowNames.h"
#include "transfer/labels.h"
#include "transfer/links.h"
#include "transfer/messages.h"
#include "transfer/siblings.h"

using namespace morvel;
using namespace morvel::test;

namespace {

// A file that is not there reads as "<missing>", which keeps it apart from an empty one; an empty
// file is a valid result for a program started without arguments.
std::string readFile(const std::string& path) { return readWholeFile(path).value_or("<missing>"); }

// A sibling program of the host folder: writes each argument on a line of its own to <name>.argv.
void writeSibling(const std::string& dir, const std::string& name) {
    // The script writes to <name>.argv.tmp and renames it at the end. waitForFile looks only for
    // existence, so without the rename it could read a half-written list.
    const std::string out = dir + "/" + name + ".argv";
    const std::string path = dir + "/" + name;
    // The stream is a temporary and closes at the end of this statement, so the script is complete
    // on disk before it is made executable and started.
    std::ofstream(path) << "#!/bin/sh\n{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" << out
                        << ".tmp' && mv '" << out << ".tmp' '" << out << "'\n";
    ::chmod(path.c_str(), 0755);
}

// Waits at most 1000 times 10 ms, about ten seconds. On timeout it returns "<missing>", so the
// caller's comparison fails instead of hanging.
std::string waitForFile(const std::string& path) {
    for (int i = 0; i < 1000 && !std::filesystem::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return readFile(path);
}

class Links : public BillTest {
protected:
    std::string id;
    /// The publication file once its writer has written what was handed over.
    std::string published(const std::string& file) {
        // Without the flush the file might still hold the previous content, and a check that
        // nothing changed would prove nothing.
        transfer::flushPublication(ed());
        return readFile(file);
    }
    void arrange() override {
        // The label test relies on this mark: its P002 line has a quantity of 5 and still yields
        // no label.
        fx.sql().execute("UPDATE PRODUCT SET PRN_CODE_YN = 'N' WHERE PROD_ID = 'P002'");
    }
    void SetUp() override {
        BillTest::SetUp();
        // The bill of every test: customer C001 typed in, then the header and four lines, saved.
        ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
        ASSERT_TRUE(ed().run([this] { master().field("CUST_ID").setText("C001"); })) << shownTexts();
        fillHeader();
        // P001 comes three times, so a product does not identify a line; setLine counts by
        // KEYINTIME instead, and the order of this list fixes its indexes 0 to 3.
        for (const LineSpec& l : {LineSpec{"P001", 3, 100}, {"P002", 5, 50}, {"P001", 1.5, 100}, {"P001", 1, 100}})
            addLine(l);
        ASSERT_TRUE(ed().run([this] { bill::saveBill(ed()); })) << shownTexts();
        id = text("MASTERBILLID");
        // Dropping what the setup launched and showed lets tests expect exact counts, such as one
        // launch or an empty prompter.
        fx.launcher.launches.clear();
        fx.prompter.take();
    }
    /// Sets columns of the n-th line (0-based, entry order).
    void setLine(int n, const std::string& assignments) {
        // The assignments are pasted into the UPDATE as SQL text, so the caller writes its own
        // quotes. For the bill of SetUp, n must stay within 0 to 3; a larger n is not checked.
        auto q = fx.sql().query("SELECT KEYINTIME FROM SAL_SUB WHERE MASTERBILLID = :ID ORDER BY KEYINTIME",
                                {{"ID", id}});
        for (int i = 0; i < n; ++i) q->next();
        const std::string key = q->text("KEYINTIME");
        // The key is already copied into a string, so the query can be released before the UPDATE
        // touches the same rows.
        q.reset();
        fx.sql().execute("UPDATE SAL_SUB SET " + assignments + " WHERE MASTERBILLID = :ID AND KEYINTIME = :K",
                         {{"ID", id}, {"K", key}});
    }
    // Needed after changes made by SQL, which go past the editor's own record sets.
    void reload() { ed().action(ActionId::Refresh).run(); }
};

}  // namespace

struct LabelNumberCase {
    const char* name;
    double x;
    const char* text;
};

class LabelNumber : public ::testing::TestWithParam<LabelNumberCase> {};

TEST_P(LabelNumber, PlainDecimalsWithoutTrailingZeros) {
    EXPECT_EQ(transfer::labelNumber(GetParam().x), GetParam().text) << GetParam().x;
}

// 0.1 + 0.2 is stored as 0.30000000000000004 and must still read 0.3, and 19.999999999999996, the
// last double below 20, must read 20. Negative zero loses its sign, and 1234567.25 keeps all its
// digits where a default stream would print 1.23457e+06.
INSTANTIATE_TEST_SUITE_P(LabelNumbers, LabelNumber,
                         ::testing::Values(LabelNumberCase{"Whole", 120, "120"}, LabelNumberCase{"Half", 99.5, "99.5"},
                                           LabelNumberCase{"Zero", 0, "0"}, LabelNumberCase{"NegativeZero", -0.0, "0"},
                                           LabelNumberCase{"LargeWithDecimals", 1234567.25, "1234567.25"},
                                           LabelNumberCase{"BinarySumOfTenths", 0.1 + 0.2, "0.3"},
                                           LabelNumberCase{"Negative", -3.75, "-3.75"},
                                           LabelNumberCase{"JustBelowAWhole", 19.999999999999996, "20"}),
                         test::ByName());

TEST_F(Links, LabelFileHoldsOneLinePerLabelExactly) {
    // Quantity and free quantity add up: 3 + 1 gives four labels. The remark holds a comma on
    // purpose, as the expected line carries it through unquoted.
    setLine(0, "QTY = 3, GIVE_QTY = 1, PROD_BARCODE = '4710001', SALE_PRICE = 120, PSALE_PRICE = 99.5, "
               "REMARK = '禮盒, 紅'");
    setLine(1, "QTY = 5, PROD_BARCODE = '4710002'");  // its product is marked "N"
    // 1.5 + 0.4 is 1.9 and must give two labels, so the fraction is not cut off. The NULL remark
    // must leave an empty last field.
    setLine(2, "QTY = 1.5, GIVE_QTY = 0.4, PROD_BARCODE = '4710003', SALE_PRICE = 1234.25, PSALE_PRICE = 0, "
               "REMARK = NULL");
    // A total of zero gives no label, even with a barcode present.
    setLine(3, "QTY = 0, GIVE_QTY = 0, PROD_BARCODE = '4710004'");
    reload();
    ASSERT_TRUE(ed().key("Ctrl+P"));

    // The field order is barcode, product name, customer, SALE_PRICE, PSALE_PRICE, remark. A price
    // of 0 is written as 0, not left empty.
    const std::string first = "4710001,蘋果,C001,120,99.5,禮盒, 紅\r\n";
    const std::string third = "4710003,蘋果,C001,1234.25,0,\r\n";
    EXPECT_EQ(readFile(fx.file("barlist.txt")), first + first + first + first + third + third);
    // The ini must hold the absolute, normalised path, so the expected value is brought to the
    // same form before comparing.
    const std::string barlist = std::filesystem::absolute(fx.file("barlist.txt")).lexically_normal().string();
    EXPECT_EQ(IniFile(fx.file("FormTagpress.ini")).readString("param", "SourceFile"), barlist);
    ASSERT_EQ(fx.launcher.launches.size(), 1u);
    EXPECT_EQ(fx.launcher.launches[0].name, "Stripel.exe");
    // The program gets no arguments; the path of the label file is in FormTagpress.ini.
    EXPECT_TRUE(fx.launcher.launches[0].args.empty());
    EXPECT_TRUE(fx.prompter.shown.empty());

    // Running already: the files are written again, the program is not started twice.
    setLine(0, "QTY = 1, GIVE_QTY = 0");
    reload();
    // Makes the recording launcher report the program as running, so the launch count must stay at
    // the 1 of the first print, while the file now has one label of the first line and two of the
    // third.
    fx.launcher.running.push_back("Stripel.exe");
    ASSERT_TRUE(ed().key("Ctrl+P"));
    EXPECT_EQ(readFile(fx.file("barlist.txt")), first + third + third);
    EXPECT_EQ(fx.launcher.launches.size(), 1u);
}

TEST_F(Links, LabelsWaitWhileTheBillIsEditedAndAFailedWriteStartsNothing) {
    ASSERT_TRUE(ed().run([this] { bill::editBill(ed()); }));
    // The key counts as handled although nothing is written or started while the bill is in edit
    // mode.
    ASSERT_TRUE(ed().key("Ctrl+P"));
    EXPECT_FALSE(std::filesystem::exists(fx.file("barlist.txt")));
    EXPECT_TRUE(fx.launcher.launches.empty());
    // Leaving edit mode is required here; otherwise the next Ctrl+P would stop for the same reason
    // as the last and never reach the failing write.
    ASSERT_TRUE(ed().run([this] { bill::cancelBill(ed()); }));

    // A folder in the way of the label file: the write fails, is shown, and no stale labels print.
    std::filesystem::create_directory(fx.file("barlist.txt"));
    ASSERT_TRUE(ed().key("Ctrl+P"));
    ASSERT_EQ(fx.prompter.shown.size(), 1u) << shownTexts();
    EXPECT_EQ(fx.prompter.shown[0].kind, PromptKind::Error);
    EXPECT_TRUE(fx.launcher.launches.empty());
}

namespace {

// The cases are built before any bill exists, so they carry this marker, and the test body puts
// the real number in its place.
constexpr const char* kThisBill = "<the bill>";  // stands for the bill's number in an argument list

struct ProgramCase {
    const char* name;
    const char* action;  // a button's caption or a key
    // The name without its four-character ending, as writeSibling names the script and its .argv
    // file.
    const char* program;
    std::vector<std::string> args;
};

/// An editor of its own on the host folder, whose sibling programs are real ones that write down
/// their arguments; the fixture's bill, without a customer, is current.
class HostPrograms : public Links {
protected:
    std::unique_ptr<HostLauncher> host;
    std::unique_ptr<Editor> editor;  // after the launcher: it goes first
    void SetUp() override {
        Links::SetUp();
        fx.sql().execute("UPDATE SAL_MASTER SET CUST_ID = '' WHERE MASTERBILLID = :ID", {{"ID", id}});
        // Rows with an entry get no script. For the others the last four characters are cut off,
        // so "Stripel.exe" becomes the script "Stripel".
        for (const transfer::SiblingRow& row : transfer::siblings())
            if (!row.entry) writeSibling(fx.dir, std::string(row.file).substr(0, std::strlen(row.file) - 4));
        host = std::make_unique<HostLauncher>(fx.dir);
        // Built after the customer was emptied, so this editor loads the changed bill. It shares
        // the fixture's prompter, which is why fx.prompter still shows its messages.
        editor = makeEditor(fx.dir, fx.prompter, fx.clock, *host);
        ASSERT_TRUE(editor->show());
        ASSERT_TRUE(editor->CDS_SaleMaster.locate("MASTERBILLID", Value(id)));
    }
};

class HostProgram : public HostPrograms, public ::testing::WithParamInterface<ProgramCase> {};

}  // namespace

TEST_P(HostProgram, StartsFromTheHostFolderWithItsArguments) {
    const ProgramCase& c = GetParam();
    const auto button = actionNamed(c.action);
    // A caption that names a button is pressed; text that names none, such as "Ctrl+P", is sent as
    // a key.
    ASSERT_TRUE((button && editor->press(*button)) || editor->key(c.action)) << c.action;
    std::string want;
    // One line per argument, as the scripts write them. No arguments gives an empty string, which
    // matches only an existing empty file, so a program that never started still fails.
    for (const auto& a : c.args) want += (a == kThisBill ? id : a) + "\n";
    EXPECT_EQ(waitForFile(fx.dir + "/" + c.program + ".argv"), want) << c.action;
    EXPECT_TRUE(fx.prompter.shown.empty()) << shownTexts();
}

// The empty third argument of FollowUp must arrive as an argument of its own: the script records
// it as a blank line, and dropping it would move A001 up by one.
INSTANTIATE_TEST_SUITE_P(
    Links, HostProgram,
    ::testing::Values(ProgramCase{"Print", toolbar::Print, "Brevika", {"FormMorvel", kThisBill}},
                      ProgramCase{"LabelAssist", transfer::msg::kLabelAssist, "Tagmora", {"6", kThisBill}},
                      ProgramCase{"DeliveryExport", transfer::msg::kDeliveryExport, "Haulvex", {kThisBill}},
                      ProgramCase{"FollowUp", transfer::msg::kFollowUp, "Followa", {"銷貨", kThisBill, "", "A001"}},
                      ProgramCase{"BatchApprove", transfer::msg::kBatchApprove, "OKAVEL", {"1", "01"}},
                      ProgramCase{"Labels", "Ctrl+P", "Stripel", {}}),
    test::ByName());

TEST_F(HostPrograms, DirectPrintTellsThePrintProgramToPrintAtOnce) {
    // With this box checked the print program gets a third argument, "auto", after the form name
    // and bill number that the Print case expects.
    editor->controls.at(ctl::PrintDirect).checked = true;
    ASSERT_TRUE(editor->key("F2"));
    EXPECT_EQ(waitForFile(fx.dir + "/Brevika.argv"), "FormMorvel\n" + id + "\nauto\n");
    EXPECT_TRUE(fx.prompter.shown.empty()) << shownTexts();
}

TEST_F(Links, MaintenanceLibrariesStartAtTheRecordWhereTheFocusIs) {
    // The focused control decides the library and the key: the grid leads to Merkon.dll with the
    // line's product, the customer box to Vostra.dll with the bill's customer.
    ed().focusedControl = "bsSkinDBGrid1";
    ASSERT_TRUE(ed().key("Ctrl+F1"));
    EXPECT_EQ(IniFile(fx.file("public.ini")).readString("product", "prod_id"), lines().field("PROD_ID").text());
    // Guards the check above, which could also pass if the ini entry and the field were both
    // empty.
    EXPECT_FALSE(lines().field("PROD_ID").text().empty());

    ed().focusedControl = ctl::CustomerBox;
    ASSERT_TRUE(ed().key("Ctrl+F1"));
    EXPECT_EQ(IniFile(fx.file("public.ini")).readString("CUSTOMER", "CUST_ID"), text("CUST_ID"));

    // The key is still handled but must start nothing, which the count of two launches below
    // confirms.
    ed().focusedControl = "CDS_SaleMaster.NOTE";  // neither a lookup box nor a grid
    ASSERT_TRUE(ed().key("Ctrl+F1"));

    ASSERT_EQ(fx.launcher.launches.size(), 2u);
    EXPECT_EQ(fx.launcher.launches[0].name, "Merkon.dll");
    EXPECT_EQ(fx.launcher.launches[0].args, (std::vector<std::string>{"ShowForm2"}));
    EXPECT_EQ(fx.launcher.launches[1].name, "Vostra.dll");

    // The launcher now acts as if the library were absent; the key still reports success and the
    // operator sees the load error.
    fx.launcher.missing.push_back("Vostra.dll");
    ed().focusedControl = ctl::CustomerBox;
    ASSERT_TRUE(ed().key("Ctrl+F1"));
    EXPECT_TRUE(saw("Unable to Load DLL"));
}

TEST_F(Links, CustomerLabelOpensTheCustomerMaintenanceWhereItLastStood) {
    IniFile before(fx.file("public.ini"));
    // A customer other than the bill's C001 is stored first. Opening by the label must leave it
    // there, unlike Ctrl+F1 in the customer box, which writes the current customer.
    before.writeString("CUSTOMER", "CUST_ID", "C777");
    before.save();
    ASSERT_TRUE(ed().run(ed().controls.onChange.at(ctl::CustLabel)));
    EXPECT_EQ(IniFile(fx.file("public.ini")).readString("CUSTOMER", "CUST_ID"), "C777");
    ASSERT_EQ(fx.launcher.launches.size(), 1u);
    EXPECT_EQ(fx.launcher.launches[0].name, "Vostra.dll");
    EXPECT_EQ(fx.launcher.launches[0].args, (std::vector<std::string>{"ShowForm2"}));
}

TEST_F(Links, PublicationFollowsTheCustomerAndProductAndSaysCloseLast) {
    reload();
    const std::string file = fx.file("DdeServerSaleItem1.txt");
    // The file has two lines, customer and product, each ended by CRLF.
    EXPECT_EQ(published(file), "C001\r\n" + lines().field("TEMPPRODID").text() + "\r\n");
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    // A new bill has neither value, yet both line ends stay, so a reader still finds two lines.
    EXPECT_EQ(published(file), "\r\n\r\n");
    // Another customer typed into the new bill is published at once.
    fx.sql().execute("INSERT INTO CUSTOMER (CUST_ID, CUST_NAME, TAX_KIND) VALUES ('C002', '永和商號', '0')");
    ASSERT_TRUE(ed().run([this] { master().field("CUST_ID").setText("C002"); })) << shownTexts();
    EXPECT_EQ(published(file), "C002\r\n\r\n");
    ASSERT_TRUE(ed().run([this] { bill::cancelBill(ed()); }));
    // Six characters cover just "C001" and its CRLF; the product line is left out of this check.
    EXPECT_EQ(published(file).substr(0, 6), "C001\r\n");

    // Answers the question asked on closing.
    fx.prompter.queue("Yes");
    ASSERT_TRUE(ed().press(ActionId::Close));
    // The word replaces both lines.
    EXPECT_EQ(published(file), "close\r\n");
}

// Bulk work (imports, copies, the save's walk over the lines) turns the sets' views off: the
// publication is not rewritten line by line but once, with the final content, when the work ends.
TEST_F(Links, PublicationWaitsForTheEndOfBulkWork) {
    const std::string file = fx.file("DdeServerSaleItem1.txt");
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    ASSERT_TRUE(ed().run([this] { master().field("CUST_ID").setText("C001"); })) << shownTexts();
    fillHeader();
    EXPECT_EQ(published(file), "C001\r\n\r\n");
    // From here until enableControls the file must keep its old content, even though published()
    // flushes the writer each time.
    lines().disableControls();
    addLine({"P001", 1, 100});
    addLine({"P002", 2, 50});
    EXPECT_EQ(published(file), "C001\r\n\r\n");
    lines().enableControls();
    // Only the final line's product appears; P001 was current in between and never reached the
    // file.
    EXPECT_EQ(published(file), "C001\r\nP002\r\n");
}

TEST_F(Links, PublicationFollowsAnOperatorActionOnceItEnds) {
    const std::string file = fx.file("DdeServerSaleItem1.txt");
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    ASSERT_TRUE(ed().run([this] { master().field("CUST_ID").setText("C001"); })) << shownTexts();
    fillHeader();
    EXPECT_EQ(published(file), "C001\r\n\r\n");
    std::vector<std::string> seen;
    // Each reading flushes the writer inside the action. Unchanged content therefore means nothing
    // was handed over yet, not that the writer was slow.
    ASSERT_TRUE(ed().run([&] {
        addLine({"P001", 1, 100});
        seen.push_back(published(file));
        addLine({"P002", 2, 50});
        seen.push_back(published(file));
    }));
    EXPECT_EQ(seen, (std::vector<std::string>{"C001\r\n\r\n", "C001\r\n\r\n"})) << "nothing written within the action";
    EXPECT_EQ(published(file), "C001\r\nP002\r\n") << "where the action ended";
    // An action that ends in a refusal still publishes what it changed.
    ed().run([this] {
        lines().append();
        lines().field("TEMPPRODID").setText("P001");
        throw Abort{};
    });
    EXPECT_EQ(published(file), "C001\r\nP001\r\n");
}

// The publication follows a burst of moves, each its own action, and ends on the last one; an action
// that ends where it began leaves the file as it is.
TEST_F(Links, PublicationEndsOnTheLastOfABurstAndLeavesAnUnchangedFile) {
    const std::string file = fx.file("DdeServerSaleItem1.txt");
    // Forty separate actions, each a move that could publish, followed by the one to the last line
    // whose content must win.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(ed().run([this] { lines().next(); }));
        ASSERT_TRUE(ed().run([this] { lines().prior(); }));
    }
    ASSERT_TRUE(ed().run([this] { lines().last(); }));
    const std::string expected = "C001\r\n" + lines().field("TEMPPRODID").text() + "\r\n";
    EXPECT_EQ(published(file), expected);
    // Equal text cannot show whether the file was written again, so the inode number is compared:
    // a new file put in place of the old one would have another.
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    // Both moves are one action, so its end finds the same customer and product as its start.
    ASSERT_TRUE(ed().run([this] {
        lines().prior();
        lines().last();
    }));
    EXPECT_EQ(published(file), expected);
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
}

TEST_F(Links, BatchResaveStoresEveryBillAndReportsTheRefusedOne) {
    // Twenty bills besides the one of SetUp: one approved (re-saved all the same), one in a closed
    // period (refused).
    std::vector<std::string> bills = {id};
    // This bill is dated 20 February, before the 2008/02/21 entered in X_DAYPOS_MASTER below,
    // while the others come from the 27th. The entry must follow the save, or the bill could not
    // be stored at all.
    fx.clock.set(DateTime{2008, 2, 20, 9, 0, 0, 0});
    const std::string closed = saveNewBill();
    fx.clock.set(DateTime{2008, 2, 27, 9, 0, 0, 0});
    for (int i = 0; i < 19; ++i) bills.push_back(saveNewBill({{"P001", double(i + 1), 100}}));
    fx.sql().execute("UPDATE SAL_MASTER SET AGREE = 'Y' WHERE MASTERBILLID = :ID", {{"ID", bills[3]}});
    fx.sql().execute("INSERT INTO X_DAYPOS_MASTER (SAL_DATE) VALUES ('2008/02/21')");
    // A marker: a re-save overwrites CHG_DATE, so a row that still reads "old" was not saved.
    fx.sql().execute("UPDATE SAL_MASTER SET CHG_DATE = 'old'");
    reload();
    // Stands on a bill in the middle of the list, so the return to it cannot be mistaken for
    // ending on the first or last.
    ASSERT_TRUE(master().locate("MASTERBILLID", Value(bills[5])));
    fx.prompter.take();

    WindowScript windows;  // the progress window runs to its end
    windows.attach(fx.prompter);
    ASSERT_TRUE(ed().key("Ctrl+Alt+A"));

    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_MASTER WHERE CHG_DATE = 'old'"), 1);
    EXPECT_EQ(one("SELECT CHG_DATE FROM SAL_MASTER WHERE MASTERBILLID = :ID", {{"ID", closed}}), "old");
    EXPECT_EQ(one("SELECT AGREE FROM SAL_MASTER WHERE MASTERBILLID = :ID", {{"ID", bills[3]}}), "Y");
    EXPECT_NE(one("SELECT CHG_DATE FROM SAL_MASTER WHERE MASTERBILLID = :ID", {{"ID", bills[3]}}), "old");
    // The flag is shared editor state; left on, it would reach into the ordinary saves that
    // follow.
    EXPECT_FALSE(ed().shared.batchResave);
    EXPECT_EQ(master().state(), DataSetState::Browse);
    EXPECT_EQ(text("MASTERBILLID"), bills[5]) << "back on the bill that was current";
    ASSERT_FALSE(fx.prompter.shown.empty());
    EXPECT_EQ(fx.prompter.shown.back().kind, PromptKind::Message);
    EXPECT_EQ(fx.prompter.shown.back().text, "批次重新存檔完成.. 已存檔 20 筆, 未存檔 1 筆\n未存檔單據: " + closed);
}

namespace {

// Each right is taken away alone, so either one missing must be enough to refuse the batch.
class BatchResaveRight : public Links, public ::testing::WithParamInterface<const char*> {};

}  // namespace

TEST_P(BatchResaveRight, IsNeeded) {
    const char* right = GetParam();
    RecordSet& p = ed().Power;
    ASSERT_TRUE(p.locate("Form_name", Value("FormMorvel")));
    p.edit();
    // Changes the rights row the editor has in memory, so no reload is needed before the key.
    p.field(right).setInteger(0);
    p.post();
    fx.prompter.take();
    ASSERT_TRUE(ed().key("Ctrl+Alt+A"));
    EXPECT_TRUE(saw("權限不足...!")) << right;
}

INSTANTIATE_TEST_SUITE_P(Links, BatchResaveRight, ::testing::Values("S_EDIT", "S_POST"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(Links, BatchResaveStopsWhenCancelled) {
    saveNewBill();
    saveNewBill();
    fx.sql().execute("UPDATE SAL_MASTER SET CHG_DATE = 'old'");
    reload();
    fx.prompter.take();
    // The operator cancels after the first bill.
    fx.prompter.onWindow = [](Window& w) {
        w.step();
        w.click(transfer::msg::kResaveCancel);
        while (w.isOpen() && w.step()) {
        }
        return true;
    };
    ASSERT_TRUE(ed().key("Ctrl+Alt+A"));
    // Three bills exist, the one of SetUp and two more. One was re-saved, so two keep the marker.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_MASTER WHERE CHG_DATE = 'old'"), 2);
    // Bills not reached before the cancel do not count as refused, hence 0 and not 2.
    EXPECT_EQ(fx.prompter.shown.back().text, "批次重新存檔已取消.. 已存檔 1 筆, 未存檔 0 筆");
    EXPECT_FALSE(ed().shared.batchResave);
}
