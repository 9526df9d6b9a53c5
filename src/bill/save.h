#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Database.h"

namespace morvel {
class Editor;
class Field;
class RecordSet;
}  // namespace morvel

namespace morvel::bill {

/// Writes the posted bill in one transaction on the write connection: for an edited bill the stored
/// version is replaced (after checking, under lock, that it is still the one the edit began from),
/// the header and every line with a product are inserted, the invoice range taken for the bill is
/// released, the follow-up row and the source deletions are written. A refusal or a database error
/// rolls everything back, shows its message ("資料寫入失敗..!" and why) and throws Abort, so the bill
/// stays in insert or edit state. Any other exception is a fault of the program, not of the write:
/// it is rolled back too but passes on as it is, for the operator action to show what it was.
void saveTransaction(Editor& editor);

/// How the save turns a field's value into what it writes. The edit fingerprint compares values in
/// this form, so a bill on screen as posted (its freight empty) and as stored (0) are the same bill.
enum class SavedAs {
    AsIs,
    FromHeader,          // a line column written with the header's value
    AccDate,             // the header's accounting date, today when not a date
    HundredIfNotNumber,  // a discount percent
    OneIfEmpty,
    NameIfEmpty,         // a line's V_NAME: its PROD_NAME when empty
    ZeroIfEmpty,
    CustomerIfEmpty,     // the header's CUST_IDAC: its CUST_ID when empty
};
SavedAs headerColumnRule(std::string_view column);
SavedAs lineColumnRule(std::string_view column);
/// The accounting date the save writes for a header's ACC_DATE text.
std::string savedAccDate(Editor& editor, const std::string& text);

/// A failed write in the operator's words: `first` ("資料寫入失敗..!" or the deletion's own), and on a
/// second line why, when the server's error codes say: another workstation was saving the bill, the
/// lock wait ran out, the disk is full, the connection is lost. A conflict that is no reported
/// timeout is told apart by trying the row `lockSql` (an update of it to itself, `params`) once
/// more without waiting: held still, the wait ran out.
std::string failureText(Editor& editor, const char* first, const db::DatabaseError& e, const std::string& lockSql,
                        const db::Params& params);
/// Locks a bill's header row (an update of it to itself): `:MASTERBILLID`.
extern const char* const kLockBill;

/// The fields of `header` that kHeaderColumns names, in its order: the save's list of what it writes,
/// found once when the folder installs (kept in the folder's state).
std::vector<const Field*> saveColumnFields(RecordSet& header);

/// Column lists of the save and of the deletion copies, in their order; each list's length is its
/// count of names.
inline constexpr auto kHeaderColumns = std::to_array<const char*>({
    "MASTERBILLID", "BILL_DATE", "SALES_ID", "SALES_NAME", "CUST_ID", "CUST_NAME", "SOURCEID",
    "SOURCE_DATE", "TOTAL_AMT", "TOTAL_TAX", "TOTAL_MONEY", "NOW_REC", "TOTAL_DISCOUNT", "SURPLUS",
    "RECED_AMT", "STORE_ID", "STOCK_ID", "STOCK_NAME", "FLAG", "TAX_KIND", "FR_FLAG", "NOTE",
    "PRICE_FLAG", "REC_MEM", "REC_ADD", "REC_PHONE", "INVOICE_NUM", "CHG_DATE", "CHG_USER",
    "HOME_BILLID", "U_DIS", "ACC_DATE", "INVOICE_CLASS", "PROJ_ID", "DEP_NO", "TOTAL_DISCOUNT2",
    "NEXT_DATE", "NEXT_PROCE", "CUST_IDAC", "BILLAC_TYPE", "TRNIN_FLAG", "TFREE_AMT", "SECBILLID",
    "TB_AMT", "AGREE", "SEND_YN", "INVOICE_DATE", "THEA_AMT", "PD_DEPID", "SAL_DATE", "SAL_NO",
    "CARTER_ID", "FR_AMT", "CMONEY", "BUSINESS_NUM", "ACC_SALIN"});

inline constexpr auto kLineColumns = std::to_array<const char*>({
    "MASTERBILLID", "KEYINTIME", "PROD_ID", "PROD_NAME", "PROD_SCALE", "QTY", "UNITNAME", "U_PRICE",
    "AMT", "BILL_DATE", "STORE_ID", "STOCK_ID", "PROD_BARCODE", "SOURCEID", "TEMPPRODID", "V_QTY",
    "V_UNIT", "V_PRICE", "PACK1_QTY", "PACK1_NAME", "PACK2_QTY", "PACK2_NAME", "STOCK_QTY",
    "PD_ITEMID", "ORDER_QTY", "ORDER_UNIT", "DISCOUNT", "REMARK", "SALE_PRICE", "CUST_ID", "FLAG",
    "CHG_DATE", "CHG_USER", "AVG_COST", "PACK_QTY", "STD_COST", "B_PRICE", "U_DIS", "MS", "ACC_DATE",
    "GIVE_QTY", "V_GIVE_QTY", "PSALE_PRICE", "FREE_TAX", "FREE_AMT", "TAX_KIND", "V_NAME", "B_AMT",
    "BOX_QTY", "BOX_PACKQTY", "FR_SYN", "HEA_TAX", "HEA_AMT", "PD_DEPID", "TAX_PLUS", "DIS1_MILUS",
    "DIS2_MILUS", "PACK_REMARK", "TAMT", "ITEM_COUNT", "ITEM_UNIT", "PD_SERIAL_NO"});

inline constexpr auto kHeaderCopyColumns = std::to_array<const char*>({
    "MASTERBILLID", "BILL_DATE", "SALES_ID", "SALES_NAME", "CUST_ID", "CUST_NAME", "SOURCEID",
    "SOURCE_DATE", "TOTAL_AMT", "TOTAL_TAX", "TOTAL_MONEY", "NOW_REC", "TOTAL_DISCOUNT", "SURPLUS",
    "RECED_AMT", "STORE_ID", "STOCK_ID", "STOCK_NAME", "FLAG", "TAX_KIND", "FR_FLAG", "NOTE",
    "PRICE_FLAG", "REC_MEM", "REC_ADD", "REC_PHONE", "INVOICE_NUM", "CHG_DATE", "CHG_USER",
    "HOME_BILLID", "U_DIS", "ACC_DATE", "INVOICE_CLASS", "PROJ_ID", "TRNIN_FLAG", "TOTAL_DISCOUNT2",
    "DEP_NO", "NEXT_DATE", "NEXT_PROCE", "CUST_IDAC", "BILLAC_TYPE", "TFREE_AMT", "SECBILLID", "TB_AMT",
    "SOURCE_TYPE", "AGREE", "SEND_YN", "INVOICE_DATE", "UPLOAD", "THEA_AMT", "PD_DEPID", "SAL_DATE",
    "SAL_NO", "CARTER_ID", "BILL_KIND", "FR_AMT", "MEMBER_ID"});

inline constexpr auto kLineCopyColumns = std::to_array<const char*>({
    "MASTERBILLID", "KEYINTIME", "PROD_ID", "PROD_NAME", "PROD_SCALE", "QTY", "UNITNAME", "U_PRICE",
    "AMT", "BILL_DATE", "STORE_ID", "STOCK_ID", "PROD_BARCODE", "SOURCEID", "TEMPPRODID", "V_QTY",
    "V_UNIT", "V_PRICE", "PACK1_QTY", "PACK1_NAME", "PACK2_QTY", "PACK2_NAME", "STOCK_QTY",
    "PD_ITEMID", "ORDER_QTY", "ORDER_UNIT", "DISCOUNT", "REMARK", "SALE_PRICE", "CUST_ID", "FLAG",
    "CHG_DATE", "CHG_USER", "AVG_COST", "AVG_PROFIT", "STD_COST", "STD_PROFIT", "PACK_QTY", "MS",
    "B_PRICE", "U_DIS", "ACC_DATE", "GIVE_QTY", "V_GIVE_QTY", "PSALE_PRICE", "PUT_ID", "FREE_TAX",
    "FREE_AMT", "TAX_KIND", "V_NAME", "B_AMT", "PD_SERNO", "TAX_PLUS", "DIS1_MILUS", "DIS2_MILUS",
    "BOX_QTY", "BOX_PACKQTY", "FR_SYN", "HEA_TAX", "HEA_AMT", "PD_DEPID", "PACK_REMARK", "TAMT",
    "CARTER_ID", "ITEM_COUNT", "ITEM_UNIT", "BILL_KIND", "PD_SERIAL_NO"});

}  // namespace morvel::bill
