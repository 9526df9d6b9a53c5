/*
 * Gives the editor its BillState, holding the caller's steps, points the toolbar hooks at the bill
 * commands and has the bill modules register their own handlers, which find that state again
 * through billState.
 */
#include "bill/Install.h"

#include "bill/Bill.h"
#include "bill/BillState.h"
#include "bill/aftersave.h"
#include "bill/delete.h"
#include "bill/guards.h"
#include "bill/newbill.h"
#include "bill/post.h"
#include "bill/save.h"
#include "entry/Editor.h"

#include <stdexcept>
#include <utility>

namespace morvel::bill {

BillState& billState(Editor& editor) { return editor.part<BillState>(); }

void install(Editor& editor, std::unique_ptr<BillSteps> steps) {
    if (!steps) throw std::invalid_argument("the bill folder is installed without its steps");
    // The state is added before any handler is registered, since handlers such as those of
    // guards.cpp and aftersave.cpp look it up when they fire.
    BillState& state = editor.addPart<BillState>();
    state.steps = std::move(steps);
    state.saveColumns = saveColumnFields(editor.CDS_SaleMaster);
    Editor* e = &editor;
    auto& hooks = editor.toolbarHooks;
    hooks.newBill = [e] { newBill(*e); };
    hooks.editBill = [e] { editBill(*e); };
    hooks.saveBill = [e] { saveBill(*e); };
    hooks.cancelBill = [e] { cancelBill(*e); };
    hooks.deleteBill = [e] { deleteBill(*e); };
    installNewBill(editor);
    installGuards(editor);
    installPost(editor);
    installAfterSave(editor);
    installDelete(editor);
}

}  // namespace morvel::bill
