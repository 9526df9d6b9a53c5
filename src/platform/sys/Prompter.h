#pragma once
// Every message, question and dialog the editor shows goes through the Prompter, so that the window
// shows Qt dialogs and tests and scripts record texts and answer from a queue.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace morvel {

class Window;

enum class PromptKind { Warning, Message, Skinned, Question, Input, File, Error };

class Prompter {
public:
    virtual ~Prompter() = default;
    /// Warning box with one OK button.
    virtual void warning(const std::string& text) = 0;
    /// The plain message box.
    virtual void message(const std::string& text) = 0;
    /// The skinned message box (information).
    virtual void skinned(const std::string& text) = 0;
    /// An error shown to the operator (database, conversion, file): what the window's event loop
    /// shows for an exception that is not the silent Abort.
    virtual void error(const std::string& text) = 0;
    /// Yes/No confirmation; true for Yes.
    virtual bool question(const std::string& text) = 0;
    /// Input box; nullopt when cancelled.
    virtual std::optional<std::string> input(const std::string& caption, const std::string& prompt,
                                             const std::string& initial) = 0;
    /// Open or save file dialog; nullopt when cancelled. filter like "*.cds".
    virtual std::optional<std::string> openFile(const std::string& title, const std::string& filter) = 0;
    virtual std::optional<std::string> saveFile(const std::string& title, const std::string& filter) = 0;
    /// Focus request: the editor wants the operator's cursor in a control or grid column
    /// (e.g. "CDS_SaleSub.TEMPPRODID", "Ed_BillDate"). Views may follow it; default ignores it.
    virtual void focus(const std::string& target) { follow(target); }
    /// Set by a window while it shows the editor: it moves the operator's cursor to the target.
    std::function<void(const std::string&)> focusFollower;
    /// Shows a window of the editor (entry/Window.h) modally until it closes (it accepts or cancels
    /// itself); true when it was shown. The default shows nothing: the window counts as cancelled.
    virtual bool openWindow(Window& window) { (void)window; return false; }

protected:
    void follow(const std::string& target) {
        if (focusFollower) focusFollower(target);
    }
};

/// Runs one operator action: the silent Abort ends it quietly, any other error is shown once through
/// `prompter` (when there is one). False when the action ended early. Defined in Prompter.cpp.
bool runOperatorAction(Prompter* prompter, const std::function<void()>& action);

/// One shown prompt as recorded by ScriptedPrompter.
struct PromptRecord {
    PromptKind kind;
    std::string text;
};

const char* promptKindName(PromptKind k);  // "warning", "message", "skinned", "question", "input", "file", "error"

/// For tests and `morvel script`: records every text, answers from a queue. A question with nothing
/// queued is answered No; an input or file dialog with nothing queued is cancelled.
class ScriptedPrompter : public Prompter {
public:
    void warning(const std::string& text) override;
    void message(const std::string& text) override;
    void skinned(const std::string& text) override;
    void error(const std::string& text) override;
    bool question(const std::string& text) override;
    std::optional<std::string> input(const std::string& caption, const std::string& prompt,
                                     const std::string& initial) override;
    std::optional<std::string> openFile(const std::string& title, const std::string& filter) override;
    std::optional<std::string> saveFile(const std::string& title, const std::string& filter) override;
    void focus(const std::string& target) override {
        lastFocus = target;
        follow(target);
    }
    /// Windows are run by onWindow (the script's queued search, in_window and choose); without it
    /// every window is cancelled.
    bool openWindow(Window& window) override { return onWindow ? onWindow(window) : false; }
    std::function<bool(Window&)> onWindow;

    /// Queue an answer: "Yes"/"No" for questions, a text for input boxes, a path for file dialogs.
    void queue(const std::string& answer) { answers.push_back(answer); }
    std::vector<std::string> answers;
    std::vector<PromptRecord> shown;
    std::string lastFocus;
    /// Called for every prompt as it is shown (the script prints it at once).
    std::function<void(const PromptRecord&)> onShow;

    /// Texts shown so far, and forgets them.
    std::vector<PromptRecord> take();
    bool sawText(const std::string& text) const;

private:
    void record(PromptKind k, const std::string& text);
    std::optional<std::string> nextAnswer();
};

}  // namespace morvel
