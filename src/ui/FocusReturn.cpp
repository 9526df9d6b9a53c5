#include "ui/FocusReturn.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include "ui/LineGrid.h"

namespace morvel::ui {

namespace {

/// The text box of a box the operator types into (a line edit, or an editable drop-down's).
QLineEdit* typingBox(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e;
    if (auto* c = qobject_cast<QComboBox*>(w); c && c->isEditable()) return c->lineEdit();
    return nullptr;
}

}  // namespace

FocusReturn::FocusReturn(QWidget* parent, bool refusal) : parent_(parent), refusal_(refusal) {
    QWidget* f = QApplication::focusWidget();
    if (!f || !parent || f->window() != parent->window()) return;
    focus_ = f;
    for (QWidget* w = f; w; w = w->parentWidget())
        if (auto* g = qobject_cast<LineGridView*>(w)) {
            grid_ = g;
            break;
        }
}

FocusReturn::~FocusReturn() {
    if (!parent_) return;
    QWidget* top = parent_->window();
    if (!top->isVisible()) return;
    top->activateWindow();
    top->raise();
    // Nothing runs between the box closing and here: the cursor goes back to where it was (a
    // request of the editor to put it elsewhere comes after the box, and wins).
    if (focus_ && focus_->isVisible() && focus_->isEnabled()) focus_->setFocus(Qt::OtherFocusReason);
    else if (grid_ && grid_->isVisible()) grid_->setFocus(Qt::OtherFocusReason);
    if (grid_) {
        // The cell editor opens again once the step that showed the box has finished with the lines.
        QPointer<LineGridView> g = grid_;
        QTimer::singleShot(0, g, [g] {
            // The grid itself has the cursor, not a cell editor of it: the open editor takes it (the
            // window's activation came after the editor opened), else the cell's editor opens.
            if (!g || QApplication::focusWidget() != g.data()) return;
            for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
                if (e->isVisible()) {
                    e->setFocus(Qt::OtherFocusReason);
                    return;
                }
            g->showCursor();
        });
    }
    if (!refusal_) return;
    selectFocused();
    // The refused step may write the box's text again as it ends: select it then too.
    QTimer::singleShot(0, top, [] { selectFocused(); });
}

void FocusReturn::selectFocused() {
    if (QLineEdit* e = typingBox(QApplication::focusWidget()); e && !e->isReadOnly()) e->selectAll();
}

}  // namespace morvel::ui
