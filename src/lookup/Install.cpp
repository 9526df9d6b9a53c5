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
        RecordSet& lines = editor.CDS_SaleSub;
        const std::string typed = lines.active() && (!lines.isEmpty() || lines.isEditing())
                                      ? billFields(editor).sub.TEMPPRODID.text()
                                      : std::string();
        pickForCodeCell(editor, typed);
    };
}
}  // namespace morvel::lookup
