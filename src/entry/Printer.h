#pragma once
// Printing a document the editor composed (HTML text) to a PDF file. The window and `morvel script`
// hand the editor the Qt implementation; without one the editor cannot print on its own.
#include <string>

namespace morvel {

class Printer {
public:
    virtual ~Printer() = default;
    /// Lays out `html` on A4 pages and writes them to `path` (replacing it). `title` becomes the
    /// document's title. Throws std::runtime_error naming the file when it cannot be written.
    virtual void printPdf(const std::string& html, const std::string& title, const std::string& path) = 0;
};

}  // namespace morvel
