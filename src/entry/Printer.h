#pragma once
// Printing a document the editor composed to a PDF file. The window and `morvel script` hand the
// editor the Qt implementation; without one the editor cannot print on its own.
#include <string>
#include <utility>
#include <vector>

namespace morvel {

/// A document of A4 pages made of a heading and a table: every page carries the seller's lines,
/// the title, the subtitle, the heading's labelled values, the table's column titles and its page
/// number; the rows follow, never cut at a page break; after the last row come the totals and the
/// closing lines.
struct PrintedTable {
    struct Column {
        std::string title;
        int weight = 1;       // share of the page width
        bool number = false;  // right-aligned, never wrapped
    };
    using Labelled = std::pair<std::string, std::string>;

    std::string title;
    std::vector<std::string> seller;  // name, address, phone, business number
    std::string subtitle;
    std::vector<Labelled> heading;    // two a row
    std::vector<Column> columns;
    std::vector<std::vector<std::string>> rows;
    std::vector<Labelled> totals;     // down the right-hand side
    std::vector<std::string> closing;
};

/// The page number as it stands on every page: "第 n 頁 / 共 m 頁".
inline std::string pageNumberText(int page, int pages) {
    return "第 " + std::to_string(page) + " 頁 / 共 " + std::to_string(pages) + " 頁";
}

class Printer {
public:
    virtual ~Printer() = default;
    /// Lays out `doc` on A4 pages and writes them to `path` (replacing it); `title` becomes the
    /// document's title. Throws std::runtime_error naming the file when it cannot be written.
    virtual void printPdf(const PrintedTable& doc, const std::string& title, const std::string& path) = 0;
};

}  // namespace morvel
