// The bill printed to PDF with Qt's writer when the suite's report program is not installed.
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "UiTest.h"
#include "platform/files/FileText.h"
#include "platform/files/Ini.h"
#include "platform/recordset/DisplayFormat.h"
#include "ui/Text.h"
#include "ui/PdfPrinter.h"

using namespace morvel;
using namespace morvel::test;

namespace {

/// Pages of a PDF as its page objects count them ("/Type /Page", not "/Type /Pages").
int pageCount(const std::string& pdf) {
    static const std::regex page(R"(/Type\s*/Page[^s])");
    return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

/// The document title as the writer stores it: a UTF-16 text string, possibly with escapes.
bool titleNames(const std::string& pdf, const std::string& ascii) {
    std::string utf16;
    for (char c : ascii) utf16 += std::string(1, '\0') + c;
    return pdf.find(ascii) != std::string::npos || pdf.find(utf16) != std::string::npos;
}

/// The text of each page of a PDF, as poppler's pdftotext lays it out (pages end in a form feed).
QStringList pageTexts(const std::string& pdf) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) return {};
    QProcess p;
    p.start(tool, {QStringLiteral("-layout"), ui::qs(pdf), QStringLiteral("-")});
    if (!p.waitForFinished(30000)) return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

}  // namespace

class PrintTest : public QObject {
    Q_OBJECT
private slots:
    void billPrintsToAPdfBesideTheBillsAndOpens() {
        InitOptions o;
        o.demo = true;
        EditorFixture f(o);
        f.open();
        ui::PdfPrinter printer;
        f.ed().printer = &printer;
        f.launcher.hostDir = f.dir;  // no Brevika.exe in the folder
        RecordSet& m = f.ed().CDS_SaleMaster;
        QVERIFY(!m.isEmpty());
        const std::string billId = m.field("MASTERBILLID").text();

        QVERIFY(f.ed().key("F2"));
        QVERIFY2(f.prompter.shown.empty(), f.prompter.shown.empty() ? "" : f.prompter.shown[0].text.c_str());
        QCOMPARE(f.launcher.opened.size(), size_t(1));
        const std::string path = f.launcher.opened[0];
        QCOMPARE(path, std::filesystem::absolute(f.dir + "/prints/" + billId + ".pdf").lexically_normal().string());
        const std::string pdf = readWholeFile(path).value_or("");
        QVERIFY(pdf.rfind("%PDF-", 0) == 0);
        QVERIFY(pageCount(pdf) >= 1);
        QVERIFY(titleNames(pdf, billId));
        QVERIFY(!std::filesystem::exists(path + ".part"));
        QVERIFY(f.launcher.launches.empty());

        // With the report program installed it prints instead, and no PDF is made.
        std::filesystem::remove(path);
        const std::string program = f.dir + "/Brevika";
        std::ofstream(program) << "#!/bin/sh\n";
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        QVERIFY(f.ed().key("F2"));
        QCOMPARE(f.launcher.launches.size(), size_t(1));
        QCOMPARE(f.launcher.launches[0].args, (std::vector<std::string>{"FormMorvel", billId}));
        QVERIFY(!std::filesystem::exists(path));
    }

    /// A bill of sixty lines spans pages: every page carries the seller from Quorvan.ini [company],
    /// the title, the bill number, the customer, the column titles and "第 n 頁 / 共 m 頁"; every
    /// line stands whole on one page (its number, code and amount on one printed row).
    void longBillRepeatsItsHeadingOnEveryPageAndCutsNoRow() {
        InitOptions o;
        o.demo = true;
        EditorFixture f(o);
        f.open();
        ui::PdfPrinter printer;
        f.ed().printer = &printer;
        f.launcher.hostDir = f.dir;
        {
            IniFile ini(f.file("Quorvan.ini"));
            ini.writeString("company", "name", "測試商行");
            ini.writeString("company", "address", "台中市西區測試路 8 號");
            ini.writeString("company", "phone", "04-1234567");
            ini.writeString("company", "business_num", "12345675");
            ini.save();
        }
        std::vector<std::string> codes;
        for (auto q = f.sql().query("select first 60 PROD_ID from PRODUCT where FLAG = '商品' order by PROD_ID"); !q->eof(); q->next())
            codes.push_back(q->text(0));
        QCOMPARE(codes.size(), size_t(60));
        RecordSet& m = f.ed().CDS_SaleMaster;
        RecordSet& l = f.ed().CDS_SaleSub;
        QVERIFY(f.ed().key("F5"));
        QVERIFY(f.ed().run([&] {
            m.field("CUST_ID").setText("C001");
            for (size_t i = 0; i < codes.size(); ++i) {
                l.append();
                l.field("TEMPPRODID").setText(codes[i]);
                l.field("V_QTY").setText(std::to_string(i % 7 + 1));
                l.post();
            }
        }));
        QVERIFY(f.ed().key("F8"));
        QCOMPARE(m.state(), DataSetState::Browse);
        const std::string billId = m.field("MASTERBILLID").text();
        f.launcher.opened.clear();
        QVERIFY(f.ed().key("F2"));
        QCOMPARE(f.launcher.opened.size(), size_t(1));

        const QStringList pages = pageTexts(f.launcher.opened[0]);
        QVERIFY2(pages.size() >= 2, qPrintable(QStringLiteral("pages: %1 (pdftotext from poppler-utils?)").arg(pages.size())));
        std::map<int, int> printedRows;  // line number -> how often a whole row of it was printed
        std::vector<std::string> amounts;
        for (auto q = f.sql().query("select AMT from SAL_SUB where MASTERBILLID = :ID order by KEYINTIME", {{"ID", Value(billId)}});
             !q->eof(); q->next())
            amounts.push_back(formatForDisplay(Value(q->value(0).toNumberOr(0)), FieldType::Number,
                                               decimalsFormat(f.ed().settings.PRICE_DOT)));
        for (int n = 0; n < pages.size(); ++n) {
            // pdftotext spaces the glyphs by their places: compare without blanks.
            QString page = pages[n];
            const QString flat = QString(page).remove(QRegularExpression(QStringLiteral("\\s")));
            auto has = [&flat](const QString& text) { return flat.contains(QString(text).remove(QLatin1Char(' '))); };
            const QString where = QStringLiteral("page %1: ").arg(n + 1);
            for (const char* must : {"測試商行", "台中市西區測試路 8 號", "04-1234567", "12345675", "銷貨單", "C001",
                                     "大安商行", "商品編號", "品名規格", "金額"})
                QVERIFY2(has(QString::fromUtf8(must)), qPrintable(where + QString::fromUtf8(must)));
            QVERIFY2(has(ui::qs(billId)), qPrintable(where + ui::qs(billId)));
            QVERIFY2(has(ui::qs(pageNumberText(n + 1, static_cast<int>(pages.size())))),
                     qPrintable(where + ui::qs(pageNumberText(n + 1, static_cast<int>(pages.size())))));
            for (const QString& row : page.split(QLatin1Char('\n'))) {
                const QStringList cells = row.simplified().split(QLatin1Char(' '));
                bool isNumber = false;
                const int line = cells.value(0).toInt(&isNumber);
                if (!isNumber || line < 1 || line > 60 || cells.value(1) != ui::qs(codes[static_cast<size_t>(line - 1)])) continue;
                QVERIFY2(cells.contains(ui::qs(amounts[static_cast<size_t>(line - 1)])), qPrintable(where + row));
                ++printedRows[line];
            }
        }
        for (int line = 1; line <= 60; ++line) QVERIFY2(printedRows[line] == 1, qPrintable(QStringLiteral("line %1").arg(line)));
        QVERIFY2(pages.last().contains(QStringLiteral("總計金額")), "the total in words closes the last page");
    }
};

static RegisterUiTest<PrintTest> registerPrintTest;
#include "print_test.moc"
