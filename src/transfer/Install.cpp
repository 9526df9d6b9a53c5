#include "transfer/Install.h"

#include "entry/Editor.h"
#include "transfer/voucher.h"

namespace morvel::transfer {

void install(Editor& editor) { installVoucher(editor); }

}  // namespace morvel::transfer
