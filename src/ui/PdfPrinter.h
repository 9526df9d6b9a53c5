#pragma once
// The editor's PDF printer with Qt's own writer: the composed HTML laid out on A4 pages. Needs a
// QGuiApplication (fonts); `morvel script` starts one offscreen before the first print.
#include "entry/Printer.h"

namespace morvel::ui {

class PdfPrinter : public Printer {
public:
    void printPdf(const std::string& html, const std::string& title, const std::string& path) override;
};

}  // namespace morvel::ui
