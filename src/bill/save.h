#pragma once
namespace morvel { class Editor; }

namespace morvel::bill {

/// Writes the posted bill in one transaction on the write connection: for an edited bill the stored
/// version is replaced (after checking, under lock, that it is still the one the edit began from),
/// the header and every line with a product are inserted, the invoice range taken for the bill is
/// released, the follow-up row and the source deletions are written. Any failure rolls everything
/// back, shows its message and throws Abort, so the bill stays in insert or edit state.
void saveTransaction(Editor& editor);

/// Column lists of the save and of the deletion copies, in their order.
extern const char* const kHeaderColumns[56];
extern const char* const kLineColumns[62];
extern const char* const kHeaderCopyColumns[57];
extern const char* const kLineCopyColumns[68];

}  // namespace morvel::bill
