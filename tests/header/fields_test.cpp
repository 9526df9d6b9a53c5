/*
 * These tests cover the side effects of entering header fields: names filled from codes, checks
 * that refuse a value, a dated invoice, and controls that are ticked, enabled or relabelled. Most
 * go through set(), which writes a field inside ed().run and reports whether the entry was
 * accepted, after newBill() has put the bill in Insert. Expected names come from the rows
 * arrange() inserts. The checksum cases need no editor and call the validator directly. Several
 * tests depend on the order of entries, because a value is judged against what the bill holds at
 * that moment.
 */
#include "../bill/BillFixture.h"
#include "entry/Window.h"
#include "header/fields.h"
#include "header/messages.h"
#include "support/RowNames.h"

using namespace morvel;
using namespace morvel::test;

namespace {

struct BusinessNumberCase {
    const char* name;
    const char* number;
    bool valid;
};

class BusinessNumber : public ::testing::TestWithParam<BusinessNumberCase> {};

// An empty number counts as valid, because the field is optional; otherwise exactly eight digits
// are needed before the sum matters.
TEST_P(BusinessNumber, Checksum) {
    const BusinessNumberCase& c = GetParam();
    EXPECT_EQ(header::isValidBusinessNumber(c.number), c.valid) << c.number;
}

// The sums follow from the weights 1,2,1,2,1,2,4,1 with the digits of each product added up, and
// must divide by 5. "10000009" gives 1+9=10 and passes; "10000008" gives 9 and fails. A 7 in
// seventh place gives 28, so 2+8=10, and the sum may also be raised by one: "00000079" gives 19,
// then 20, and passes, while "00000078" gives 18 or 19 and fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, BusinessNumber,
    ::testing::Values(BusinessNumberCase{"EmptyNoNumberGiven", "", true},
                      BusinessNumberCase{"Sum10", "10000009", true},
                      BusinessNumberCase{"Sum9", "10000008", false},
                      BusinessNumberCase{"Sum5AcceptedSinceTheDivisorBecame5", "10000004", true},
                      BusinessNumberCase{"SeventhDigit7Sum19PlusOne", "00000079", true},
                      BusinessNumberCase{"SeventhDigit7Sum18", "00000078", false},
                      BusinessNumberCase{"SeventhDigit7Sum24PlusOne", "00000074", true},
                      BusinessNumberCase{"PlusOneOnlyWithA7InTheSeventhPlace", "00000169", false},
                      BusinessNumberCase{"ARealNumber", "52907440", true},
                      BusinessNumberCase{"SevenDigits", "1000009", false},
                      BusinessNumberCase{"NineDigits", "100000090", false},
                      BusinessNumberCase{"ALetter", "1000000A", false},
                      BusinessNumberCase{"ABlank", "1000 009", false}),
    test::ByName());

class HeaderFields : public BillTest {
public:
    // PJ1 belongs to customer C001 and PJ2 to nobody; the project tests rely on that difference.
    void arrange() override {
        auto& c = fx.sql();
        c.execute("INSERT INTO EMPLOYEE (EMPLOYEE_ID, EMPLOYEE_NAME) VALUES ('E001', '王大明')");
        c.execute("INSERT INTO CUSTOMER (CUST_ID, CUST_NAME) VALUES ('C002', '小吃店')");
        c.execute("INSERT INTO PROJ_ITEM (PROJ_ID, PROJ_NAME, CUST_ID) VALUES ('PJ1', '校舍整修', 'C001')");
        c.execute("INSERT INTO PROJ_ITEM (PROJ_ID, PROJ_NAME) VALUES ('PJ2', '年節禮盒')");
        c.execute("INSERT INTO ACC_DEPART (DEP_NO, DEP_NAME) VALUES ('200', '業務部')");
        c.execute("INSERT INTO ACC_KIND (ACC_NO, ACC_NAME) VALUES ('4111', '銷貨收入')");
    }
    // ASSERT in a helper leaves the helper but not the calling test, so a test goes on even if the
    // bill could not be created.
    void newBill() { ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); })); }
    // A refusing field check surfaces as false here, so callers can tell a refused entry from an
    // accepted one.
    bool set(const char* field, const std::string& value) {
        return ed().run([&] { master().field(field).setText(value); });
    }
};

TEST_F(HeaderFields, SalespersonCodeFillsTheNameWhenItIsAnEmployee) {
    newBill();
    ASSERT_TRUE(set("SALES_ID", "E001"));
    EXPECT_EQ(text("SALES_NAME"), "王大明");
    EXPECT_TRUE(set("SALES_ID", "X99")) << "never refused";
    EXPECT_EQ(text("SALES_ID"), "X99");
    EXPECT_EQ(text("SALES_NAME"), "王大明") << "an unknown code keeps the name";
}

TEST_F(HeaderFields, BusinessNumberIsCheckedOnEntry) {
    newBill();
    ASSERT_TRUE(set("BUSINESS_NUM", "10000009"));
    // The refused number does not replace the earlier one: the field keeps "10000009", one message
    // is shown and the focus goes to the box. Clearing the field is still allowed.
    EXPECT_FALSE(set("BUSINESS_NUM", "10000008"));
    EXPECT_EQ(text("BUSINESS_NUM"), "10000009");
    ASSERT_EQ(fx.prompter.shown.size(), 1u);
    EXPECT_EQ(fx.prompter.shown[0].text, header::msg::kBusinessNumBad);
    EXPECT_EQ(fx.prompter.shown[0].kind, PromptKind::Message);
    EXPECT_EQ(fx.prompter.lastFocus, ctl::BusinessNum);
    EXPECT_TRUE(set("BUSINESS_NUM", ""));
}

TEST_F(HeaderFields, ProjectMustBelongToTheBillsCustomer) {
    newBill();
    // The customer has to be set first, since the project is compared with the bill's current
    // customer. PJ1 is refused under C002 and accepted once the bill is switched back to C001.
    ASSERT_TRUE(set("CUST_ID", "C002"));
    EXPECT_FALSE(set("PROJ_ID", "PJ1"));
    EXPECT_TRUE(saw(header::msg::kProjectCustomer));
    EXPECT_EQ(text("PROJ_ID"), "");
    ASSERT_TRUE(set("PROJ_ID", "PJ2")) << "a project without customer goes on any bill";
    EXPECT_EQ(ed().controls.at(ctl::ProjName).text, "年節禮盒");
    // An unknown code is stored, but the name beside it is blanked so that PJ2's name does not
    // stay next to it.
    ASSERT_TRUE(set("PROJ_ID", "NOSUCH")) << "an unknown project is accepted";
    EXPECT_EQ(ed().controls.at(ctl::ProjName).text, "");
    ASSERT_TRUE(set("CUST_ID", "C001"));
    ASSERT_TRUE(set("PROJ_ID", "PJ1"));
    EXPECT_EQ(ed().controls.at(ctl::ProjName).text, "校舍整修");
}

TEST_F(HeaderFields, ProjectPickPutsTheChosenProjectThroughItsCheck) {
    auto& pick = ed().controls.onChange.at(ctl::ProjButton);
    std::string chosen = "PJ2";
    int opened = 0;
    // The callback plays the operator in the pick window. It reads chosen by reference, so
    // changing that variable later changes the next pick. Both projects are listed whatever the
    // bill's customer is, which is why PJ1 can be picked for C002 and must then be refused by the
    // field's check.
    fx.prompter.onWindow = [&](Window& w) {
        ++opened;
        EXPECT_EQ(w.rows()->recordCount(), 2);
        EXPECT_TRUE(w.locate({{"PROJ_ID", Value(chosen)}}));
        w.accept();
        return true;
    };
    EXPECT_TRUE(ed().run(pick));
    EXPECT_EQ(opened, 0) << "no pick while browsing";
    newBill();
    ASSERT_TRUE(ed().run(pick));
    EXPECT_EQ(text("PROJ_ID"), "PJ2");
    ASSERT_TRUE(set("CUST_ID", "C002"));
    chosen = "PJ1";
    // A refused pick leaves the earlier project in place.
    EXPECT_FALSE(ed().run(pick));
    EXPECT_EQ(text("PROJ_ID"), "PJ2");
}

TEST_F(HeaderFields, InvoiceClassDatesTheInvoiceOnlyOnANewBill) {
    newBill();
    ASSERT_TRUE(set("INVOICE_CLASS", "0,不開"));
    EXPECT_EQ(text("INVOICE_DATE"), "");
    ASSERT_TRUE(set("INVOICE_CLASS", "3,三聯式"));
    EXPECT_EQ(text("INVOICE_DATE"), "2008/02/27");

    // The unsaved bill has to be cancelled before another is saved and reopened with edit(). In
    // that edit the same kind of class change leaves the invoice date empty.
    ASSERT_TRUE(ed().run([this] { master().cancel(); }));
    saveNewBill();
    ASSERT_TRUE(ed().run([this] { master().edit(); }));
    ASSERT_TRUE(set("INVOICE_CLASS", "2,二聯式"));
    EXPECT_EQ(text("INVOICE_DATE"), "");
}

// Every class but "不開" carries an invoice, so a new bill's invoice is dated by the bill, whether the
// class is chosen from the list or typed, listed or not.
struct InvoiceClassCase {
    const char* name;
    const char* entry;
    const char* invoiceDate;
};

class InvoiceClassDate : public HeaderFields, public ::testing::WithParamInterface<InvoiceClassCase> {};

TEST_P(InvoiceClassDate, OnANewBill) {
    const InvoiceClassCase& c = GetParam();
    newBill();
    ASSERT_TRUE(set("INVOICE_CLASS", c.entry));
    EXPECT_EQ(text("INVOICE_DATE"), c.invoiceDate);
}

// The digit "0" alone is treated like the full "0,不開" entry, whereas the unlisted class 5 still
// gets the bill's date.
INSTANTIATE_TEST_SUITE_P(HeaderFields, InvoiceClassDate,
                         ::testing::Values(InvoiceClassCase{"NoInvoice", "0,不開", ""},
                                           InvoiceClassCase{"NoInvoiceTypedAsItsDigit", "0", ""},
                                           InvoiceClassCase{"ThreePart", "3,三聯式", "2008/02/27"},
                                           InvoiceClassCase{"Electronic", "6,電子式", "2008/02/27"},
                                           InvoiceClassCase{"AClassNotListed", "5,其他", "2008/02/27"}),
                         test::ByName());

TEST_F(HeaderFields, MailDeliveryTicksTheConsigneeGroup) {
    auto& shipTo = ed().controls.at(ctl::ShipTo);
    newBill();
    EXPECT_FALSE(shipTo.checked);
    EXPECT_FALSE(ed().controls.at(ctl::RecAdd).enabled);
    // The delivery method drives the tick, and the tick drives whether the consignee boxes are
    // enabled. Changing to "自送" reverses both but leaves the typed address in the field.
    ASSERT_TRUE(set("FR_FLAG", "郵寄"));
    EXPECT_TRUE(shipTo.checked);
    for (const char* box : {ctl::RecMem, ctl::RecPhone, ctl::RecAdd}) EXPECT_TRUE(ed().controls.at(box).enabled) << box;
    ASSERT_TRUE(set("REC_ADD", "台中市西區"));
    ASSERT_TRUE(set("FR_FLAG", "自送"));
    EXPECT_FALSE(shipTo.checked);
    EXPECT_FALSE(ed().controls.at(ctl::RecAdd).enabled);
    EXPECT_EQ(text("REC_ADD"), "台中市西區") << "unticking keeps the contents";

    // The operator may tick the group himself.
    shipTo.checked = true;
    // Setting checked in code does not run the handler, so the operator's click is completed by
    // hand.
    ASSERT_TRUE(ed().run(ed().controls.onChange.at(ctl::ShipTo)));
    EXPECT_TRUE(ed().controls.at(ctl::RecMem).enabled);
}

TEST_F(HeaderFields, NoteClipboardCopiesTheSelectionAndPastesItAsANewLine) {
    newBill();
    ed().controls.at(ctl::Note).text = "月底前付款";
    ASSERT_TRUE(ed().press(ActionId::CopyNote));
    // Emptying the box shows that the pasted text comes from the clipboard. The first paste goes
    // into an empty note and adds no line break; the second is put after one.
    ed().controls.at(ctl::Note).text = "";
    ASSERT_TRUE(ed().press(ActionId::PasteNote));
    EXPECT_EQ(text("NOTE"), "月底前付款");
    ASSERT_TRUE(ed().press(ActionId::PasteNote));
    EXPECT_EQ(text("NOTE"), "月底前付款\n月底前付款");
}

TEST_F(HeaderFields, DepartmentNameShowsBesideItsCode) {
    newBill();
    ASSERT_TRUE(set("DEP_NO", "200"));
    EXPECT_EQ(ed().controls.at(ctl::DepName).text, "業務部");
    // An unknown department is accepted, and the name box is cleared.
    ASSERT_TRUE(set("DEP_NO", "999"));
    EXPECT_EQ(ed().controls.at(ctl::DepName).text, "");
    ASSERT_TRUE(set("DEP_NO", "200"));
    fillHeader();
    addLine({});
    ASSERT_TRUE(ed().run([this] { bill::saveBill(ed()); })) << shownTexts();

    // A new bill of the default department, cancelled: the box shows the saved bill's again.
    newBill();
    // The new bill's code is empty, so after the cancel both the code and the name box must be
    // refreshed from the saved bill, or the box would show a stale name.
    EXPECT_EQ(text("DEP_NO"), "");
    ASSERT_TRUE(ed().run([this] { master().cancel(); }));
    EXPECT_EQ(text("DEP_NO"), "200");
    EXPECT_EQ(ed().controls.at(ctl::DepName).text, "業務部");
}

TEST_F(HeaderFields, EmployeeAndAccountListsOpenWhenFirstNeeded) {
    // These two lists start closed and are opened by openList; the other two checked at the end
    // are active without such a call.
    EXPECT_FALSE(ed().CDS_Emp.active());
    EXPECT_FALSE(ed().CDS_AccKind.active());
    header::openList(ed(), ed().CDS_Emp);
    header::openList(ed(), ed().CDS_AccKind);
    ASSERT_TRUE(ed().CDS_Emp.active());
    EXPECT_EQ(ed().CDS_Emp.recordCount(), 2);  // the operator and E001
    EXPECT_EQ(ed().CDS_Emp.field("EMPLOYEE_ID").text(), "A001");
    EXPECT_EQ(ed().CDS_AccKind.field("ACC_NAME").text(), "銷貨收入");
    EXPECT_TRUE(ed().CDS_Carter.active());
    EXPECT_TRUE(ed().CDS_AccDep.active());
}

}  // namespace
