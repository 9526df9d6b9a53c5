#include "support/EditorFixture.h"

#include <filesystem>
#include <stdexcept>

#include "support/TestDb.h"

namespace morvel::test {
namespace {

/// The embedded engine reads FIREBIRD and FIREBIRD_LOCK once per process, so every editor of the
/// process shares one Firebird root that lives until the process ends.
struct ProcessRoot {
    std::string dir = makeTestDir("fbroot");
    ProcessRoot() {
        db::writeFirebirdRoot(dir);
        db::prepareEmbedded(dir);
    }
    ~ProcessRoot() {
        if (keepTestDirs()) return;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void useProcessRoot() { static ProcessRoot root; }

}  // namespace

EditorFixture::EditorFixture(InitOptions o) {
    useProcessRoot();
    dir = makeTestDir("editor");
    clock.set(DateTime{2008, 2, 27, 10, 11, 12, 345});
    initWorkFolder(dir, o);
}

EditorFixture::~EditorFixture() {
    editor.reset();
    sql_.reset();
    if (keepTestDirs()) return;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

Editor& EditorFixture::ed() {
    if (!editor) throw std::logic_error("EditorFixture: open() or create() first");
    return *editor;
}

void EditorFixture::create() {
    editor.reset();
    editor = std::make_unique<Editor>(dir, prompter, clock, launcher);
}

void EditorFixture::open() {
    create();
    editor->show();
}

db::Connection& EditorFixture::sql() {
    if (!sql_) {
        sql_ = std::make_unique<db::Connection>("Fixture", db::readNamedConnection(dir));
        sql_->open();
    }
    return *sql_;
}

}  // namespace morvel::test

#if !__has_include("entry/WorkFolder.h")
// Until the working folder builder lands: the smallest folder the editor opens on.
#include <fstream>
#include <sstream>

#include "platform/files/DataPacket.h"
#include "platform/files/Ini.h"

namespace morvel {

void initWorkFolder(const std::string& dir, const InitOptions& o) {
    namespace fs = std::filesystem;
    fs::create_directories(dir);
    db::writeFirebirdRoot(dir);
    std::ifstream schema(fs::path(MORVEL_SOURCE_DIR) / "sql" / "schema.sql");
    std::stringstream sql;
    sql << schema.rdbuf();
    db::ConnectionConfig c;
    c.database = dir + "/morvel.fdb";
    c.user = "SYSDBA";
    c.forcedWrites = false;
    db::createDatabase(c, sql.str());
    std::ofstream(dir + "/Tarvik") << "[Tarvik]\nDatabase=morvel.fdb\nUser_Name=SYSDBA\n";
    db::Connection conn("init", c);
    conn.open();
    conn.execute("insert into EMPLOYEE (EMPLOYEE_ID, EMPLOYEE_NAME) values (:ID, 'Operator')", {{"ID", Value(o.userid)}});
    conn.execute("insert into STOCK_ITEM (STOCK_ID) values (:S)", {{"S", Value(o.stockid)}});
    IniFile ini(dir + "/Quorvan.ini");
    ini.writeString("privite", "userid", o.userid);
    ini.writeString("privite", "storeid", o.storeid);
    ini.writeString("privite", "stockid", o.stockid);
    ini.writeString("privite", "PD_DEPID", o.pdDepid);
    ini.save();
    IniFile bill(dir + "/Bill.ini");
    bill.writeInteger("FormMorvel", "PID_CLASS", 0);
    bill.save();
    RecordSet dat("Quorvan");
    const char* keys[] = {"CUST_SHARED", "SAL_CACUFREE", "BOX_SHOW", "LOWER_QTY", "LOWER_SQTY", "LOWER_COST",
                          "SAL_ECOST_WARM", "TOTAL_KINDS", "COST_KIND", "SAL_ED_HEAD", "TAX_SAL", "QTY_DOT",
                          "PRICE_DOT", "TOTAL_DOT", "TAX_DOT", "DEP_NO", "ACC_LINK", "SAL_ID", "Sal_Acc_Chk",
                          "SBKS_PERS_WORM", "AUTO_DEL_BUY", "ITEMCOUNT_SHOW", "SALCHKUD", "SAL_WORD", "ACC_SALIN"};
    for (const char* k : keys) dat.addText(k, 20);
    dat.addInteger("PROD_CODE");
    struct None : RowSource {
        std::vector<ColumnDef> cols;
        const std::vector<ColumnDef>& columns() const override { return cols; }
        bool fetch(std::vector<Value>&) override { return false; }
    } none;
    dat.openFrom(none);
    dat.append();
    for (const auto& [k, v] : o.settings) dat.field(k).set(Value(v));
    dat.post();
    saveDataPacket(dat, dir + "/Quorvan.dat");
    RecordSet power("Power");
    power.addText("Form_name", 30);
    const char* rights[] = {"S_INSERT", "S_DELETE", "S_EDIT", "S_POST", "S_BROWSE", "S_PRINT", "S_AGREE"};
    for (const char* r : rights) power.addInteger(r);
    power.openFrom(none);
    power.append();
    power.field("Form_name").setText("FormMorvel");
    for (const char* r : rights) power.field(r).setInteger(o.rights.count(r) ? o.rights.at(r) : 1);
    power.post();
    saveDataPacket(power, dir + "/Power.dat");
}

}  // namespace morvel
#endif
