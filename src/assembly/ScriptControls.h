#pragma once
// What the operator script sees of the editor's controls: what a `read` prints of a named control,
// a grid or a button, and where the operator's cursor is.
#include <optional>
#include <string>

namespace morvel {
class Editor;
class Field;
class RecordSet;
}  // namespace morvel

namespace morvel::script {

/// A bound field named as the window names its box ("CDS_SaleMaster.CUST_ID"), or null.
Field* boundField(Editor& ed, const std::string& name, RecordSet** set = nullptr);
/// The line grid's column showing that field; -1 for none.
int gridColumnOf(const Editor& ed, const std::string& field);

/// The `read` of a named control, a box bound to a field, a button or a grid: one JSON object;
/// nothing when no control has that name.
std::optional<std::string> readControl(Editor& ed, const std::string& name);

/// The operator's cursor goes to a control, or to a cell of the line grid ("CDS_SaleSub.V_QTY"):
/// the grid's current column follows.
void moveFocus(Editor& ed, const std::string& target);
/// Where the cursor is, as `{"focus":...}`: a named control (a header box by its control name), or
/// the line grid and its current column's field.
std::string focusText(Editor& ed);

}  // namespace morvel::script
