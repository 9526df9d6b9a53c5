// The working folder made by `morvel init`, and the demo data in its database.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <set>

#include "demo/DemoData.h"
#include "entry/Editor.h"
#include "entry/WorkFolder.h"
#include "platform/db/Database.h"
#include "platform/files/DataPacket.h"
#include "platform/files/Ini.h"
#include "platform/recordset/RecordSet.h"
#include "support/FbServer.h"
#include "support/TestDb.h"

namespace morvel {
namespace {
namespace fs = std::filesystem;

/// The embedded engine takes its root and lock folder from the environment once per process, so
/// the process keeps one root of its own rather than that of the first folder a test removes.
void useProcessRoot() {
    // Ties the root folder's life to the process: the constructor fills it before any engine call
    // and the destructor takes it away at exit. `dir` is initialised before the constructor's body
    // runs, so the folder name is ready when the two calls need it.
    struct Root {
        std::string dir = test::makeTestDir("fbroot");
        Root() {
            // The root's files are written first, so that the folder is complete by the time the
            // engine is prepared on it.
            db::writeFirebirdRoot(dir);
            db::prepareEmbedded(dir);
        }
        ~Root() {
            // The error_code overload reports a failed removal instead of throwing; an exception
            // leaving a destructor would end the process.
            std::error_code ec;
            if (!test::keepTestDirs()) fs::remove_all(dir, ec);
        }
    };
    // A function-local static is built on the first call only, so both fixtures can call this
    // function in any order and the engine still sees one root.
    static Root root;
}

/// One demo folder for the whole suite: creating a database takes a while.
class DemoFolder : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. The process root has to come first, because
    // initWorkFolder creates an embedded database and so starts the engine.
    static void SetUpTestSuite() {
        useProcessRoot();
        // The work folder is a child of the test directory, which lets initWorkFolder make it
        // itself; teardown removes the parent and so both levels.
        dir_ = new std::string(test::makeTestDir("workfolder") + "/host");
        InitOptions o;
        o.demo = true;
        // The demo loader is handed over as a function. With `demo` set and no loader,
        // initWorkFolder refuses the options, as RefusesBadOptionsBeforeMakingAnything shows.
        o.demoLoader = &loadDemoData;
        o.userid = "U900";
        o.pdDepid = "D01";
        // LOWER_QTY and PROD_CODE are keys that have a default, while EXTRA_KEY has none and must
        // come out as one additional field. The tests of Quorvan.dat rely on exactly these three
        // values.
        o.settings = {{"LOWER_QTY", "2"}, {"PROD_CODE", "1"}, {"EXTRA_KEY", "x"}};
        // The one right withheld; rights not named here are expected to be granted, which the test
        // of Power.dat checks key by key.
        o.rights = {{"S_AGREE", 0}};
        initWorkFolder(*dir_, o);
    }
    static void TearDownTestSuite() {
        if (!test::keepTestDirs()) {
            std::error_code ec;
            // parent_path() drops the "/host" that setup appended, so the whole test directory
            // goes and not just the work folder in it.
            fs::remove_all(fs::path(*dir_).parent_path(), ec);
        }
        delete dir_;
        // Setup allocates a new string, so a repeated run of the suite starts again from null.
        dir_ = nullptr;
    }

    // Connects by way of the folder's own named connection rather than a path built here, so each
    // query of this suite also depends on that file leading to the right database.
    static std::unique_ptr<db::Connection> connect() {
        auto c = std::make_unique<db::Connection>("test", db::readNamedConnection(*dir_));
        c->open();
        return c;
    }
    /// Every row of a query, each value as text.
    static std::vector<std::vector<std::string>> rows(const std::string& sql) {
        // The connection is declared outside the loop because the query reads through it; the
        // query is destroyed at the end of the loop, before its connection.
        auto c = connect();
        std::vector<std::vector<std::string>> out;
        // eof() is tested before the first next(), as a query already stands on its first row. A
        // query without rows gives an empty list.
        for (auto q = c->query(sql); !q->eof(); q->next()) {
            std::vector<std::string> row;
            for (size_t i = 0; i < q->columns().size(); ++i) row.push_back(q->text(static_cast<int>(i)));
            out.push_back(std::move(row));
        }
        return out;
    }
    // For queries that return one number in one row, such as COUNT(*), which gives a row even for
    // an empty table. With no row at all, at(0) throws and the test fails instead of reading past
    // the end.
    static int64_t count(const std::string& sql) { return std::stoll(rows(sql).at(0).at(0)); }

    // Shared by the whole suite and set only between its setup and teardown. The tests only read
    // the folder and its database, so they may run in any order; one that wrote would change what
    // the others see.
    static std::string* dir_;
};
std::string* DemoFolder::dir_ = nullptr;

// U900 and D01 come from the options given in setup. Store S01 and warehouse 01 were not given, so
// these two lines pin the values that initWorkFolder fills in by itself.
TEST_F(DemoFolder, HoldsEverySettingsFileAndTheDatabase) {
    for (const char* name :
         {"Quorvan.ini", "Quorvan.dat", "Power.dat", "Bill.ini", "Tarvik", "morvel.fdb", "firebird/firebird.conf"})
        EXPECT_TRUE(fs::exists(fs::path(*dir_) / name)) << name;

    IniFile ini(*dir_ + "/Quorvan.ini");
    EXPECT_EQ(ini.readString("privite", "userid"), "U900");
    EXPECT_EQ(ini.readString("privite", "storeid"), "S01");
    EXPECT_EQ(ini.readString("privite", "stockid"), "01");
    EXPECT_EQ(ini.readString("privite", "PD_DEPID"), "D01");
    // Only the key's presence is checked here; its value is left open.
    EXPECT_TRUE(IniFile(*dir_ + "/Bill.ini").hasKey("FormMorvel", "PID_CLASS"));

    // The named connection names the embedded file relative to the folder and holds no password.
    IniFile tarvik(*dir_ + "/Tarvik");
    EXPECT_EQ(tarvik.readString("Tarvik", "Database"), "morvel.fdb");
    // Reading the connection joins the stored relative name to the absolute folder. The programs
    // thus get a full path, while the file itself stays valid when the folder is copied elsewhere.
    EXPECT_EQ(db::readNamedConnection(*dir_).database, (fs::absolute(*dir_) / "morvel.fdb").string());
    EXPECT_FALSE(tarvik.hasKey("Tarvik", "Password"));

    // The operator's own row overrides nothing; the warehouse list holds the operator's warehouse.
    EXPECT_EQ(rows("SELECT EMPLOYEE_ID, PD_DEPID, STOCK_ID, DEPART_ID FROM EMPLOYEE WHERE EMPLOYEE_ID = 'U900'"),
              (std::vector<std::vector<std::string>>{{"U900", "", "", ""}}));
    // Exactly one row: a missing warehouse and a duplicate one both fail. '01' is the stockid that
    // Quorvan.ini gives the operator.
    EXPECT_EQ(count("SELECT COUNT(*) FROM STOCK_ITEM WHERE STOCK_ID = '01'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SYS_FORMDATA"), 0);
}

// The packet holds a single record with one field per setting. Fields are compared with
// defaultQuorvanSettings() by position, so the order of that list is part of what is checked, and
// a key of the caller's own can only follow the defaults.
TEST_F(DemoFolder, QuorvanDatHoldsEveryKeyInOrderWithProdCodeAsInteger) {
    RecordSet set("Quorvan");
    loadDataPacket(set, *dir_ + "/Quorvan.dat");
    ASSERT_EQ(set.recordCount(), 1);
    const auto& defaults = defaultQuorvanSettings();
    // Asserted rather than expected, because the loop below reads fields by index and needs at
    // least as many fields as there are defaults.
    ASSERT_EQ(set.fieldCount(), static_cast<int>(defaults.size()) + 1);  // + EXTRA_KEY
    for (size_t i = 0; i < defaults.size(); ++i) {
        const Field& f = set.fieldAt(static_cast<int>(i));
        EXPECT_EQ(f.name(), defaults[i].first);
        // PROD_CODE alone is stored as an integer. The other defaults stay text even where they
        // look like numbers, such as "0.05" for TAX_SAL.
        EXPECT_EQ(f.type(), f.name() == "PROD_CODE" ? FieldType::Integer : FieldType::Text) << f.name();
    }
    // The first two values are the ones given in setup in place of the defaults; the next three
    // were not given and show the defaults themselves.
    EXPECT_EQ(set.field("PROD_CODE").integer(), 1);
    EXPECT_EQ(set.field("LOWER_QTY").text(), "2");
    EXPECT_EQ(set.field("AUTO_DEL_BUY").text(), "1");
    EXPECT_EQ(set.field("ITEMCOUNT_SHOW").text(), "1");
    EXPECT_EQ(set.field("TAX_SAL").text(), "0.05");
    EXPECT_EQ(set.field("EXTRA_KEY").text(), "x");
}

// Setup named only S_AGREE, with 0. A 1 under every other key of powerRightKeys() therefore shows
// that a right is granted when the options say nothing about it.
TEST_F(DemoFolder, PowerDatGrantsEveryRightUnlessWithheld) {
    RecordSet set("Power");
    loadDataPacket(set, *dir_ + "/Power.dat");
    ASSERT_EQ(set.recordCount(), 1);
    EXPECT_EQ(set.field("Form_name").text(), "FormMorvel");
    for (const std::string& key : powerRightKeys()) {
        EXPECT_EQ(set.field(key).type(), FieldType::Integer) << key;
        EXPECT_EQ(set.field(key).integer(), key == "S_AGREE" ? 0 : 1) << key;
    }
}

// Lower bounds, so that demo data can grow without a change here. They also give the next test its
// worth: a query for rows without a parent counts 0 on an empty table, and only these counts show
// that there are rows to look at.
TEST_F(DemoFolder, DemoDataHasItsCounts) {
    EXPECT_GE(count("SELECT COUNT(*) FROM PRODUCT"), 280);
    EXPECT_GE(count("SELECT COUNT(*) FROM PROD_SALE WHERE PACK_QTY > 1"), 50);
    EXPECT_GE(count("SELECT COUNT(*) FROM SAL_MASTER"), 30);
    EXPECT_GE(count("SELECT COUNT(*) FROM SAL_SUB"), 90);
    for (const char* table :
         {"CUSTOMER",      "STORE_QTY",        "STORY_SAL",       "ORDER_MASTER",    "ORDER_SUB",
          "RORDER_SUB",    "SALPROMOTION_SUB", "PSALE_SUB",       "PTSALE_SUB",      "POS_MASTERS",
          "POS_SUBS",      "EINVOICE_WORD",    "CUST_SRVINFO",    "CUST_PD_STOP",    "CUST_PDCLASS_DIS",
          "PROD_UNIT",     "ACC_DEPART",       "ACC_KIND",        "CARTER",          "PROJ_ITEM",
          "ADVBUY_SUB",    "ACC_MAIN",         "ACC_MAST",        "REC_SUB",         "SALBK_SUB",
          "INSTORAGE_SUB", "CIN_STOCKSUB",     "X_DAYPOS_MASTER", "X_DAYACC_MASTER", "TEMP_SALID",
          "POSTOSALE",     "CPETITION_MASTER"})
        EXPECT_GT(count(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
}

TEST_F(DemoFolder, EveryReferenceFindsItsRow) {
    // Each query counts the rows whose partner is missing. A null reference matches nothing and so
    // counts as missing too, except for CUST_IDAC, where null is allowed and filtered out. One
    // query looks from SAL_MASTER to SAL_SUB: a bill must have at least one line. POS_SUBS needs
    // both the date and the number to find its header.
    const char* orphans[] = {
        "SELECT COUNT(*) FROM SAL_SUB s WHERE NOT EXISTS (SELECT 1 FROM SAL_MASTER m WHERE m.MASTERBILLID = "
        "s.MASTERBILLID)",
        "SELECT COUNT(*) FROM SAL_SUB s WHERE NOT EXISTS (SELECT 1 FROM PRODUCT p WHERE p.PROD_ID = s.PROD_ID)",
        "SELECT COUNT(*) FROM SAL_MASTER m WHERE NOT EXISTS (SELECT 1 FROM CUSTOMER c WHERE c.CUST_ID = m.CUST_ID)",
        "SELECT COUNT(*) FROM SAL_MASTER m WHERE NOT EXISTS (SELECT 1 FROM EMPLOYEE e WHERE e.EMPLOYEE_ID = "
        "m.SALES_ID)",
        "SELECT COUNT(*) FROM SAL_MASTER m WHERE NOT EXISTS (SELECT 1 FROM SAL_SUB s WHERE s.MASTERBILLID = "
        "m.MASTERBILLID)",
        "SELECT COUNT(*) FROM PROD_SALE s WHERE NOT EXISTS (SELECT 1 FROM PRODUCT p WHERE p.PROD_ID = s.PROD_ID)",
        "SELECT COUNT(*) FROM STORE_QTY q WHERE NOT EXISTS (SELECT 1 FROM PRODUCT p WHERE p.PROD_ID = q.PROD_ID)",
        "SELECT COUNT(*) FROM STORE_QTY q WHERE NOT EXISTS (SELECT 1 FROM STOCK_ITEM s WHERE s.STOCK_ID = q.STOCK_ID)",
        "SELECT COUNT(*) FROM ORDER_SUB s WHERE NOT EXISTS (SELECT 1 FROM ORDER_MASTER m WHERE m.MASTERBILLID = "
        "s.MASTERBILLID)",
        "SELECT COUNT(*) FROM ORDER_SUB s WHERE NOT EXISTS (SELECT 1 FROM PRODUCT p WHERE p.PROD_ID = s.TEMPPRODID)",
        "SELECT COUNT(*) FROM RORDER_SUB s WHERE NOT EXISTS (SELECT 1 FROM RORDER_MASTER m WHERE m.MASTERBILLID = "
        "s.MASTERBILLID)",
        "SELECT COUNT(*) FROM SALPROMOTION_SUB s WHERE NOT EXISTS (SELECT 1 FROM SALPROMOTION_MASTER m WHERE "
        "m.MASTERBILLID = s.MASTERBILLID)",
        "SELECT COUNT(*) FROM PSALE_SUB s WHERE NOT EXISTS (SELECT 1 FROM PSALE_MASTER m WHERE m.MASTERBILLID = "
        "s.MASTERBILLID)",
        "SELECT COUNT(*) FROM POS_SUBS s WHERE NOT EXISTS (SELECT 1 FROM POS_MASTERS m WHERE m.SAL_DATE = s.SAL_DATE "
        "AND m.SAL_NO = s.SAL_NO)",
        "SELECT COUNT(*) FROM CUST_PD_STOP s WHERE NOT EXISTS (SELECT 1 FROM PRODUCT p WHERE p.PROD_ID = s.PROD_ID)",
        "SELECT COUNT(*) FROM ACC_MAST a WHERE NOT EXISTS (SELECT 1 FROM ACC_MAIN m WHERE m.MASTERBILLID = "
        "a.MASTERBILLID)",
        "SELECT COUNT(*) FROM REC_SUB r WHERE NOT EXISTS (SELECT 1 FROM SAL_MASTER m WHERE m.MASTERBILLID = "
        "r.TRAN_BILLID)",
        "SELECT COUNT(*) FROM CUSTOMER c WHERE c.CUST_IDAC IS NOT NULL AND NOT EXISTS (SELECT 1 FROM CUSTOMER h WHERE "
        "h.CUST_ID = c.CUST_IDAC)",
    };
    // The query itself is the failure message, since the count alone would not tell which
    // reference is broken.
    for (const char* sql : orphans) EXPECT_EQ(count(sql), 0) << sql;
}

TEST_F(DemoFolder, EveryCodeAProductCanBeTypedAsIsUnique) {
    // A scanned code must name one product and one unit: second codes, barcodes, pack barcodes
    // and sale barcodes never repeat, within a column or across them.
    auto codes = rows(
        "SELECT PROD_ID FROM PRODUCT UNION ALL SELECT PROD_ID2 FROM PRODUCT UNION ALL "
        "SELECT PROD_BARCODE FROM PRODUCT UNION ALL SELECT PACK1_BARCODE FROM PRODUCT WHERE PACK1_BARCODE IS NOT NULL "
        "UNION ALL SELECT PACK2_BARCODE FROM PRODUCT WHERE PACK2_BARCODE IS NOT NULL UNION ALL "
        "SELECT SAL_BARCODE FROM PROD_SALE");
    // The query joins its columns with UNION ALL because a plain UNION drops duplicates, and then
    // no repeat could ever reach this set.
    std::set<std::string> seen;
    for (const auto& r : codes) {
        // Only the two pack barcodes may be missing, and the query leaves out their nulls. A blank
        // in one of the other four columns fails here.
        EXPECT_FALSE(r[0].empty());
        // insert() returns false in `second` when the code is already held, whether it came from
        // the same column or another. A product whose second code equals its own PROD_ID would
        // fail as well.
        EXPECT_TRUE(seen.insert(r[0]).second) << "repeated code " << r[0];
    }
}

TEST_F(DemoFolder, CustomersCoverEveryPricingRuleTaxKindAndStanding) {
    // Counting distinct values means that many customers sharing one flag cannot make up for a
    // missing one: '0' to '8' must all occur to reach 9, and likewise '0' to '3' to reach 4.
    EXPECT_EQ(count("SELECT COUNT(DISTINCT PRICE_FLAG) FROM CUSTOMER WHERE PRICE_FLAG BETWEEN '0' AND '8'"), 9);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT TAX_KIND) FROM CUSTOMER WHERE TAX_KIND BETWEEN '0' AND '3'"), 4);
    // STATE 'True' is what makes the customer box refuse a customer as stopped, so the demo data
    // needs at least one such row to show it.
    EXPECT_GE(count("SELECT COUNT(*) FROM CUSTOMER WHERE STATE = 'True'"), 1);
    // Overdue on 2008/02/27 and on any later day: an unpaid bill older than the payment term.
    EXPECT_GE(count("SELECT COUNT(*) FROM CUSTOMER c WHERE c.ACC_LIMIT_DAY > 0 AND EXISTS (SELECT 1 FROM SAL_MASTER m "
                    "WHERE m.CUST_ID = c.CUST_ID AND m.SURPLUS > 0 AND m.ACC_DATE <= '2008/01/28')"),
              1);
    // Customers priced by class discount or fixed profit have class terms.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CUSTOMER c WHERE c.PRICE_FLAG IN ('2', '4') AND NOT EXISTS "
                    "(SELECT 1 FROM CUST_PDCLASS_DIS d WHERE d.CUST_ID = c.CUST_ID)"),
              0);
    // Products carry the tax kind as a word, here "tax-free", whereas customers carry it as a
    // digit.
    EXPECT_GE(count("SELECT COUNT(*) FROM PRODUCT WHERE TAX_KIND = '免稅'"), 5);
}

TEST_F(DemoFolder, SavedBillsAreNumberedAndTotalledAsTheEditorWould) {
    // Numbers: "S" + the bill date's digits + four digits, below the date's counter.
    for (const auto& r : rows("SELECT m.MASTERBILLID, m.BILL_DATE, t.LAST_ID FROM SAL_MASTER m "
                              "LEFT JOIN TEMP_SALID t ON t.BILL_DATE = m.BILL_DATE")) {
        const std::string& id = r[0];
        const std::string& date = r[1];
        // Asserted before the number is cut up: substr(9) throws when the text is shorter than
        // nine characters, and stoi needs digits to read.
        ASSERT_EQ(id.size(), 13u) << id;
        // The three pieces skip the slashes of the date. A bill of 2008/02/27 must start with
        // "S20080227", nine characters, which the four-digit number brings to 13.
        EXPECT_EQ(id.substr(0, 9), "S" + date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2)) << id;
        // The LEFT JOIN keeps a bill whose date has no counter and shows it with an empty LAST_ID;
        // an inner join would drop the row and hide the gap.
        ASSERT_FALSE(r[2].empty()) << "no counter for " << date;
        // The counter stands above every number already used. For a bill S200802270003, LAST_ID
        // must be at least 4, so that the next bill of that date does not repeat a number.
        EXPECT_LT(std::stoi(id.substr(9)), std::stoi(r[2])) << id;
    }
    // Header totals: money = tax-free + subtotal + tax; unpaid = money - received now; lines carry
    // the header's customer, date and number.
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM SAL_MASTER WHERE ABS(TOTAL_MONEY - TFREE_AMT - TOTAL_AMT - TOTAL_TAX) > 0.001"), 0);
    // The margin of a thousandth lets tiny arithmetic differences pass while a difference of a
    // cent still fails.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_MASTER WHERE ABS(TOTAL_MONEY - NOW_REC - SURPLUS) > 0.001"), 0);
    // A line without a header drops out of this join and is not counted here;
    // EveryReferenceFindsItsRow catches that case.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_SUB s JOIN SAL_MASTER m ON m.MASTERBILLID = s.MASTERBILLID "
                    "WHERE s.CUST_ID <> m.CUST_ID OR s.BILL_DATE <> m.BILL_DATE"),
              0);
    // Each line's share of the tax and of the total is rounded and the shares never exceed them:
    // what rounding leaves over stays with no line, less than one unit a line (tax-free lines and
    // tax-included prices alike).
    const std::pair<const char*, const char*> shares[] = {{"TOTAL_MONEY", "TAMT"}, {"TOTAL_TAX", "TAX_PLUS"}};
    // Bounds the leftover by the number of lines. For a bill of three lines it must lie between
    // -0.001 and 3 - 0.999 = 2.001, so 0, 1 or 2 whole units pass and 3 fails. The lower bound is
    // what keeps the shares from adding up to more than the header's amount.
    for (const auto& [total, share] : shares)
        EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM SAL_MASTER m WHERE m.") + total + " - (SELECT SUM(" + share +
                        ") FROM SAL_SUB s WHERE s.MASTERBILLID = m.MASTERBILLID) NOT BETWEEN -0.001 AND "
                        "(SELECT COUNT(*) FROM SAL_SUB s WHERE s.MASTERBILLID = m.MASTERBILLID) - 0.999"),
                  0)
            << share;
}

// The closings are fixed dates that the bills are laid around. Moving a closing date or the bills'
// dates in the demo data can leave too few bills open, which the last check here guards.
TEST_F(DemoFolder, ClosedPeriodsEndBeforeTheOpenDemoBills) {
    EXPECT_EQ(rows("SELECT MAX(SAL_DATE) FROM X_DAYPOS_MASTER").at(0).at(0), "2008/01/15");
    EXPECT_EQ(rows("SELECT MAX(SAL_DATE) FROM X_DAYACC_MASTER").at(0).at(0), "2008/01/10");
    // The closing date is part of a table's name, so it is read from Firebird's table list.
    // "BKDEP" has five letters and SQL counts from 1, so the date starts at 6: BKDEP20071231 gives
    // 20071231. MAX finds the latest, since dates written year first sort in date order.
    EXPECT_EQ(rows("SELECT SUBSTRING(MAX(RDB$RELATION_NAME) FROM 6 FOR 8) FROM RDB$RELATIONS "
                   "WHERE RDB$RELATION_NAME LIKE 'BKDEP%'")
                  .at(0)
                  .at(0),
              "20071231");
    // The same with a prefix of eight characters, so the date starts at 9. In LIKE the underscore
    // stands for any one character, not just for itself.
    EXPECT_EQ(rows("SELECT SUBSTRING(MAX(RDB$RELATION_NAME) FROM 9 FOR 8) FROM RDB$RELATIONS "
                   "WHERE RDB$RELATION_NAME LIKE 'TEMPDEP_%'")
                  .at(0)
                  .at(0),
              "20071231");
    // 2008/01/15 is the later of the two day closings above, so a bill after it lies outside both.
    EXPECT_GE(count("SELECT COUNT(*) FROM SAL_MASTER WHERE BILL_DATE > '2008/01/15'"), 20);
}

// Exactly one range may hold a date: none would leave a bill without an invoice number to take,
// and two would leave the choice open. Both ends count as inside. The date in 2026 lies far behind
// the demo bills and checks that the ranges go on after them.
TEST_F(DemoFolder, InvoiceRangesCoverTheDemoPeriodAndLater) {
    for (const char* date : {"2008/02/27", "2008/03/15", "2026/06/30"})
        EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM EINVOICE_WORD WHERE MCH_NO = 'ZZZZ' AND STATE = 'B' AND "
                                    "INI_DATE <= '") +
                        date + "' AND END_DATE >= '" + date + "'"),
                  1)
            << date;
}

// For tests that call initWorkFolder themselves, with options or folders of their own. Each test
// works below a base directory of its own, so what one leaves behind cannot reach another.
class WorkFolderInit : public ::testing::Test {
protected:
    // Called here too because this suite may run without DemoFolder, or before it; a further call
    // changes nothing.
    void SetUp() override { useProcessRoot(); }
    void TearDown() override {
        if (!base_.empty() && !test::keepTestDirs()) {
            std::error_code ec;
            fs::remove_all(base_, ec);
        }
    }
    // Runs anew with each test's fixture object, before SetUp.
    std::string base_ = test::makeTestDir("workfolder-init");
};

TEST_F(WorkFolderInit, RefusesAFolderThatIsNotEmptyAndLeavesItAlone) {
    const std::string dir = base_ + "/host";
    fs::create_directories(dir);
    // The stream is a temporary that closes at the end of this statement, so the content is on
    // disk before initWorkFolder looks at the folder.
    std::ofstream(dir + "/Quorvan.ini") << "[privite]\nuserid=B002\n";
    try {
        initWorkFolder(dir, InitOptions{});
        // Reached only when nothing was thrown. An exception of another type is not caught below
        // and fails the test as well.
        FAIL() << "init accepted a folder that is not empty";
    } catch (const WorkFolderError& e) {
        // WorkFolderError is also thrown for bad options, so the text is checked to make sure that
        // this refusal is about the folder.
        EXPECT_NE(std::string(e.what()).find("is not empty"), std::string::npos) << e.what();
    }
    EXPECT_EQ(IniFile(dir + "/Quorvan.ini").readString("privite", "userid"), "B002");
    // Counts the folder's entries, a default-built iterator being the end. One entry means that
    // nothing was added beside the file put there above.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// Each case spoils one thing and leaves the rest of the options at their defaults, so the refusal
// can only come from that one thing.
TEST_F(WorkFolderInit, RefusesBadOptionsBeforeMakingAnything) {
    struct Case {
        const char* name;
        InitOptions o;
    };
    std::vector<Case> cases(3);
    cases[0].name = "unknown right";
    cases[0].o.rights = {{"S_FLY", 1}};
    cases[1].name = "PROD_CODE not a number";
    cases[1].o.settings = {{"PROD_CODE", "x"}};
    cases[2].name = "demo data without the program's loader";
    // demoLoader stays unset, which is the whole of this case.
    cases[2].o.demo = true;
    for (const Case& c : cases) {
        EXPECT_THROW(initWorkFolder(base_ + "/host", c.o), WorkFolderError) << c.name;
        // The folder itself must be absent, not merely empty. This also gives the next case a
        // fresh start, as all cases use the same path.
        EXPECT_FALSE(fs::exists(base_ + "/host")) << c.name;
    }
}

TEST_F(WorkFolderInit, FailureAfterStartingTakesBackWhatItMade) {
    // Nothing listens on port 1: the server database cannot be made after the folder's files are.
    const std::string dir = base_ + "/host";
    // The folder exists before the call, so taking back covers its contents but not the folder:
    // is_empty() throws for a path that is gone.
    fs::create_directories(dir);
    InitOptions o;
    o.server = "127.0.0.1/1:/nowhere/morvel.fdb";
    // Any exception will do, because the failure comes from connecting to the server and not from
    // a check of the options.
    EXPECT_THROW(initWorkFolder(dir, o), std::exception);
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(WorkFolderInit, FoldersOfOneProcessHaveDatabasesOfTheirOwn) {
    // Later folders of a process start from a copy of the first fresh database: each must still
    // start empty and stay apart from the others.
    InitOptions first;
    // The folder with demo data is made first on purpose. Had its data or operator got into the
    // database that later folders start from, the second folder would show products and B001.
    first.demo = true;
    first.demoLoader = &loadDemoData;
    first.userid = "B001";
    InitOptions second;
    second.userid = "B002";
    initWorkFolder(base_ + "/one", first);
    initWorkFolder(base_ + "/two", second);
    auto employees = [](const std::string& dir) {
        db::Connection c("test", db::readNamedConnection(dir));
        c.open();
        std::set<std::string> ids;
        for (auto q = c.query("SELECT EMPLOYEE_ID FROM EMPLOYEE"); !q->eof(); q->next()) ids.insert(q->text(0));
        // FIRST 1 stops after one row, as only the existence of a product matters.
        const bool hasProducts = !c.query("SELECT FIRST 1 PROD_ID FROM PRODUCT")->eof();
        return std::make_pair(ids, hasProducts);
    };
    auto [oneIds, oneProducts] = employees(base_ + "/one");
    auto [twoIds, twoProducts] = employees(base_ + "/two");
    // The demo folder is checked for single names, which leaves room for employees that come with
    // the demo data. The plain folder is compared as a whole set: its operator and nobody else.
    EXPECT_TRUE(oneIds.count("B001"));
    EXPECT_FALSE(oneIds.count("B002"));
    EXPECT_TRUE(oneProducts);
    EXPECT_EQ(twoIds, std::set<std::string>{"B002"});
    EXPECT_FALSE(twoProducts);
}

TEST_F(WorkFolderInit, CopiedFolderIsAnInstallationOfItsOwn) {
    const std::string original = base_ + "/original", copy = base_ + "/copy";
    InitOptions o;
    o.userid = "B001";
    initWorkFolder(original, o);
    // The recursive option brings the firebird subfolder along, and copy_symlinks copies a link as
    // a link instead of the file it points to.
    fs::copy(original, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    EXPECT_EQ(db::readNamedConnection(copy).database, (fs::absolute(copy) / "morvel.fdb").string());

    {
        // Written through the copy as the editor writes: its write connection on the copy's folder.
        ScriptedPrompter prompter;
        FixedClock clock(DateTime{2008, 2, 27, 10, 11, 12, 345});
        RecordingLauncher launcher;
        // The prompter, clock and launcher are declared before the editor that uses them and so
        // outlive it. The block ends the editor before the two databases are read back.
        Editor ed(copy, prompter, clock, launcher);
        ed.write().execute("INSERT INTO EMPLOYEE (EMPLOYEE_ID, EMPLOYEE_NAME) VALUES ('C002', 'copy')");
    }
    auto employees = [](const std::string& dir) {
        db::Connection c("test", db::readNamedConnection(dir));
        std::set<std::string> ids;
        for (auto q = c.query("SELECT EMPLOYEE_ID FROM EMPLOYEE"); !q->eof(); q->next()) ids.insert(q->text(0));
        return ids;
    };
    // B001 came along with the copied file and C002 was written afterwards. If both folders led to
    // one database, C002 would also turn up in the original.
    EXPECT_EQ(employees(copy), (std::set<std::string>{"B001", "C002"}));
    EXPECT_EQ(employees(original), std::set<std::string>{"B001"}) << "the original is untouched";

    // A folder named by a relative path resolves its database against that folder all the same.
    const fs::path cwd = fs::current_path();
    // The current folder belongs to the whole process, so it is put back before the result is
    // checked. The path must be resolved during the call itself, while `base_` is current.
    fs::current_path(base_);
    const std::string relative = db::readNamedConnection("copy").database;
    fs::current_path(cwd);
    EXPECT_EQ(relative, (fs::path(base_) / "copy" / "morvel.fdb").string());
}

TEST_F(WorkFolderInit, ServerFolderPointsAtTheServerAndKeepsNoPassword) {
    test::FbServer& server = test::FbServer::shared();
    // The process number keeps the names apart when several test processes create databases in the
    // server's folder.
    const std::string address = server.address(server.dir() + "/workfolder-" + std::to_string(::getpid()) + ".fdb");
    // The server's user and password reach the programs through the environment only.
    struct Env {
        // Must be set before initWorkFolder runs, since neither the options nor the files it
        // writes carry a password.
        Env(const std::string& user, const std::string& password) {
            ::setenv("ISC_USER", user.c_str(), 1);
            ::setenv("ISC_PASSWORD", password.c_str(), 1);
        }
        // Runs at the end of the test, after the connection declared later is gone, so tests that
        // follow do not find the server's user in their environment.
        ~Env() {
            ::unsetenv("ISC_USER");
            ::unsetenv("ISC_PASSWORD");
        }
    } env(server.user(), server.password());
    const std::string dir = base_ + "/host";
    InitOptions o;
    o.server = address;
    o.userid = "B002";
    initWorkFolder(dir, o);

    IniFile tarvik(dir + "/Tarvik");
    // A server address is stored exactly as given, unlike the embedded database, which is stored
    // as a name relative to the folder.
    EXPECT_EQ(tarvik.readString("Tarvik", "Database"), address);
    EXPECT_FALSE(tarvik.hasKey("Tarvik", "Password"));
    EXPECT_FALSE(fs::exists(dir + "/morvel.fdb"));
    // The folder's file supplies the address, and the user and password come from the environment
    // set above.
    db::Connection c("test", db::readNamedConnection(dir));
    c.open();
    auto q = c.query("SELECT EMPLOYEE_ID FROM EMPLOYEE");
    // Asserted because reading a field needs a row. Without demo data the operator's row is the
    // one to expect.
    ASSERT_FALSE(q->eof());
    EXPECT_EQ(q->text("EMPLOYEE_ID"), "B002");
    c.close();
}

}  // namespace
}  // namespace morvel
