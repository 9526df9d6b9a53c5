/*
 * Checks a customer code when it enters CUST_ID and, once it has passed, copies the customer's
 * defaults into the bill header and into the shared switches and closing day. The pick dialog only
 * writes CUST_ID and leaves the rest to that field's validation; a refusal shows a message, moves
 * the focus and throws Abort. While no edit is under way, the scroll, open and cancel events
 * reload the same shared values for the customer of the current bill. Leaving the customer box on
 * a new bill hands over to the source-number list through the header steps.
 */
#include "header/customer.h"

#include "bill/BillState.h"
#include "entry/BillFields.h"
#include "entry/ControlNames.h"
#include "entry/domain.h"
#include "entry/Editor.h"
#include "header/HeaderState.h"
#include "header/fields.h"
#include "header/messages.h"
#include "lookup/LookupDialog.h"

namespace morvel::header {

HeaderState& headerState(Editor& editor) { return editor.part<HeaderState>(); }

namespace {

const char* const kCustomerRow = "SELECT * FROM CUSTOMER WHERE CUST_ID = :CUST_ID";
// One row is enough, since the caller only asks whether such a bill exists.
const char* const kOverdueBill =
    "SELECT FIRST 1 MASTERBILLID FROM SAL_MASTER WHERE CUST_ID = :CUST_ID AND ACC_DATE <= :CUT_OFF AND SURPLUS > 0";

/// The customer pick dialog's columns: every column of CUSTOMER, in the table's order.
const lookup::LookupColumn kCustomerColumns[] = {
    {"CUST_ID", "客戶代號"},       {"CUST_NAME", "客戶名稱"},     {"CUST_SNAME", "簡稱"},
    {"CHRCODE", "速查碼"},         {"INVO_HEAD", "發票抬頭"},     {"CUST_CLASSID", "類別代號"},
    {"CUST_CLASSNAME", "類別名稱"}, {"BOSS", "負責人"},           {"TEL_1", "公司電話"},
    {"TEL_2", "公司電話"},         {"E_MAIL", "電子郵件"},        {"FAX", "傳真號碼"},
    {"BUSINESS_NUM", "統一編號"},  {"BUSINESS_ADD", "發票地址"},  {"MAIL_NUM", "郵遞區號"},
    {"CORP_ADD", "公司地址"},      {"FREI_ADD", "送貨地址"},      {"BILL_ADD", "帳單地址"},
    {"CON_MAN", "連絡人"},         {"CON_PHONE", "連絡電話"},     {"CON_MPHONE", "行動電話"},
    {"SALES_ID", "業務代號"},      {"SALES_NAME", "業務姓名"},    {"CASH_DISCOUNT", "現金折扣"},
    {"TAX_KIND", "稅別"},          {"BANK_ID", "銀行代號"},       {"BANK_NAME", "銀行名稱"},
    {"ACC_UPPER", "帳款額度"},     {"BILL_UPPER", "票據額度"},    {"BEFORE_NOTREC", "期初未收"},
    {"BEFORE_ADVREC", "期初預收"}, {"NOTREC", "未收帳款"},        {"ADVREC", "預收帳款"},
    {"NOT_PAYBILL", "未兌票據"},   {"REC_KIND", "收款方式"},      {"FRI_KIND", "送貨方式"},
    {"CLOSE_ACC", "結帳方式"},     {"CLOSE_ACCDATE", "月結帳日"}, {"REC_DAY", "收款日期"},
    {"STATE", "停止往來"},         {"PRICE_FLAG", "價格取用"},    {"CR_DATE", "建檔日期"},
    {"REMARK", "備忘錄"},          {"CHG_DATE", "異動日期"},      {"CHG_USER", "異動人員"},
    {"FREIGHT", "貨運"},
};


// Always ends in Abort, so a caller needs no return after it and nothing below the call runs.
void refuse(Editor& editor, const char* text) {
    editor.prompter.warning(text);
    editor.prompter.focus(ctl::CustomerBox);
    throw Abort{};
}

/// The customer's receivables: any bill booked on or before today − limit days still unpaid.
bool hasOverdueBill(Editor& editor, const std::string& code, int64_t limitDays) {
    DateTime today;
    parseDateText(editor.clock.today(), today);
    // With the clock at 2024/03/31 and a limit of 30 days the cut-off is 2024/03/01; the query
    // uses <=, so an unpaid bill booked on that very day already counts as overdue.
    const std::string cutOff = formatDateTime(addDays(today, -static_cast<int>(limitDays)), "yyyy/mm/dd");
    return !editor.read().query(kOverdueBill, {{"CUST_ID", code}, {"CUT_OFF", cutOff}})->eof();
}

// Reads the shared closing day, so a new value has to be stored there before the call.
void showClosingDay(Editor& editor) {
    editor.controls.at(ctl::CloseDay).text = std::to_string(editor.shared.closingDay);
    editor.controls.notify(ctl::CloseDay);
}

// CUST_ID validation. Every refusal comes before the first default is copied, so a refused customer
// leaves the header exactly as it was; the copies then run in the order the other fields' own rules
// expect (the tax kind before the salesperson, the salesperson before the addresses).
void customerValidate(Editor& editor, Field& f) {
    const SaleMasterFields& head = billFields(editor).master;
    const std::string code = f.text();
    auto row = editor.read().query(kCustomerRow, {{"CUST_ID", code}});
    if (row->eof() || row->text("CUST_ID").empty()) {
        // Only this refusal switches the action off. The later ones leave it as it stood, and a
        // customer that passes switches it on at the very end.
        editor.setActionEnabled(ActionId::TerminalRead, false);
        refuse(editor, msg::kWrongCustomer);
    }
    if (customerStateOf(row->text("STATE")) == CustomerState::Stopped) refuse(editor, msg::kCustomerStopped);
    const int64_t limitDays = row->value("ACC_LIMIT_DAY").toIntegerOr(0);
    // The query runs only with the setting at 0 and a positive day limit; a limit that gives no
    // number reads as 0 and means no overdue check.
    if (editor.settings.Sal_Acc_Chk == 0 && limitDays > 0 && hasOverdueBill(editor, code, limitDays))
        refuse(editor, msg::kPaymentOverdue);
    const std::string businessNum = row->text("BUSINESS_NUM");
    // Tested here because BUSINESS_NUM's own validation applies the same test: a bad number first
    // met there would abort with part of the header already replaced.
    if (!isValidBusinessNumber(businessNum)) {
        editor.prompter.message(msg::kBusinessNumBad);
        editor.prompter.focus(ctl::CustomerBox);
        throw Abort{};
    }

    auto copy = [&](Field& to, const char* from) { to.set(row->value(from)); };
    copy(head.CARTER_ID, "CARDER_ID");
    editor.shared.promotionSwitch = static_cast<int>(row->value("PRO_USE").toIntegerOr(0));
    editor.shared.quotationSwitch = static_cast<int>(row->value("CQ_USE").toIntegerOr(0));
    copy(head.CUST_IDAC, "CUST_IDAC");
    // A customer with no usable U_DIS gets 100, so the previous customer's figure does not stay in
    // the header.
    head.U_DIS.setNumber(row->value("U_DIS").toNumberOr(100));
    copy(head.CUST_NAME, "CUST_NAME");
    copy(head.TAX_KIND, "TAX_KIND");
    copy(head.PRICE_FLAG, "PRICE_FLAG");
    copy(head.SALES_ID, "SALES_ID");
    copy(head.REC_MEM, "CUST_NAME");
    copy(head.REC_ADD, "FREI_ADD");
    copy(head.REC_PHONE, "TEL_1");
    head.BUSINESS_NUM.setText(businessNum);
    // The customer's own revenue account, or the setting's: never the previous customer's.
    const std::string own = row->text("ACC_SALIN");
    head.ACC_SALIN.setText(own.empty() ? editor.settings.ACC_SALIN : own);

    // Set before the steps below, because showClosingDay displays it and accountingDate is worked
    // from it. The fallback of 31 is never smaller than a day of the month, so such a customer's
    // bills keep their own date.
    editor.shared.closingDay = static_cast<int>(row->value("CLOSE_ACCDATE").toIntegerOr(31));
    showClosingDay(editor);
    // Only a new bill has its accounting date worked out; a stored bill whose customer is changed
    // keeps the one it has.
    if (f.dataSet().state() == DataSetState::Insert)
        head.ACC_DATE.setText(accountingDate(head.BILL_DATE.text(), editor.shared.closingDay));
    editor.setActionEnabled(ActionId::TerminalRead, true);
}

}  // namespace

// Compares only the day of the month. A bill of 2024/03/28 with closing day 25 moves 31 − 25 = 6
// days to 2024/04/03, while one of 2024/03/25 stays where it is. Text that does not parse as a
// date comes back unchanged.
std::string accountingDate(const std::string& billDate, int closingDay) {
    DateTime d;
    if (!parseDateText(billDate, d)) return billDate;
    if (closingDay >= d.day) return billDate;
    return formatDateTime(addDays(d, 31 - closingDay), "yyyy/mm/dd");
}

void customerBoxExit(Editor& editor) {
    if (editor.CDS_SaleMaster.state() != DataSetState::Insert) return;
    steps(editor).refillSourceList();
}

void pickCustomer(Editor& editor) {
    RecordSet& m = editor.CDS_SaleMaster;
    if (!m.isEditing()) return;
    lookup::LookupSpec lookupSpec;
    lookupSpec.TableName = "CUSTOMER";
    lookupSpec.IniSection = "CUSTOMER";
    lookupSpec.columns.assign(std::begin(kCustomerColumns), std::end(kCustomerColumns));
    lookupSpec.SqlTail = {"ORDER BY CUST_ID", {}};
    lookup::LookupDialog dialog(editor, lookupSpec);
    if (!dialog.Execute()) return;
    // CUST_ID's onValidate is customerValidate, so a picked customer has to meet the same checks
    // and brings the same defaults as any other code set there.
    billFields(editor).master.CUST_ID.setText(dialog.ValueOf("CUST_ID").toText());
}

void installCustomer(Editor& editor) {
    Field& customer = billFields(editor).master.CUST_ID;
    customer.onValidate = [&editor](Field& f) { customerValidate(editor, f); };
    showClosingDay(editor);
    editor.controls.onExit[ctl::CustomerBox] = [&editor] { customerBoxExit(editor); };
    editor.controls.onChange[ctl::doubleClick(ctl::CustomerBox)] = [&editor] { pickCustomer(editor); };

    // While browsing, the switches and the closing day describe the customer of the bill on screen.
    auto follow = [&editor, &customer](RecordSet& set) {
        // During an edit the shared values belong to the customer being entered and are set by
        // customerValidate; reloading them here would work against it.
        if (set.isEditing() || !set.active() || set.isEmpty()) return;
        auto row = editor.read().query(kCustomerRow, {{"CUST_ID", customer.text()}});
        const bool found = !row->eof();
        // When the code has no customer row, the values fall to 0, 0 and 31 instead of keeping
        // those of the bill shown before.
        editor.shared.promotionSwitch = found ? static_cast<int>(row->value("PRO_USE").toIntegerOr(0)) : 0;
        editor.shared.quotationSwitch = found ? static_cast<int>(row->value("CQ_USE").toIntegerOr(0)) : 0;
        editor.shared.closingDay = found ? static_cast<int>(row->value("CLOSE_ACCDATE").toIntegerOr(31)) : 31;
        showClosingDay(editor);
    };
    editor.CDS_SaleMaster.on(RecordSet::Event::AfterScroll, follow);
    editor.CDS_SaleMaster.on(RecordSet::Event::AfterOpen, follow);
    // A cancelled bill gives the screen back to the stored one, and its customer.
    editor.CDS_SaleMaster.on(RecordSet::Event::AfterCancel, follow);
}

}  // namespace morvel::header
