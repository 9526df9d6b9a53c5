// quorvan: the host program. Starts Qt, loads libMorvel.so from its own folder by absolute path and
// calls ShowForm.
//   quorvan [--home DIR] [--screenshot FILE]
#include <dlfcn.h>

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

std::string ownFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path().string();
    return exe.parent_path().string();
}

int usage() {
    std::fprintf(stderr, "usage: quorvan [--home DIR] [--screenshot FILE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string home, screenshot;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--home" || a == "--screenshot") && i + 1 < argc) {
            (a == "--home" ? home : screenshot) = argv[++i];
        } else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            return usage();
        }
    }
    if (!home.empty()) {
        if (!std::filesystem::is_directory(home)) {
            std::fprintf(stderr, "quorvan: %s is not a folder\n", home.c_str());
            return 1;
        }
        setenv("MORVEL_HOME", std::filesystem::absolute(home).c_str(), 1);
    }
    if (!screenshot.empty()) {
        setenv("MORVEL_SCREENSHOT", std::filesystem::absolute(screenshot).c_str(), 1);
        // Without a display the picture is drawn offscreen.
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if ((!display || !*display) && (!wayland || !*wayland) && !std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }

    QApplication app(argc, argv);
    // The suite speaks Traditional Chinese: Qt's own buttons and dialogs too.
    const QLocale taiwan(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    QLocale::setDefault(taiwan);
    QTranslator qtTexts;
    if (qtTexts.load(taiwan, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTexts);
    app.setProperty("morvelChineseTranslations", !qtTexts.isEmpty());
    const std::string module = ownFolder() + "/libMorvel.so";
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "quorvan: cannot load %s: %s\n", module.c_str(), dlerror());
        return 1;
    }
    using ShowFormFn = int32_t (*)();
    auto showForm = reinterpret_cast<ShowFormFn>(dlsym(handle, "ShowForm"));
    if (!showForm) {
        std::fprintf(stderr, "quorvan: %s has no ShowForm\n", module.c_str());
        dlclose(handle);
        return 1;
    }
    showForm();
    dlclose(handle);
    // A screenshot that was not written means the editor could not be built; the reason is on stderr.
    if (!screenshot.empty() && !std::filesystem::exists(screenshot)) return 1;
    return 0;
}
