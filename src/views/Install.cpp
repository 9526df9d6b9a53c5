/*
 * Sets up one editor's views by calling each part's installer in turn, beginning with the grid and
 * its keys.
 */
#include "views/Install.h"

#include "entry/Editor.h"
#include "views/GridKeys.h"
#include "views/billsearch.h"
#include "views/info.h"
#include "views/history.h"
#include "views/pricewriteback.h"

namespace morvel::views {
void install(Editor& editor) {
    installGrid(editor);
    installBillSearch(editor);
    installInfo(editor);
    installHistory(editor);
    installPriceWriteBack(editor);
}
}  // namespace morvel::views
