/*
 * Assembles the header folder on an editor: the state part, whose steps are checked for null, goes
 * in first, and then the install functions attach their handlers.
 */
#include "header/Install.h"

#include <stdexcept>
#include <utility>

#include "entry/Editor.h"
#include "header/customer.h"
#include "header/dates.h"
#include "header/fields.h"
#include "header/invoice.h"
#include "header/HeaderState.h"
#include "header/sources.h"

namespace morvel::header {

namespace {

/// The customer box hands the refill to the source-number list of the same editor.
class InstalledHeaderSteps final : public HeaderSteps {
public:
    explicit InstalledHeaderSteps(Editor& editor) : editor_(editor) {}
    void refillSourceList() override { refillCustomerSourceList(editor_); }

private:
    Editor& editor_;
};

std::unique_ptr<HeaderSteps> checked(std::unique_ptr<HeaderSteps> steps) {
    if (!steps) throw std::invalid_argument("the header's steps are missing");
    return steps;
}

}  // namespace

HeaderState::HeaderState(std::unique_ptr<HeaderSteps> steps) : steps_(checked(std::move(steps))) {}

// The check runs before the assignment, so a null argument throws and the present steps stay in
// place.
void HeaderState::replaceSteps(std::unique_ptr<HeaderSteps> next) { steps_ = checked(std::move(next)); }

void install(Editor& editor) {
    // headerState() looks this part up on the editor, so it is added before the handlers that call
    // it are installed.
    editor.addPart<HeaderState>(std::make_unique<InstalledHeaderSteps>(editor));
    editor.addPart<InvoiceState>();
    installDates(editor);
    installInvoice(editor);
    installFields(editor);
    installCustomer(editor);
    installSources(editor);
}

}  // namespace morvel::header
