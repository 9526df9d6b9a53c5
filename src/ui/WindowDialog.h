#pragma once
// The Qt side of the editor's windows (entry/Window.h): each kind of window has its dialog; a window
// of a kind without one is shown by the generic dialog (its controls as boxes, its rows as a grid,
// its buttons, OK and Cancel).
#include <QDialog>
#include <functional>
#include <string>

class QTableView;
class QVBoxLayout;

namespace morvel {
class RecordSet;
class Window;
enum class WindowKind;
}

namespace morvel::ui {

/// Shows a window modally over `parent` until it closes.
using WindowView = std::function<void(Window& window, QWidget* parent)>;

/// Adds or replaces the dialog of a kind of window.
void registerWindowView(WindowKind kind, WindowView view);
/// Shows a window with the dialog of its kind (or the generic dialog) and returns when it closed.
void showWindow(Window& window, QWidget* parent);

/// The generic dialog.
class WindowDialog : public QDialog {
    Q_OBJECT
public:
    WindowDialog(Window& window, QWidget* parent);
    ~WindowDialog() override;

protected:
    void reject() override;

private:
    // The constructor's steps, top to bottom.
    void addControls(QVBoxLayout* top);
    void addGrids(QVBoxLayout* top);
    void stepWhenIdle();
    void addButtons(QVBoxLayout* top);
    /// A read-only grid of `rows` named `name` that selects whole rows.
    QTableView* rowGrid(RecordSet* rows, const std::string& name);
    void workStep();
    Window& window_;
};

}  // namespace morvel::ui
