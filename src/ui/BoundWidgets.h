#pragma once
// Layout helpers the window's pages share with its bound widgets (the widgets themselves are made by
// EditorWindow's field... and control... functions, in BoundWidgets.cpp).
class QFontMetrics;
class QHBoxLayout;

namespace morvel::ui {

/// A row of a page: its boxes 4 pixels apart, no margins.
QHBoxLayout* newRow();

/// Wide enough for a code or number of `chars` characters (bill and source numbers are 20, codes
/// 10), the box's frame and, for a drop-down, its arrow: the longest value a column holds is read whole.
int codeWidth(const QFontMetrics& fm, int chars, bool dropDown = false);

}  // namespace morvel::ui
