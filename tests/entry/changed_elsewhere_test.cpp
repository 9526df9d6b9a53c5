// Power.dat and Quorvan.dat changed by another program and saved without merging the change log, as
// TBufDataset saves them: the editor acts on the rows as last changed. The files in
// tests/platform/fixtures were written by tests/platform/packetcheck from the files a new working
// folder gets:
//   packetcheck edit Power.dat power-insert-taken.dat set Form_name=FormMorvel S_INSERT=0
//   packetcheck edit Power.dat power-row-deleted.dat insert 3 Form_name=FormOther S_INSERT=1 S_BROWSE=1 \
//       delete Form_name=FormMorvel
//   packetcheck edit Quorvan.dat quorvan-tax-changed.dat set PROD_CODE=0 TAX_SAL=0.1
#include <gtest/gtest.h>

#include <filesystem>

#include "bill/BillFixture.h"
#include "entry/ControlNames.h"
#include "entry/messages.h"
#include "support/EditorFixture.h"

using namespace morvel;
using namespace morvel::test;

namespace {

void install(EditorFixture& f, const std::string& fixture, const std::string& target) {
    std::filesystem::copy_file(std::string(MORVEL_SOURCE_DIR) + "/tests/platform/fixtures/" + fixture, f.file(target),
                               std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

TEST(ChangedElsewhere, InsertRightTakenAwayRefusesANewBill) {
    EditorFixture f;
    install(f, "power-insert-taken.dat", "Power.dat");
    f.open();
    EXPECT_EQ(f.ed().permission("S_INSERT"), 0);
    EXPECT_EQ(f.ed().permission("S_EDIT"), 1) << "the other rights stay as they were";
    ASSERT_TRUE(f.ed().key("F5"));
    ASSERT_EQ(f.prompter.shown.size(), 1u);
    EXPECT_EQ(f.prompter.shown[0].text, "權限不足...!");
    EXPECT_FALSE(f.ed().CDS_SaleMaster.isEditing());
    EXPECT_EQ(f.ed().controls.at(ctl::StateLine).text, msg::StateBrowse);
}

TEST(ChangedElsewhere, DeletedRowOfTheFormDeniesEverythingAndTheWindowCloses) {
    EditorFixture f;
    install(f, "power-row-deleted.dat", "Power.dat");
    f.create();
    for (const char* right : {"S_INSERT", "S_DELETE", "S_EDIT", "S_POST", "S_BROWSE", "S_PRINT", "S_AGREE"})
        EXPECT_EQ(f.ed().permission(right), 0) << right;
    bool denied = false;
    f.ed().onBrowseDenied = [&] { denied = true; };
    EXPECT_FALSE(f.ed().show());
    EXPECT_TRUE(denied);
    ASSERT_EQ(f.prompter.shown.size(), 1u);
    EXPECT_EQ(f.prompter.shown[0].text, "權限不足");
}

class ChangedTaxRate : public BillTest {
    void arrange() override { install(fx, "quorvan-tax-changed.dat", "Quorvan.dat"); }
};

TEST_F(ChangedTaxRate, TaxesAtTheChangedRate) {
    EXPECT_DOUBLE_EQ(ed().settings.TAX_SAL, 0.1);
    ASSERT_TRUE(ed().key("F5")) << shownTexts();
    ASSERT_TRUE(master().isEditing()) << shownTexts();
    fillHeader();
    ASSERT_TRUE(ed().run([this] { addLine({"P001", 10, 100}); })) << shownTexts();
    EXPECT_DOUBLE_EQ(master().field("TOTAL_AMT").number(), 1000);
    EXPECT_DOUBLE_EQ(master().field("TOTAL_TAX").number(), 100);
    EXPECT_DOUBLE_EQ(master().field("TOTAL_MONEY").number(), 1100);
}
