#pragma once
// The header's key rule: Enter moves to the next control in tab order, Escape to the previous one,
// and the key still reaches the control, so an operator walks the header without the mouse.
class QWidget;

namespace morvel::ui {

/// Applies the rule to the header controls found below `root` by their object names.
void installHeaderKeyRule(QWidget* root);

}  // namespace morvel::ui
