// `morvel script DIR FILE`: the editor driven headless from a script of operator actions.
#include <QGuiApplication>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "assembly/Script.h"
#include "ui/PdfPrinter.h"

namespace {

/// The Qt PDF printer, with an offscreen Qt started only when the script first prints: most
/// scripts never need fonts.
class LazyPdfPrinter : public morvel::Printer {
public:
    void printPdf(const morvel::PrintedTable& doc, const std::string& title, const std::string& path) override {
        if (!QCoreApplication::instance()) {
            static char name[] = "morvel";
            static char platform[] = "-platform";
            static char offscreen[] = "offscreen";
            static char* args[] = {name, platform, offscreen, nullptr};
            static int count = 3;
            app_ = std::make_unique<QGuiApplication>(count, args);
        }
        printer_.printPdf(doc, title, path);
    }

private:
    std::unique_ptr<QGuiApplication> app_;
    morvel::ui::PdfPrinter printer_;
};

}  // namespace

int cmdScript(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            std::cout << morvel::script::helpText();
            return 0;
        }
    }
    if (args.size() != 2) {
        std::cerr << morvel::script::helpText();
        return 2;
    }
    LazyPdfPrinter printer;
    return morvel::script::runScript(args[0], args[1], std::cout, std::cerr, &printer);
}
