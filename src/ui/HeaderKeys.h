#pragma once
// The header's Enter walk: Enter moves to the next stop of the header in reading order (row by row,
// left to right), Escape to the previous one. Only enabled boxes and drop-downs that take typing are
// stops; radio groups, check boxes, buttons and read-only boxes keep their own keys. Enter in the
// accounting department box goes on to the line grid. The lower panel's boxes walk among themselves.
#include <functional>

class QWidget;

namespace morvel::ui {

struct HeaderWalk {
    /// Writes what was typed in the focused control; false when the editor refused it (the
    /// operator then stays on the field).
    std::function<bool()> commit;
    /// Enter in the last header stop: the cursor goes to the line grid.
    std::function<void()> toGrid;
};

/// Applies the walk to the controls found below `root` by their object names.
void installHeaderKeyRule(QWidget* root, HeaderWalk walk);

/// The header's stops in walking order (object names; the typed and the calendar bill date share
/// the first place, whichever is shown).
const char* const* headerStops(int& count);

}  // namespace morvel::ui
