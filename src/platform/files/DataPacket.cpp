#include "platform/files/DataPacket.h"

#include "platform/text.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "platform/files/FileText.h"
#include "platform/files/Xml.h"

namespace morvel {

namespace {

// What a file column holds and how its text reads.
enum class Kind { Text, Integer, Number, Date, DateTime };

struct Column {
    ColumnDef def;
    Kind kind;
};

// Rows already read and checked, handed to the record set in one go so a bad file never leaves a
// half-loaded set behind.
class PacketRows : public RowSource {
public:
    std::vector<ColumnDef> cols;
    std::vector<std::vector<Value>> rows;
    const std::vector<ColumnDef>& columns() const override { return cols; }
    bool fetch(std::vector<Value>& row) override {
        if (next_ >= rows.size()) return false;
        row = std::move(rows[next_++]);
        return true;
    }

private:
    size_t next_ = 0;
};

class PacketReader {
public:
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
        if (!rowdata) return;
        out.rows.reserve(rowdata->children.size());
        for (const auto& r : rowdata->children) {
            if (r.name != "ROW") fail(r, "<" + r.name + "> in <ROWDATA>");
            out.rows.push_back(row(r));
        }
    }

private:
    [[noreturn]] void fail(const xml::Element& at, const std::string& what) const {
        throw DataPacketError(path_ + ": " + xml::describePosition(doc_, at.offset) + ": " + what);
    }

    static const xml::Element* child(const xml::Element& e, std::string_view name) {
        for (const auto& c : e.children)
            if (c.name == name) return &c;
        return nullptr;
    }

    Column column(const xml::Element& f) const {
        const std::string* name = f.attribute("attrname", true);
        const std::string* type = f.attribute("fieldtype", true);
        if (!name || name->empty()) fail(f, "<FIELD> without attrname");
        if (!type) fail(f, "<FIELD attrname=\"" + *name + "\"> without fieldtype");
        for (const auto& c : columns_)
            if (equalsIgnoreCase(c.def.name, *name)) fail(f, "field " + *name + " defined twice");
        const std::string* subtype = f.attribute("SUBTYPE", true);

        Column c{ColumnDef{*name, FieldType::Text, 0}, Kind::Text};
        const std::string& t = *type;
        if (t == "string" || t == "string.uni") {
            int width = 0;
            if (const std::string* w = f.attribute("WIDTH", true)) {
                int64_t v;
                if (!parseInteger(*w, v) || v < 0 || v > INT_MAX) fail(f, "field " + *name + ": WIDTH \"" + *w + "\" is not a size");
                width = static_cast<int>(v);
            }
            // A wide string's width counts bytes of two-byte characters.
            c.def.size = t == "string.uni" ? width / 2 : width;
        } else if (t == "i1" || t == "i2" || t == "i4" || t == "i8" || t == "ui1" || t == "ui2" || t == "ui4" ||
                   t == "ui8") {
            c.def.type = FieldType::Integer;
            c.kind = Kind::Integer;
        } else if (t == "r8" || t == "r4" || t == "fixed" || t == "fixedFMT" || t == "bcd") {
            c.def.type = FieldType::Number;
            c.kind = Kind::Number;
        } else if (t == "date") {
            c.kind = Kind::Date;
            c.def.size = 10;
        } else if (t == "dateTime" || t == "SQLdateTime") {
            c.kind = Kind::DateTime;
        } else if (t == "time" || t == "boolean") {
            // kept as the text of the file
        } else if (t == "bin.hex" && subtype && (*subtype == "Text" || *subtype == "WideText")) {
            // a memo: text without a width
        } else {
            fail(f, "field " + *name + ": unsupported fieldtype \"" + t + "\"");
        }
        return c;
    }

    std::vector<Value> row(const xml::Element& r) const {
        std::vector<Value> values(columns_.size());
        for (const auto& a : r.attributes) {
            const int i = columnIndex(a.name);
            if (i < 0) {
                // The change-log state of a row; rows are taken as they stand.
                if (equalsIgnoreCase(a.name, "RowState")) continue;
                fail(r, "<ROW> has attribute " + a.name + ", which is no field");
            }
            values[i] = value(r, columns_[i], a.value);
        }
        return values;
    }

    int columnIndex(const std::string& name) const {
        for (size_t i = 0; i < columns_.size(); ++i)
            if (columns_[i].def.name == name) return static_cast<int>(i);
        for (size_t i = 0; i < columns_.size(); ++i)
            if (equalsIgnoreCase(columns_[i].def.name, name)) return static_cast<int>(i);
        return -1;
    }

    Value value(const xml::Element& r, const Column& c, const std::string& text) const {
        switch (c.kind) {
        case Kind::Text: return Value(text);
        case Kind::Integer: {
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
        auto digits = [&](size_t from, size_t n) {
            if (text.size() < from + n) return false;
            for (size_t i = from; i < from + n; ++i)
                if (text[i] < '0' || text[i] > '9') return false;
            return true;
        };
        if (!digits(0, 8)) return text;
        std::string out = text.substr(0, 4) + "/" + text.substr(4, 2) + "/" + text.substr(6, 2);
        if (text.size() == 8) return out;
        if (text[8] == 'T' && text.size() >= 17 && text[11] == ':' && text[14] == ':' && digits(9, 2) &&
            digits(12, 2) && digits(15, 2))
            return out + " " + text.substr(9, 8);
        return text;
    }

    const std::string& path_;
    std::string_view doc_;
    std::vector<Column> columns_;
};

bool isAttributeName(std::string_view name) {
    if (name.empty()) return false;
    const char first = name.front();
    if ((first >= '0' && first <= '9') || first == '-' || first == '.') return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) <= ' ' || std::string_view("=<>&\"'/?").find(c) != std::string_view::npos)
            return false;
    return true;
}

// The shortest text that reads back as the same double.
std::string numberText(double d) {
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
            out += "string\"";
            if (cols[c].size > 0) out += " WIDTH=\"" + std::to_string(cols[c].size) + "\"";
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
