// The bill printed to PDF with Qt's writer when the suite's report program is not installed.
#include <QTest>
#include <filesystem>
#include <fstream>
#include <regex>

#include "UiTest.h"
#include "platform/files/FileText.h"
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
};

static RegisterUiTest<PrintTest> registerPrintTest;
#include "print_test.moc"
