#include "views/Install.h"

#include "entry/Editor.h"
#include "views/GridKeys.h"
#include "views/billsearch.h"
#include "views/history.h"
#include "views/pricewriteback.h"

namespace morvel::views {
void install(Editor& editor) {
    installGrid(editor);
    installBillSearch(editor);
    installHistory(editor);
    installPriceWriteBack(editor);
}
}  // namespace morvel::views
