#include "entry/Records.h"

#include <initializer_list>

#include "entry/Editor.h"

namespace morvel {
namespace {

/// One field of a bill record: kind 't' text (size in characters), 'n' number, 'i' integer.
struct FieldDef {
    const char* name;
    char kind;
    int size;
    const char* caption;
};

void addFields(RecordSet& set, std::initializer_list<FieldDef> defs) {
    for (const auto& d : defs) {
        switch (d.kind) {
            case 't': set.addText(d.name, d.size, d.caption); break;
            case 'n': set.addNumber(d.name, d.caption); break;
            default: set.addInteger(d.name, d.caption); break;
        }
    }
}

/// Opening the list fires after-open and then after-scroll for the same bill: its lines load once.
struct LineLoading {
    bool openedJustNow = false;
    bool cancellingInsert = false;
};

/// A line set with no rows, for a bill list that has no current bill.
class NoRows : public RowSource {
public:
    const std::vector<ColumnDef>& columns() const override { return columns_; }
    bool fetch(std::vector<Value>&) override { return false; }

private:
    std::vector<ColumnDef> columns_;
};

void defineHeader(RecordSet& m) {
    addFields(m, {
        {"MASTERBILLID", 't', 20, "單據編號"},
        {"BILL_DATE", 't', 10, "單據日期"},
        {"SALES_ID", 't', 10, "業務代號"},
        {"SALES_NAME", 't', 20, "業務姓名"},
        {"CUST_ID", 't', 10, "客戶代號"},
        {"CUST_NAME", 't', 50, "客戶名稱"},
        {"SOURCEID", 't', 20, "來源單號"},
        {"SOURCE_DATE", 't', 10, "訂購日期"},
        {"TOTAL_AMT", 'n', 0, "小計"},
        {"TOTAL_TAX", 'n', 0, "稅額"},
        {"TOTAL_MONEY", 'n', 0, "合計"},
        {"NOW_REC", 'n', 0, "現收帳款"},
        {"TOTAL_DISCOUNT", 'n', 0, "銷貨折讓"},
        {"SURPLUS", 'n', 0, "未收金額"},
        {"RECED_AMT", 'n', 0, "已收金額"},
        {"STORE_ID", 't', 10, "分店代號"},
        {"STOCK_ID", 't', 10, "分倉代號"},
        {"STOCK_NAME", 't', 20, "分倉名稱"},
        {"FLAG", 't', 10, "單別"},
        {"TAX_KIND", 't', 1, "稅別"},
        {"FR_FLAG", 't', 10, "出貨方式"},
        {"NOTE", 't', 100, "備註"},
        {"PRICE_FLAG", 't', 1, "價格取用"},
        {"REC_MEM", 't', 50, "收貨人"},
        {"REC_ADD", 't', 50, "收貨地址"},
        {"REC_PHONE", 't', 20, "連絡電話"},
        {"INVOICE_NUM", 't', 10, "發票號碼"},
        {"CHG_DATE", 't', 10, "異動日期"},
        {"CHG_USER", 't', 10, "異動人員"},
        {"HOME_BILLID", 't', 20, "宅配單號"},
        {"U_DIS", 'n', 0, "折扣"},
        {"ACC_DATE", 't', 10, "帳款日期"},
        {"INVOICE_CLASS", 't', 10, ""},
        {"PROJ_ID", 't', 20, ""},
        {"TRNIN_FLAG", 't', 1, "轉入單別"},
        {"DEP_NO", 't', 10, "會計部門"},
        {"NEXT_DATE", 't', 10, "再洽日期"},
        {"NEXT_PROCE", 't', 50, "再洽事項"},
        {"TOTAL_DISCOUNT2", 'n', 0, "折讓"},
        {"CUST_IDAC", 't', 10, "帳款歸屬"},
        {"BILLAC_TYPE", 't', 10, "結帳方式"},
        {"TFREE_AMT", 'n', 0, ""},
        {"SECBILLID", 't', 20, "憑證號碼"},
        {"TB_AMT", 'n', 0, ""},
        {"AGREE", 't', 1, "覆核"},
        {"SEND_YN", 't', 1, "寄賣"},
        {"INVOICE_DATE", 't', 10, "發票日期"},
        {"THEA_AMT", 'n', 0, ""},
        {"PD_DEPID", 't', 10, ""},
        {"SAL_DATE", 't', 10, ""},
        {"SAL_NO", 't', 10, ""},
        {"CARTER_ID", 't', 10, ""},
        {"UPLOAD", 't', 1, ""},
        {"FR_AMT", 'n', 0, "運費"},
        {"CMONEY", 't', 100, ""},
        {"BUSINESS_NUM", 't', 10, "統一編號"},
        {"ACC_SALIN", 't', 20, "銷貨收入"},
    });
    m.field("MASTERBILLID").required = true;
    m.field("MASTERBILLID").readOnly = true;
    m.field("CUST_NAME").readOnly = true;
    m.field("SALES_NAME").readOnly = true;
    m.field("PD_DEPID").readOnly = true;
    m.field("UPLOAD").readOnly = true;
    m.field("TOTAL_AMT").displayFormat = "#,0.00";
}

void defineLines(RecordSet& s) {
    s.addCalculated("RECID", FieldType::Integer,
                    [](const RecordSet&, int row) { return Value(static_cast<int64_t>(row + 1)); }, "序");
    addFields(s, {
        {"MASTERBILLID", 't', 20, "單據編號"},
        {"KEYINTIME", 't', 20, "輸入時間"},
        {"PROD_ID", 't', 20, "商品編號"},
        {"PROD_NAME", 't', 50, "商品名稱"},
        {"PROD_SCALE", 't', 30, "商品規格"},
        {"QTY", 'n', 0, "數量"},
        {"UNITNAME", 't', 10, "單位"},
        {"U_PRICE", 'n', 0, "單價"},
        {"AMT", 'n', 0, "金額"},
        {"BILL_DATE", 't', 10, "單據日期"},
        {"STORE_ID", 't', 10, ""},
        {"STOCK_ID", 't', 10, ""},
        {"PROD_BARCODE", 't', 20, "國際條碼"},
        {"SOURCEID", 't', 20, "來源單號"},
        {"TEMPPRODID", 't', 20, "商品編號"},
        {"V_QTY", 'n', 0, "數量"},
        {"V_UNIT", 't', 10, "單位"},
        {"V_PRICE", 'n', 0, "單價"},
        {"PACK1_QTY", 'n', 0, "內包數量"},
        {"PACK1_NAME", 't', 10, "內包"},
        {"PACK2_QTY", 'n', 0, "外包數量"},
        {"PACK2_NAME", 't', 10, "外包單位"},
        {"STOCK_QTY", 't', 5, "扣庫存"},
        {"PD_ITEMID", 't', 10, "廢別編號"},
        {"ORDER_QTY", 'n', 0, "訂購數"},
        {"ORDER_UNIT", 't', 10, "訂購單位"},
        {"DISCOUNT", 't', 10, "毛利率"},
        {"REMARK", 't', 50, "備註"},
        {"SALE_PRICE", 'n', 0, "售價"},
        {"CUST_ID", 't', 10, "客戶代號"},
        {"FLAG", 't', 10, "單別"},
        {"CHG_DATE", 't', 10, ""},
        {"CHG_USER", 't', 10, ""},
        {"PACK_QTY", 'n', 0, ""},
        {"AVG_COST", 'n', 0, ""},
        {"STD_COST", 'n', 0, ""},
        {"B_PRICE", 'n', 0, "折前單價"},
        {"U_DIS", 'n', 0, "折扣%"},
        {"MS", 't', 1, ""},
        {"ACC_DATE", 't', 10, ""},
        {"GIVE_QTY", 'n', 0, "贈量"},
        {"V_GIVE_QTY", 'n', 0, "贈量"},
        {"PSALE_PRICE", 'n', 0, "門市售價"},
        {"FREE_TAX", 'n', 0, ""},
        {"FREE_AMT", 'n', 0, ""},
        {"TAX_KIND", 't', 10, "稅別"},
        {"V_NAME", 't', 50, "商品名稱"},
        {"B_AMT", 'n', 0, ""},
        {"BOX_QTY", 'n', 0, "箱"},
        {"BOX_PACKQTY", 'n', 0, "包裝數"},
        {"FR_SYN", 't', 1, "首銷"},
        {"HEA_TAX", 'n', 0, ""},
        {"HEA_AMT", 'n', 0, ""},
        {"PD_DEPID", 't', 10, ""},
        {"TAX_PLUS", 'n', 0, ""},
        {"DIS1_MILUS", 'n', 0, ""},
        {"DIS2_MILUS", 'n', 0, ""},
        {"PACK_REMARK", 't', 20, ""},
        {"TAMT", 'n', 0, ""},
        {"ITEM_COUNT", 'n', 0, "件數"},
        {"ITEM_UNIT", 't', 10, "件單位"},
        {"PD_SERIAL_NO", 't', 50, "商品序號"},
    });
    s.field("AMT").displayFormat = "#,0.00";
    // Lines are shown and saved in the order they were entered; equal times keep the server's order.
    s.setIndexFieldNames("KEYINTIME");
}

}  // namespace

void loadLines(Editor& editor) {
    RecordSet& lines = editor.CDS_SaleSub;
    RecordSet& header = editor.CDS_SaleMaster;
    lines.close();
    if (!header.active() || header.isEmpty()) {
        lines.setProvider([] { return std::make_unique<NoRows>(); });
        lines.open();
        return;
    }
    try {
        editor.openQuery(lines, "select * from SAL_SUB where MASTERBILLID = :MASTERBILLID order by KEYINTIME",
                         {{"MASTERBILLID", header.field("MASTERBILLID").value()}});
    } catch (...) {
        // The server away: left closed, the lines would fail every later action ("closed dataset")
        // until a reload. Open and empty, a new bill takes lines as ever, and an edit of this bill
        // first reads it again from the server (F7's catch-up), which reads these lines anew.
        NoRows none;
        lines.openFrom(none);
        throw;
    }
}

void defineRecords(Editor& editor) {
    editor.addPart<LineLoading>();
    defineHeader(editor.CDS_SaleMaster);
    defineLines(editor.CDS_SaleSub);

    RecordSet& header = editor.CDS_SaleMaster;
    // The bill list is read in packets while other workstations save: a bill re-saved meanwhile
    // must not show twice.
    header.setFetchKey("MASTERBILLID");
    header.on(RecordSet::Event::BeforeOpen, [&editor](RecordSet&) { editor.shared.headerLoaded = false; });
    header.on(RecordSet::Event::AfterOpen, [&editor](RecordSet&) {
        editor.shared.headerLoaded = true;
        loadLines(editor);
        editor.part<LineLoading>().openedJustNow = true;
    });
    // The lines follow only a loaded list.
    header.on(RecordSet::Event::AfterScroll, [&editor](RecordSet&) {
        auto& loading = editor.part<LineLoading>();
        if (loading.openedJustNow) {
            loading.openedJustNow = false;
            return;
        }
        if (editor.shared.headerLoaded) loadLines(editor);
    });
    // Dropping a new bill brings back the bill that was current before it, and so its lines.
    header.on(RecordSet::Event::BeforeCancel, [&editor](RecordSet& m) {
        editor.part<LineLoading>().cancellingInsert = m.state() == DataSetState::Insert;
    });
    header.on(RecordSet::Event::AfterCancel, [&editor](RecordSet&) {
        auto& loading = editor.part<LineLoading>();
        if (!loading.cancellingInsert) return;
        loading.cancellingInsert = false;
        if (editor.shared.headerLoaded) loadLines(editor);
    });
}

}  // namespace morvel
