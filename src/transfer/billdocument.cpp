/*
 * Lays out a stored bill as one HTML page and derives the path for its PDF. billDocument queries
 * the header, the customer and the lines from the database, not from the record sets on screen, so
 * edits that are not yet stored do not appear. Text from those rows passes through htmlEscape
 * before it joins the markup, while quantities and amounts go through number() with the decimal
 * places from the editor's settings.
 */
#include "transfer/billdocument.h"

#include <cctype>
#include <filesystem>

#include "entry/Editor.h"
#include "lines/Lines.h"
#include "platform/recordset/DisplayFormat.h"
#include "transfer/messages.h"

namespace morvel::transfer {

namespace {

// The fallback 0 stands in for a value that holds no number, so the formatter is handed a numeric
// value either way.
std::string number(const Value& v, int decimals) {
    return formatForDisplay(Value(v.toNumberOr(0)), FieldType::Number, decimalsFormat(decimals));
}

// One labelled header cell.
std::string cell(const char* label, const std::string& text) {
    // Only the text is escaped. The label goes in as markup, so it has to be a fixed string and
    // not data.
    return std::string("<td class=\"l\">") + label + "</td><td>" + htmlEscape(text) + "</td>";
}

}  // namespace

// Going byte by byte suits UTF-8, because the escaped characters are ASCII and no byte of a
// multibyte character equals one of them. Each input byte is looked at once, so the ampersands
// added here are not escaped again; calling this twice on the same text would do that.
std::string htmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::optional<std::string> billDocument(Editor& editor, const std::string& billId) {
    auto h = editor.read().query("SELECT * FROM SAL_MASTER WHERE MASTERBILLID = :MASTERBILLID",
                                 {{"MASTERBILLID", billId}});
    if (h->eof()) return std::nullopt;
    const Settings& st = editor.settings;
    // `h` stays on the header row for the whole function. The customer and line queries have
    // results of their own, so the totals below the line loop still come from the header.
    auto t = [&](const char* c) { return h->text(c); };

    std::string phone, address;
    {
        auto c = editor.read().query("SELECT TEL_1, BILL_ADD, BUSINESS_ADD FROM CUSTOMER WHERE CUST_ID = :CUST_ID",
                                     {{"CUST_ID", t("CUST_ID")}});
        // A customer that is no longer stored is not an error: phone and address stay empty and
        // the bill is still laid out.
        if (!c->eof()) {
            phone = c->text("TEL_1");
            address = c->text("BILL_ADD").empty() ? c->text("BUSINESS_ADD") : c->text("BILL_ADD");
        }
    }
    // What the bill itself holds wins, and each field falls back on its own: a bill with REC_ADD
    // but no REC_PHONE shows its own address next to the customer's TEL_1.
    const std::string recAddress = t("REC_ADD").empty() ? address : t("REC_ADD");
    const std::string recPhone = t("REC_PHONE").empty() ? phone : t("REC_PHONE");

    std::string html =
        "<html><head><meta charset=\"utf-8\"><style>"
        "body { font-family: 'WenQuanYi Micro Hei'; font-size: 10pt; }"
        "h1 { font-size: 18pt; text-align: center; margin: 0; }"
        "p.sub { text-align: center; margin: 2px 0 10px 0; }"
        "table { border-collapse: collapse; }"
        "td.l { color: #444444; white-space: nowrap; }"
        "table.lines th { background-color: #e8e8e8; border: 1px solid #888888; padding: 3px; }"
        "table.lines td { border: 1px solid #888888; padding: 3px; }"
        "td.n { text-align: right; white-space: nowrap; }"
        "</style></head><body>";
    html += std::string("<h1>") + msg::kPrintTitle + "</h1>";
    html += "<p class=\"sub\">單據編號 " + htmlEscape(billId) + "</p>";

    html += "<table width=\"100%\" cellpadding=\"3\">";
    html += "<tr>" + cell("客戶編號", t("CUST_ID")) + cell("客戶名稱", t("CUST_NAME")) + "</tr>";
    html += "<tr>" + cell("單據日期", t("BILL_DATE")) + cell("業務員", t("SALES_NAME")) + "</tr>";
    html += "<tr>" + cell("聯絡人", t("REC_MEM")) + cell("電話", recPhone) + "</tr>";
    html += "<tr>" + cell("送貨地址", recAddress) + cell("發票號碼", t("INVOICE_NUM")) + "</tr>";
    // The table has four columns and one cell() call fills two, so the empty pair completes the
    // row.
    if (!t("NOTE").empty()) html += "<tr>" + cell("備註", t("NOTE")) + "<td></td><td></td></tr>";
    html += "</table><br>";

    html += "<table class=\"lines\" width=\"100%\"><tr><th>序</th><th>商品編號</th><th width=\"32%\">品名規格</th>"
            "<th>數量</th><th>單位</th><th>單價</th><th>金額</th><th>贈品</th><th width=\"15%\">備註</th></tr>";
    // The row numbers are counted while reading, so the order must come from the query; without
    // ORDER BY the same line could get another number on the next print.
    auto l = editor.read().query("SELECT * FROM SAL_SUB WHERE MASTERBILLID = :MASTERBILLID ORDER BY KEYINTIME",
                                 {{"MASTERBILLID", billId}});
    int row = 0;
    for (; !l->eof(); l->next()) {
        std::string name = l->text("PROD_NAME");
        if (!l->text("PROD_SCALE").empty()) name += " " + l->text("PROD_SCALE");
        // Kept as a number so that a zero leaves the gift cell blank, unlike the quantity cell,
        // which is formatted even for zero.
        const double give = l->value("V_GIVE_QTY").toNumberOr(0);
        html += "<tr><td class=\"n\">" + std::to_string(++row) + "</td><td>" + htmlEscape(l->text("PROD_ID")) +
                "</td><td>" + htmlEscape(name) + "</td><td class=\"n\">" + number(l->value("V_QTY"), st.QTY_DOT) +
                "</td><td>" + htmlEscape(l->text("V_UNIT")) + "</td><td class=\"n\">" +
                number(l->value("V_PRICE"), st.PRICE_DOT) + "</td><td class=\"n\">" +
                number(l->value("AMT"), st.PRICE_DOT) + "</td><td class=\"n\">" +
                (give != 0 ? number(Value(give), st.QTY_DOT) : std::string()) + "</td><td>" +
                htmlEscape(l->text("REMARK")) + "</td></tr>";
    }
    html += "</table><br>";

    // Totals down the right-hand side, the amount in words under them.
    const double total = h->value("TOTAL_MONEY").toNumberOr(0);
    // The two discounts share one row, left out when they sum to zero: 30 and 20 show as 50, 0 and
    // 0 show nothing.
    const double discount = h->value("TOTAL_DISCOUNT").toNumberOr(0) + h->value("TOTAL_DISCOUNT2").toNumberOr(0);
    // The value is inserted unescaped, which lets the grand total bring its own bold markup. Pass
    // only text built here, such as the result of number().
    auto totalRow = [](const char* label, const std::string& value) {
        return std::string("<tr><td class=\"l\" width=\"60\">") + label + "</td><td class=\"n\" width=\"110\">" +
               value + "</td></tr>";
    };
    html += "<table align=\"right\" cellpadding=\"2\">";
    html += totalRow("合計", number(h->value("TOTAL_AMT"), st.TOTAL_DOT));
    if (discount != 0) html += totalRow("折讓", number(Value(discount), st.TOTAL_DOT));
    html += totalRow("稅額", number(h->value("TOTAL_TAX"), st.TAX_DOT));
    html += totalRow("總計", "<b>" + number(Value(total), st.TOTAL_DOT) + "</b>");
    html += "</table><br clear=\"all\">";
    html += "<p>總計金額: 新台幣" + htmlEscape(lines::chineseMoney(total)) + "元整</p>";
    html += "<br><table width=\"100%\"><tr><td>核准:</td><td>會計:</td><td>業務:</td><td>簽收:</td></tr></table>";
    html += "</body></html>";
    return html;
}

std::string billPdfPath(Editor& editor, const std::string& billId) {
    std::string name;
    // The loop variable is unsigned because std::isalnum is undefined for negative values, which
    // bytes of Chinese text could be as plain char. Bytes from 0x80 up are kept, so such
    // characters survive whole, while dots and slashes are replaced: "A/1.2" becomes "A_1_2".
    for (unsigned char c : billId)
        name += (std::isalnum(c) || c == '-' || c == '_' || c >= 0x80) ? static_cast<char>(c) : '_';
    if (name.empty()) name = "_";
    // Only the path is worked out; the folder is not created here.
    const auto folder = std::filesystem::absolute(editor.hostFile("prints")).lexically_normal();
    return (folder / (name + ".pdf")).string();
}

}  // namespace morvel::transfer
