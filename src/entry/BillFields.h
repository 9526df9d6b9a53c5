#pragma once
// The fields of the bill's two record sets, the header `CDS_SaleMaster` and the lines `CDS_SaleSub`,
// as named handles. The handles are the fields' definition: constructing a handle set adds its fields
// to the record set, in the order the members are declared here (that order is the record's column
// order), so a field has one name in one place and a misspelt name does not compile. A record set
// keeps its Field objects from their definition to its end (opening, closing and reloading change
// only the rows), so the handles stay good for the editor's life. Code outside platform/ reaches a
// bill field through these handles, never by looking its name up.
#include <string>

#include "platform/recordset/RecordSet.h"

namespace morvel {
class Editor;

/// The header fields (`CDS_SaleMaster`), in the record's column order.
struct SaleMasterFields {
    /// Adds every header field to `header`, which must have none yet.
    explicit SaleMasterFields(RecordSet& header);
    SaleMasterFields(const SaleMasterFields&) = delete;
    SaleMasterFields& operator=(const SaleMasterFields&) = delete;

    Field& MASTERBILLID;
    Field& BILL_DATE;
    Field& SALES_ID;
    Field& SALES_NAME;
    Field& CUST_ID;
    Field& CUST_NAME;
    Field& SOURCEID;
    Field& SOURCE_DATE;
    Field& TOTAL_AMT;
    Field& TOTAL_TAX;
    Field& TOTAL_MONEY;
    Field& NOW_REC;
    Field& TOTAL_DISCOUNT;
    Field& SURPLUS;
    Field& RECED_AMT;
    Field& STORE_ID;
    Field& STOCK_ID;
    Field& STOCK_NAME;
    Field& FLAG;
    Field& TAX_KIND;
    Field& FR_FLAG;
    Field& NOTE;
    Field& PRICE_FLAG;
    Field& REC_MEM;
    Field& REC_ADD;
    Field& REC_PHONE;
    Field& INVOICE_NUM;
    Field& CHG_DATE;
    Field& CHG_USER;
    Field& HOME_BILLID;
    Field& U_DIS;
    Field& ACC_DATE;
    Field& INVOICE_CLASS;
    Field& PROJ_ID;
    Field& TRNIN_FLAG;
    Field& DEP_NO;
    Field& NEXT_DATE;
    Field& NEXT_PROCE;
    Field& TOTAL_DISCOUNT2;
    Field& CUST_IDAC;
    Field& BILLAC_TYPE;
    Field& TFREE_AMT;
    Field& SECBILLID;
    Field& TB_AMT;
    Field& AGREE;
    Field& SEND_YN;
    Field& INVOICE_DATE;
    Field& THEA_AMT;
    Field& PD_DEPID;
    Field& SAL_DATE;
    Field& SAL_NO;
    Field& CARTER_ID;
    Field& UPLOAD;
    Field& FR_AMT;
    Field& CMONEY;
    Field& BUSINESS_NUM;
    Field& ACC_SALIN;
};

/// The line fields (`CDS_SaleSub`), in the record's column order.
struct SaleSubFields {
    /// Adds every line field to `lines`, which must have none yet.
    explicit SaleSubFields(RecordSet& lines);
    SaleSubFields(const SaleSubFields&) = delete;
    SaleSubFields& operator=(const SaleSubFields&) = delete;

    Field& RECID;  // calculated: the line's place in the shown order, from 1
    Field& MASTERBILLID;
    Field& KEYINTIME;
    Field& PROD_ID;
    Field& PROD_NAME;
    Field& PROD_SCALE;
    Field& QTY;
    Field& UNITNAME;
    Field& U_PRICE;
    Field& AMT;
    Field& BILL_DATE;
    Field& STORE_ID;
    Field& STOCK_ID;
    Field& PROD_BARCODE;
    Field& SOURCEID;
    Field& TEMPPRODID;
    Field& V_QTY;
    Field& V_UNIT;
    Field& V_PRICE;
    Field& PACK1_QTY;
    Field& PACK1_NAME;
    Field& PACK2_QTY;
    Field& PACK2_NAME;
    Field& STOCK_QTY;
    Field& PD_ITEMID;
    Field& ORDER_QTY;
    Field& ORDER_UNIT;
    Field& DISCOUNT;
    Field& REMARK;
    Field& SALE_PRICE;
    Field& CUST_ID;
    Field& FLAG;
    Field& CHG_DATE;
    Field& CHG_USER;
    Field& PACK_QTY;
    Field& AVG_COST;
    Field& STD_COST;
    Field& B_PRICE;
    Field& U_DIS;
    Field& MS;
    Field& ACC_DATE;
    Field& GIVE_QTY;
    Field& V_GIVE_QTY;
    Field& PSALE_PRICE;
    Field& FREE_TAX;
    Field& FREE_AMT;
    Field& TAX_KIND;
    Field& V_NAME;
    Field& B_AMT;
    Field& BOX_QTY;
    Field& BOX_PACKQTY;
    Field& FR_SYN;
    Field& HEA_TAX;
    Field& HEA_AMT;
    Field& PD_DEPID;
    Field& TAX_PLUS;
    Field& DIS1_MILUS;
    Field& DIS2_MILUS;
    Field& PACK_REMARK;
    Field& TAMT;
    Field& ITEM_COUNT;
    Field& ITEM_UNIT;
    Field& PD_SERIAL_NO;
};

/// Both handle sets of one editor, one of its parts, made when the editor defines its records.
struct BillFields {
    BillFields(RecordSet& header, RecordSet& lines) : master(header), sub(lines) {}
    SaleMasterFields master;
    SaleSubFields sub;
};

/// This editor's bill field handles.
const BillFields& billFields(Editor& editor);

/// A field's text as the screen shows it: empty where its record set has no row.
inline std::string shownText(const Field& f) {
    const RecordSet& set = f.dataSet();
    if (!set.active() || (set.isEmpty() && !set.isEditing())) return {};
    return f.text();
}

}  // namespace morvel
