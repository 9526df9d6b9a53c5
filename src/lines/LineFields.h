#pragma once
// Named handles on the fields of the bill's two record sets that the line rules and the bill post
// work on: the line set `CDS_SaleSub` and the header `CDS_SaleMaster`. They are bound once, when the
// lines folder installs, so a rule reaches its fields without looking a name up, and a misspelt name
// fails there instead of in the middle of an operator's action. A record set keeps its Field objects
// from the definition of its fields to its end (opening, closing and reloading change only the rows),
// so the handles stay good for the editor's life. Each handle bears the name of its column.
#include <memory>

#include "platform/recordset/RecordSet.h"

namespace morvel {
class Editor;
}

/// In a handle struct's constructor: binds the handle `name` to the field of the same name in `set`,
/// so a handle and its column cannot differ.
#define MORVEL_BIND_FIELD(set, name) name((set).field(#name))

namespace morvel::lines {

/// The line fields (`CDS_SaleSub`) of the line rules and the bill post.
struct LineFields {
    explicit LineFields(RecordSet& lines);
    LineFields(const LineFields&) = delete;
    LineFields& operator=(const LineFields&) = delete;

    Field& MASTERBILLID;
    Field& KEYINTIME;
    Field& TEMPPRODID;
    Field& PROD_ID;
    Field& PROD_NAME;
    Field& PROD_SCALE;
    Field& PROD_BARCODE;
    Field& V_NAME;
    Field& BILL_DATE;
    Field& CUST_ID;
    Field& FLAG;
    Field& STORE_ID;
    Field& STOCK_ID;
    Field& SOURCEID;
    Field& CHG_DATE;
    Field& CHG_USER;
    Field& PD_DEPID;
    Field& PD_ITEMID;
    Field& STOCK_QTY;
    Field& MS;
    Field& FR_SYN;
    Field& PD_SERIAL_NO;
    // Quantities and units.
    Field& QTY;
    Field& V_QTY;
    Field& GIVE_QTY;
    Field& V_GIVE_QTY;
    Field& ORDER_QTY;
    Field& UNITNAME;
    Field& V_UNIT;
    Field& PACK_QTY;
    Field& PACK1_QTY;
    Field& PACK1_NAME;
    Field& PACK2_QTY;
    Field& PACK2_NAME;
    Field& BOX_QTY;
    Field& BOX_PACKQTY;
    // Prices, costs and amounts.
    Field& U_PRICE;
    Field& B_PRICE;
    Field& V_PRICE;
    Field& U_DIS;
    Field& SALE_PRICE;
    Field& PSALE_PRICE;
    Field& AVG_COST;
    Field& STD_COST;
    Field& AMT;
    Field& B_AMT;
    Field& TAX_KIND;
    Field& FREE_TAX;
    Field& FREE_AMT;
    Field& HEA_TAX;
    Field& HEA_AMT;
    // Texts made at post.
    Field& DISCOUNT;
    Field& PACK_REMARK;
    Field& REMARK;
};

/// The header fields (`CDS_SaleMaster`) the line rules read and the totals write.
struct HeadFields {
    explicit HeadFields(RecordSet& header);
    HeadFields(const HeadFields&) = delete;
    HeadFields& operator=(const HeadFields&) = delete;

    Field& MASTERBILLID;
    Field& BILL_DATE;
    Field& CUST_ID;
    Field& FLAG;
    Field& STORE_ID;
    Field& STOCK_ID;
    Field& SOURCEID;
    Field& PROJ_ID;
    Field& PRICE_FLAG;
    Field& U_DIS;
    Field& TAX_KIND;
    Field& TB_AMT;
    Field& TFREE_AMT;
    Field& TOTAL_AMT;
    Field& TOTAL_TAX;
    Field& TOTAL_MONEY;
    Field& THEA_AMT;
};

/// The handles of one editor, one of its parts: the lines folder's install binds them.
struct FieldHandles {
    std::unique_ptr<const LineFields> line;
    std::unique_ptr<const HeadFields> head;
};

/// This editor's handles.
const LineFields& lineFields(Editor& editor);
const HeadFields& headFields(Editor& editor);

}  // namespace morvel::lines
