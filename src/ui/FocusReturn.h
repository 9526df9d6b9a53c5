#pragma once
// While a message box or dialog is open over the editor window: when it closes, the window is
// active again and the cursor is back where the operator left it, so the next key lands there (a
// cell of the line grid with its editor open again). After a refusal the box's whole text is
// selected, so what is typed next replaces it.
#include <QPointer>
#include <QWidget>

namespace morvel::ui {

class LineGridView;

/// Losing the cursor to a popup (a box's own list dropping down) or to another window (a dialog, a
/// message) is not leaving the box; gaining it back from one is not entering it.
inline bool windowOrPopupTook(Qt::FocusReason why) {
    return why == Qt::ActiveWindowFocusReason || why == Qt::PopupFocusReason;
}

class FocusReturn {
public:
    /// Notes where the cursor is in `parent`'s window; `refusal`: the box tells of a refusal.
    FocusReturn(QWidget* parent, bool refusal);
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;
    ~FocusReturn();

    /// Selects the whole text of the box that has the cursor (a line edit or an editable drop-down).
    static void selectFocused();
    /// Selects the whole text of `w` when it is a box the operator types into.
    static void selectBox(QWidget* w);

private:
    QPointer<QWidget> parent_;
    QPointer<QWidget> focus_;
    QPointer<LineGridView> grid_;
    bool refusal_;
    bool fromCell_ = false;  // the cursor was in a cell editor of the grid
    bool tracking_ = false;  // the cursor was in the window's own controls when the box opened
};

}  // namespace morvel::ui
