#include "views/Install.h"

#include "entry/Editor.h"
#include "views/GridKeys.h"
#include "views/billsearch.h"

namespace morvel::views {
void install(Editor& editor) {
    installGrid(editor);
    installBillSearch(editor);
}
}  // namespace morvel::views
