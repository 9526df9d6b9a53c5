#pragma once
namespace morvel { class Editor; }
namespace morvel {
/// Defines every field of CDS_SaleMaster and CDS_SaleSub and the header-to-lines loading.
void defineRecords(Editor& editor);
/// Closes the line set and reopens it on the current header's lines, ordered by KEYINTIME; with no
/// current header (an empty or closed bill list) the line set opens empty.
void loadLines(Editor& editor);
}  // namespace morvel
