#include "header/Install.h"

#include "entry/Editor.h"
#include "header/dates.h"
#include "header/invoice.h"

namespace morvel::header {

void install(Editor& editor) {
    installDates(editor);
    installInvoice(editor);
}

}  // namespace morvel::header
