#pragma once
// The header's other fields: salesperson, entry clerk, driver, department, revenue account and
// project lists; the salesperson's name, the project check and pick, the business number check, the
// invoice class's date, the delivery's consignee group and the note box's own clipboard.
#include <string>

namespace morvel { class Editor; class RecordSet; }

namespace morvel::header {

/// The unified business number's checksum: eight digits weighted 1,2,1,2,1,2,4,1, the digits of each
/// product added up; valid when the sum is divisible by 5 or, with a 7 in the seventh place, when the
/// sum plus one is. Empty is valid (no number given).
bool isValidBusinessNumber(const std::string& number);

/// Opens a lazily loaded list (the employees, the revenue accounts) if it is not open yet: run before
/// its drop-down opens.
void openList(Editor& editor, RecordSet& list);

/// The project box's button: the project pick dialog; the chosen code goes into PROJ_ID.
void pickProject(Editor& editor);

/// The note box's menu: "複製" keeps the selected text, "貼上" adds it to the note as a new line.
void copyNote(Editor& editor);
void pasteNote(Editor& editor);

void installFields(Editor& editor);

}  // namespace morvel::header
