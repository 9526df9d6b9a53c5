#include "views/Install.h"

#include "entry/Editor.h"
#include "views/GridKeys.h"
#include "views/billsearch.h"
#include "views/info.h"

namespace morvel::views {
void install(Editor& editor) {
    installGrid(editor);
    installBillSearch(editor);
    installInfo(editor);
}
}  // namespace morvel::views
