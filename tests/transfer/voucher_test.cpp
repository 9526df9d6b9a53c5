/*
 * Tests the link between a saved bill and its voucher in the accounting tables, through the post
 * and open buttons. SetUp saves a bill and keeps its number, and addVoucher() ties a voucher to
 * that number. The checks then look at what was launched, which rows remain and what the voucher
 * boxes show.
 */
#include "../bill/BillFixture.h"
#include "platform/files/Ini.h"
#include "transfer/messages.h"

using namespace morvel;
using namespace morvel::test;

class VoucherLink : public BillTest {
protected:
    std::string id;
    void SetUp() override {
        BillTest::SetUp();
        id = saveNewBill();
        // Forgets anything launched while saving, so that the counts in the tests come from the
        // buttons alone.
        fx.launcher.launches.clear();
    }
    void addVoucher() {
        fx.sql().execute("INSERT INTO ACC_MAIN (MASTERBILLID, SOURCE_ID, SOURCE_FLAG, REMARK, DEP_NO, CHG_DATE) "
                         "VALUES ('V1', :ID, 'G', '銷貨傳票', 'D1', '2008/02/28')",
                         {{"ID", id}});
        fx.sql().execute("INSERT INTO ACC_MAST (MASTERBILLID, ITEM_NO) VALUES ('V1', 1)");
    }
    void link(bool on) {
        // The box and the preference are set together so that they agree in these tests.
        ed().controls.at(ctl::AccLink).checked = on;
        ed().prefs.acc_check = on;
    }
};

TEST_F(VoucherLink, PostButtonAsksOnlyWhenAVoucherExists) {
    link(true);
    ASSERT_TRUE(ed().press(ActionId::PostVoucher));
    EXPECT_FALSE(saw(transfer::msg::kRepostVoucher));
    ASSERT_EQ(fx.launcher.launches.size(), 1u);
    // The bill's number and G are the same pair that addVoucher() stores as SOURCE_ID and
    // SOURCE_FLAG.
    EXPECT_EQ(fx.launcher.launches[0].args, (std::vector<std::string>{id, "G"}));

    addVoucher();
    fx.launcher.launches.clear();
    ASSERT_TRUE(ed().press(ActionId::PostVoucher));  // nothing queued: No
    EXPECT_TRUE(saw(transfer::msg::kRepostVoucher));
    EXPECT_TRUE(fx.launcher.launches.empty());
    // The boxes are filled from the ACC_MAIN row even though the posting was declined.
    EXPECT_EQ(ed().controls.at(ctl::VoucherId).text, "V1");
    EXPECT_EQ(ed().controls.at(ctl::VoucherSummary).text, "銷貨傳票");
    EXPECT_EQ(ed().controls.at(ctl::VoucherDep).text, "D1");
    EXPECT_EQ(ed().controls.at(ctl::VoucherDate).text, "2008/02/28");

    fx.prompter.queue("Yes");
    ASSERT_TRUE(ed().press(ActionId::PostVoucher));
    EXPECT_EQ(fx.launcher.launches.size(), 1u);
}

TEST_F(VoucherLink, PostButtonWithoutTheLinkRemovesTheVoucher) {
    link(false);
    addVoucher();
    ASSERT_TRUE(ed().press(ActionId::PostVoucher));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ACC_MAIN"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ACC_MAST"), 0);
    EXPECT_EQ(ed().controls.at(ctl::VoucherId).text, "");
    EXPECT_FALSE(saw(transfer::msg::kRepostVoucher));
}

TEST_F(VoucherLink, OpenButtonHandsTheBoxNumberToTheLibrary) {
    ed().controls.at(ctl::VoucherId).text = "";
    ASSERT_TRUE(ed().press(ActionId::OpenVoucher));
    EXPECT_TRUE(IniFile(fx.file("public.ini")).hasKey("ACCBILL", "MASTERBILLID"));
    // The fallback "?" would come back for a key that is absent, so it can't be mistaken for the
    // box's text.
    EXPECT_EQ(IniFile(fx.file("public.ini")).readString("ACCBILL", "MASTERBILLID", "?"), "");
    ASSERT_EQ(fx.launcher.launches.size(), 1u);
    EXPECT_EQ(fx.launcher.launches[0].name, "Bookel.dll");
    EXPECT_EQ(fx.launcher.launches[0].args, (std::vector<std::string>{"ShowForm3"}));
}
