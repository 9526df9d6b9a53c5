/*
 * Turns one stored bill into a table of finished text for printing, and works out where its PDF
 * belongs. billDocument reads the bill, its customer and its lines in turn through the editor's
 * read access and formats amounts with the decimals from the settings, so the result holds text
 * for its cells and totals instead of database values. The seller's lines come from an ini file in
 * the same pass. The PDF path is computed from the bill number alone, without looking the bill up.
 */
#include "transfer/billdocument.h"

#include <cctype>
#include <filesystem>

#include "entry/Editor.h"
#include "lines/Lines.h"
#include "platform/files/Ini.h"
#include "platform/recordset/DisplayFormat.h"
#include "transfer/messages.h"

namespace morvel::transfer {

namespace {

// A value that yields no number prints as zero, not as a blank; a caller that wants an empty cell
// has to test first.
std::string number(const Value& v, int decimals) {
    return formatForDisplay(Value(v.toNumberOr(0)), FieldType::Number, decimalsFormat(decimals));
}

}  // namespace

std::vector<std::string> sellerLines(Editor& editor) {
    IniFile ini(editor.hostFile("Quorvan.ini"));
    std::vector<std::string> lines;
    // An empty or absent entry is dropped together with its label, so no label stands alone.
    auto add = [&](const char* key, const char* label) {
        const std::string v = ini.readString(msg::kCompanySection, key, "");
        if (!v.empty()) lines.push_back(label + v);
    };
    add("name", "");
    add("address", msg::kSellerAddress);
    add("phone", msg::kSellerPhone);
    add("business_num", msg::kSellerBusinessNum);
    return lines;
}

// Returns nullopt when no bill has this number. The bill's row stays open to the end, since the
// totals are read from it after the lines.
std::optional<PrintedTable> billDocument(Editor& editor, const std::string& billId) {
    auto h = editor.read().query("SELECT * FROM SAL_MASTER WHERE MASTERBILLID = :MASTERBILLID",
                                 {{"MASTERBILLID", billId}});
    if (h->eof()) return std::nullopt;
    const Settings& st = editor.settings;
    auto t = [&](const char* c) { return h->text(c); };

    std::string phone, address;
    {
        // These are only fallbacks for a bill without its own phone or delivery address; an
        // unknown customer leaves both empty.
        auto c = editor.read().query("SELECT TEL_1, BILL_ADD, BUSINESS_ADD FROM CUSTOMER WHERE CUST_ID = :CUST_ID",
                                     {{"CUST_ID", t("CUST_ID")}});
        if (!c->eof()) {
            phone = c->text("TEL_1");
            address = c->text("BILL_ADD").empty() ? c->text("BUSINESS_ADD") : c->text("BILL_ADD");
        }
    }
    PrintedTable doc;
    doc.title = msg::kPrintTitle;
    doc.seller = sellerLines(editor);
    doc.subtitle = std::string(msg::kPrintBillId) + " " + billId;
    doc.heading = {
        {"客戶編號", t("CUST_ID")},
        {"客戶名稱", t("CUST_NAME")},
        {"單據日期", t("BILL_DATE")},
        {"業務員", t("SALES_NAME")},
        {"聯絡人", t("REC_MEM")},
        {"電話", t("REC_PHONE").empty() ? phone : t("REC_PHONE")},
        {"送貨地址", t("REC_ADD").empty() ? address : t("REC_ADD")},
        {"發票號碼", t("INVOICE_NUM")},
    };
    if (!t("NOTE").empty()) doc.heading.push_back({"備註", t("NOTE")});
    // Each row below must supply its nine cells in this order.
    doc.columns = {{"序", 3, true},     {"商品編號", 10, false}, {"品名規格", 22, false},
                   {"數量", 7, true},   {"單位", 5, false},      {"單價", 8, true},
                   {"金額", 10, true},  {"贈品", 5, true},       {"備註", 10, false}};

    auto l = editor.read().query("SELECT * FROM SAL_SUB WHERE MASTERBILLID = :MASTERBILLID ORDER BY KEYINTIME",
                                 {{"MASTERBILLID", billId}});
    // The printed number is the position in KEYINTIME order, counted from 1, not a stored value.
    for (int row = 1; !l->eof(); l->next(), ++row) {
        std::string name = l->text("PROD_NAME");
        if (!l->text("PROD_SCALE").empty()) name += " " + l->text("PROD_SCALE");
        const double give = l->value("V_GIVE_QTY").toNumberOr(0);
        doc.rows.push_back({std::to_string(row), l->text("PROD_ID"), name, number(l->value("V_QTY"), st.QTY_DOT),
                            l->text("V_UNIT"), number(l->value("V_PRICE"), st.PRICE_DOT),
                            number(l->value("AMT"), st.PRICE_DOT),
                            give != 0 ? number(Value(give), st.QTY_DOT) : std::string(), l->text("REMARK")});
    }

    const double total = h->value("TOTAL_MONEY").toNumberOr(0);
    // Both discounts share one line: 30 and 20 print as 50, while a sum of zero prints no line.
    const double discount = h->value("TOTAL_DISCOUNT").toNumberOr(0) + h->value("TOTAL_DISCOUNT2").toNumberOr(0);
    doc.totals.push_back({"合計", number(h->value("TOTAL_AMT"), st.TOTAL_DOT)});
    if (discount != 0) doc.totals.push_back({"折讓", number(Value(discount), st.TOTAL_DOT)});
    doc.totals.push_back({"稅額", number(h->value("TOTAL_TAX"), st.TAX_DOT)});
    doc.totals.push_back({"總計", number(Value(total), st.TOTAL_DOT)});
    doc.closing.push_back("總計金額: 新台幣" + lines::chineseMoney(total) + "元整");
    doc.closing.push_back("核准:                    會計:                    業務:                    簽收:");
    return doc;
}

std::string billPdfPath(Editor& editor, const std::string& billId) {
    std::string name;
    // Bytes from 0x80 up are kept, so UTF-8 characters survive whole. Separators and dots become
    // underscores: "../A1" gives "___A1", which stays inside the folder. The unsigned type keeps
    // isalnum's argument in its valid range.
    for (unsigned char c : billId)
        name += (std::isalnum(c) || c == '-' || c == '_' || c >= 0x80) ? static_cast<char>(c) : '_';
    if (name.empty()) name = "_";
    const auto folder = std::filesystem::absolute(editor.hostFile("prints")).lexically_normal();
    return (folder / (name + ".pdf")).string();
}

}  // namespace morvel::transfer
