#include "bill/Install.h"

#include "bill/aftersave.h"
#include "bill/delete.h"
#include "bill/guards.h"
#include "bill/newbill.h"
#include "bill/post.h"
#include "entry/Editor.h"

namespace morvel::bill {

void install(Editor& editor) {
    installNewBill(editor);
    installGuards(editor);
    installPost(editor);
    installAfterSave(editor);
    installDelete(editor);
}

}  // namespace morvel::bill
