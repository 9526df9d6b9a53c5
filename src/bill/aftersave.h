#pragma once
namespace morvel { class Editor; }

namespace morvel::bill {

/// The header's after-post, reached only by a bill the save has written: the voucher kept in step,
/// the upload program, and the next bill when "存檔後新增" is ticked.
void afterSave(Editor& editor);
void installAfterSave(Editor& editor);

}  // namespace morvel::bill
