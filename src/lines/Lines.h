#pragma once
// What the line folder offers the rest of the editor: the numeric helpers, the line texts the bill
// post also writes, the line post checks and the bill totals.
#include <cstdint>
#include <string>

#include "lines/Decimal.h"

namespace morvel {
class Editor;
}

namespace morvel::lines {

// ---- Numeric helpers. All rounding goes through the value's decimal text (18 significant
// digits), half away from zero: 2.5 -> 3, -2.5 -> -3, 1.005 to two decimals -> 1.00.

/// Rounds to a whole number. Works in 64 bits, so large amounts keep their value. Amounts reach the
/// rounding checked against their range, so a value that is not a number (std::domain_error) or is
/// beyond 64 bits (std::out_of_range) is a fault of the caller: it throws, naming the value. The
/// decimal roundings below throw std::domain_error the same way.
int64_t roundInt(double x);
/// Rounds to 0, 1, 2 or 3 decimals; any other count rounds to 3 decimals.
double roundTo(double x, int decimals);
/// Rounds to the totals' decimals `TOTAL_DOT` (a value below 0 counts as 0, above 3 as 3).
double roundTotal(const Editor& editor, double x);
/// The same with the decimals given.
double roundTotalDot(int totalDot, double x);
/// The amount in Traditional Chinese capital numerals ("壹仟零壹拾", "負壹拾貳點伍", "零").
std::string chineseMoney(double x);

// ---- Line texts.

/// The margin text `DISCOUNT`: `U_PRICE` as a whole percent of `SALE_PRICE` with "%", "100%" when
/// the list price is 0.
std::string marginText(double uPrice, double salePrice);
/// A number in the format "#####": rounded to a whole number, no leading zeros, empty for 0.
std::string formatWhole(double x);
/// The pack breakdown of `qty` base units in inner packs of `pack1Qty`: "2箱6個", "2箱".
/// Empty when one inner pack holds more than `qty`.
std::string packBreakdown(double qty, double pack1Qty, const std::string& pack1Name,
                          const std::string& unitName);

// ---- Line post and totals.

/// The line checks and conversions of the current `CDS_SaleSub` line (it must be in insert or
/// edit state). This is the line set's before-post handler; the header post reaches it by posting
/// each line. Throws Abort when a check refuses the line (message already shown); a scheme-0 line
/// without a product is cancelled and Abort thrown.
void checkLinePost(Editor& editor);
/// The stock conversion: `QTY`, `GIVE_QTY` and `U_PRICE` from the sale quantity and unit.
void convertStock(Editor& editor);
/// The largest amount a line or a bill may hold, either way: what the suite's 32-bit money columns
/// and the integer rounding of shares can carry.
inline constexpr int64_t kAmountLimit = 2147483647;
/// Whether an amount lies within ±kAmountLimit.
bool amountInRange(Decimal x);

/// Refuses with "數值超出範圍..!" a bill whose lines as they stand (every line's `AMT` and `B_AMT`)
/// or whose totals leave ±kAmountLimit: for lines that arrive whole, without their rules running.
void requireBillInRange(Editor& editor);

/// The lines' amounts summed exactly: `AMT`, `FREE_AMT`, `B_AMT`, `HEA_AMT`.
struct BillSums {
    Decimal a, f, b, h;
};
/// The header totals the sums give.
struct BillTotals {
    Decimal TB_AMT, TFREE_AMT, TOTAL_AMT, TOTAL_TAX, TOTAL_MONEY, THEA_AMT;
    /// False for a tax kind other than "0" to "3": the subtotal, tax and total stay as they are.
    bool taxKindKnown = false;
};
/// The totals by the tax kind ("0" tax added, "1" included, "2" exempt, "3" zero-rated) and rate,
/// rounded to `totalDot` decimals (clamped to 0..3) half away from zero, in exact decimals.
BillTotals billTotals(const BillSums& sums, const std::string& taxKind, double taxRate, int totalDot);

/// How the line being entered counts in the bill's sums: as it was last posted, a new line not at
/// all (the header's totals); as it stands while still being typed (the figures the clerk watches);
/// or not at all (a rule about to give it new amounts).
enum class PendingLine { AsPosted, AsTyped, Left };
/// The lines of `CDS_SaleSub` summed exactly; the cursor stays where it is. The posted lines' sums
/// are kept up as each line is posted or deleted and summed line by line in memory only after the
/// lines were loaded, put back or their change log merged, so this costs the same in a long bill.
BillSums sumLines(Editor& editor, PendingLine pending);
/// The bill's totals from its lines by the header's `TAX_KIND`, the tax rate `TAX_SAL` and the
/// totals' decimals `TOTAL_DOT`; nothing is assigned.
BillTotals billFigures(Editor& editor, PendingLine pending);

/// Sums the lines of `CDS_SaleSub` into the header totals (`TB_AMT`, `TFREE_AMT`, `TOTAL_AMT`,
/// `TOTAL_TAX`, `TOTAL_MONEY`, `THEA_AMT`) by the header's `TAX_KIND` (see sumLines); keeps the
/// current line. The header must be in insert or edit.
void recomputeTotals(Editor& editor);

// ---- Entry points for other folders (picker, imports, grid, script).

/// While one lives, the header post is running: posting a line skips the stock and cost checks (they
/// ran when the line was entered).
class HeaderPosting {
public:
    explicit HeaderPosting(Editor& editor);
    ~HeaderPosting();
    HeaderPosting(const HeaderPosting&) = delete;
    HeaderPosting& operator=(const HeaderPosting&) = delete;

private:
    Editor& editor_;
};
/// Whether the header post is running (see HeaderPosting).
bool headerPosting(Editor& editor);
/// Inside the header post: sums the bill once if a line was posted since the last sum. Each walk
/// of the post over the lines ends with it, so the totals are those the last line's post gives.
void settleTotals(Editor& editor);

/// While one lives, the lines being made come from an import that looked their codes up itself (in
/// `PRODUCT` by any of its codes, or as a sale barcode of `PROD_SALE`): a code is resolved by any of
/// those whatever the product selection mode, and the line rules' messages end with `place` (the
/// file's line and the code, "第2行 4718000120012"), set anew for each line with setPlace.
class ImportedLines {
public:
    explicit ImportedLines(Editor& editor);
    ~ImportedLines();
    ImportedLines(const ImportedLines&) = delete;
    ImportedLines& operator=(const ImportedLines&) = delete;
    void setPlace(std::string place);

private:
    Editor& editor_;
};

/// Bulk work posting many lines (an import): while one lives a line's post leaves the bill's totals
/// to be summed once, when the last one ends, so the work stays linear in the bill's length. The
/// lines' own checks run as ever (none of them reads the totals).
class BulkPosting {
public:
    explicit BulkPosting(Editor& editor);
    ~BulkPosting();
    BulkPosting(const BulkPosting&) = delete;
    BulkPosting& operator=(const BulkPosting&) = delete;

private:
    Editor& editor_;
};

/// Presses a unit menu item: 0 `N11` (base unit), 1 `N21` (inner pack), 2 `N31` (outer pack).
/// Puts the current line into edit state and assigns the item's caption to `V_UNIT`.
void chooseUnit(Editor& editor, int item);
/// The Enter key in the fresh-goods entry box `Ed_Code` with `text` typed.
void freshCodeEntered(Editor& editor, const std::string& text);

}  // namespace morvel::lines
