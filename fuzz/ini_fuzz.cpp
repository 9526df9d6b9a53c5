// The INI reader on any bytes. Every section and key the file shows must read, and a file written
// back unchanged must read back to the same sections, keys and values; a value written into it
// (as the editor writes Bill.ini) must read back as written, on one line and without outer blanks.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ScratchFile.h"
#include "platform/files/Ini.h"

using namespace morvel;

namespace {

fuzz::ScratchFile& scratch() {
    static fuzz::ScratchFile file("input.ini");
    return file;
}

[[noreturn]] void fault(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "INI round trip: %s %s\n", what, detail.c_str());
    std::abort();
}

struct Entry {
    std::string section, key, value;
    bool operator==(const Entry&) const = default;
};

std::vector<Entry> contents(const IniFile& ini) {
    std::vector<Entry> out;
    for (const auto& s : ini.sections()) {
        for (const auto& k : ini.keys(s)) {
            if (!ini.hasKey(s, k)) fault("a listed key is not there:", s + "/" + k);
            out.push_back({s, k, ini.readString(s, k, "\x01(none)")});
            (void)ini.readInteger(s, k, -1);
            (void)ini.readBool(s, k, false);
        }
    }
    return out;
}

std::string expectedValue(std::string v) {
    for (char& c : v)
        if (c == '\r' || c == '\n') c = ' ';
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };  // ASCII white space
    size_t b = 0, e = v.size();
    while (b < e && blank(v[b])) ++b;
    while (e > b && blank(v[e - 1])) --e;
    return v.substr(b, e - b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    scratch().write(data, size);
    const std::string& path = scratch().path();

    IniFile first(path);
    const auto before = contents(first);
    first.save();
    IniFile second(path);
    if (contents(second) != before) fault("a rewritten file reads differently");

    // The tail of the input becomes a value the editor writes (a grid's column widths, a user id).
    const std::string value(reinterpret_cast<const char*>(data) + size / 2, size - size / 2);
    second.writeString("privite", "userid", value);
    second.writeInteger("Bill", "Width", static_cast<int>(size));
    second.save();
    IniFile third(path);
    if (third.readString("privite", "userid") != expectedValue(value)) fault("a written value reads differently");
    if (third.readInteger("Bill", "Width", -1) != static_cast<int>(size)) fault("a written number reads differently");
    return 0;
}
