#pragma once
// The editor's messages and questions as Qt dialogs over the editor window.
#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/sys/Prompter.h"

namespace morvel::ui {

class QtPrompter : public Prompter {
public:
    /// Dialogs open over `parent` once it is set (before that, over no window).
    void setParent(QWidget* parent) { parent_ = parent; }
    /// Without a screen to answer on (rendering a screenshot): texts go to stderr, questions are
    /// answered No and dialogs cancelled.
    void setHeadless(bool headless) { headless_ = headless; }
    /// The folder the open and save dialogs start in (the working folder, where the operator's
    /// files for this editor lie), whatever folder the host was started from.
    void setStartFolder(const QString& folder) { startFolder_ = folder; }

    void warning(const std::string& text) override;
    void message(const std::string& text) override;
    void skinned(const std::string& text) override;
    void error(const std::string& text) override;
    bool question(const std::string& text) override;
    std::optional<std::string> input(const std::string& caption, const std::string& prompt,
                                     const std::string& initial) override;
    std::optional<std::string> openFile(const std::string& title, const std::string& filter) override;
    std::optional<std::string> saveFile(const std::string& title, const std::string& filter) override;
    void focus(const std::string& target) override;
    /// Opens the Qt dialog of the window's kind (ui/WindowDialog.h).
    bool openWindow(Window& window) override;

    /// Where the editor asked the cursor to go last (the window follows it).
    std::string lastFocus;
    std::function<void(const std::string&)> onFocus;

private:
    bool shownHeadless(const char* kind, const std::string& text) const;

    QPointer<QWidget> parent_;
    bool headless_ = false;
    QString startFolder_;
};

}  // namespace morvel::ui
