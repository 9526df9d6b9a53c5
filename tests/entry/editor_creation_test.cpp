// The editor's creation steps: settings from each source, defaults and fallbacks, the EMPLOYEE
// override, missing files, form registration, display formats, the accounting link and the grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "EntryTestUtil.h"
#include "entry/ControlNames.h"
#include "entry/messages.h"
#include "platform/files/Ini.h"
#include "support/EditorFixture.h"
#include "support/RowNames.h"

using namespace morvel;
using namespace morvel::test;

namespace {

InitOptions withSettings(std::map<std::string, std::string> s) {
    InitOptions o;
    o.settings = std::move(s);
    return o;
}

// Runs creation and hands back the text of its exception. When creation succeeds, the fixed text
// returned contains no file or key name, so callers that search the result fail and print it.
std::string creationError(EditorFixture& f) {
    try {
        f.create();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace

// Every source gets a value that differs from the usual default, so a setting that was not read
// shows up. All files and rows must be in place before create(), which is when they are read.
TEST(EditorCreation, ReadsSettingsFromIniDatAndBillIni) {
    InitOptions o = withSettings({{"SAL_WORD", "S"}, {"SAL_ID", "2"}, {"TAX_SAL", "0.05"}, {"ACC_SALIN", "4101"},
                                  {"DEP_NO", "AC9"}, {"LOWER_QTY", "2"}, {"PROD_CODE", "1"}});
    o.userid = "A001";
    o.storeid = "S07";
    o.pdDepid = "D5";
    EditorFixture f(o);
    IniFile bill(f.file("Bill.ini"));
    bill.writeInteger("FormMorvel", "PID_CLASS", 2);
    bill.writeInteger("FormMorvel", "VIEW_MODE", 1);
    bill.writeBool("FormMorvel", "title_check", true);
    bill.writeBool("FormMorvel", "post_insert", true);
    // The values reach the file that create() reads only once save() has run.
    bill.save();
    // Blanked so that the employee's row overrides nothing: otherwise its values could replace D5,
    // the warehouse 01 and AC9, which are expected below from the other sources.
    f.sql().execute("update EMPLOYEE set PD_DEPID = '', STOCK_ID = '', DEPART_ID = '' where EMPLOYEE_ID = 'A001'");

    f.create();
    const Settings& s = f.ed().settings;
    EXPECT_EQ(s.userid, "A001");
    EXPECT_EQ(s.storeid, "S07");
    EXPECT_EQ(s.stockid, "01");
    EXPECT_EQ(s.PD_DEPID, "D5");
    EXPECT_EQ(s.SAL_WORD, "S");
    EXPECT_EQ(s.SAL_ID, 2);
    EXPECT_DOUBLE_EQ(s.TAX_SAL, 0.05);
    EXPECT_EQ(s.ACC_SALIN, "4101");
    EXPECT_EQ(s.DEP_NO, "AC9");
    EXPECT_EQ(s.LOWER_QTY, 2);
    EXPECT_EQ(s.PROD_CODE, 1);
    const Preferences& p = f.ed().prefs;
    EXPECT_EQ(p.PID_CLASS, 2);
    EXPECT_EQ(p.VIEW_MODE, 1);
    EXPECT_TRUE(p.title_check);
    EXPECT_TRUE(p.post_insert);
    // The boxes on the window must start out showing the loaded preferences, because closing
    // writes the preferences back from these boxes.
    EXPECT_EQ(f.ed().controls.at(ctl::PidClass).index, 2);
    EXPECT_EQ(f.ed().controls.at(ctl::ViewMode).index, 1);
    EXPECT_TRUE(f.ed().controls.at(ctl::TitleLock).checked);
    EXPECT_TRUE(f.ed().controls.at(ctl::PostInsert).checked);
}

TEST(EditorCreation, DatValuesFallBackToTheirDefaults) {
    struct Case {
        const char* key;
        const char* text;
        // A pointer to the member, so one loop can check a different setting in each row through
        // settings.*c.member.
        int Settings::*member;
        int expected;
    };
    // Text that is empty or no number gives the setting's own default, which is 1 for
    // ITEMCOUNT_SHOW and AUTO_DEL_BUY and 0 for the others here. A written 0 is a value and not a
    // missing one: AUTO_DEL_BUY "no" gives 1 but "0" gives 0. Blanks around a number are ignored,
    // so " 3 " is 3.
    const Case cases[] = {
        {"ITEMCOUNT_SHOW", "", &Settings::ITEMCOUNT_SHOW, 1},
        {"ITEMCOUNT_SHOW", "0", &Settings::ITEMCOUNT_SHOW, 0},
        {"AUTO_DEL_BUY", "", &Settings::AUTO_DEL_BUY, 1},
        {"AUTO_DEL_BUY", "no", &Settings::AUTO_DEL_BUY, 1},
        {"AUTO_DEL_BUY", "0", &Settings::AUTO_DEL_BUY, 0},
        {"BOX_SHOW", "x", &Settings::BOX_SHOW, 0},
        {"QTY_DOT", "", &Settings::QTY_DOT, 0},
        {"TAX_DOT", " 3 ", &Settings::TAX_DOT, 3},
        {"CUST_SHARED", " 1 ", &Settings::CUST_SHARED, 1},
        {"CUST_SHARED", "all", &Settings::CUST_SHARED, 0},
        {"SAL_ID", "abc", &Settings::SAL_ID, 0},
    };
    EditorFixture f;
    for (const auto& c : cases) {
        rewritePacket(f.file("Quorvan.dat"), {{c.key, c.text}});
        // Creation runs again on the same fixture after each rewrite and must take the new file
        // contents. The editor is fetched through f.ed() after each run and not kept in a
        // reference across them.
        f.create();
        EXPECT_EQ(f.ed().settings.*c.member, c.expected) << c.key << " = '" << c.text << "'";
    }
}

// Settings that price every bill take no silent fallback: a malformed value ends creation naming
// the file, the key and the value.
struct MoneySettingCase {
    const char* name;
    const char* key;
    const char* text;
};

class MalformedMoneySetting : public ::testing::TestWithParam<MoneySettingCase> {};

// The message must hold the full path, the key and the value between double quotes, for example
// "5%". If creation went through, creationError returns its fixed text and all three searches
// fail.
TEST_P(MalformedMoneySetting, EndsCreationNamingFileKeyAndValue) {
    const auto& c = GetParam();
    EditorFixture f;
    rewritePacket(f.file("Quorvan.dat"), {{c.key, c.text}});
    const std::string err = creationError(f);
    EXPECT_NE(err.find(f.file("Quorvan.dat")), std::string::npos) << err;
    EXPECT_NE(err.find(c.key), std::string::npos) << err;
    EXPECT_NE(err.find(std::string("\"") + c.text + "\""), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MalformedMoneySetting,
    ::testing::Values(MoneySettingCase{"TaxWithComma", "TAX_SAL", "0,05"},
                      MoneySettingCase{"TaxInPercent", "TAX_SAL", "5%"},
                      MoneySettingCase{"TaxAsWord", "TAX_SAL", "abc"},
                      MoneySettingCase{"TaxNotANumber", "TAX_SAL", "nan"},
                      MoneySettingCase{"TaxInfinite", "TAX_SAL", "inf"},
                      MoneySettingCase{"TaxNegative", "TAX_SAL", "-0.5"},
                      MoneySettingCase{"TaxAboveOne", "TAX_SAL", "5"},
                      MoneySettingCase{"QuantityDecimalsFraction", "QTY_DOT", "2.5"},
                      MoneySettingCase{"PriceDecimalsNegative", "PRICE_DOT", "-1"},
                      MoneySettingCase{"TotalDecimalsSeven", "TOTAL_DOT", "7"},
                      MoneySettingCase{"TaxDecimalsWord", "TAX_DOT", "two"}),
    test::ByName());

// The accepted ends of the ranges whose far sides are refused above: a rate of 1 passes where 5
// does not, and decimals of 0 and 6 pass where -1 and 7 do not. Blanks around the number and a
// leading plus sign are allowed.
TEST(EditorCreation, MoneySettingsAtTheirLimitsAreTaken) {
    EditorFixture f(withSettings({{"TAX_SAL", " 1 "}, {"QTY_DOT", "6"}, {"PRICE_DOT", "0"}, {"TOTAL_DOT", ""},
                                  {"TAX_DOT", "+2"}}));
    f.create();
    const Settings& s = f.ed().settings;
    EXPECT_DOUBLE_EQ(s.TAX_SAL, 1);
    EXPECT_EQ(s.QTY_DOT, 6);
    EXPECT_EQ(s.PRICE_DOT, 0);
    EXPECT_EQ(s.TOTAL_DOT, 0) << "an empty value keeps its default";
    EXPECT_EQ(s.TAX_DOT, 2);
}

// The limit is that of the database column the value will be stored in, counted in characters. A
// value that is too long ends creation with the file and key named, so it does not first surface
// when a bill is saved.
TEST(EditorCreation, IniValueLongerThanItsColumnIsNamed) {
    struct Case {
        const char* key;
        std::string value;
    };
    std::string wide;
    // Eleven characters of three bytes each, 33 bytes in all: one character more than the column
    // of ten takes.
    for (int i = 0; i < 11; ++i) wide += "銷";
    for (const Case& c : {Case{"userid", std::string(10000, 'A')}, Case{"storeid", "S0123456789"},
                          Case{"stockid", wide}, Case{"PD_DEPID", "D0123456789"}}) {
        SCOPED_TRACE(c.key);
        EditorFixture f;
        IniFile ini(f.file("Quorvan.ini"));
        ini.writeString("privite", c.key, c.value);
        ini.save();
        const std::string err = creationError(f);
        // Only the first 300 bytes go into the failure text, so a message that did repeat the
        // 10000 letters would not flood the log.
        EXPECT_NE(err.find(f.file("Quorvan.ini")), std::string::npos) << c.key << ": " << err.substr(0, 300);
        EXPECT_NE(err.find(c.key), std::string::npos) << err.substr(0, 300);
        // The bound has room for the path and the key but not for the 10000 letters of the userid
        // case.
        EXPECT_LT(err.size(), 400u) << "the value itself is not repeated";
    }
    // The same for the texts of Quorvan.dat that go into a bill.
    for (const Case& c : {Case{"DEP_NO", "AC012345678"}, Case{"ACC_SALIN", std::string(21, '4')}}) {
        SCOPED_TRACE(c.key);
        EditorFixture f;
        // DEP_NO gets 11 characters and ACC_SALIN 21, and both must be refused.
        rewritePacket(f.file("Quorvan.dat"), {{c.key, c.value}});
        const std::string err = creationError(f);
        EXPECT_NE(err.find(f.file("Quorvan.dat")), std::string::npos) << c.key << ": " << err;
        EXPECT_NE(err.find(c.key), std::string::npos) << err;
    }
    // Ten characters of three bytes each fill a column of ten characters exactly.
    EditorFixture f;
    IniFile ini(f.file("Quorvan.ini"));
    // substr counts bytes, so 3 removes exactly the first character and leaves 30 bytes. Another
    // offset that is no multiple of three would cut a character in half. A limit counted in bytes
    // would refuse this value.
    ini.writeString("privite", "storeid", wide.substr(3));
    ini.save();
    f.create();
    EXPECT_EQ(f.ed().settings.storeid, wide.substr(3));
}

// An empty rate means no tax and lets creation go on, unlike a malformed one such as "abc", which
// ends it.
TEST(EditorCreation, TaxRateIsZeroWhenEmpty) {
    EditorFixture f(withSettings({{"TAX_SAL", ""}}));
    f.create();
    EXPECT_EQ(f.ed().settings.TAX_SAL, 0);
}

// Each of the three columns is judged by itself: PD_DEPID turns D1 into D2, DEPART_ID turns DEP_NO
// from AC1 into AC2, and the empty STOCK_ID leaves 01 alone.
TEST(EditorCreation, EmployeeRowOverridesOnlyItsNonEmptyValues) {
    InitOptions o = withSettings({{"DEP_NO", "AC1"}});
    o.userid = "O'Neil";  // bound as a value, never pasted into the statement
    o.stockid = "01";
    o.pdDepid = "D1";
    EditorFixture f(o);
    // The apostrophe in the name would end a quoted literal early, so both this update and the
    // editor's own lookup depend on the parameter.
    f.sql().execute("update EMPLOYEE set PD_DEPID = 'D2', STOCK_ID = '', DEPART_ID = 'AC2' where EMPLOYEE_ID = :ID",
                    {{"ID", Value("O'Neil")}});
    f.create();
    EXPECT_EQ(f.ed().settings.PD_DEPID, "D2");
    EXPECT_EQ(f.ed().settings.stockid, "01") << "an empty STOCK_ID keeps the warehouse of Quorvan.ini";
    EXPECT_EQ(f.ed().settings.DEP_NO, "AC2");
}

TEST(EditorCreation, WithoutEmployeeRowTheIniValuesStay) {
    InitOptions o;
    o.pdDepid = "D1";
    EditorFixture f(o);
    // With the table empty the lookup finds no row, which must count as nothing to override and
    // not as an error.
    f.sql().execute("delete from EMPLOYEE");
    f.create();
    EXPECT_EQ(f.ed().settings.PD_DEPID, "D1");
    EXPECT_EQ(f.ed().settings.stockid, "01");
}

// Each block has a fixture of its own, so the damage done to one working folder does not reach the
// next case.
TEST(EditorCreation, MissingSettingsFilesEndCreationNamingTheFile) {
    {
        EditorFixture f;
        std::filesystem::remove(f.file("Quorvan.dat"));
        EXPECT_NE(creationError(f).find("Quorvan.dat"), std::string::npos);
    }
    {
        EditorFixture f;
        rewritePacket(f.file("Quorvan.dat"), {}, "SALCHKUD");
        std::string err = creationError(f);
        // Both the file and the field have to be named: the file is there and readable, and only
        // the field tells the operator what is wrong with it.
        EXPECT_NE(err.find("Quorvan.dat"), std::string::npos) << err;
        EXPECT_NE(err.find("SALCHKUD"), std::string::npos) << err;
    }
    {
        // PROD_CODE is read as an integer field: text that is no number ends creation too.
        EditorFixture f;
        rewritePacket(f.file("Quorvan.dat"), {{"PROD_CODE", "x"}}, "PROD_CODE");
        writePacketField(f.file("Quorvan.dat"), "PROD_CODE", "x");
        std::string err = creationError(f);
        EXPECT_NE(err.find("Quorvan.dat"), std::string::npos) << err;
        EXPECT_NE(err.find("PROD_CODE"), std::string::npos) << err;
    }
    {
        EditorFixture f;
        std::filesystem::remove(f.file("Power.dat"));
        EXPECT_NE(creationError(f).find("Power.dat"), std::string::npos);
    }
    {
        // A missing Bill.ini gives the defaults.
        EditorFixture f;
        std::filesystem::remove(f.file("Bill.ini"));
        f.create();
        // -1 stands for no stored column. When the window is shown, a missing key ends up
        // selecting the last column, which the show tests check.
        EXPECT_EQ(f.ed().prefs.SUBGRID_INDEX, -1);
    }
    {
        // Without Quorvan.ini the operator is nobody: named at once, not at the first line entered.
        EditorFixture f;
        std::filesystem::remove(f.file("Quorvan.ini"));
        EXPECT_NE(creationError(f).find(f.file("Quorvan.ini")), std::string::npos);
    }
    {
        EditorFixture f;
        std::filesystem::remove(f.file("Quorvan.ini"));
        // A directory of that name exists but cannot be read as a file, so a bare test for
        // existence would let it pass.
        std::filesystem::create_directory(f.file("Quorvan.ini"));
        EXPECT_NE(creationError(f).find(f.file("Quorvan.ini")), std::string::npos);
    }
    {
        // A Quorvan.dat without its record would make bills without prefix and tax.
        EditorFixture f;
        // The packet is well formed and declares two fields but has no rows, so the failure comes
        // from the missing record and not from reading the file.
        writePacket(f.file("Quorvan.dat"), {"TAX_SAL", "SAL_WORD"}, {});
        std::string err = creationError(f);
        EXPECT_NE(err.find(f.file("Quorvan.dat")), std::string::npos) << err;
        EXPECT_NE(err.find("no record"), std::string::npos) << err;
    }
}

TEST(EditorCreation, RegistersTheFormOnce) {
    EditorFixture f;
    f.create();
    // The second creation finds the row of the first and must not add another.
    f.create();
    // The inner count has no condition, so it counts the whole table, and a second row under any
    // form name would make it 2.
    auto q = f.sql().query("select FORM_CAPTION, MASTER_TABLE, (select count(*) from SYS_FORMDATA) from SYS_FORMDATA "
                           "where FORM_NAME = 'FormMorvel'");
    ASSERT_FALSE(q->eof());
    EXPECT_EQ(q->text(0), "銷售單據維護");
    EXPECT_EQ(q->text(1), "SAL_MASTER");
    EXPECT_EQ(q->value(2).toInteger(), 1);
}

// 1, 2 and 3 decimals give formats with that many zeros after the point. 5 is within the range
// creation accepts but has no format of its own, so V_PRICE stays without one and AMT keeps the
// one it was stored with. TOTAL_DOT governs three fields of the master at once.
TEST(EditorCreation, DisplayFormatsFollowTheDecimals) {
    EditorFixture f(withSettings({{"QTY_DOT", "2"}, {"PRICE_DOT", "5"}, {"TOTAL_DOT", "1"}, {"TAX_DOT", "3"}}));
    f.create();
    Editor& e = f.ed();
    EXPECT_EQ(e.CDS_SaleSub.field("V_QTY").displayFormat, "#,#0.00");
    EXPECT_EQ(e.CDS_SaleSub.field("V_PRICE").displayFormat, "");
    EXPECT_EQ(e.CDS_SaleSub.field("AMT").displayFormat, "#,0.00") << "an unknown decimals value keeps the stored format";
    EXPECT_EQ(e.CDS_SaleMaster.field("TOTAL_AMT").displayFormat, "#,#0.0");
    EXPECT_EQ(e.CDS_SaleMaster.field("TOTAL_MONEY").displayFormat, "#,#0.0");
    EXPECT_EQ(e.CDS_SaleMaster.field("TOTAL_DISCOUNT2").displayFormat, "#,#0.0");
    EXPECT_EQ(e.CDS_SaleMaster.field("TOTAL_TAX").displayFormat, "#,#0.000");
}

// ACC_LINK decides whether the box can be used at all, and acc_check only whether a usable box
// starts ticked. With N or an empty value, a stored acc_check of true still gives an unticked box.
TEST(EditorCreation, AccountingLinkBoxFollowsAccLinkBeforeBillIni) {
    struct Case {
        const char* accLink;
        bool accCheck;
        bool enabled;
        bool checked;
    };
    EditorFixture f;
    for (const Case& c : {Case{"Y", true, true, true}, Case{"Y", false, true, false}, Case{"N", true, false, false},
                          Case{"", true, false, false}}) {
        rewritePacket(f.file("Quorvan.dat"), {{"ACC_LINK", c.accLink}});
        IniFile bill(f.file("Bill.ini"));
        bill.writeBool("FormMorvel", "acc_check", c.accCheck);
        bill.save();
        f.create();
        const auto& box = f.ed().controls.at(ctl::AccLink);
        EXPECT_EQ(box.enabled, c.enabled) << c.accLink << " " << c.accCheck;
        EXPECT_EQ(box.checked, c.checked) << c.accLink << " " << c.accCheck;
    }
}

// A number beyond the choices (7) and a text that is no number (fresh) both give 0. Unlike the
// money settings, a bad preference does not stop creation.
TEST(EditorCreation, OutOfRangePreferencesFallBack) {
    EditorFixture f;
    IniFile bill(f.file("Bill.ini"));
    bill.writeInteger("FormMorvel", "PID_CLASS", 7);
    bill.writeString("FormMorvel", "VIEW_MODE", "fresh");
    bill.save();
    f.create();
    EXPECT_EQ(f.ed().prefs.PID_CLASS, 0);
    EXPECT_EQ(f.ed().prefs.VIEW_MODE, 0);
}

// The order matters beyond looks: SUBGRID_INDEX stores a position in this list, and other tests
// address columns by index. A column added in the middle shifts both.
TEST(EditorCreation, GridColumnsInOrderWithTheirTitles) {
    EditorFixture f;
    f.create();
    const auto& cols = f.ed().gridColumns;
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"RECID", "序"}, {"TEMPPRODID", "商品編號"}, {"V_NAME", "商品名稱"}, {"BOX_PACKQTY", "包裝數"},
        {"BOX_QTY", "箱"}, {"ITEM_COUNT", "件數"}, {"ITEM_UNIT", "件單位"}, {"V_QTY", "數量"},
        {"V_UNIT", "單位"}, {"B_PRICE", "折前單價"}, {"U_DIS", "折扣%"}, {"V_PRICE", "單價"},
        {"AMT", "金額"}, {"V_GIVE_QTY", "贈量"}, {"SALE_PRICE", "售價"}, {"STOCK_ID", "倉庫"},
        {"DISCOUNT", "毛利率"}, {"PROD_SCALE", "商品規格"}, {"PROD_BARCODE", "國際條碼"}, {"REMARK", "備註"},
        {"PD_SERIAL_NO", "商品序號"}};
    // Ends the test on a mismatch, since the loop indexes both lists by the same i.
    ASSERT_EQ(cols.size(), expected.size());
    for (size_t i = 0; i < cols.size(); ++i) {
        EXPECT_EQ(cols[i].field, expected[i].first) << i;
        EXPECT_EQ(cols[i].title, expected[i].second) << i;
        // Each column must name a field that exists in the detail set, or it would have nothing to
        // show.
        EXPECT_NE(f.ed().CDS_SaleSub.findField(cols[i].field), nullptr) << cols[i].field;
    }
}

// The two switches do not work alike. BOX_SHOW hides its columns at 1 and shows them at 0 and 2.
// ITEMCOUNT_SHOW shows its columns at 0 and hides them at 1, and an empty value counts as its
// default 1, so the second case hides all four.
TEST(EditorCreation, BoxAndItemCountColumnsFollowTheirSwitches) {
    struct Case {
        const char* boxShow;
        const char* itemCountShow;
        bool boxes;
        bool items;
    };
    EditorFixture f;
    // Inserted in reverse of their sorted order, so a list that merely kept the order of insertion
    // would fail.
    f.sql().execute("insert into PROD_UNIT (UNIT_ID) values ('箱X')");
    f.sql().execute("insert into PROD_UNIT (UNIT_ID) values ('AA')");
    for (const Case& c : {Case{"0", "1", true, false}, Case{"1", "", false, false}, Case{"2", "0", true, true}}) {
        SCOPED_TRACE(testing::Message() << "BOX_SHOW " << c.boxShow << ", ITEMCOUNT_SHOW '" << c.itemCountShow << "'");
        rewritePacket(f.file("Quorvan.dat"), {{"BOX_SHOW", c.boxShow}, {"ITEMCOUNT_SHOW", c.itemCountShow}});
        f.create();
        const auto& cols = f.ed().gridColumns;
        // Columns 3 and 4 are BOX_PACKQTY and BOX_QTY; 5 and 6 are ITEM_COUNT and ITEM_UNIT.
        EXPECT_EQ(cols[3].visible, c.boxes) << c.boxShow;
        EXPECT_EQ(cols[4].visible, c.boxes) << c.boxShow;
        EXPECT_EQ(cols[5].visible, c.items) << c.itemCountShow;
        EXPECT_EQ(cols[6].visible, c.items) << c.itemCountShow;
        if (c.items) {
            // At least two and not exactly two, so units already in the table do no harm. The
            // check does not end the test, hence the guard before front() on the next line.
            EXPECT_GE(cols[6].pickList.size(), 2u);
            if (!cols[6].pickList.empty()) EXPECT_EQ(cols[6].pickList.front(), "AA");
            EXPECT_TRUE(std::is_sorted(cols[6].pickList.begin(), cols[6].pickList.end()));
        } else {
            // The units are filled in only for a visible column.
            EXPECT_TRUE(cols[6].pickList.empty());
        }
    }
}

TEST(EditorCreation, WarehouseBoxListsWarehousesInOrder) {
    EditorFixture f;
    // Emptied first because the list is compared as a whole; the three rows then go in out of
    // order.
    f.sql().execute("delete from STOCK_ITEM");
    for (const char* s : {"03", "01", "02"})
        f.sql().execute("insert into STOCK_ITEM (STOCK_ID) values (:S)", {{"S", Value(s)}});
    f.create();
    EXPECT_EQ(f.ed().controls.at(ctl::Stock).items, (std::vector<std::string>{"01", "02", "03"}));
}
