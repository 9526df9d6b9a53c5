#pragma once
// Small helpers for the editor tests: writing record-set files by hand and reading INI keys.
#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/DataPacket.h"
#include "platform/recordset/RecordSet.h"

namespace morvel::test {

/// Writes a data packet whose fields are all text, or i4 when listed in `integers`.
inline void writePacket(const std::string& path, const std::vector<std::string>& fields,
                        const std::vector<std::vector<std::string>>& rows,
                        const std::vector<std::string>& integers = {}) {
    std::ofstream out(path, std::ios::trunc);
    out << R"(<?xml version="1.0" standalone="yes"?><DATAPACKET Version="2.0"><METADATA><FIELDS>)";
    for (const auto& f : fields) {
        bool isInt = std::find(integers.begin(), integers.end(), f) != integers.end();
        out << "<FIELD attrname=\"" << f << "\" fieldtype=\"" << (isInt ? "i4\"" : "string\" WIDTH=\"40\"") << "/>";
    }
    out << "</FIELDS><PARAMS/></METADATA><ROWDATA>";
    for (const auto& r : rows) {
        out << "<ROW";
        for (size_t i = 0; i < fields.size() && i < r.size(); ++i) out << ' ' << fields[i] << "=\"" << r[i] << '"';
        out << "/>";
    }
    out << "</ROWDATA></DATAPACKET>";
}

/// Rewrites a one-row data packet with some values replaced and maybe one field left out; integer
/// fields stay integer fields.
inline void rewritePacket(const std::string& path, const std::map<std::string, std::string>& values,
                          const std::string& drop = {}) {
    RecordSet in("in");
    loadDataPacket(in, path);
    std::vector<std::string> names, row, integers;
    for (const auto& f : in.fields()) {
        if (f->name() == drop) continue;
        names.push_back(f->name());
        if (f->type() == FieldType::Integer) integers.push_back(f->name());
        auto v = values.find(f->name());
        row.push_back(v != values.end() ? v->second : in.isEmpty() ? "" : in.valueAt(0, f->index()).toText());
    }
    writePacket(path, names, {row}, integers);
}

/// Adds a text field with a value to a one-row data packet.
inline void writePacketField(const std::string& path, const std::string& name, const std::string& value) {
    RecordSet in("in");
    loadDataPacket(in, path);
    std::vector<std::string> names, row, integers;
    for (const auto& f : in.fields()) {
        names.push_back(f->name());
        if (f->type() == FieldType::Integer) integers.push_back(f->name());
        row.push_back(in.isEmpty() ? "" : in.valueAt(0, f->index()).toText());
    }
    names.push_back(name);
    row.push_back(value);
    writePacket(path, names, {row}, integers);
}

/// The visible flags of the grid columns as a string of 0/1, in grid order.
template <class Columns>
std::string visibility(const Columns& cols) {
    std::string s;
    for (const auto& c : cols) s += c.visible ? '1' : '0';
    return s;
}

}  // namespace morvel::test
