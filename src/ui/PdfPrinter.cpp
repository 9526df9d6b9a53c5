/*
 * Renders a table document into an A4 PDF. Everything is first measured with the same routines
 * that later draw it, so paginate() can split the rows before the first page is painted and each
 * footer can state the total number of pages. PageLayout holds the column geometry and does both
 * jobs: its drawing methods take a null painter to measure only. printPdf() then paints page by
 * page into a temporary file, which replaces the target once it has been written.
 */
#include "ui/PdfPrinter.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <stdexcept>

#include "transfer/messages.h"
#include "ui/Text.h"

namespace morvel::ui {

namespace {

// A face with the Traditional Chinese glyphs.
QFont face(double points, bool bold = false) {
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

/// The page's layout: every length in the painter's units (the writer's dots).
class PageLayout {
public:
    // Shares the width among the columns by weight, a weight below 1 counting as 1. With a width
    // of 2000 and weights 1 and 3 the columns are 500 and 1500 wide and start at 0 and 500. The
    // document and the painter are held by reference and must outlive the layout.
    PageLayout(const PrintedTable& doc, QPainter& p, double width) : doc_(doc), p_(p), width_(width) {
        // Fonts are measured against the painter's device, since the same point size takes far
        // more dots at 300 dpi than on a screen.
        pad_ = QFontMetricsF(face(9), p.device()).height() * 0.25;
        double weights = 0;
        for (const auto& c : doc.columns) weights += std::max(1, c.weight);
        double x = 0;
        for (const auto& c : doc.columns) {
            const double w = width * std::max(1, c.weight) / std::max(1.0, weights);
            columnX_.push_back(x);
            columnW_.push_back(w);
            x += w;
        }
    }

    /// Height of the block every page starts with, down to and including the column titles.
    double headingHeight() const { return drawHeading(nullptr, 0, 0); }
    // Must use the same font as drawRow(), or the rows would not fit the heights that paginate()
    // reserved for them.
    double rowHeight(const std::vector<std::string>& row) const { return cellsHeight(row, face(9)); }
    double closingHeight() const { return drawClosing(nullptr, 0); }
    // Twice the padding is added to the text height so that the table stays clear of the page
    // number.
    double footerHeight() const { return QFontMetricsF(face(8), p_.device()).height() + pad_ * 2; }

    /// Draws (or, without `paint`, only measures) the heading of page `page` of `pages` at the top.
    double drawHeading(QPainter* paint, int page, int pages) const {
        double y = 0;
        const QFont small = face(8.5);
        for (const auto& line : doc_.seller) y += textBlock(paint, small, qs(line), 0, y, width_, Qt::AlignLeft);
        if (!doc_.seller.empty()) y += pad_;
        y += textBlock(paint, face(18, true), qs(doc_.title), 0, y, width_, Qt::AlignHCenter);
        y += textBlock(paint, face(10), qs(doc_.subtitle), 0, y, width_, Qt::AlignHCenter);
        y += pad_ * 2;
        // The labelled values two a row: a label of four characters, then its value.
        const QFont f = face(9.5);
        const double labelW = QFontMetricsF(f, p_.device()).horizontalAdvance(QStringLiteral("送貨地址 "));
        const double half = width_ / 2;
        // Places the values in pairs, and the taller value of a pair sets the height of the row.
        // Five values take three rows, the last one holding a single value.
        for (size_t i = 0; i < doc_.heading.size(); i += 2) {
            double h = 0;
            for (size_t j = i; j < std::min(i + 2, doc_.heading.size()); ++j) {
                const double x = (j - i) * half;
                // Labels are drawn only when painting, in dark grey, and the pen is set back to
                // black before the value is drawn.
                if (paint) {
                    paint->setPen(QColor(0x44, 0x44, 0x44));
                    textBlock(paint, f, qs(doc_.heading[j].first), x, y, labelW, Qt::AlignLeft);
                    paint->setPen(Qt::black);
                }
                h = std::max(h, textBlock(paint, f, qs(doc_.heading[j].second), x + labelW, y, half - labelW - pad_,
                                          Qt::AlignLeft));
            }
            y += h;
        }
        y += pad_ * 2;
        std::vector<std::string> titles;
        for (const auto& c : doc_.columns) titles.push_back(c.title);
        // Measured in the bold face in which the titles are drawn, so that the grey band matches
        // the cells.
        const double th = cellsHeight(titles, face(9, true));
        if (paint) {
            paint->fillRect(QRectF(0, y, width_, th), QColor(0xe8, 0xe8, 0xe8));
            drawCells(*paint, titles, face(9, true), y, th, true);
        }
        // The footer is painted along with the heading because both occur once on each page. It is
        // not part of the returned height; paginate() subtracts footerHeight() separately.
        if (paint && pages > 0) drawFooter(*paint, page, pages);
        return y + th;
    }

    // The caller passes the height it got from rowHeight(), so that the row is not measured a
    // second time here.
    void drawRow(QPainter& paint, const std::vector<std::string>& row, double y, double h) const {
        drawCells(paint, row, face(9), y, h, false);
    }

    // Works on a running y and returns the difference from where it began, so closingHeight() gets
    // the same figure with a null painter. The totals stand in a block at the right edge, and the
    // closing lines below use the full width.
    double drawClosing(QPainter* paint, double y) const {
        const double top = y;
        y += pad_ * 2;
        const QFont f = face(10);
        const double valueW = QFontMetricsF(f, p_.device()).horizontalAdvance(QStringLiteral("-2,147,483,647.00 "));
        const double labelW = QFontMetricsF(f, p_.device()).horizontalAdvance(QStringLiteral("總計 "));
        for (const auto& [label, value] : doc_.totals) {
            const double x = width_ - valueW - labelW;
            textBlock(paint, f, qs(label), x, y, labelW, Qt::AlignLeft);
            // Only the value advances y, since label and value share a line. The grand total is
            // recognised by its label and set in bold.
            y += textBlock(paint, label == "總計" ? face(10, true) : f, qs(value), x + labelW, y, valueW, Qt::AlignRight);
        }
        y += pad_ * 2;
        for (const auto& line : doc_.closing) y += textBlock(paint, f, qs(line), 0, y, width_, Qt::AlignLeft) + pad_;
        return y - top;
    }

    // Must be called before the first heading is painted: drawFooter() places the page number
    // upwards from this height, and at the initial 0 it would land above the page's top edge.
    void setPageHeight(double h) { pageHeight_ = h; }

private:
    void drawFooter(QPainter& paint, int page, int pages) const {
        const QFont f = face(8);
        const double h = QFontMetricsF(f, paint.device()).height();
        paint.setFont(f);
        paint.drawText(QRectF(0, pageHeight_ - h, width_, h), Qt::AlignHCenter | Qt::AlignVCenter,
                       qs(pageNumberText(page, pages)));
    }

    /// Draws text wrapped into the width (numbers never wrap); the height it takes.
    double textBlock(QPainter* paint, const QFont& f, const QString& text, double x, double y, double w,
                     Qt::Alignment align) const {
        const QFontMetricsF fm(f, p_.device());
        const int flags = int(align) | Qt::AlignTop | Qt::TextWordWrap;
        // Empty text still takes one line, which keeps the rows evenly spaced. The height of 1e6
        // is just a limit that no text reaches, so only the width forces a wrap.
        const QRectF need = text.isEmpty() ? QRectF(0, 0, w, fm.height())
                                           : fm.boundingRect(QRectF(0, 0, w, 1e6), flags, text);
        const double h = std::max(fm.height(), need.height());
        if (paint && !text.isEmpty()) {
            paint->setFont(f);
            paint->drawText(QRectF(x, y, w, h), flags, text);
        }
        return h;
    }

    // The tallest wrapped cell sets the height, with padding above and below. Number columns are
    // skipped because their values stay on one line, and cells beyond the last column are ignored.
    double cellsHeight(const std::vector<std::string>& cells, const QFont& f) const {
        const QFontMetricsF fm(f, p_.device());
        double h = fm.height();
        for (size_t i = 0; i < cells.size() && i < columnW_.size(); ++i) {
            if (doc_.columns[i].number) continue;
            const QRectF r = fm.boundingRect(QRectF(0, 0, columnW_[i] - 2 * pad_, 1e6),
                                             Qt::AlignLeft | Qt::TextWordWrap | Qt::TextWrapAnywhere, qs(cells[i]));
            h = std::max(h, r.height());
        }
        return h + 2 * pad_;
    }

    void drawCells(QPainter& paint, const std::vector<std::string>& cells, const QFont& f, double y, double h,
                   bool titles) const {
        paint.setFont(f);
        QPen line(QColor(0x88, 0x88, 0x88));
        line.setWidthF(2);
        // Runs over the columns and not the cells, so a row with too few cells still gets its full
        // set of borders.
        for (size_t i = 0; i < columnW_.size(); ++i) {
            const QRectF box(columnX_[i], y, columnW_[i], h);
            paint.setPen(line);
            paint.drawRect(box);
            if (i >= cells.size()) continue;
            paint.setPen(Qt::black);
            // Number columns align right without wrapping, but their titles are treated like the
            // other titles and centred.
            const bool number = doc_.columns[i].number && !titles;
            const int flags = (titles ? Qt::AlignHCenter : number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter |
                              (number ? 0 : Qt::TextWordWrap | Qt::TextWrapAnywhere);
            paint.drawText(box.adjusted(pad_, pad_, -pad_, -pad_), flags, qs(cells[i]));
        }
    }

    const PrintedTable& doc_;
    QPainter& p_;
    double width_;
    double pad_ = 0;
    double pageHeight_ = 0;
    std::vector<double> columnX_, columnW_;
};

/// The rows of each page: [first, end) of the document's rows; the last page also holds the closing.
struct Page {
    size_t first = 0, end = 0;
};

// Fills pages greedily. With a body of 1000, three rows of 400 and a closing of 300, the first
// page takes rows [0, 2) and the second takes [2, 3) with the closing, 700 in all. Were the
// closing 700, the second page would need 1100, so a third page with no rows would carry it. A
// document without rows gives one empty page.
std::vector<Page> paginate(const PrintedTable& doc, const PageLayout& layout, double pageHeight) {
    const double body = pageHeight - layout.footerHeight() - layout.headingHeight();
    std::vector<Page> pages;
    Page page;
    double used = 0;
    for (size_t i = 0; i < doc.rows.size(); ++i) {
        const double h = layout.rowHeight(doc.rows[i]);
        // A row that does not fit whole starts the next page (a row taller than a page stands alone).
        if (used + h > body && page.end > page.first) {
            pages.push_back(page);
            page = Page{i, i};
            used = 0;
        }
        page.end = i + 1;
        used += h;
    }
    // The closing is kept whole. The test for a page that has rows prevents an extra blank page
    // when the closing alone is taller than the body.
    if (used + layout.closingHeight() > body && page.end > page.first) {
        pages.push_back(page);
        page = Page{doc.rows.size(), doc.rows.size()};
    }
    pages.push_back(page);
    return pages;
}

[[noreturn]] void cannotWrite(const std::string& path) { throw std::runtime_error(transfer::msg::kCannotWrite + path); }

}  // namespace

void PdfPrinter::printPdf(const PrintedTable& doc, const std::string& title, const std::string& path) {
    // Written beside the file and renamed over it: a viewer never opens half a bill.
    const QString target = qs(path);
    const QString part = target + QStringLiteral(".part");
    // Clears away what an interrupted earlier run may have left under this name.
    QFile::remove(part);
    {
        // The inner scope destroys the painter and then the writer, so the file is finished and
        // closed before its size is checked and it is renamed.
        QPdfWriter writer(part);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setTitle(qs(title));
        writer.setCreator(QStringLiteral("Morvel"));
        QPainter painter;
        if (!painter.begin(&writer)) cannotWrite(path);
        // Read after size, margins and resolution are set, since it depends on all three. It is
        // the area inside the margins: 186 mm of width at 300 dpi is about 2200 dots.
        const QRect area = writer.pageLayout().paintRectPixels(writer.resolution());
        PageLayout layout(doc, painter, area.width());
        layout.setPageHeight(area.height());
        // Pagination has to be complete before drawing starts, because the first footer already
        // shows the page count.
        const std::vector<Page> pages = paginate(doc, layout, area.height());
        const int count = static_cast<int>(pages.size());
        for (int n = 0; n < count; ++n) {
            if (n > 0) writer.newPage();
            double y = layout.drawHeading(&painter, n + 1, count);
            for (size_t i = pages[n].first; i < pages[n].end; ++i) {
                const double h = layout.rowHeight(doc.rows[i]);
                layout.drawRow(painter, doc.rows[i], y, h);
                y += h;
            }
            // paginate() reserved room for the closing on the last page only, directly below that
            // page's rows.
            if (n + 1 == count) layout.drawClosing(&painter, y);
        }
        painter.end();
    }
    // QFileInfo reports size 0 for a missing file too, so this catches both an empty result and
    // one that was never created.
    if (QFileInfo(part).size() <= 0) {
        QFile::remove(part);
        cannotWrite(path);
    }
    // QFile::rename() does not overwrite an existing file, so the old one has to go first.
    QFile::remove(target);
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        cannotWrite(path);
    }
}

}  // namespace morvel::ui
