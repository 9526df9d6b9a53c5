#include "lookup/Install.h"

#include "entry/BillFields.h"
#include "entry/Editor.h"
#include "lookup/LookupState.h"
#include "lookup/codecell.h"

namespace morvel::lookup {
void install(Editor& editor) {
    editor.addPart<LookupState>();
    // F4 where the code cell has the cursor (the grid sends it there; the script's key command too).
    editor.keyHandlers["F4"] = [&editor] {
        pickForCodeCell(editor, shownText(billFields(editor).sub.TEMPPRODID));
    };
}
}  // namespace morvel::lookup
