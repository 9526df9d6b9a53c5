#pragma once
// Widgets mirroring a named control of the editor (editor.controls): its text, check, selection,
// list, enabled, visible and read-only state. What the operator does goes back into the control's
// state, then the editor's handler for it runs (onExit when a typed box is left, onChange when a box
// is clicked or an item chosen). Bound controls that also have a name take only enabled, visible and
// the list from it; their value stays the field's.
#include <QObject>
#include <QPointer>
#include <map>
#include <string>

class QWidget;

namespace morvel {
class Editor;
struct ControlState;

namespace ui {

class ControlLinks : public QObject {
    Q_OBJECT
public:
    enum class Kind { Text, Check, Radio, Combo, List, Label, Memo, Bound };

    explicit ControlLinks(Editor& editor, QObject* parent = nullptr);

    /// Mirrors control `name` in `widget`. Radio: a widget holding a QButtonGroup named "group".
    void add(const std::string& name, QWidget* widget, Kind kind);
    QWidget* widget(const std::string& name) const;
    /// Shows the control's state again (the editor changed it).
    void refresh(const std::string& name);
    void refreshAll();
    /// Writes the text of a typed box that has the focus and runs its exit handler.
    void commit(QWidget* focused);
    /// A typed box whose handler runs on Enter only: leaving it otherwise keeps the text unhandled.
    void setEnterOnly(const std::string& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Link {
        QPointer<QWidget> widget;
        Kind kind;
        bool pending = false;
        bool enterOnly = false;
    };
    void show(const std::string& name, Link& link);
    void runHandler(const std::string& name, bool exit);
    void leave(const std::string& name);
    std::string nameOf(QObject* o) const;

    Editor& editor_;
    std::map<std::string, Link> links_;
    bool loading_ = false;
};

}  // namespace ui
}  // namespace morvel
