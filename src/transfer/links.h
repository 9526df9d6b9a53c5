#pragma once
// The sibling programs and libraries the editor hands bills to: printing, assisted label printing,
// delivery export, follow-up, the customer and product maintenance libraries, and the publication of
// the current customer and product for the suite's other programs.
#include <string>

namespace morvel { class Editor; }

namespace morvel::transfer {

/// "列印F2" after its gate: the print program (Sibling::Print) with "FormMorvel" <bill> ["auto"];
/// without it in the host folder the stored bill is printed to <host>/prints/<bill>.pdf and opened.
void printBill(Editor& editor);
/// Prints the stored bill to its PDF through the editor's printer; returns the file's path.
std::string printBillPdf(Editor& editor, const std::string& billId);

/// "條碼輔助列印": the assisted label program with "6" <bill>.
void startLabelAssist(Editor& editor);
/// "配送單匯出": the delivery export program with <bill>.
void startDeliveryExport(Editor& editor);
/// "再洽事項": the follow-up program with FLAG MASTERBILLID CUST_ID SALES_ID.
void startFollowUp(Editor& editor);

/// Customer maintenance: public.ini [CUSTOMER] CUST_ID := the bill's customer (unless
/// `keepStartingRecord`), then the customer maintenance library.
void openCustomerMaintenance(Editor& editor, bool keepStartingRecord = false);
/// Product maintenance: public.ini [product] prod_id := the current line's PROD_ID, then the product
/// maintenance library (the grid's name button and Ctrl+F1 on a grid).
void openProductMaintenance(Editor& editor);
/// Ctrl+F1: product maintenance where the line grid has the focus, else customer maintenance.
void openMaintenance(Editor& editor);

/// The publication of the current customer and product: DdeServerSaleItem1.txt in the host folder,
/// two lines (the bill's CUST_ID, the current line's TEMPPRODID), replaced whole and only when the
/// text changes, by a writer thread off the operator's keys (changes that come while it writes
/// coalesce into the last).
void publishCurrent(Editor& editor);
/// Waits until the publication file holds the last text published.
void flushPublication(Editor& editor);
/// The publication's closing word "close", written before it returns.
void publishClose(Editor& editor);

void installLinks(Editor& editor);

}  // namespace morvel::transfer
