/*
 * Fills Settings from the operator's ini file, the Quorvan data packet and the EMPLOYEE row, and
 * reads and writes the interface preferences. The order of calls matters: the two file readers
 * come first, checkSettingWidths then compares their values with the database columns, and
 * applyEmployeeOverride comes last, because it looks the operator up by userid and replaces values
 * the files supplied. Input that cannot be used throws an error naming the file, and mostly the
 * key as well. Preferences are treated more gently, a choice out of range falling back to 0.
 */
#include "entry/SettingsLoader.h"
#include "platform/text.h"

#include <filesystem>
#include <stdexcept>
#include <strings.h>

#include "entry/messages.h"
#include "platform/db/Database.h"
#include "platform/files/DataPacket.h"
#include "platform/files/Ini.h"

namespace morvel {
namespace {

// Must match the section name in the ini file letter for letter; the width check also shows it in
// its messages.
constexpr const char* kPrivate = "privite";
// Used both for the test in decimals() and for its message, so the two cannot disagree.
constexpr int kMaxDecimals = 6;

// Returns the first field whose name matches whatever the case, or null. The pointer belongs to
// the set and is good only while the set keeps that field.
const Field* findFieldNoCase(const RecordSet& set, const std::string& name) {
    for (const auto& f : set.fields())
        if (equalsIgnoreCase(f->name(), name)) return f.get();
    return nullptr;
}

/// One Quorvan.dat record read key by key; a missing key names the file and the key.
class DatRecord {
public:
    // The set is held by reference and must outlive this object; the path serves only the error
    // messages.
    DatRecord(const RecordSet& set, std::string path) : set_(set), path_(std::move(path)) {}

    // A key without a column is an error, while a column without a record reads as null. Only row
    // 0 counts; further records are ignored.
    Value value(const std::string& key) const {
        const Field* f = findFieldNoCase(set_, key);
        if (!f) throw std::runtime_error(path_ + ": field '" + key + "' not found");
        if (set_.isEmpty()) return Value();
        return set_.valueAt(0, f->index());
    }
    // The lenient reader: empty text or text that is no integer gives def, so an empty
    // AUTO_DEL_BUY read with a default of 1 counts as 1. A missing column still throws, from
    // value().
    int integer(const std::string& key, int def) const {
        int64_t v;
        if (!parseInteger(value(key).toText(), v)) return def;
        return static_cast<int>(v);
    }
    // The strict counterpart of integer(): a value that does not convert stops the loading, and
    // the error is thrown again with the file and key, which the conversion itself does not know.
    int integerField(const std::string& key) const {
        Value v = value(key);
        try {
            return static_cast<int>(v.toInteger());
        } catch (const ConversionError& e) {
            throw std::runtime_error(path_ + ": field '" + key + "': " + e.what());
        }
    }
    /// A setting that prices every bill: empty keeps `def`, anything else must be a number from
    /// `low` to `high`, since falling back to 0 would give wrong money without a word.
    double boundedNumber(const std::string& key, double def, double low, double high) const {
        // Text of blanks alone counts as empty. With TAX_SAL's limits of 0 and 1, 0.05 is accepted
        // while 5, a rate typed as a percentage, throws.
        const std::string t = value(key).toText();
        if (trimmedView(t).empty()) return def;
        double d;
        if (!parseNumber(t, d) || d < low || d > high)
            throw std::runtime_error(path_ + ": " + key + " \"" + t + "\" is not a number from " + formatNumber(low) +
                                     " to " + formatNumber(high));
        return d;
    }
    /// The same for a count of decimals: a whole number from 0 to 6.
    int decimals(const std::string& key) const {
        const std::string t = value(key).toText();
        if (trimmedView(t).empty()) return 0;
        int64_t n;
        // The range is tested on the 64-bit number, before the cast to int, so a huge value is
        // refused and not cut down to one that looks valid. 2 passes; 7 and -1 throw.
        if (!parseInteger(t, n) || n < 0 || n > kMaxDecimals)
            throw std::runtime_error(path_ + ": " + key + " \"" + t + "\" is not a whole number from 0 to " +
                                     std::to_string(kMaxDecimals));
        return static_cast<int>(n);
    }
    std::string text(const std::string& key) const { return value(key).toText(); }

private:
    const RecordSet& set_;
    std::string path_;
};

}  // namespace

void readPrivateSettings(const std::string& iniPath, Settings& s) {
    // Without the operator's identity every bill would be written for nobody and every warehouse
    // refused later on: a missing file is named now.
    std::error_code ec;
    // With an error code exists() does not throw; a path that cannot be examined gives false and
    // is reported as missing too.
    if (!std::filesystem::exists(iniPath, ec)) throw std::runtime_error(iniPath + ": the file is missing");
    IniFile ini(iniPath);
    s.userid = ini.readString(kPrivate, "userid");
    s.storeid = ini.readString(kPrivate, "storeid");
    s.stockid = ini.readString(kPrivate, "stockid");
    s.PD_DEPID = ini.readString(kPrivate, "PD_DEPID");
}

// Values go into s one after another, so an exception midway leaves s partly filled; a caller that
// catches it cannot use s as a complete set.
void readBusinessSettings(const std::string& datPath, Settings& s) {
    RecordSet dat("Quorvan");
    loadDataPacket(dat, datPath);
    // Without its record every switch would take its default: bills without their prefix and tax.
    if (dat.isEmpty()) throw std::runtime_error(datPath + ": the file holds no record");
    // r refers to dat, which is declared before it and so is destroyed after it.
    DatRecord r(dat, datPath);
    s.CUST_SHARED = r.integer("CUST_SHARED", 0);
    s.SAL_CACUFREE = r.integer("SAL_CACUFREE", 0);
    s.BOX_SHOW = r.integer("BOX_SHOW", 0);
    s.LOWER_QTY = r.integer("LOWER_QTY", 0);
    s.LOWER_SQTY = r.integer("LOWER_SQTY", 0);
    s.LOWER_COST = r.integer("LOWER_COST", 0);
    s.SAL_ECOST_WARM = r.integer("SAL_ECOST_WARM", 0);
    // Read strictly, unlike the switches around it: text that is no number stops the loading
    // instead of turning into 0.
    s.PROD_CODE = r.integerField("PROD_CODE");
    s.TOTAL_KINDS = r.integer("TOTAL_KINDS", 0);
    s.COST_KIND = r.integer("COST_KIND", 0);
    s.SAL_ED_HEAD = r.integer("SAL_ED_HEAD", 0);
    s.TAX_SAL = r.boundedNumber("TAX_SAL", 0, 0, 1);
    s.QTY_DOT = r.decimals("QTY_DOT");
    s.PRICE_DOT = r.decimals("PRICE_DOT");
    s.TOTAL_DOT = r.decimals("TOTAL_DOT");
    s.TAX_DOT = r.decimals("TAX_DOT");
    s.DEP_NO = r.text("DEP_NO");
    s.ACC_LINK = r.text("ACC_LINK");
    s.SAL_ID = r.integer("SAL_ID", 0);
    s.Sal_Acc_Chk = r.integer("Sal_Acc_Chk", 0);
    s.SBKS_PERS_WORM = r.integer("SBKS_PERS_WORM", 0);
    s.AUTO_DEL_BUY = r.integer("AUTO_DEL_BUY", 1);
    s.ITEMCOUNT_SHOW = r.integer("ITEMCOUNT_SHOW", 1);
    s.SALCHKUD = r.integer("SALCHKUD", 0);
    s.SAL_WORD = r.text("SAL_WORD");
    s.ACC_SALIN = r.text("ACC_SALIN");
}

void checkSettingWidths(db::Connection& read, const std::string& iniPath, const std::string& datPath,
                        const Settings& s) {
    // Each value is written into (and looked up by) a column of its own; the database decides
    // how wide each one is. Checked before any statement binds one.
    struct Key {
        const std::string& file;
        const char* section;
        const char* name;
        const std::string& value;
        const char* table;
        const char* column;
    };
    // One row for each pair of value and column. userid stands here twice because it is matched
    // against EMPLOYEE_ID and also written to CHG_USER, and those widths may differ. The rows hold
    // references to the arguments and are good only during this call.
    const Key keys[] = {{iniPath, kPrivate, "userid", s.userid, "EMPLOYEE", "EMPLOYEE_ID"},
                        {iniPath, kPrivate, "userid", s.userid, "SAL_MASTER", "CHG_USER"},
                        {iniPath, kPrivate, "storeid", s.storeid, "SAL_MASTER", "STORE_ID"},
                        {iniPath, kPrivate, "stockid", s.stockid, "SAL_MASTER", "STOCK_ID"},
                        {iniPath, kPrivate, "PD_DEPID", s.PD_DEPID, "SAL_MASTER", "PD_DEPID"},
                        {datPath, nullptr, "DEP_NO", s.DEP_NO, "SAL_MASTER", "DEP_NO"},
                        {datPath, nullptr, "ACC_SALIN", s.ACC_SALIN, "SAL_MASTER", "ACC_SALIN"}};
    // Firebird's system tables describe each column through its domain, hence the join. The names
    // there are padded with blanks, and trim makes them comparable with the table above.
    auto q = read.query(
        "select trim(rf.RDB$RELATION_NAME), trim(rf.RDB$FIELD_NAME), f.RDB$CHARACTER_LENGTH "
        "from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
        "where rf.RDB$RELATION_NAME in ('EMPLOYEE', 'SAL_MASTER') "
        "and rf.RDB$FIELD_NAME in ('EMPLOYEE_ID', 'CHG_USER', 'STORE_ID', 'STOCK_ID', 'PD_DEPID', 'DEP_NO', 'ACC_SALIN')");
    for (; !q->eof(); q->next()) {
        const std::string table = q->text(0), column = q->text(1);
        const int64_t width = q->value(2).toIntegerOr(0);
        // A column that is not text has no character length; the null becomes 0 and the column is
        // passed over.
        if (width <= 0) continue;
        for (const Key& k : keys) {
            // The query's two in-lists are independent, so it can return pairs nobody asked for,
            // such as EMPLOYEE.STOCK_ID; comparing both table and column drops them.
            if (table != k.table || column != k.column) continue;
            // Counted in characters, as the column's width is: three Chinese characters take nine
            // bytes in UTF-8 but count as 3.
            const size_t length = utf8Length(k.value);
            if (length <= static_cast<size_t>(width)) continue;
            const std::string key = k.section ? std::string("[") + k.section + "] " + k.name : std::string(k.name);
            throw std::runtime_error(k.file + ": " + key + " is " + std::to_string(length) + " characters long; " +
                                     k.table + "." + k.column + " holds at most " + std::to_string(width));
        }
    }
}

// Each of the three values is replaced on its own and only by a non-empty one: a row with just
// STOCK_ID filled changes stockid and leaves PD_DEPID and DEP_NO as the files gave them. An
// operator without a row keeps them all.
void applyEmployeeOverride(db::Connection& read, Settings& s) {
    auto q = read.query("select PD_DEPID, STOCK_ID, DEPART_ID from EMPLOYEE where EMPLOYEE_ID = :EMPLOYEE_ID",
                        {{"EMPLOYEE_ID", Value(s.userid)}});
    if (q->eof()) return;
    std::string dep = q->text("PD_DEPID"), stock = q->text("STOCK_ID"), depart = q->text("DEPART_ID");
    if (!dep.empty()) s.PD_DEPID = dep;
    if (!stock.empty()) s.stockid = stock;
    if (!depart.empty()) s.DEP_NO = depart;
}

Preferences readPreferences(const std::string& iniPath, bool accLinkAvailable) {
    IniFile ini(iniPath);
    const std::string sec = msg::FormName;
    Preferences p;
    p.PID_CLASS = ini.readInteger(sec, "PID_CLASS", 0);
    // A number outside the known choices, say 7 from an ini file edited by hand, becomes 0, the
    // first choice, so later code can rely on 0 to 3 here and 0 to 1 for VIEW_MODE.
    if (p.PID_CLASS < 0 || p.PID_CLASS > 3) p.PID_CLASS = 0;
    p.VIEW_MODE = ini.readInteger(sec, "VIEW_MODE", 0);
    if (p.VIEW_MODE < 0 || p.VIEW_MODE > 1) p.VIEW_MODE = 0;
    // Without the accounting link the stored key is not even read and the preference is false.
    p.acc_check = accLinkAvailable && ini.readBool(sec, "acc_check", false);
    p.title_check = ini.readBool(sec, "title_check", false);
    p.post_insert = ini.readBool(sec, "post_insert", false);
    p.SUBGRID_INDEX = ini.readInteger(sec, "SUBGRID_INDEX", -1);
    return p;
}

// Section and key names must stay the same as in readPreferences, or a preference saved here would
// not be found the next time. save() comes after the last write so that the file receives all six
// values.
void writePreferences(const std::string& iniPath, const Preferences& p) {
    IniFile ini(iniPath);
    const std::string sec = msg::FormName;
    ini.writeInteger(sec, "PID_CLASS", p.PID_CLASS);
    ini.writeInteger(sec, "SUBGRID_INDEX", p.SUBGRID_INDEX);
    ini.writeInteger(sec, "VIEW_MODE", p.VIEW_MODE);
    ini.writeBool(sec, "acc_check", p.acc_check);
    ini.writeBool(sec, "title_check", p.title_check);
    ini.writeBool(sec, "post_insert", p.post_insert);
    ini.save();
}

}  // namespace morvel
