/*
 * Puts the program's notices, questions and file choices on screen as modal Qt boxes. In headless
 * mode the boxes are replaced by a line on stderr, and calls that expect an answer return the
 * negative one: false or no value. Each box is preceded by a FocusReturn that lives until the
 * method ends, so it spans the whole time the box is open.
 */
#include "ui/QtPrompter.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <cstdio>

#include "entry/Window.h"
#include "ui/FocusReturn.h"
#include "ui/Text.h"
#include "ui/WindowDialog.h"

namespace morvel::ui {

namespace {
// Every box carries the window's caption, as the suite's boxes do.
QString boxTitle(QWidget* parent) { return parent ? parent->windowTitle() : QString(); }

}  // namespace

// Returns true when the text was printed, which tells the caller to skip its box. A warning "x"
// comes out as "warning: x".
bool QtPrompter::shownHeadless(const char* kind, const std::string& text) const {
    if (!headless_) return false;
    std::fprintf(stderr, "%s: %s\n", kind, text.c_str());
    return true;
}

void QtPrompter::warning(const std::string& text) {
    if (shownHeadless("warning", text)) return;
    FocusReturn back(parent_, true);
    QMessageBox::warning(parent_, boxTitle(parent_), qs(text), QMessageBox::Ok);
}

void QtPrompter::message(const std::string& text) {
    if (shownHeadless("message", text)) return;
    FocusReturn back(parent_, true);
    // Built by hand because the static QMessageBox helpers each bring an icon, and this box has
    // none.
    QMessageBox box(QMessageBox::NoIcon, boxTitle(parent_), qs(text), QMessageBox::Ok, parent_);
    box.exec();
}

void QtPrompter::skinned(const std::string& text) {
    if (shownHeadless("skinned", text)) return;
    FocusReturn back(parent_, true);
    QMessageBox::information(parent_, boxTitle(parent_), qs(text), QMessageBox::Ok);
}

void QtPrompter::error(const std::string& text) {
    if (shownHeadless("error", text)) return;
    FocusReturn back(parent_, true);
    QMessageBox::critical(parent_, boxTitle(parent_), qs(text), QMessageBox::Ok);
}

// No is the default button, so pressing Enter at once declines, and whatever is not an explicit
// Yes counts as false.
bool QtPrompter::question(const std::string& text) {
    if (shownHeadless("question", text)) return false;
    FocusReturn back(parent_, false);
    return QMessageBox::question(parent_, boxTitle(parent_), qs(text), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

// Cancelling gives no value, while confirming an empty line gives an empty string; callers can
// tell the two apart. Headless, just the prompt is printed.
std::optional<std::string> QtPrompter::input(const std::string& caption, const std::string& prompt,
                                             const std::string& initial) {
    if (shownHeadless("input", prompt)) return std::nullopt;
    FocusReturn back(parent_, false);
    bool ok = false;
    const QString t = QInputDialog::getText(parent_, qs(caption), qs(prompt), QLineEdit::Normal, qs(initial), &ok);
    if (!ok) return std::nullopt;
    return ss(t);
}

std::optional<std::string> QtPrompter::openFile(const std::string& title, const std::string& filter) {
    if (shownHeadless("file", title)) return std::nullopt;
    FocusReturn back(parent_, false);
    const QString f = QFileDialog::getOpenFileName(parent_, qs(title), startFolder_, qs(filter));
    // Qt returns an empty name when the file dialog is cancelled.
    if (f.isEmpty()) return std::nullopt;
    return ss(f);
}

// Works like openFile(), from the same start folder, but the chosen name may belong to a file that
// does not exist yet.
std::optional<std::string> QtPrompter::saveFile(const std::string& title, const std::string& filter) {
    if (shownHeadless("file", title)) return std::nullopt;
    FocusReturn back(parent_, false);
    const QString f = QFileDialog::getSaveFileName(parent_, qs(title), startFolder_, qs(filter));
    if (f.isEmpty()) return std::nullopt;
    return ss(f);
}

// The result says whether the window was shown, not how the user left it.
bool QtPrompter::openWindow(Window& window) {
    if (shownHeadless("window", window.caption())) return false;
    showWindow(window, parent_);
    return true;
}

// The target is recorded before the callback runs, so onFocus can already read it from lastFocus.
// The callback is optional, and there is no headless shortcut here.
void QtPrompter::focus(const std::string& target) {
    lastFocus = target;
    if (onFocus) onFocus(target);
    follow(target);
}

}  // namespace morvel::ui
