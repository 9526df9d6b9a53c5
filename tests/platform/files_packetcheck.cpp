// The record-set files held against an independent implementation of the format: Free Pascal's
// TBufDataset (tests/platform/packetcheck). Both ways on the files the editor really writes and
// reads: what the editor wrote reads the same there as here, and what TBufDataset wrote (a fresh
// data set, and the editor's files with edited, deleted and inserted rows left in the change log)
// reads here as TBufDataset itself reads it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "TempDir.h"
#include "bill/BillFixture.h"
#include "entry/ControlNames.h"
#include "entry/Json.h"
#include "entry/messages.h"
#include "platform/files/DataPacket.h"
#include "platform/files/FileText.h"
#include "support/EditorFixture.h"
#include "support/RowNames.h"
#include "transfer/terminal.h"

extern char** environ;

using namespace morvel;
using namespace morvel::test;
using morvel::testing::TempDir;

namespace {

const std::string kPacketcheck = MORVEL_PACKETCHECK;

/// Runs packetcheck with these arguments; its standard output, or a failure naming what it said.
std::string packetcheck(const std::vector<std::string>& args) {
    TempDir out;
    const std::string outFile = out.file("out"), errFile = out.file("err");
    std::vector<std::string> all{kPacketcheck};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, kPacketcheck.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + kPacketcheck);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("packetcheck failed: " + readWholeFile(errFile).value_or(""));
    return readWholeFile(outFile).value_or("");
}

std::string numberText(double d) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", d);
    return buf;
}

// The canonical form both sides are compared in: the fields with their kinds and text widths, then
// one line per current row, every value with its kind.
std::string canonical(const std::vector<std::pair<std::string, std::string>>& fields,
                      const std::vector<std::vector<std::string>>& rows) {
    std::string out = "fields";
    for (const auto& [name, kind] : fields) out += " " + name + ":" + kind;
    for (const auto& r : rows) {
        out += "\n";
        for (size_t i = 0; i < r.size(); ++i) out += (i ? " | " : "") + fields[i].first + "=" + r[i];
    }
    return out;
}

/// The file's current rows as the editor reads them.
std::string editorReads(const std::string& path) {
    RecordSet set("CDS_Query1");
    loadDataPacket(set, path);
    std::vector<std::pair<std::string, std::string>> fields;
    for (const auto& f : set.fields()) {
        const char* kind = f->type() == FieldType::Text ? "string" : f->type() == FieldType::Integer ? "integer" : "number";
        fields.emplace_back(f->name(), f->type() == FieldType::Text ? kind + std::string("(") + std::to_string(f->size()) + ")" : kind);
    }
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < set.recordCount(); ++r) {
        std::vector<std::string> row;
        for (int f = 0; f < set.fieldCount(); ++f) {
            const Value v = set.valueAt(r, f);
            if (v.isNull()) row.push_back("null");
            else if (set.fieldAt(f).type() == FieldType::Integer) row.push_back("i:" + std::to_string(v.toInteger()));
            else if (set.fieldAt(f).type() == FieldType::Number) row.push_back("n:" + numberText(v.toNumber()));
            else row.push_back("t:" + v.toText());
        }
        rows.push_back(row);
    }
    return canonical(fields, rows);
}

/// The file's current rows as TBufDataset reads them.
std::string pascalReads(const std::string& path) {
    const std::string dump = packetcheck({"dump", path});
    std::vector<std::pair<std::string, std::string>> fields;
    std::vector<std::vector<std::string>> rows;
    size_t start = 0;
    bool first = true;
    while (start < dump.size()) {
        const size_t end = std::min(dump.find('\n', start), dump.size());
        const json::Object line = json::parseObject(std::string_view(dump).substr(start, end - start));
        start = end + 1;
        if (first) {
            first = false;
            for (const auto& f : json::find(line, "fields")->items) {
                const std::string kind = f.items.at(1).text;
                const int size = static_cast<int>(f.items.at(2).number);
                // TBufDataset sizes a wide string by its WIDTH, which counts bytes of two-byte characters.
                if (kind == "string") fields.emplace_back(f.items.at(0).text, "string(" + std::to_string(size) + ")");
                else if (kind == "string.uni") fields.emplace_back(f.items.at(0).text, "string(" + std::to_string(size / 2) + ")");
                else fields.emplace_back(f.items.at(0).text, kind);
            }
            continue;
        }
        std::vector<std::string> row;
        for (const auto& [name, kind] : fields) {
            const json::Scalar* v = json::find(line, name);
            if (!v || v->kind == json::Scalar::Kind::Null) row.push_back("null");
            else if (kind == "integer") row.push_back("i:" + std::to_string(static_cast<int64_t>(v->number)));
            else if (kind == "number") row.push_back("n:" + numberText(v->number));
            else row.push_back("t:" + v->text);
        }
        rows.push_back(row);
    }
    return canonical(fields, rows);
}

/// Fifty characters, as many as PROD_NAME holds.
const std::string kLongName = "台灣高山烏龍茶葉禮盒裝特級精選手工採摘半發酵冬季限定款式每盒四百五十公克附提袋與保證書及產地證明文件";

/// A file of the editor's and what TBufDataset does to it.
struct Case {
    const char* name;
    const char* file;                 // in the editor's working folder
    std::vector<std::string> edits;   // packetcheck edit operations
    std::vector<std::string> states;  // RowState values the edited file must hold
    std::function<void(EditorFixture&, const std::string& edited)> check;  // what the editor makes of it
};

std::ostream& operator<<(std::ostream& o, const Case& c) { return o << c.name; }

/// temppdt.dat as the terminal's reader library writes it.
const char* const kTerminalFile =
    "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"TEMPPRODID\" fieldtype=\"string\" WIDTH=\"20\"/>"
    "<FIELD attrname=\"PROD_BARCODE\" fieldtype=\"string\" WIDTH=\"20\"/>"
    "<FIELD attrname=\"P_QTY\" fieldtype=\"r8\"/>"
    "<FIELD attrname=\"V_UNIT\" fieldtype=\"string\" WIDTH=\"10\"/>"
    "</FIELDS><PARAMS/></METADATA><ROWDATA>"
    "<ROW TEMPPRODID=\"P001\" PROD_BARCODE=\"\" P_QTY=\"5\" V_UNIT=\"個\"/>"
    "<ROW TEMPPRODID=\"P002\" PROD_BARCODE=\"\" P_QTY=\"2\" V_UNIT=\"串\"/>"
    "</ROWDATA></DATAPACKET>";

class PacketCheck : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (kPacketcheck.empty())
            GTEST_SKIP() << "fpc was not found when the build was configured: the cross-check against Free Pascal's "
                            "TBufDataset needs the Debian packages fp-compiler and fp-units-fcl "
                            "(scripts/install-deps.sh installs them)";
        addProducts(fx.sql());
        addCustomer(fx.sql());
        fx.open();
        ed().settings.SAL_WORD = "S";
        ed().settings.SAL_ID = 0;
        // A bill's lines with Chinese text as long as its field holds and characters that need
        // escaping, exported as the clerk exports them.
        fx.sql().execute("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, UNITNAME, SALE_PRICE, FLAG, STOCK_QTY, IN_PACK, SAL_PACK) "
                         "VALUES ('P003', :N, '包', 0.1, '商品', 'N', '包', '包')",
                         {{"N", Value(kLongName)}});
        ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
        fillHeader(ed());
        ASSERT_TRUE(ed().run([this] {
            addLine(ed(), {"P001", 3, 100});
            addLine(ed(), {"P002", 2, 12.5});
            addLine(ed(), {"P003", 0.3, 0.1});
            RecordSet& s = ed().CDS_SaleSub;
            s.first();
            s.edit();
            s.field("REMARK").setText("第一行\t備註 'a' & \"b\"\n<次行>");
            s.post();
        })) << fx.prompter.shown.size();
        fx.prompter.queue("bill");
        ASSERT_TRUE(ed().press(ActionId::ExportBill));
        ASSERT_TRUE(std::filesystem::exists(fx.file("bill.cds")));
        RecordSet exported("exported");
        loadDataPacket(exported, fx.file("bill.cds"));
        ASSERT_EQ(exported.recordCount(), 3);
        ASSERT_EQ(exported.valueAt(2, exported.field("PROD_NAME").index()), Value(kLongName));
        writeFileAtomically(fx.file("temppdt.dat"), kTerminalFile);
    }

    Editor& ed() { return fx.ed(); }

    EditorFixture fx;
};

TEST_P(PacketCheck, BothImplementationsReadTheSameRows) {
    const Case& c = GetParam();
    const std::string path = fx.file(c.file);
    SCOPED_TRACE(c.file);

    // What the editor's side wrote (or, for temppdt.dat, the terminal's library) reads alike.
    const std::string asWritten = editorReads(path);
    EXPECT_EQ(pascalReads(path), asWritten);

    // A fresh data set written there: its rows are inserted rows, all current.
    const std::string fresh = fx.file("fresh.dat");
    packetcheck({"fresh", path, fresh});
    EXPECT_NE(readWholeFile(fresh)->find("RowState=\"4\""), std::string::npos);
    EXPECT_EQ(editorReads(fresh), pascalReads(fresh));
    EXPECT_EQ(editorReads(fresh), asWritten);

    // Edited there and saved with the change log kept.
    const std::string edited = fx.file("edited.dat");
    std::vector<std::string> args{"edit", path, edited};
    args.insert(args.end(), c.edits.begin(), c.edits.end());
    packetcheck(args);
    const std::string text = *readWholeFile(edited);
    EXPECT_NE(text.find("CHANGE_LOG=\""), std::string::npos) << text;
    for (const auto& state : c.states) EXPECT_NE(text.find("RowState=\"" + state + "\""), std::string::npos) << state;
    const std::string changed = editorReads(edited);
    EXPECT_EQ(changed, pascalReads(edited));
    EXPECT_NE(changed, asWritten);

    // The same edits with the change log merged read alike too.
    args[2] = fx.file("merged.dat");
    args.push_back("merge");
    packetcheck(args);
    EXPECT_EQ(readWholeFile(args[2])->find("RowState"), std::string::npos);
    EXPECT_EQ(editorReads(args[2]), changed);

    // And the editor acts on the rows as last changed.
    if (c.check) c.check(fx, edited);
}

// The edited file replaces the working folder's own, and the editor is built afresh on it.
void replaceAndCreate(EditorFixture& f, const std::string& edited, const char* file) {
    std::filesystem::copy_file(edited, f.file(file), std::filesystem::copy_options::overwrite_existing);
    f.create();
}

INSTANTIATE_TEST_SUITE_P(
    RecordSetFiles, PacketCheck,
    ::testing::Values(
        Case{"SettingsTaxRateChanged", "Quorvan.dat", {"set", "PROD_CODE=0", "TAX_SAL=0.1", "set", "PROD_CODE=0", "SAL_WORD=銷"}, {"1", "8"},
             [](EditorFixture& f, const std::string& edited) {
                 replaceAndCreate(f, edited, "Quorvan.dat");
                 EXPECT_DOUBLE_EQ(f.ed().settings.TAX_SAL, 0.1);
                 EXPECT_EQ(f.ed().settings.SAL_WORD, "銷");
             }},
        Case{"PermissionsInsertTakenAway", "Power.dat", {"set", "Form_name=FormMorvel", "S_INSERT=0", "set", "Form_name=FormMorvel", "S_PRINT"}, {"1", "8"},
             [](EditorFixture& f, const std::string& edited) {
                 replaceAndCreate(f, edited, "Power.dat");
                 f.ed().show();
                 EXPECT_EQ(f.ed().permission("S_PRINT"), 0) << "a right set to null is denied";
                 f.prompter.shown.clear();
                 ASSERT_TRUE(f.ed().key("F5"));
                 ASSERT_EQ(f.prompter.shown.size(), 1u);
                 EXPECT_EQ(f.prompter.shown[0].text, "權限不足...!");
                 EXPECT_FALSE(f.ed().CDS_SaleMaster.isEditing());
                 EXPECT_EQ(f.ed().controls.at(ctl::StateLine).text, msg::StateBrowse);
             }},
        Case{"PermissionsRowOfTheFormDeleted", "Power.dat", {"insert", "3", "Form_name=FormOther", "S_INSERT=1", "S_BROWSE=1", "delete", "Form_name=FormMorvel"}, {"2", "4"},
             [](EditorFixture& f, const std::string& edited) {
                 replaceAndCreate(f, edited, "Power.dat");
                 EXPECT_EQ(f.ed().permission("S_BROWSE"), 0);
                 bool denied = false;
                 f.ed().onBrowseDenied = [&] { denied = true; };
                 EXPECT_FALSE(f.ed().show());
                 EXPECT_TRUE(denied);
             }},
        Case{"TerminalItemsChanged", "temppdt.dat",
             {"set", "TEMPPRODID=P001", "P_QTY=7", "delete", "TEMPPRODID=P002", "insert", "4", "TEMPPRODID=P002", "PROD_BARCODE=", "P_QTY=1.5", "V_UNIT=串"},
             {"1", "8", "2", "4"},
             [](EditorFixture& f, const std::string& edited) {
                 Editor& e = f.ed();
                 ASSERT_TRUE(e.run([&] { bill::newBill(e); }));
                 ASSERT_TRUE(e.run([&] { transfer::importTerminalFile(e, edited); }));
                 RecordSet& s = e.CDS_SaleSub;
                 ASSERT_EQ(s.recordCount(), 2);
                 std::map<std::string, double> qty;
                 for (int r = 0; r < s.recordCount(); ++r)
                     qty[s.valueAt(r, s.field("TEMPPRODID").index()).toText()] = s.valueAt(r, s.field("V_QTY").index()).toNumber();
                 EXPECT_EQ(qty, (std::map<std::string, double>{{"P001", 7}, {"P002", 1.5}}));
             }},
        Case{"ExportedBillLinesChanged", "bill.cds",
             {"set", "PROD_ID=P001", "PROD_NAME=蘋果（大）", "delete", "PROD_ID=P002", "insert", "3", "PROD_ID=P009", "PROD_NAME=新品 & <試>", "V_QTY=4"},
             {"1", "8", "2", "4"}, nullptr}),
    test::ByName());

}  // namespace
