#include "ui/FocusReturn.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <functional>

#include "ui/LineGrid.h"

namespace morvel::ui {

namespace {

/// Runs `then` once when `window` is activated, then goes.
class ActivationWait : public QObject {
public:
    ActivationWait(QWidget* window, std::function<void()> then) : QObject(window), then_(std::move(then)) {
        window->installEventFilter(this);
        // A window that is never given back (closed meanwhile) does not keep the wait alive.
        QTimer::singleShot(2000, this, [this] { deleteLater(); });
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate && then_) {
            auto then = std::move(then_);
            then_ = nullptr;
            deleteLater();
            then();
        }
        return false;
    }

private:
    std::function<void()> then_;
};

/// The text box of a box the operator types into (a line edit, or an editable drop-down's).
QLineEdit* typingBox(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e;
    if (auto* c = qobject_cast<QComboBox*>(w); c && c->isEditable()) return c->lineEdit();
    return nullptr;
}

/// Once the step that showed the box has finished with the lines and the window is active again: a
/// cell editor that is open takes the cursor, else the current cell's editor opens. `fromCell`: the
/// box opened over a cell editor, whose line the refusal may have cancelled with the editor.
void settleGrid(QPointer<LineGridView> g, bool fromCell) {
    QTimer::singleShot(0, g, [g, fromCell] {
        if (!g) return;
        QWidget* f = QApplication::focusWidget();
        if (!f) {
            // The window system has not given the window back yet: wait for it.
            new ActivationWait(g->window(), [g, fromCell] { settleGrid(g, fromCell); });
            return;
        }
        if (f != g.data()) return;  // a cell editor has it, or the editor sent the cursor elsewhere
        for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) {
                e->setFocus(Qt::OtherFocusReason);
                return;
            }
        if (fromCell) g->resumeEntry();
        else g->showCursor();
    });
}

}  // namespace

FocusReturn::FocusReturn(QWidget* parent, bool refusal) : parent_(parent), refusal_(refusal) {
    QWidget* f = QApplication::focusWidget();
    if (!f || !parent || f->window() != parent->window()) return;
    focus_ = f;
    tracking_ = true;
    for (QWidget* w = f; w; w = w->parentWidget())
        if (auto* g = qobject_cast<LineGridView*>(w)) {
            grid_ = g;
            fromCell_ = f != g;
            break;
        }
}

FocusReturn::~FocusReturn() {
    // A box over another of the editor's dialogs (a search that found nothing) gives the cursor back
    // to that dialog by itself; only the editor window's own cursor is brought back here.
    if (!parent_ || !tracking_) return;
    QWidget* top = parent_->window();
    if (!top->isVisible()) return;
    top->activateWindow();
    top->raise();
    // Nothing runs between the box closing and here: the cursor goes back to where it was (a
    // request of the editor to put it elsewhere comes after the box, and wins).
    if (focus_ && focus_->isVisible() && focus_->isEnabled()) focus_->setFocus(Qt::OtherFocusReason);
    else if (grid_ && grid_->isVisible()) grid_->setFocus(Qt::OtherFocusReason);
    if (grid_) settleGrid(grid_, fromCell_);
    if (!refusal_) return;
    // The window system may give the window back only later, and then the box has no focus yet:
    // its text is selected all the same, and the selection stays when the window gets the focus.
    selectBox(focus_);
    selectFocused();
    // The refused step may write the box's text again as it ends: select it then too.
    QTimer::singleShot(0, top, [box = focus_] {
        if (QApplication::focusWidget()) selectFocused();
        else selectBox(box);
    });
}

void FocusReturn::selectBox(QWidget* w) {
    if (QLineEdit* e = typingBox(w); e && !e->isReadOnly()) e->selectAll();
}

void FocusReturn::selectFocused() { selectBox(QApplication::focusWidget()); }

}  // namespace morvel::ui
