// The bill folder's handles on the header fields, bound once at install.
#include <iterator>
#include <stdexcept>

#include "bill/BillState.h"
#include "bill/save.h"
#include "entry/Editor.h"
#include "lines/LineFields.h"

namespace morvel::bill {

// Expects a record set named set in scope, as the constructor's parameter is, and is undefined
// again after it.
#define MORVEL_BIND(name) MORVEL_BIND_FIELD(set, name)

HeaderFields::HeaderFields(RecordSet& set)
    : MORVEL_BIND(MASTERBILLID), MORVEL_BIND(BILL_DATE), MORVEL_BIND(ACC_DATE), MORVEL_BIND(CUST_ID),
      MORVEL_BIND(CUST_IDAC), MORVEL_BIND(SALES_ID), MORVEL_BIND(SALES_NAME), MORVEL_BIND(STOCK_ID),
      MORVEL_BIND(FLAG), MORVEL_BIND(TAX_KIND), MORVEL_BIND(SEND_YN), MORVEL_BIND(NEXT_DATE),
      MORVEL_BIND(CHG_DATE), MORVEL_BIND(INVOICE_NUM), MORVEL_BIND(INVOICE_DATE), MORVEL_BIND(INVOICE_CLASS),
      MORVEL_BIND(U_DIS), MORVEL_BIND(TOTAL_MONEY), MORVEL_BIND(TOTAL_DISCOUNT), MORVEL_BIND(TOTAL_DISCOUNT2),
      MORVEL_BIND(NOW_REC), MORVEL_BIND(SURPLUS), MORVEL_BIND(RECED_AMT), MORVEL_BIND(TFREE_AMT),
      MORVEL_BIND(TB_AMT), MORVEL_BIND(THEA_AMT), MORVEL_BIND(FR_AMT), MORVEL_BIND(CMONEY) {
    // The columns keep the order of kHeaderColumns. They are pointers to the record set's own
    // fields, so the handles must not be used after the set is gone.
    saveColumns.reserve(std::size(kHeaderColumns));
    for (const char* column : kHeaderColumns) saveColumns.push_back(&set.field(column));
}

#undef MORVEL_BIND

// Gives a reference to the handles kept in the bill state. Calling it before they are bound is a
// programming error and throws logic_error, not the Abort of an operator refusal.
const HeaderFields& headerFields(Editor& editor) {
    const auto& bound = billState(editor).header;
    if (!bound) throw std::logic_error("the bill's header handles are used before the bill folder is installed");
    return *bound;
}

}  // namespace morvel::bill
