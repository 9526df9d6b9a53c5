#pragma once
// The editor's PDF printer with Qt's own writer and painter: the document's heading repeated on
// every A4 page, the table's rows laid out whole (a row that does not fit goes to the next page).
// Needs a QGuiApplication (fonts); `morvel script` starts one offscreen before the first print.
#include "entry/Printer.h"

namespace morvel::ui {

class PdfPrinter : public Printer {
public:
    void printPdf(const PrintedTable& doc, const std::string& title, const std::string& path) override;
};

}  // namespace morvel::ui
