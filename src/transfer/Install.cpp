/*
 * Wires the transfer features into one editor by calling each feature's installer in turn; the
 * handlers that approval, copy, export and labels register keep a plain pointer to that editor and
 * must not run after it is gone.
 */
#include "transfer/Install.h"

#include "entry/Editor.h"
#include "transfer/copy.h"
#include "transfer/export.h"
#include "transfer/pos.h"
#include "transfer/terminal.h"
#include "transfer/textorder.h"
#include "transfer/approval.h"
#include "transfer/labels.h"
#include "transfer/links.h"
#include "transfer/resave.h"
#include "transfer/voucher.h"

namespace morvel::transfer {

void install(Editor& editor) {
    installVoucher(editor);
    installPos(editor);
    installTerminal(editor);
    installTextOrder(editor);
    installCopy(editor);
    installExport(editor);
    installApproval(editor);
    installLabels(editor);
    installLinks(editor);
    installResave(editor);
}

}  // namespace morvel::transfer
