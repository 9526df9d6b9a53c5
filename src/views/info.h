#pragma once
// What the editor tells the operator around the bill: the information memo (the customer's returns
// and notes, the product's cost, last purchase, projects and today's promotions, a project's
// consigned goods, deliveries and money), the customer-name box's hint, the follow-up phrases, the
// boxes that follow the bill on screen, and the customer maintenance library from the header.
// The memo's fillings write nothing, and ask nothing of the database, while the memo is hidden.
#include <string>

namespace morvel {
class Editor;
}

namespace morvel::views {

/// The bill's customer: returned lines, then the notes of the customer's bills.
void showCustomerInfo(Editor& editor);
/// The current line's product: cost, last purchase, projects, pick-any and price promotions today.
void showProductInfo(Editor& editor);
/// The bill's project: consigned goods with what remains, the deliveries, and the money.
void showProjectInfo(Editor& editor, const std::string& projId);

/// The customer-name box's hint: the bill's customer's phone, fax and address.
std::string customerHint(Editor& editor);
/// How long the hint stays up.
constexpr int kCustomerHintMs = 5000;

/// A double-click in the follow-up list: its entry at `index` appended to the bill's NEXT_PROCE.
void appendFollowUpPhrase(Editor& editor, int index);

/// The window's width decides whether the memo is shown, and which lower page comes up.
void applyWindowWidth(Editor& editor, int width);
constexpr int kWideWindow = 850;

/// The lower page control's pages, in order.
enum LowerPage { PageBasic = 0, PagePrefs = 1, PageHistory = 2 };
void showLowerPage(Editor& editor, LowerPage page);

void installInfo(Editor& editor);

}  // namespace morvel::views
