#include "ui/QtPrompter.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include "ui/Text.h"

namespace morvel::ui {

namespace {
// Every box carries the window's caption, as the suite's boxes do.
QString boxTitle(QWidget* parent) { return parent ? parent->windowTitle() : QString(); }
}  // namespace

void QtPrompter::warning(const std::string& text) {
    QMessageBox::warning(parent_, boxTitle(parent_), qs(text), QMessageBox::Ok);
}

void QtPrompter::message(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, boxTitle(parent_), qs(text), QMessageBox::Ok, parent_);
    box.exec();
}

void QtPrompter::skinned(const std::string& text) {
    QMessageBox::information(parent_, boxTitle(parent_), qs(text), QMessageBox::Ok);
}

void QtPrompter::error(const std::string& text) {
    QMessageBox::critical(parent_, boxTitle(parent_), qs(text), QMessageBox::Ok);
}

bool QtPrompter::question(const std::string& text) {
    return QMessageBox::question(parent_, boxTitle(parent_), qs(text), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

std::optional<std::string> QtPrompter::input(const std::string& caption, const std::string& prompt,
                                             const std::string& initial) {
    bool ok = false;
    const QString t = QInputDialog::getText(parent_, qs(caption), qs(prompt), QLineEdit::Normal, qs(initial), &ok);
    if (!ok) return std::nullopt;
    return ss(t);
}

std::optional<std::string> QtPrompter::openFile(const std::string& title, const std::string& filter) {
    const QString f = QFileDialog::getOpenFileName(parent_, qs(title), QString(), qs(filter));
    if (f.isEmpty()) return std::nullopt;
    return ss(f);
}

std::optional<std::string> QtPrompter::saveFile(const std::string& title, const std::string& filter) {
    const QString f = QFileDialog::getSaveFileName(parent_, qs(title), QString(), qs(filter));
    if (f.isEmpty()) return std::nullopt;
    return ss(f);
}

void QtPrompter::focus(const std::string& target) {
    lastFocus = target;
    if (onFocus) onFocus(target);
}

}  // namespace morvel::ui
