#include "ui/PdfPrinter.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <stdexcept>

#include "ui/Text.h"

namespace morvel::ui {

void PdfPrinter::printPdf(const std::string& html, const std::string& title, const std::string& path) {
    // Written beside the file and renamed over it: a viewer never opens half a bill.
    const QString target = qs(path);
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    {
        QPdfWriter writer(part);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setTitle(qs(title));
        writer.setCreator(QStringLiteral("Morvel"));
        QTextDocument doc;
        // A face with the Traditional Chinese glyphs; the document's style names the same one.
        QFont face(QStringLiteral("WenQuanYi Micro Hei"));
        face.setPointSizeF(10);
        doc.setDefaultFont(face);
        doc.setHtml(qs(html));
        doc.print(&writer);
    }
    if (QFileInfo(part).size() <= 0) {
        QFile::remove(part);
        throw std::runtime_error("Cannot write " + path);
    }
    QFile::remove(target);
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        throw std::runtime_error("Cannot write " + path);
    }
}

}  // namespace morvel::ui
