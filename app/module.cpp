// libMorvel.so: the editor module. ShowForm is its one exported entry; everything else is hidden.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "assembly/Assembly.h"
#include "entry/Editor.h"
#include "entry/messages.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Launcher.h"
#include "ui/EditorWindow.h"
#include "ui/PdfPrinter.h"
#include "ui/QtPrompter.h"
#include "ui/Text.h"
#include "ui/Translations.h"
#include "ui/messages.h"

namespace {

/// The host folder: MORVEL_HOME when the host set it, else the folder of the running executable.
std::string hostFolder() {
    if (const char* home = std::getenv("MORVEL_HOME"); home && *home)
        return std::filesystem::absolute(home).lexically_normal().string();
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) throw std::runtime_error("cannot find the folder of the running program: " + ec.message());
    return exe.parent_path().string();
}

/// Renders the window into a PNG instead of running it (for machines without a display).
void renderScreenshot(morvel::ui::EditorWindow& window, const QString& file) {
    int width = 1024;
    if (const char* w = std::getenv("MORVEL_SCREENSHOT_WIDTH"); w && std::atoi(w) > 0) width = std::atoi(w);
    window.setAttribute(Qt::WA_DontShowOnScreen, true);
    window.resize(width, 768);
    window.show();
    QApplication::processEvents();
    window.resize(width, 768);
    QApplication::processEvents();
    if (!window.grab().save(file, "PNG"))
        throw std::runtime_error("cannot write the screenshot " + file.toStdString());
}

/// An error that ended the editor's creation: a box over no window, or stderr without a screen.
void showError(const char* text, bool headless) {
    if (headless) {
        std::fprintf(stderr, "%s\n", text);
        return;
    }
    QMessageBox::critical(nullptr, morvel::ui::qs(morvel::msg::FormCaption), morvel::ui::qs(text));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t ShowForm(void) {
    using namespace morvel;
    if (!QApplication::instance()) {
        std::fprintf(stderr, "ShowForm: the host has not started a QApplication\n");
        return 0;
    }
    // A host that did not load Qt's Chinese texts still gets Chinese buttons and file dialogs.
    ui::installChineseTranslations(*QCoreApplication::instance());
    const ui::MissingQtTexts missingTexts;
    const char* shot = std::getenv("MORVEL_SCREENSHOT");
    const bool screenshot = shot && *shot;
    try {
        const std::string home = hostFolder();
        ui::QtPrompter prompter;
        prompter.setHeadless(screenshot);
        prompter.setStartFolder(QString::fromStdString(home));
        SystemClock clock;
        HostLauncher launcher(home);
        // The editor outlives its window; the window goes first.
        ui::PdfPrinter printer;
        auto editor = makeEditor(home, prompter, clock, launcher);
        editor->printer = &printer;
        int result = QDialog::Rejected;
        {
            ui::EditorWindow window(*editor);
            prompter.setParent(&window);
            if (!window.start()) return 0;
            if (screenshot) {
                renderScreenshot(window, QString::fromLocal8Bit(shot));
                window.closeWindow();
                std::printf("%s\n", shot);
            } else {
                result = window.exec();
            }
            prompter.setParent(nullptr);
        }
        return result == QDialog::Accepted ? static_cast<int32_t>(-1) : 0;
    } catch (const std::exception& e) {
        showError(e.what(), screenshot);
    } catch (...) {
        showError(uimsg::kUnknownError, screenshot);
    }
    return 0;
}
