/*
 * Sets up the two record sets of a bill, header and lines, and keeps the lines in step with the
 * header. defineRecords adds the fields through the SaleMasterFields and SaleSubFields
 * constructors, then hangs handlers on the header's open, scroll and cancel events, and these call
 * loadLines to read the current bill's lines. The handlers share two flags in LineLoading and
 * editor.shared.headerLoaded, which together decide whether an event leads to a load. The parts
 * must be added before an event can fire, since the handlers and loadLines fetch them from the
 * editor.
 */
#include "entry/Records.h"

#include "entry/BillFields.h"
#include "entry/Editor.h"

namespace morvel {
namespace {

/// Opening the list fires after-open and then after-scroll for the same bill: its lines load once.
struct LineLoading {
    // Set by after-open once the lines are loaded, and used up by the next after-scroll, which
    // then skips its own load.
    bool openedJustNow = false;
    // Noted before the cancel, because the after-cancel handler needs to know what state the
    // header was in when the cancel began.
    bool cancellingInsert = false;
};

/// A line set with no rows, for a bill list that has no current bill.
class NoRows : public RowSource {
public:
    // Offers no columns and no rows: a line set opened on it is active but empty, so code that
    // needs an open set goes on working.
    const std::vector<ColumnDef>& columns() const override { return columns_; }
    bool fetch(std::vector<Value>&) override { return false; }

private:
    std::vector<ColumnDef> columns_;
};

// Changes the set's own fields through the handles, so it must run after the SaleMasterFields
// constructor has added them.
void setUpHeader(const SaleMasterFields& m) {
    m.MASTERBILLID.required = true;
    m.MASTERBILLID.readOnly = true;
    m.CUST_NAME.readOnly = true;
    m.SALES_NAME.readOnly = true;
    m.PD_DEPID.readOnly = true;
    m.UPLOAD.readOnly = true;
    m.TOTAL_AMT.displayFormat = "#,0.00";
}

void setUpLines(RecordSet& s, const SaleSubFields& l) {
    l.AMT.displayFormat = "#,0.00";
    // Lines are shown and saved in the order they were entered; equal times keep the server's order.
    s.setIndexFieldNames("KEYINTIME");
}

}  // namespace

// Each handle is initialised by adding its field, so a handle and its column cannot differ.
#define MORVEL_TEXT(name, size, caption) name(set.addText(#name, size, caption))
// The member's name is also the column's name: MORVEL_NUMBER(QTY, "數量") expands to
// QTY(set.addNumber("QTY", "數量")). Renaming a member therefore renames the column it stands for.
#define MORVEL_NUMBER(name, caption) name(set.addNumber(#name, caption))

// C++ initialises members in the order the struct declares them, not in the order of this list, so
// the declaration decides the order in which the columns are added.
SaleMasterFields::SaleMasterFields(RecordSet& set)
    : MORVEL_TEXT(MASTERBILLID, 20, "單據編號"),
      MORVEL_TEXT(BILL_DATE, 10, "單據日期"),
      MORVEL_TEXT(SALES_ID, 10, "業務代號"),
      MORVEL_TEXT(SALES_NAME, 20, "業務姓名"),
      MORVEL_TEXT(CUST_ID, 10, "客戶代號"),
      MORVEL_TEXT(CUST_NAME, 50, "客戶名稱"),
      MORVEL_TEXT(SOURCEID, 20, "來源單號"),
      MORVEL_TEXT(SOURCE_DATE, 10, "訂購日期"),
      MORVEL_NUMBER(TOTAL_AMT, "小計"),
      MORVEL_NUMBER(TOTAL_TAX, "稅額"),
      MORVEL_NUMBER(TOTAL_MONEY, "合計"),
      MORVEL_NUMBER(NOW_REC, "現收帳款"),
      MORVEL_NUMBER(TOTAL_DISCOUNT, "銷貨折讓"),
      MORVEL_NUMBER(SURPLUS, "未收金額"),
      MORVEL_NUMBER(RECED_AMT, "已收金額"),
      MORVEL_TEXT(STORE_ID, 10, "分店代號"),
      MORVEL_TEXT(STOCK_ID, 10, "分倉代號"),
      MORVEL_TEXT(STOCK_NAME, 20, "分倉名稱"),
      MORVEL_TEXT(FLAG, 10, "單別"),
      MORVEL_TEXT(TAX_KIND, 1, "稅別"),
      MORVEL_TEXT(FR_FLAG, 10, "出貨方式"),
      MORVEL_TEXT(NOTE, 100, "備註"),
      MORVEL_TEXT(PRICE_FLAG, 1, "價格取用"),
      MORVEL_TEXT(REC_MEM, 50, "收貨人"),
      MORVEL_TEXT(REC_ADD, 50, "收貨地址"),
      MORVEL_TEXT(REC_PHONE, 20, "連絡電話"),
      MORVEL_TEXT(INVOICE_NUM, 10, "發票號碼"),
      MORVEL_TEXT(CHG_DATE, 10, "異動日期"),
      MORVEL_TEXT(CHG_USER, 10, "異動人員"),
      MORVEL_TEXT(HOME_BILLID, 20, "宅配單號"),
      MORVEL_NUMBER(U_DIS, "折扣"),
      MORVEL_TEXT(ACC_DATE, 10, "帳款日期"),
      MORVEL_TEXT(INVOICE_CLASS, 10, ""),
      MORVEL_TEXT(PROJ_ID, 20, ""),
      MORVEL_TEXT(TRNIN_FLAG, 1, "轉入單別"),
      MORVEL_TEXT(DEP_NO, 10, "會計部門"),
      MORVEL_TEXT(NEXT_DATE, 10, "再洽日期"),
      MORVEL_TEXT(NEXT_PROCE, 50, "再洽事項"),
      MORVEL_NUMBER(TOTAL_DISCOUNT2, "折讓"),
      MORVEL_TEXT(CUST_IDAC, 10, "帳款歸屬"),
      MORVEL_TEXT(BILLAC_TYPE, 10, "結帳方式"),
      MORVEL_NUMBER(TFREE_AMT, ""),
      MORVEL_TEXT(SECBILLID, 20, "憑證號碼"),
      MORVEL_NUMBER(TB_AMT, ""),
      MORVEL_TEXT(AGREE, 1, "覆核"),
      MORVEL_TEXT(SEND_YN, 1, "寄賣"),
      MORVEL_TEXT(INVOICE_DATE, 10, "發票日期"),
      MORVEL_NUMBER(THEA_AMT, ""),
      MORVEL_TEXT(PD_DEPID, 10, ""),
      MORVEL_TEXT(SAL_DATE, 10, ""),
      MORVEL_TEXT(SAL_NO, 10, ""),
      MORVEL_TEXT(CARTER_ID, 10, ""),
      MORVEL_TEXT(UPLOAD, 1, ""),
      MORVEL_NUMBER(FR_AMT, "運費"),
      MORVEL_TEXT(CMONEY, 100, ""),
      MORVEL_TEXT(BUSINESS_NUM, 10, "統一編號"),
      MORVEL_TEXT(ACC_SALIN, 20, "銷貨收入") {}

// RECID is worked out from the row's position, row 0 showing 1, and is not kept with the line.
// Some captions repeat, such as 數量 on both QTY and V_QTY, so columns have to be told apart by
// name. The order of adding follows the struct's declaration here too.
SaleSubFields::SaleSubFields(RecordSet& set)
    : RECID(set.addCalculated("RECID", FieldType::Integer,
                              [](const RecordSet&, int row) { return Value(static_cast<int64_t>(row + 1)); }, "序")),
      MORVEL_TEXT(MASTERBILLID, 20, "單據編號"),
      MORVEL_TEXT(KEYINTIME, 20, "輸入時間"),
      MORVEL_TEXT(PROD_ID, 20, "商品編號"),
      MORVEL_TEXT(PROD_NAME, 50, "商品名稱"),
      MORVEL_TEXT(PROD_SCALE, 30, "商品規格"),
      MORVEL_NUMBER(QTY, "數量"),
      MORVEL_TEXT(UNITNAME, 10, "單位"),
      MORVEL_NUMBER(U_PRICE, "單價"),
      MORVEL_NUMBER(AMT, "金額"),
      MORVEL_TEXT(BILL_DATE, 10, "單據日期"),
      MORVEL_TEXT(STORE_ID, 10, ""),
      MORVEL_TEXT(STOCK_ID, 10, ""),
      MORVEL_TEXT(PROD_BARCODE, 20, "國際條碼"),
      MORVEL_TEXT(SOURCEID, 20, "來源單號"),
      MORVEL_TEXT(TEMPPRODID, 20, "商品編號"),
      MORVEL_NUMBER(V_QTY, "數量"),
      MORVEL_TEXT(V_UNIT, 10, "單位"),
      MORVEL_NUMBER(V_PRICE, "單價"),
      MORVEL_NUMBER(PACK1_QTY, "內包數量"),
      MORVEL_TEXT(PACK1_NAME, 10, "內包"),
      MORVEL_NUMBER(PACK2_QTY, "外包數量"),
      MORVEL_TEXT(PACK2_NAME, 10, "外包單位"),
      MORVEL_TEXT(STOCK_QTY, 5, "扣庫存"),
      MORVEL_TEXT(PD_ITEMID, 10, "廢別編號"),
      MORVEL_NUMBER(ORDER_QTY, "訂購數"),
      MORVEL_TEXT(ORDER_UNIT, 10, "訂購單位"),
      MORVEL_TEXT(DISCOUNT, 10, "毛利率"),
      MORVEL_TEXT(REMARK, 50, "備註"),
      MORVEL_NUMBER(SALE_PRICE, "售價"),
      MORVEL_TEXT(CUST_ID, 10, "客戶代號"),
      MORVEL_TEXT(FLAG, 10, "單別"),
      MORVEL_TEXT(CHG_DATE, 10, ""),
      MORVEL_TEXT(CHG_USER, 10, ""),
      MORVEL_NUMBER(PACK_QTY, ""),
      MORVEL_NUMBER(AVG_COST, ""),
      MORVEL_NUMBER(STD_COST, ""),
      MORVEL_NUMBER(B_PRICE, "折前單價"),
      MORVEL_NUMBER(U_DIS, "折扣%"),
      MORVEL_TEXT(MS, 1, ""),
      MORVEL_TEXT(ACC_DATE, 10, ""),
      MORVEL_NUMBER(GIVE_QTY, "贈量"),
      MORVEL_NUMBER(V_GIVE_QTY, "贈量"),
      MORVEL_NUMBER(PSALE_PRICE, "門市售價"),
      MORVEL_NUMBER(FREE_TAX, ""),
      MORVEL_NUMBER(FREE_AMT, ""),
      MORVEL_TEXT(TAX_KIND, 10, "稅別"),
      MORVEL_TEXT(V_NAME, 50, "商品名稱"),
      MORVEL_NUMBER(B_AMT, ""),
      MORVEL_NUMBER(BOX_QTY, "箱"),
      MORVEL_NUMBER(BOX_PACKQTY, "包裝數"),
      MORVEL_TEXT(FR_SYN, 1, "首銷"),
      MORVEL_NUMBER(HEA_TAX, ""),
      MORVEL_NUMBER(HEA_AMT, ""),
      MORVEL_TEXT(PD_DEPID, 10, ""),
      MORVEL_NUMBER(TAX_PLUS, ""),
      MORVEL_NUMBER(DIS1_MILUS, ""),
      MORVEL_NUMBER(DIS2_MILUS, ""),
      MORVEL_TEXT(PACK_REMARK, 20, ""),
      MORVEL_NUMBER(TAMT, ""),
      MORVEL_NUMBER(ITEM_COUNT, "件數"),
      MORVEL_TEXT(ITEM_UNIT, 10, "件單位"),
      MORVEL_TEXT(PD_SERIAL_NO, 50, "商品序號") {}

#undef MORVEL_TEXT
#undef MORVEL_NUMBER

// Usable only after defineRecords has added the BillFields part; loadLines depends on it for the
// bill number.
const BillFields& billFields(Editor& editor) { return editor.part<BillFields>(); }

// Leaves the line set open on each of its paths: with the bill's lines, empty because there is no
// current bill, or empty with the error passed on.
void loadLines(Editor& editor) {
    RecordSet& lines = editor.CDS_SaleSub;
    RecordSet& header = editor.CDS_SaleMaster;
    lines.close();
    if (!header.active() || header.isEmpty()) {
        // The provider is a factory and not a source: each call makes a new NoRows, so no source
        // object has to be kept alive here.
        lines.setProvider([] { return std::make_unique<NoRows>(); });
        lines.open();
        return;
    }
    try {
        // The bill number is bound as a parameter from the header's current row, so the header
        // must already stand on the bill whose lines are wanted.
        editor.openQuery(lines, "select * from SAL_SUB where MASTERBILLID = :MASTERBILLID order by KEYINTIME",
                         {{"MASTERBILLID", billFields(editor).master.MASTERBILLID.value()}});
    } catch (...) {
        // The server away: left closed, the lines would fail every later action ("closed dataset")
        // until a reload. Open and empty, a new bill takes lines as ever, and an edit of this bill
        // first reads it again from the server (F7's catch-up), which reads these lines anew.
        NoRows none;
        lines.openFrom(none);
        // The caller still learns of the failure. After it an empty line set does not mean that
        // the bill has no lines.
        throw;
    }
}

// Run once for an editor, before its header set is opened: the handlers added here are what sets
// headerLoaded and brings in the lines.
void defineRecords(Editor& editor) {
    editor.addPart<LineLoading>();
    // Constructing this part is what adds the columns to both sets, so the set-up calls and the
    // handlers come after it.
    const auto& fields = editor.addPart<BillFields>(editor.CDS_SaleMaster, editor.CDS_SaleSub);
    setUpHeader(fields.master);
    setUpLines(editor.CDS_SaleSub, fields.sub);

    RecordSet& header = editor.CDS_SaleMaster;
    // The bill list is read in packets while other workstations save: a bill re-saved meanwhile
    // must not show twice.
    header.setFetchKey("MASTERBILLID");
    // While the list is being opened again, a scroll or cancel event finds headerLoaded false and
    // does not query lines for a row of a half-opened list.
    header.on(RecordSet::Event::BeforeOpen, [&editor](RecordSet&) { editor.shared.headerLoaded = false; });
    header.on(RecordSet::Event::AfterOpen, [&editor](RecordSet&) {
        editor.shared.headerLoaded = true;
        // The flag is set only after the load has succeeded: if loadLines throws, openedJustNow
        // stays false and the next after-scroll tries the load again.
        loadLines(editor);
        editor.part<LineLoading>().openedJustNow = true;
    });
    // The lines follow only a loaded list.
    header.on(RecordSet::Event::AfterScroll, [&editor](RecordSet&) {
        auto& loading = editor.part<LineLoading>();
        // Opening the list runs before-open, after-open with its load, then this handler, which
        // clears the flag and returns. The next scroll, to another bill, finds it clear and loads
        // that bill's lines.
        if (loading.openedJustNow) {
            loading.openedJustNow = false;
            return;
        }
        if (editor.shared.headerLoaded) loadLines(editor);
    });
    // Dropping a new bill brings back the bill that was current before it, and so its lines.
    header.on(RecordSet::Event::BeforeCancel, [&editor](RecordSet& m) {
        // Assigned on each cancel and not just set for an insert, so cancelling an edit also
        // clears a true left behind by an earlier cancel that did not reach after-cancel.
        editor.part<LineLoading>().cancellingInsert = m.state() == DataSetState::Insert;
    });
    header.on(RecordSet::Event::AfterCancel, [&editor](RecordSet&) {
        auto& loading = editor.part<LineLoading>();
        // A cancelled edit stays on the same bill, so this handler leaves its lines alone.
        if (!loading.cancellingInsert) return;
        // Cleared before the load, so that a loadLines that throws does not leave the flag set for
        // a later cancel.
        loading.cancellingInsert = false;
        if (editor.shared.headerLoaded) loadLines(editor);
    });
}

}  // namespace morvel
