#pragma once
// The price write-back window "價格回存" (Ctrl+W): the five prices of the current line's product,
// edited and written back to PRODUCT.
#include <array>
#include <string>

#include "entry/Window.h"

namespace morvel {
class Editor;
class Field;
struct SaleSubFields;
}

namespace morvel::views {

/// A price box and the PRODUCT column it writes.
struct PriceBox {
    const char* control;
    const char* label;
    const char* column;
};
/// The five price boxes, in their order on the window (Enter and Esc walk it).
inline constexpr auto priceBoxes = std::to_array<PriceBox>({
    {"Ed_SalePrice", "商品市價", "SALE_PRICE"},
    {"Ed_PsalePrice", "門市售價", "PSALE_PRICE"},
    {"Ed_VipPrice", "會員售價", "VIP_PRICE"},
    {"Ed_PPrice", "商品批價", "P_PRICE"},
    {"Ed_CrPrice", "商品貸價", "CR_PRICE"},
});

/// A read-only box of the current line and the line field it shows.
struct LineBox {
    const char* control;
    const char* label;
    Field& (*field)(const SaleSubFields& line);
};
/// The read-only boxes of the current line, with their labels and fields of CDS_SaleSub.
extern const std::array<LineBox, 4> priceLineBoxes;

class PriceWriteBackWindow : public Window {
public:
    explicit PriceWriteBackWindow(Editor& editor);

    /// Enter: the next box; Esc: the one before. `from` is the box the cursor is in.
    void nextBox(const std::string& from);
    void priorBox(const std::string& from);
    /// Leaving the last box or "異動確認": every box must hold a price (blank counts as 0); a box
    /// that does not is refused and gets the cursor. Then the question; Yes writes the five prices
    /// in one short transaction. Yes or No, the window closes.
    void confirm();

protected:
    void opening() override;

private:
    /// Sets a box as typing into it would, its copies to the boxes after it included.
    void setBox(const std::string& name, const std::string& text);

    Editor& editor_;
    std::string prodId_;
};

/// Ctrl+W: opens the window on the current line's product.
void openPriceWriteBack(Editor& editor);

void installPriceWriteBack(Editor& editor);

}  // namespace morvel::views
