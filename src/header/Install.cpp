#include "header/Install.h"

#include "entry/Editor.h"
#include "header/customer.h"
#include "header/dates.h"
#include "header/fields.h"
#include "header/invoice.h"
#include "header/HeaderState.h"
#include "header/sources.h"

namespace morvel::header {

void install(Editor& editor) {
    editor.addPart<HeaderState>();
    editor.addPart<InvoiceState>();
    installDates(editor);
    installInvoice(editor);
    installFields(editor);
    installCustomer(editor);
    installSources(editor);
}

}  // namespace morvel::header
