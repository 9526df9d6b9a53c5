#include "transfer/Install.h"

#include "entry/Editor.h"
#include "transfer/approval.h"
#include "transfer/labels.h"
#include "transfer/links.h"
#include "transfer/resave.h"
#include "transfer/voucher.h"

namespace morvel::transfer {

void install(Editor& editor) {
    installVoucher(editor);
    installApproval(editor);
    installLabels(editor);
    installLinks(editor);
    installResave(editor);
}

}  // namespace morvel::transfer
