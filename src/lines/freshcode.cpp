// The fresh-goods entry box `Ed_Code`: a scale's weighed-goods barcode carries the product and its
// price; a serial barcode carries the product code before its "-" and the serial number.
#include "entry/ControlNames.h"
#include "lines/detail.h"

namespace morvel::lines {

using namespace detail;

namespace {

const char* const kByBarcode = "SELECT FIRST 1 PROD_ID FROM PRODUCT WHERE PROD_BARCODE = :CODE";

size_t charCount(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

/// Characters [from, from + count) of a UTF-8 text, counted from 0; shorter near the end.
std::string chars(const std::string& s, size_t from, size_t count) {
    size_t i = 0, at = 0, begin = s.size(), end = s.size();
    for (; at < s.size(); ++at) {
        if ((static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) continue;
        if (i == from) begin = at;
        if (i == from + count) {
            end = at;
            break;
        }
        ++i;
    }
    return begin >= end ? std::string() : s.substr(begin, end - begin);
}

}  // namespace

void freshCodeEntered(Editor& e, const std::string& text) {
    struct ClearBox {
        Editor& e;
        ~ClearBox() {
            e.controls.at(ctl::FreshCode).text.clear();
            e.controls.notify(ctl::FreshCode);
            e.prompter.focus(ctl::FreshCode);
        }
    } clear{e};

    bool serial = charCount(text) > 13;
    std::string c;
    Value price;
    if (serial) {
        auto dash = text.find('-');
        c = dash == std::string::npos ? std::string() : text.substr(0, dash);
    } else {
        c = chars(text, 2, 6);
        price = Value(Value(chars(text, 8, 4)).toNumberOr(0));
    }
    auto q = e.read().query(kByBarcode, {{"CODE", c}});
    if (q->eof()) return;
    RecordSet& sub = e.CDS_SaleSub;
    sub.append();
    const LineFields& l = lineFields(e);
    l.TEMPPRODID.set(c);
    l.V_QTY.set(1.0);
    if (serial) l.PD_SERIAL_NO.set(text);
    else l.B_PRICE.set(price);
    sub.post();
}

}  // namespace morvel::lines
