#include "views/pricewriteback.h"

#include "entry/BillFields.h"
#include "lines/LineFields.h"
#include "entry/Editor.h"
#include "platform/sys/Clock.h"
#include "platform/text.h"
#include "views/messages.h"

namespace morvel::views {
namespace {

constexpr const char* kProductPrices =
    "SELECT SALE_PRICE, PSALE_PRICE, VIP_PRICE, P_PRICE, CR_PRICE FROM PRODUCT WHERE PROD_ID = :PROD_ID";
constexpr const char* kWriteBack =
    "update product set Sale_price = :sale_price , psale_price = :psale_price , vip_price = :vip_price "
    ",P_PRICE = :P_PRICE, CR_PRICE = :CR_PRICE  ,chg_time = :chg_time where prod_id = :prod_id ";

int boxIndex(const std::string& name) {
    for (size_t i = 0; i < priceBoxes.size(); ++i)
        if (name == priceBoxes[i].control) return static_cast<int>(i);
    return -1;
}

}  // namespace

const std::array<LineBox, 4> priceLineBoxes = {{
    {"Ed_PriceProdId", "商品編號", [](const SaleSubFields& l) -> Field& { return l.PROD_ID; }},
    {"Ed_PriceProdBarcode", "商品條碼", [](const SaleSubFields& l) -> Field& { return l.PROD_BARCODE; }},
    {"Ed_PriceProdName", "商品名稱", [](const SaleSubFields& l) -> Field& { return l.PROD_NAME; }},
    {"Ed_PriceProdScale", "商品規格", [](const SaleSubFields& l) -> Field& { return l.PROD_SCALE; }},
}};

PriceWriteBackWindow::PriceWriteBackWindow(Editor& editor) : Window(msg::kPriceWriteBack, WindowKind::Price), editor_(editor) {
    const SaleSubFields& line = billFields(editor).sub;
    for (const auto& box : priceLineBoxes) {
        ControlState& c = controls.declare(box.control);
        c.text = shownText(box.field(line));
        c.readOnly = true;
    }
    prodId_ = controls.at(priceLineBoxes[0].control).text;
    for (const auto& box : priceBoxes) controls.declare(box.control);
    // The market price carries into the store and member prices, the store price into the member
    // price: an operator who sets one price for all types it once.
    controls.onChange[priceBoxes[0].control] = [this] {
        const std::string t = controls.at(priceBoxes[0].control).text;
        setBox(priceBoxes[1].control, t);
    };
    controls.onChange[priceBoxes[1].control] = [this] {
        const std::string t = controls.at(priceBoxes[1].control).text;
        setBox(priceBoxes[2].control, t);
    };
    controls.onExit[priceBoxes[4].control] = [this] { confirm(); };
    buttons[msg::kPriceConfirm].run = [this] { confirm(); };
    buttons[msg::kPriceDiscard].run = [this] { cancel(); };
    keys["Enter"] = [this] { nextBox(focusTarget); };
    keys["Escape"] = [this] { priorBox(focusTarget); };
}

void PriceWriteBackWindow::setBox(const std::string& name, const std::string& text) {
    controls.at(name).text = text;
    controls.notify(name);
    if (const Handler* h = controls.changeHandler(name)) (*h)();
}

void PriceWriteBackWindow::opening() {
    auto q = editor_.read().query(kProductPrices, {{"PROD_ID", prodId_}});
    // Filled in box order, so each box ends with its own price after the copies of the ones before.
    for (const auto& box : priceBoxes)
        setBox(box.control, q->eof() ? std::string("0") : q->value(box.column).toText());
    focus(priceBoxes[0].control);
}

void PriceWriteBackWindow::nextBox(const std::string& from) {
    const int i = boxIndex(from);
    if (i >= 0 && i + 1 < static_cast<int>(priceBoxes.size())) focus(priceBoxes[static_cast<size_t>(i + 1)].control);
    else if (i + 1 == static_cast<int>(priceBoxes.size())) focus(msg::kPriceConfirm);
}

void PriceWriteBackWindow::priorBox(const std::string& from) {
    const int i = boxIndex(from);
    if (i > 0) focus(priceBoxes[static_cast<size_t>(i - 1)].control);
}

void PriceWriteBackWindow::confirm() {
    if (!isOpen()) return;
    // A price that is not a number, or below zero, is refused before anything is asked or written:
    // a slip of the finger must not turn a product's price into 0.
    db::Params params;
    for (const auto& box : priceBoxes) {
        const std::string text = trimmed(controls.at(box.control).text);
        double price = 0;
        if (!text.empty() && (!parseNumber(text, price) || price < 0)) {
            editor_.prompter.warning(msg::kPriceInvalid);
            focus(box.control);
            throw Abort{};
        }
        params.emplace_back(box.column, price);
    }
    if (!editor_.prompter.question(msg::kPriceQuestion)) {
        cancel();
        return;
    }
    params.emplace_back("chg_time", formatDateTime(editor_.clock.now(), "hh:nn:ss"));
    params.emplace_back("prod_id", prodId_);
    // Outside the save the statement runs alone in a transaction of its own that commits at once.
    editor_.read().execute(kWriteBack, params);
    accept();
}

void openPriceWriteBack(Editor& editor) {
    PriceWriteBackWindow window(editor);
    window.execute(editor.prompter);
}

void installPriceWriteBack(Editor& editor) {
    Editor* e = &editor;
    Action& a = editor.action(ActionId::PriceWriteBack);
    a.shortcut = "Ctrl+W";
    a.visible = false;
    a.run = [e] { openPriceWriteBack(*e); };
}

}  // namespace morvel::views
