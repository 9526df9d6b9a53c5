#include "platform/files/DataPacket.h"

#include "platform/text.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <optional>

#include "platform/files/FileText.h"
#include "platform/files/Xml.h"

namespace morvel {

namespace {

// What a file column holds and how its text reads.
enum class Kind { Text, Integer, Number, Date, DateTime };

struct Column {
    ColumnDef def;
    Kind kind;
    std::string attr;  // the name of the column's attribute in a ROW
};

// Rows already read and checked, handed to the record set in one go so a bad file never leaves a
// half-loaded set behind.
class PacketRows : public RowSource {
public:
    std::vector<ColumnDef> cols;
    // Each row holds one value per entry of cols, in the same order.
    std::vector<std::vector<Value>> rows;
    const std::vector<ColumnDef>& columns() const override { return cols; }
    bool fetch(std::vector<Value>& row) override {
        if (next_ >= rows.size()) return false;
        // The row is moved out, not copied, so the rows can be fetched only once.
        row = std::move(rows[next_++]);
        return true;
    }

private:
    size_t next_ = 0;
};

// The bits of a row's RowState, as a client record set keeps its change log in the file.
constexpr int kOriginal = 1;  // the row as loaded, whose changed version follows
constexpr int kDeleted = 2;
constexpr int kInserted = 4;
constexpr int kModified = 8;

// One ROW of the file: a version of a record.
struct Entry {
    const xml::Element* row;
    int state;
    std::vector<Value> values;
    int replaces = -1;  // the entry this version follows, or -1 when it starts a record
};

// One triple of CHANGE_LOG: "entry replaced kind", entries counted from 1 in file order.
struct Change {
    int entry, replaced, kind;
    std::string text() const {
        std::string out = "\"";
        out += std::to_string(entry);
        out += ' ';
        out += std::to_string(replaced);
        out += ' ';
        out += std::to_string(kind);
        out += '"';
        return out;
    }
};

// Why the rows and their change log do not make a set of records, and where.
struct Problem {
    const xml::Element* at;
    std::string what;
};

class PacketReader {
public:
    // Both the path and the document are borrowed, so they must outlive the reader.
    PacketReader(const std::string& path, std::string_view doc) : path_(path), doc_(doc) {}

    void read(PacketRows& out) {
        xml::Element root;
        try {
            root = xml::parse(doc_);
        } catch (const xml::ParseError& e) {
            throw DataPacketError(path_ + ": " + xml::describePosition(doc_, e.offset) + ": " + e.what());
        }
        if (root.name != "DATAPACKET") fail(root, "the root element is <" + root.name + ">, not <DATAPACKET>");
        const xml::Element* metadata = child(root, "METADATA");
        const xml::Element* fields = metadata ? child(*metadata, "FIELDS") : nullptr;
        if (!fields) fail(metadata ? *metadata : root, "no METADATA/FIELDS");
        for (const auto& f : fields->children) {
            if (f.name != "FIELD") fail(f, "<" + f.name + "> in <FIELDS>");
            columns_.push_back(column(f));
        }
        for (const auto& c : columns_) out.cols.push_back(c.def);

        // A packet of field definitions alone has no ROWDATA: no rows.
        const xml::Element* rowdata = child(root, "ROWDATA");
        std::vector<Entry> entries;
        if (rowdata) {
            entries.reserve(rowdata->children.size());
            for (const auto& r : rowdata->children) {
                if (r.name != "ROW") fail(r, "<" + r.name + "> in <ROWDATA>");
                entries.push_back(entry(r));
            }
        }
        // CHANGE_LOG says which version replaces which. A log that parses but does not agree with
        // the rows (TBufDataset writes such logs after a delete that follows an insert) is set
        // aside, and the row states and their order decide alone.
        const xml::Element* params = child(*metadata, "PARAMS");
        const std::string* log = params ? params->attribute("CHANGE_LOG", true) : nullptr;
        std::optional<Problem> logProblem;
        if (log && log->find_first_not_of(" \t\r\n") != std::string::npos) {
            logProblem = linkByChangeLog(entries, *params, parseChangeLog(*params, *log));
            if (!logProblem) logProblem = checkLinks(entries);
            if (!logProblem) {
                currentRows(entries, out.rows);
                return;
            }
            for (auto& e : entries) e.replaces = -1;
        }
        std::optional<Problem> problem = linkByOrder(entries);
        if (!problem) problem = checkLinks(entries);
        if (problem) {
            if (logProblem) problem->what += " (and CHANGE_LOG does not agree with the rows: " + logProblem->what + ")";
            fail(*problem->at, problem->what);
        }
        currentRows(entries, out.rows);
    }

private:
    [[noreturn]] void fail(const xml::Element& at, const std::string& what) const {
        throw DataPacketError(path_ + ": " + xml::describePosition(doc_, at.offset) + ": " + what);
    }

    // Gives the first direct child with exactly this name, or null. The pointer goes into the
    // parent's list and is valid only while that tree lives.
    static const xml::Element* child(const xml::Element& e, std::string_view name) {
        for (const auto& c : e.children)
            if (c.name == name) return &c;
        return nullptr;
    }

    static bool isType(const std::string& t, std::string_view name) { return equalsIgnoreCase(t, name); }

    Column column(const xml::Element& f) const {
        // attrname names the column in the rows; fieldname, when given, is the field's own name.
        const std::string* attr = f.attribute("attrname", true);
        const std::string* fieldName = f.attribute("fieldname", true);
        if (!attr || attr->empty()) attr = fieldName;
        if (!fieldName || fieldName->empty()) fieldName = attr;
        const std::string* type = f.attribute("fieldtype", true);
        if (!attr || attr->empty()) fail(f, "<FIELD> without attrname");
        const std::string& name = *fieldName;
        if (!type) fail(f, "<FIELD attrname=\"" + *attr + "\"> without fieldtype");
        for (const auto& c : columns_) {
            if (equalsIgnoreCase(c.def.name, name)) fail(f, "field " + name + " defined twice");
            if (equalsIgnoreCase(c.attr, *attr)) fail(f, "attrname " + *attr + " used twice");
        }
        const std::string* subtype = f.attribute("SUBTYPE", true);

        Column c{ColumnDef{name, FieldType::Text, 0}, Kind::Text, *attr};
        const std::string& t = *type;
        if (isType(t, "string") || isType(t, "string.uni")) {
            int width = 0;
            if (const std::string* w = f.attribute("WIDTH", true)) {
                int64_t v;
                // A wide string's width counts bytes of two-byte characters.
                const int64_t perChar = isType(t, "string.uni") ? 2 : 1;
                if (!parseInteger(*w, v) || v < 0 || v / perChar > INT_MAX)
                    fail(f, "field " + name + ": WIDTH \"" + *w + "\" is not a size");
                width = static_cast<int>(v / perChar);
            }
            c.def.size = width;
        } else if (isType(t, "i1") || isType(t, "i2") || isType(t, "i4") || isType(t, "i8") || isType(t, "ui1") ||
                   isType(t, "ui2") || isType(t, "ui4") || isType(t, "ui8")) {
            c.def.type = FieldType::Integer;
            c.kind = Kind::Integer;
        } else if (isType(t, "r8") || isType(t, "r4") || isType(t, "fixed") || isType(t, "fixedFMT") || isType(t, "bcd")) {
            c.def.type = FieldType::Number;
            c.kind = Kind::Number;
        } else if (isType(t, "date")) {
            c.kind = Kind::Date;
            c.def.size = 10;
        } else if (isType(t, "dateTime") || isType(t, "SQLdateTime")) {
            c.kind = Kind::DateTime;
        } else if (isType(t, "time") || isType(t, "boolean")) {
            // kept as the text of the file
        } else if (isType(t, "bin.hex") && subtype && (isType(*subtype, "Text") || isType(*subtype, "WideText"))) {
            // a memo: text without a width
        } else {
            fail(f, "field " + name + ": unsupported fieldtype \"" + t + "\"" +
                        (subtype ? " with SUBTYPE \"" + *subtype + "\"" : std::string()));
        }
        return c;
    }

    Entry entry(const xml::Element& r) const {
        Entry e{&r, 0, std::vector<Value>(columns_.size())};
        for (const auto& a : r.attributes) {
            const int i = columnIndex(a.name);
            if (i >= 0) {
                e.values[i] = value(r, columns_[i], a.value);
            } else if (equalsIgnoreCase(a.name, "RowState")) {
                int64_t v;
                if (!parseInteger(a.value, v) || v < 0 || v > (kOriginal | kDeleted | kInserted | kModified))
                    fail(r, "RowState \"" + a.value + "\" is not a row state");
                e.state = static_cast<int>(v);
            } else {
                fail(r, "<ROW> has attribute " + a.name + ", which is no field");
            }
        }
        return e;
    }

    // What a row's state makes of it: deleted wins, then inserted (an inserted row changed later is
    // still one new row), then modified.
    static bool isDeleted(int state) { return state & kDeleted; }
    static bool isModification(int state) { return !(state & kInserted) && (state & kModified); }
    static bool isOriginal(int state) { return state == kOriginal; }

    // The order of the rows: a changed version comes right after the version it replaces.
    std::optional<Problem> linkByOrder(std::vector<Entry>& entries) const {
        for (size_t i = 0; i < entries.size(); ++i) {
            Entry& e = entries[i];
            if (!isModification(e.state)) continue;
            if (i == 0 || entries[i - 1].state == 0 || isDeleted(entries[i - 1].state))
                return Problem{e.row, "a modified row (RowState " + std::to_string(e.state) +
                                          ") without the row it replaces (RowState 1) before it"};
            e.replaces = static_cast<int>(i - 1);
        }
        return std::nullopt;
    }

    std::optional<Problem> linkByChangeLog(std::vector<Entry>& entries, const xml::Element& params,
                                           const std::vector<Change>& changes) const {
        const int rows = static_cast<int>(entries.size());
        std::vector<const Change*> changeOf(entries.size(), nullptr);
        for (const Change& c : changes) {
            const std::string triple = c.text();
            if (c.entry < 1 || c.entry > rows || c.replaced > rows)
                return Problem{&params, triple + " names a row the file does not have (" + std::to_string(rows) + " rows)"};
            Entry& e = entries[c.entry - 1];
            if (changeOf[c.entry - 1]) return Problem{&params, "row " + std::to_string(c.entry) + " is named twice"};
            changeOf[c.entry - 1] = &c;
            if (e.state == 0 || (e.state & c.kind) != c.kind)
                return Problem{&params, triple + " is not the change of row " + std::to_string(c.entry) + " (RowState " +
                                            std::to_string(e.state) + ")"};
            const bool replacing =
                isModification(e.state) || (isDeleted(e.state) && c.replaced != 0 && c.replaced != c.entry);
            if (!replacing) continue;
            if (c.replaced < 1 || c.replaced >= c.entry)
                return Problem{&params, triple + ": row " + std::to_string(c.entry) + " replaces no earlier row"};
            e.replaces = c.replaced - 1;
        }
        for (size_t i = 0; i < entries.size(); ++i) {
            const int state = entries[i].state;
            if (state != 0 && !isOriginal(state) && !changeOf[i])
                return Problem{entries[i].row, "row " + std::to_string(i + 1) + " (RowState " + std::to_string(state) +
                                                   ") is not in CHANGE_LOG"};
        }
        return std::nullopt;
    }

    // A change log that is not a list of "row replaced kind" triples of numbers cannot be read at all.
    std::vector<Change> parseChangeLog(const xml::Element& params, const std::string& log) const {
        std::vector<int64_t> numbers;
        size_t p = 0;
        for (;;) {
            p = log.find_first_not_of(" \t\r\n", p);
            if (p == std::string::npos) break;
            const size_t end = std::min(log.find_first_of(" \t\r\n", p), log.size());
            int64_t v;
            if (!parseInteger(std::string_view(log).substr(p, end - p), v) || v < 0 || v > INT_MAX)
                fail(params, "CHANGE_LOG \"" + log + "\" is not a list of numbers");
            numbers.push_back(v);
            p = end;
        }
        if (numbers.size() % 3 != 0) fail(params, "CHANGE_LOG \"" + log + "\" is not made of triples");
        std::vector<Change> out;
        for (size_t i = 0; i < numbers.size(); i += 3) {
            const Change c{static_cast<int>(numbers[i]), static_cast<int>(numbers[i + 1]), static_cast<int>(numbers[i + 2])};
            if (c.kind == 0 || (c.kind & ~(kDeleted | kInserted | kModified)) != 0)
                fail(params, "CHANGE_LOG " + c.text() + ": " + std::to_string(c.kind) + " is not a kind of change");
            out.push_back(c);
        }
        return out;
    }

    // Every replaced row is a live version, replaced once, and every row as loaded has its
    // changed version.
    static std::optional<Problem> checkLinks(const std::vector<Entry>& entries) {
        std::vector<bool> replaced(entries.size(), false);
        for (size_t i = 0; i < entries.size(); ++i) {
            const int r = entries[i].replaces;
            if (r < 0) continue;
            const Entry& prior = entries[r];
            if (prior.state == 0 || isDeleted(prior.state))
                return Problem{entries[i].row, "row " + std::to_string(i + 1) + " replaces row " + std::to_string(r + 1) +
                                                   " (RowState " + std::to_string(prior.state) + "), which is no changed row"};
            if (replaced[r]) return Problem{entries[i].row, "row " + std::to_string(r + 1) + " is replaced twice"};
            replaced[r] = true;
        }
        for (size_t i = 0; i < entries.size(); ++i)
            if (isOriginal(entries[i].state) && !replaced[i])
                return Problem{entries[i].row,
                               "row " + std::to_string(i + 1) + " as loaded (RowState 1) has no changed version after it"};
        return std::nullopt;
    }

    // The rows as last changed, each record at the place of its first version; deleted records
    // are gone.
    static void currentRows(std::vector<Entry>& entries, std::vector<std::vector<Value>>& out) {
        std::vector<int> last(entries.size());  // the record's latest version, by its first entry
        std::vector<int> first(entries.size());
        std::vector<bool> gone(entries.size(), false);
        for (size_t i = 0; i < entries.size(); ++i) {
            const int r = entries[i].replaces;
            first[i] = r < 0 ? static_cast<int>(i) : first[r];
            last[first[i]] = static_cast<int>(i);
            if (isDeleted(entries[i].state)) gone[first[i]] = true;
        }
        out.reserve(entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
            if (first[i] == static_cast<int>(i) && !gone[i]) out.push_back(std::move(entries[last[i]].values));
    }

    int columnIndex(const std::string& name) const {
        for (size_t i = 0; i < columns_.size(); ++i)
            if (columns_[i].attr == name) return static_cast<int>(i);
        for (size_t i = 0; i < columns_.size(); ++i)
            if (equalsIgnoreCase(columns_[i].attr, name)) return static_cast<int>(i);
        return -1;
    }

    Value value(const xml::Element& r, const Column& c, const std::string& text) const {
        switch (c.kind) {
        case Kind::Text: return Value(text);
        case Kind::Integer: {
            // An empty attribute is null for a number, while for a text field it stays an empty
            // text.
            if (text.empty()) return Value();
            int64_t v;
            if (!parseInteger(text, v)) fail(r, "field " + c.def.name + ": \"" + text + "\" is not a whole number");
            return Value(v);
        }
        case Kind::Number: {
            if (text.empty()) return Value();
            double v;
            if (!parseNumber(text, v)) fail(r, "field " + c.def.name + ": \"" + text + "\" is not a number");
            return Value(v);
        }
        case Kind::Date:
        case Kind::DateTime: return Value(dateText(text));
        }
        return Value(text);
    }

    // Dates are "yyyymmdd" in the file and "yyyy/mm/dd" everywhere in the editor; a time part
    // ("Thh:nn:ss" and milliseconds) follows as " hh:nn:ss". Other texts stay as they are.
    static std::string dateText(const std::string& text) {
        // Checks the length before it reads, so a short text gives false and is not read past its
        // end.
        auto digits = [&](size_t from, size_t n) {
            if (text.size() < from + n) return false;
            for (size_t i = from; i < from + n; ++i)
                if (text[i] < '0' || text[i] > '9') return false;
            return true;
        };
        if (!digits(0, 8)) return text;
        std::string out = text.substr(0, 4) + "/" + text.substr(4, 2) + "/" + text.substr(6, 2);
        if (text.size() == 8) return out;
        // The length test comes before positions 11 and 14 are read. For "20080227T14:05:09000",
        // out is "2008/02/27" and the eight characters from position 9 are "14:05:09"; the
        // milliseconds are dropped.
        if (text[8] == 'T' && text.size() >= 17 && text[11] == ':' && text[14] == ':' && digits(9, 2) &&
            digits(12, 2) && digits(15, 2))
            return out + " " + text.substr(9, 8);
        // A time part of another shape returns the original text, not the half-converted date.
        return text;
    }

    const std::string& path_;
    std::string_view doc_;
    std::vector<Column> columns_;
};

// saveDataPacket() writes names without escaping, both inside attrname and as attribute names in
// each ROW, so a character that would break the markup must be refused here.
bool isAttributeName(std::string_view name) {
    if (name.empty()) return false;
    const char first = name.front();
    if ((first >= '0' && first <= '9') || first == '-' || first == '.') return false;
    // The cast matters where char is signed: the bytes of a UTF-8 letter would be negative there
    // and be taken for control characters.
    for (char c : name)
        if (static_cast<unsigned char>(c) <= ' ' || std::string_view("=<>&\"'/?").find(c) != std::string_view::npos)
            return false;
    return true;
}

// The shortest text that reads back as the same double.
std::string numberText(double d) {
    // The longest shortest form of a double, such as -2.2250738585072014e-308, has 24 characters,
    // so the buffer suffices and ec needs no test. 0.1 gives "0.1".
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, end);
}

}  // namespace

void loadDataPacket(RecordSet& set, const std::string& path) {
    std::optional<std::string> doc;
    try {
        doc = readWholeFile(path);
    } catch (const std::runtime_error& e) {
        throw DataPacketError(e.what());
    }
    if (!doc) throw DataPacketError(path + ": file not found");
    readDataPacket(set, path, *doc);
}

void readDataPacket(RecordSet& set, const std::string& name, std::string_view doc) {
    PacketRows rows;
    PacketReader(name, doc).read(rows);
    try {
        set.openFrom(rows);
    } catch (const ConversionError& e) {
        // A file column whose text does not fit the type the set gave that field.
        throw DataPacketError(name + ": " + e.what());
    }
}

void saveDataPacket(const RecordSet& set, const std::string& path) {
    auto source = set.rowSource();
    const std::string out = formatDataPacket(*source, path);
    try {
        writeFileAtomically(path, out);
    } catch (const std::runtime_error& e) {
        throw DataPacketError(e.what());
    }
}

std::string formatDataPacket(RowSource& source, const std::string& path) {
    const auto& cols = source.columns();
    std::vector<std::vector<Value>> rows;
    std::vector<Value> row;
    while (source.fetch(row)) rows.push_back(row);

    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    for (size_t c = 0; c < cols.size(); ++c) {
        if (!isAttributeName(cols[c].name))
            throw DataPacketError(path + ": field name \"" + cols[c].name + "\" cannot be written");
        out += "<FIELD attrname=\"" + cols[c].name + "\" fieldtype=\"";
        switch (cols[c].type) {
        case FieldType::Text:
            // Text is Unicode: a wide string, whose WIDTH counts bytes of two-byte characters. A
            // "string" WIDTH counts bytes of the reader's own encoding, so other programs would cut
            // a Chinese text short of the characters the field holds.
            out += "string.uni\"";
            if (cols[c].size > 0) out += " WIDTH=\"" + std::to_string(2 * static_cast<int64_t>(cols[c].size)) + "\"";
            break;
        case FieldType::Number: out += "r8\""; break;
        case FieldType::Integer: {
            bool wide = false;
            for (const auto& r : rows)
                if (!r[c].isNull()) {
                    const int64_t v = r[c].toIntegerOr(0);
                    wide = wide || v < INT32_MIN || v > INT32_MAX;
                }
            out += wide ? "i8\"" : "i4\"";
            break;
        }
        }
        out += "/>";
    }
    out += "</FIELDS><PARAMS/></METADATA>\n<ROWDATA>\n";
    for (const auto& r : rows) {
        out += "<ROW";
        for (size_t c = 0; c < cols.size(); ++c) {
            const Value& v = r[c];
            if (v.isNull()) continue;  // an absent attribute is a null value
            out += " " + cols[c].name + "=\"";
            out += v.isNumber() ? numberText(v.toNumber()) : xml::escapeAttribute(v.toText());
            out += "\"";
        }
        out += "/>\n";
    }
    out += "</ROWDATA></DATAPACKET>\n";
    return out;
}

}  // namespace morvel
