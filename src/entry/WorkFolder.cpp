#include "entry/WorkFolder.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "entry/GridColumns.h"
#include "platform/db/Database.h"
#include "platform/files/DataPacket.h"
#include "platform/files/Ini.h"
#include "platform/recordset/RecordSet.h"

namespace morvel {
namespace fs = std::filesystem;

namespace {

void writeRecordFile(const std::string& name, RowList& rows, const std::string& path) {
    RecordSet set(name);
    set.openFrom(rows);
    saveDataPacket(set, path);
}

fs::path executableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool isMissingOrEmpty(const fs::path& dir) {
    std::error_code ec;
    if (!fs::exists(dir, ec)) return true;
    return fs::is_directory(dir, ec) && fs::is_empty(dir, ec);
}

void writeQuorvanIni(const fs::path& dir, const InitOptions& o) {
    IniFile ini((dir / "Quorvan.ini").string());
    ini.writeString("privite", "userid", o.userid);
    ini.writeString("privite", "storeid", o.storeid);
    ini.writeString("privite", "stockid", o.stockid);
    ini.writeString("privite", "PD_DEPID", o.pdDepid);
    if (o.demo) {
        // The seller printed at the top of every page of a bill.
        ini.writeString("company", "name", "德恆示範商行有限公司");
        ini.writeString("company", "address", "台北市中正區示範路一段 100 號 5 樓");
        ini.writeString("company", "phone", "(02) 2345-6789");
        ini.writeString("company", "business_num", "24536806");
    }
    ini.save();
}

// One row whose fields are the settings; PROD_CODE is read as an integer field, every other key
// as text, so PROD_CODE alone is written as an integer.
void writeQuorvanDat(const fs::path& dir, const InitOptions& o) {
    std::vector<std::pair<std::string, std::string>> values = defaultQuorvanSettings();
    for (const auto& [key, value] : o.settings) {
        auto it = std::find_if(values.begin(), values.end(), [&](const auto& kv) { return kv.first == key; });
        if (it != values.end())
            it->second = value;
        else
            values.emplace_back(key, value);
    }
    std::vector<ColumnDef> cols;
    std::vector<Value> row;
    for (const auto& [key, value] : values) {
        if (key == "PROD_CODE") {
            cols.push_back({key, FieldType::Integer, 0});
            int64_t n = 0;
            parseInteger(value, n);
            if (value.empty())
                row.emplace_back();
            else
                row.emplace_back(n);
        } else {
            cols.push_back({key, FieldType::Text, 30});
            row.push_back(Value(value));
        }
    }
    RowList rows(std::move(cols));
    rows.add(std::move(row));
    writeRecordFile("Quorvan", rows, (dir / "Quorvan.dat").string());
}

void writePowerDat(const fs::path& dir, const InitOptions& o) {
    std::vector<ColumnDef> cols{{"Form_name", FieldType::Text, 30}};
    std::vector<Value> row{Value("FormMorvel")};
    for (const std::string& key : powerRightKeys()) {
        cols.push_back({key, FieldType::Integer, 0});
        auto it = o.rights.find(key);
        row.push_back(Value(it == o.rights.end() ? 1 : it->second));
    }
    RowList rows(std::move(cols));
    rows.add(std::move(row));
    writeRecordFile("Power", rows, (dir / "Power.dat").string());
}

void writeBillIni(const fs::path& dir) {
    IniFile ini((dir / "Bill.ini").string());
    ini.writeInteger("FormMorvel", "PID_CLASS", 0);
    ini.writeInteger("FormMorvel", "VIEW_MODE", 0);
    ini.writeBool("FormMorvel", "acc_check", false);
    ini.writeBool("FormMorvel", "title_check", false);
    ini.writeBool("FormMorvel", "post_insert", false);
    // Enter after the quantity starts the next line: prices and the rest come from the product.
    ini.writeInteger("FormMorvel", "SUBGRID_INDEX", gridcol::V_QTY);
    ini.save();
}

// The named connection: the database string only; a server's user and password come from
// ISC_USER / ISC_PASSWORD when the programs connect, never from this file.
void writeTarvik(const fs::path& dir, const std::string& database, bool embedded) {
    IniFile ini((dir / "Tarvik").string());
    ini.writeString("Tarvik", "Database", database);
    if (embedded) ini.writeString("Tarvik", "User_Name", "SYSDBA");
    ini.writeString("Tarvik", "RoleName", "");
    ini.writeInteger("Tarvik", "LockTimeout", 10);
    ini.save();
}

void insertOperator(db::Connection& c, const InitOptions& o) {
    // The operator's own row carries no department, warehouse or accounting department, so the
    // values of Quorvan.ini stay in force.
    c.execute("INSERT INTO EMPLOYEE (EMPLOYEE_ID, EMPLOYEE_NAME) VALUES (:EMPLOYEE_ID, :EMPLOYEE_NAME)",
              {{"EMPLOYEE_ID", o.userid}, {"EMPLOYEE_NAME", "系統管理員"}});
    if (!o.stockid.empty())
        c.execute("INSERT INTO STOCK_ITEM (STOCK_ID, STOCK_NAME) VALUES (:STOCK_ID, :STOCK_NAME)",
                  {{"STOCK_ID", o.stockid}, {"STOCK_NAME", "總倉"}});
}

// Creating a database runs each definition of the schema in a transaction of its own, which takes
// a while on a disk that syncs every commit. A process that lays out several embedded folders (the
// test suites do) keeps the first fresh database as a template and copies it for the next ones, as
// long as the schema text is the same. The template is removed when the process ends.
class DatabaseTemplate {
public:
    ~DatabaseTemplate() {
        std::error_code ec;
        if (!path_.empty()) fs::remove(path_, ec);
    }
    void create(const db::ConnectionConfig& config) {
        const std::string schema = readSchemaSql();
        std::error_code ec;
        if (!path_.empty() && schema == schema_ && fs::is_regular_file(path_, ec)) {
            fs::copy_file(path_, config.database, ec);
            if (!ec) return;
            fs::remove(config.database, ec);
        }
        db::createDatabase(config, schema);
        const fs::path copy = fs::temp_directory_path() / ("morvel-init-" + std::to_string(::getpid()) + ".fdb");
        fs::remove(copy, ec);
        if (fs::copy_file(config.database, copy, ec)) {
            if (!path_.empty() && path_ != copy.string()) fs::remove(path_, ec);
            path_ = copy.string();
            schema_ = schema;
        }
    }

private:
    std::string path_;
    std::string schema_;
};

void createEmbeddedDatabase(const db::ConnectionConfig& config) {
    static std::mutex mutex;
    static DatabaseTemplate tmpl;
    std::lock_guard<std::mutex> lock(mutex);
    tmpl.create(config);
}

// Options are checked before anything is made.
void validate(const InitOptions& o) {
    for (const auto& [key, value] : o.rights) {
        const auto& keys = powerRightKeys();
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            throw WorkFolderError("unknown right \"" + key + "\" for Power.dat");
    }
    auto code = o.settings.find("PROD_CODE");
    int64_t n = 0;
    if (code != o.settings.end() && !code->second.empty() && !parseInteger(code->second, n))
        throw WorkFolderError("PROD_CODE must be a whole number, not \"" + code->second + "\"");
    if (o.userid.empty()) throw WorkFolderError("no user id given");
}

void build(const fs::path& dir, const InitOptions& o) {
    fs::create_directories(dir);
    db::writeFirebirdRoot(dir.string());
    const bool embedded = o.server.empty();
    // The embedded database is named relative to the folder, so a copy of the folder is an
    // installation of its own.
    writeTarvik(dir, embedded ? std::string("morvel.fdb") : o.server, embedded);
    if (embedded) db::prepareEmbedded(dir.string());

    db::ConnectionConfig config = db::readNamedConnection(dir.string());
    if (embedded)
        createEmbeddedDatabase(config);
    else
        db::createDatabase(config, readSchemaSql());
    {
        db::Connection c("SQLConnection2", config);
        c.open();
        c.startTransaction();
        try {
            insertOperator(c, o);
            c.commit();
        } catch (...) {
            c.rollback();
            throw;
        }
        c.close();
    }

    writeQuorvanIni(dir, o);
    writeBillIni(dir);
    if (o.demo) {
        // The demo bills are saved by an editor on the folder, under the default settings and with
        // every right, so the demo data is the same whatever else the folder is given.
        InitOptions defaults = o;
        defaults.settings.clear();
        defaults.rights.clear();
        writeQuorvanDat(dir, defaults);
        writePowerDat(dir, defaults);
        o.demoLoader(dir.string(), o);
    }
    writeQuorvanDat(dir, o);
    writePowerDat(dir, o);
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& defaultQuorvanSettings() {
    // A new folder starts with the editor's own defaults, a 5 % sales tax and bill numbers "S" +
    // date + four digits.
    static const std::vector<std::pair<std::string, std::string>> values{
        {"CUST_SHARED", "0"},    {"SAL_CACUFREE", "0"}, {"BOX_SHOW", "0"},       {"LOWER_QTY", "0"},
        {"LOWER_SQTY", "0"},     {"LOWER_COST", "0"},   {"SAL_ECOST_WARM", "0"}, {"PROD_CODE", "0"},
        {"TOTAL_KINDS", "0"},    {"COST_KIND", "0"},    {"SAL_ED_HEAD", "0"},    {"TAX_SAL", "0.05"},
        {"QTY_DOT", "0"},        {"PRICE_DOT", "2"},    {"TOTAL_DOT", "0"},      {"TAX_DOT", "0"},
        {"DEP_NO", ""},          {"ACC_LINK", "N"},     {"SAL_ID", "0"},         {"Sal_Acc_Chk", "0"},
        {"SBKS_PERS_WORM", "0"}, {"AUTO_DEL_BUY", "1"}, {"ITEMCOUNT_SHOW", "1"}, {"SALCHKUD", "0"},
        {"SAL_WORD", "S"},       {"ACC_SALIN", "4111"},
    };
    return values;
}

const std::vector<std::string>& powerRightKeys() {
    static const std::vector<std::string> keys{"S_INSERT", "S_DELETE", "S_EDIT", "S_POST",
                                               "S_BROWSE", "S_PRINT",  "S_AGREE"};
    return keys;
}

std::string readSchemaSql() {
    std::vector<fs::path> candidates;
    fs::path exeDir = executableDir();
    if (!exeDir.empty()) candidates.push_back(exeDir / "schema.sql");
    candidates.push_back(fs::path(MORVEL_SOURCE_DIR) / "sql" / "schema.sql");
    for (const fs::path& p : candidates) {
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) return readFile(p);
    }
    throw WorkFolderError("schema.sql not found next to the program nor in " +
                          (fs::path(MORVEL_SOURCE_DIR) / "sql").string());
}

namespace {

// What a workstation writes, table by table: the save (header, lines, follow-up, the transferred
// order and POS rows it removes), numbering, the invoice range, deletion with its audit row and
// backup copies, the live-holder rows of invoice ranges, approval, the voucher it takes back, the price write-back and form registration.
struct TableWrites {
    const char* table;
    const char* rights;
};
constexpr TableWrites kWorkstationWrites[] = {
    {"SAL_MASTER", "INSERT, UPDATE, DELETE"},
    {"SAL_SUB", "INSERT, DELETE"},
    {"SAL_MASTER_TEMP", "INSERT"},
    {"SAL_SUB_TEMP", "INSERT"},
    {"DATA_DEL_HIST", "INSERT"},
    {"TEMP_SALID", "INSERT, UPDATE"},
    {"EINVOICE_WORD", "UPDATE"},
    {"EINVOICE_HOLD", "INSERT, DELETE"},
    {"CUST_SRVINFO", "INSERT, DELETE"},
    {"ORDER_MASTER", "DELETE"},
    {"POS_MASTERS", "UPDATE, DELETE"},
    {"POS_SUBS", "DELETE"},
    {"ACC_MAIN", "DELETE"},
    {"ACC_MAST", "DELETE"},
    {"PRODUCT", "UPDATE"},
    {"SYS_FORMDATA", "INSERT"},
};

bool isPlainIdentifier(const std::string& s) {
    if (s.empty() || s.size() > 31 || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
    });
}

std::string requireUser(const std::string& user) {
    if (!isPlainIdentifier(user))
        throw WorkFolderError("user name \"" + user + "\" is not a plain identifier (letters, digits, _ and $)");
    std::string upper = user;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

/// The tables of the schema, in its order: a workstation reads every one of them (lists, lookups,
/// checks, the bill search's typed query).
std::vector<std::string> schemaTables() {
    std::vector<std::string> tables;
    const std::string schema = readSchemaSql();
    static const std::string kCreate = "CREATE TABLE ";
    for (size_t p = schema.find(kCreate); p != std::string::npos; p = schema.find(kCreate, p + 1)) {
        if (p > 0 && schema[p - 1] != '\n') continue;
        size_t b = p + kCreate.size(), e = b;
        while (e < schema.size() && (std::isalnum(static_cast<unsigned char>(schema[e])) || schema[e] == '_')) ++e;
        tables.push_back(schema.substr(b, e - b));
    }
    return tables;
}

}  // namespace

std::vector<std::string> workstationGrants(const std::string& userText) {
    const std::string user = requireUser(userText);
    std::vector<std::string> out;
    for (const std::string& t : schemaTables()) out.push_back("GRANT SELECT ON " + t + " TO USER " + user);
    for (const auto& w : kWorkstationWrites)
        out.push_back(std::string("GRANT ") + w.rights + " ON " + w.table + " TO USER " + user);
    return out;
}

std::string workstationUserStatement(const std::string& userText, const std::string& password) {
    const std::string user = requireUser(userText);
    if (password.empty()) throw WorkFolderError("no password given for the user " + user);
    // A user's password cannot be a bound parameter: it is a literal with its quotes doubled.
    std::string quoted;
    for (char c : password) {
        if (c == '\'') quoted += '\'';
        quoted += c;
    }
    return "CREATE OR ALTER USER " + user + " PASSWORD '" + quoted + "' USING PLUGIN Srp";
}

std::string workstationUserText(const std::string& userText) {
    return "CREATE OR ALTER USER " + requireUser(userText) + " PASSWORD '<the workstations\' password>' USING PLUGIN Srp";
}

void grantWorkstationUser(const std::string& dir, const std::string& user, const std::string& password) {
    db::ConnectionConfig config = db::readNamedConnection(dir);
    if (!config.isRemote()) throw WorkFolderError("folder " + dir + " uses the embedded database: it has no users");
    // The folder may name the workstations' user; granting is the administrator's work.
    if (const char* admin = std::getenv("ISC_USER"); admin && *admin) config.user = admin;
    const std::string create = workstationUserStatement(user, password);
    const std::vector<std::string> grants = workstationGrants(user);
    db::Connection c("grant", config);
    c.open();
    c.execute(create);
    for (const std::string& g : grants) c.execute(g);
    c.close();
}

void initWorkFolder(const std::string& dirText, const InitOptions& o) {
    if (dirText.empty()) throw WorkFolderError("no folder given");
    validate(o);
    if (o.demo && !o.demoLoader) throw WorkFolderError("this program has no demo data");
    const fs::path dir = fs::absolute(dirText);
    if (!isMissingOrEmpty(dir))
        throw WorkFolderError("folder " + dir.string() + " is not empty; give a new or empty folder");
    try {
        build(dir, o);
    } catch (...) {
        // The folder was missing or empty, so everything in it is ours to take back.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
        throw;
    }
}

}  // namespace morvel
