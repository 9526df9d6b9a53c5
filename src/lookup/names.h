#pragma once
// Names of the lookup dialog's and the picker's controls (as the operator script and the Qt dialogs
// know them).

namespace morvel::lookup::ctl {

inline constexpr const char* Column = "ComboBox1";       // search column (captions; index)
inline constexpr const char* Mode = "RadioGroup1";       // match mode 0/1/2
inline constexpr const char* Text = "Edit1";             // search text
inline constexpr const char* Memo = "Memo1";             // typed query (lookup dialog only)
inline constexpr const char* Incremental = "SearchEdit1";  // incremental search box
inline constexpr const char* Grid = "DBGrid1";
inline constexpr const char* Picked = "ListBox1";        // collected codes (picker)
inline constexpr const char* PickedCount = "Label2";     // their count (picker)

}  // namespace morvel::lookup::ctl
