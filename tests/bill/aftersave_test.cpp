/*
 * Checks what a save does besides storing the bill: the programs it launches and the accounting
 * rows it deletes. Each test sets the accounting preference, saves a new bill, then edits and
 * saves the same bill again under changed conditions.
 */
#include "BillFixture.h"

using namespace morvel;
using namespace morvel::test;

using AfterSave = BillTest;

TEST_F(AfterSave, AccountingLinkPostsTheVoucherAndUploadStartsWhenPresent) {
    ed().prefs.acc_check = true;
    ed().controls.at(ctl::AccLink).checked = true;
    const std::string id = saveNewBill();
    ASSERT_EQ(fx.launcher.launches.size(), 2u);
    EXPECT_EQ(fx.launcher.launches[0].name, "Ledvora.exe");
    EXPECT_EQ(fx.launcher.launches[0].args, (std::vector<std::string>{id, "G"}));
    EXPECT_EQ(fx.launcher.launches[1].name, "Syncor.exe");
    EXPECT_EQ(fx.launcher.launches[1].args, (std::vector<std::string>{id, "0"}));

    // Emptied so that the size below counts the second save alone. With Syncor.exe missing the
    // save must still succeed.
    fx.launcher.launches.clear();
    fx.launcher.missing = {"Syncor.exe"};
    ASSERT_TRUE(ed().run([this] { bill::editBill(ed()); }));
    ASSERT_TRUE(ed().run([this] { bill::saveBill(ed()); }));
    ASSERT_EQ(fx.launcher.launches.size(), 1u);
    EXPECT_EQ(fx.launcher.launches[0].name, "Ledvora.exe");
}

TEST_F(AfterSave, WithoutTheLinkTheVoucherIsDeleted) {
    ed().prefs.acc_check = false;
    const std::string id = saveNewBill();
    // Written after the first save, because SOURCE_ID needs its number. The second save must
    // remove V9 with its ACC_MAST row and keep V8, whose SOURCE_FLAG differs.
    fx.sql().execute("INSERT INTO ACC_MAIN (MASTERBILLID, SOURCE_ID, SOURCE_FLAG, REMARK) VALUES ('V9', :ID, 'G', 'x')",
                     {{"ID", id}});
    fx.sql().execute("INSERT INTO ACC_MAIN (MASTERBILLID, SOURCE_ID, SOURCE_FLAG) VALUES ('V8', :ID, 'P')", {{"ID", id}});
    fx.sql().execute("INSERT INTO ACC_MAST (MASTERBILLID, ITEM_NO) VALUES ('V9', 1)");
    ASSERT_TRUE(ed().run([this] { bill::editBill(ed()); }));
    ASSERT_TRUE(ed().run([this] { bill::saveBill(ed()); })) << shownTexts();
    EXPECT_EQ(one("SELECT LIST(MASTERBILLID) FROM ACC_MAIN"), "V8");
    EXPECT_EQ(count("SELECT COUNT(*) FROM ACC_MAST"), 0);
    EXPECT_EQ(ed().controls.at(ctl::VoucherId).text, "");
}
