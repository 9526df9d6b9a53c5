/*
 * Parses an INI file into an ordered list of sections, each holding its lines as entries, and
 * answers lookups from that list. The constructor does all the reading; typed reads go through
 * readString() and typed writes through writeString(), so both share one set of matching and
 * checking rules. Writes and erasures change only the list in memory until save() rebuilds the
 * text from it. The flags for the byte order mark and the line ends, set while reading, decide how
 * that text is encoded.
 */
#include "platform/files/Ini.h"

#include "platform/text.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "platform/Value.h"
#include "platform/files/FileText.h"

namespace morvel {

namespace {

// Only ASCII letters fold: that is how the names of the suite's files are compared.
bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {
    const auto content = readWholeFile(path_);
    if (!content) return;
    std::string_view text = *content;
    // The mark must go before parsing, or a header on the first line would not begin with "[".
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        bom_ = true;
        text.remove_prefix(3);
    }
    // One CR LF anywhere is enough: save() then ends each line that way, even if the file mixed
    // both kinds.
    crlf_ = text.find("\r\n") != std::string_view::npos;

    // Points into sections_, whose elements may move when it grows, so it is taken again after
    // each push_back.
    Section* current = nullptr;
    LineReader lines(text);
    for (std::string_view line; lines.next(line);) {
        const std::string t = trimmed(line);
        // "[name]", possibly followed by a comment
        const size_t close = t.find(']');
        // "[ Print ] ; x" gives the name "Print". A line with "[" but no "]" is handled below like
        // an ordinary line.
        if (!t.empty() && t.front() == '[' && close != std::string::npos) {
            sections_.push_back({trimmed(std::string_view(t).substr(1, close - 1)), {}, false});
            current = &sections_.back();
            continue;
        }
        // Made only when some line precedes the first header. find() skips it, which keeps it
        // apart from a real "[]" section with an empty name.
        if (!current) {
            sections_.push_back({{}, {}, true});
            current = &sections_.back();
        }
        const size_t eq = t.find('=');
        // The line is stored untrimmed, so its indentation survives a rewrite. "; x=1" lands here
        // despite its "=".
        if (t.empty() || t.front() == ';' || t.front() == '#' || eq == std::string::npos) {
            current->entries.push_back({{}, std::string(line), true});
            continue;
        }
        // Splits at the first "=": "Path = a=b" gives the key "Path" and the value "a=b".
        current->entries.push_back({trimmed(std::string_view(t).substr(0, eq)), trimmed(std::string_view(t).substr(eq + 1)), false});
    }
}

// With duplicate sections the first one wins. The pointer is good only until sections_ is changed.
IniFile::Section* IniFile::find(const std::string& section) {
    for (auto& s : sections_)
        if (!s.headless && equalsIgnoreCase(s.name, section)) return &s;
    return nullptr;
}

const IniFile::Section* IniFile::find(const std::string& section) const {
    return const_cast<IniFile*>(this)->find(section);
}

// A key that is present with an empty value returns the empty text, not def; hasKey() tells the
// two cases apart.
std::string IniFile::readString(const std::string& section, const std::string& key, const std::string& def) const {
    const Section* s = find(section);
    if (!s) return def;
    for (const auto& e : s->entries)
        if (!e.raw && equalsIgnoreCase(e.key, key)) return e.value;
    return def;
}

int IniFile::readInteger(const std::string& section, const std::string& key, int def) const {
    int64_t v;
    // Parsed in 64 bits and then range-checked, so 3000000000 gives def instead of wrapping to
    // another number.
    if (!parseInteger(readString(section, key), v) || v < INT_MIN || v > INT_MAX) return def;
    return static_cast<int>(v);
}

bool IniFile::readBool(const std::string& section, const std::string& key, bool def) const {
    const std::string v = readString(section, key);
    if (equalsIgnoreCase(v, "true")) return true;
    if (equalsIgnoreCase(v, "false")) return false;
    int64_t n;
    if (parseInteger(v, n)) return n != 0;
    return def;
}

bool IniFile::hasKey(const std::string& section, const std::string& key) const {
    const Section* s = find(section);
    if (!s) return false;
    return std::any_of(s->entries.begin(), s->entries.end(),
                       [&](const Entry& e) { return !e.raw && equalsIgnoreCase(e.key, key); });
}

std::vector<std::string> IniFile::keys(const std::string& section) const {
    std::vector<std::string> out;
    if (const Section* s = find(section))
        for (const auto& e : s->entries)
            if (!e.raw) out.push_back(e.key);
    return out;
}

std::vector<std::string> IniFile::sections() const {
    std::vector<std::string> out;
    for (const auto& s : sections_)
        if (!s.headless) out.push_back(s.name);
    return out;
}

void IniFile::writeString(const std::string& section, const std::string& key, const std::string& value) {
    // Both checks come before any change, so a refused write leaves the list as it was.
    if (hasLineBreak(section) || section.find(']') != std::string::npos)
        throw std::invalid_argument("Invalid section name \"" + section + "\" for " + path_);
    if (hasLineBreak(key) || key.find('=') != std::string::npos || trimmed(key).empty())
        throw std::invalid_argument("Invalid key \"" + key + "\" for " + path_);
    std::string v = value;
    std::replace_if(v.begin(), v.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    // Reading trims values too; trimming here makes the value in memory equal to what a reload
    // would give.
    v = trimmed(v);
    const std::string k = trimmed(key);

    Section* s = find(section);
    if (!s) {
        sections_.push_back({trimmed(section), {}, false});
        s = &sections_.back();
    }
    // Overwrites the first match, the one readString() returns, and keeps its place and its
    // spelling of the key.
    for (auto& e : s->entries) {
        if (!e.raw && equalsIgnoreCase(e.key, k)) {
            e.value = v;
            return;
        }
    }
    // A new key goes after the section's last key, ahead of the blank lines that part it from the next.
    auto last = std::find_if(s->entries.rbegin(), s->entries.rend(), [](const Entry& e) { return !e.raw; });
    // base() of a reverse iterator is the position just after its element: for A, B, blank the new
    // key goes in at index 2. Without any key it is begin(), so the key goes to the top.
    s->entries.insert(last.base(), Entry{k, v, false});
}

void IniFile::writeInteger(const std::string& section, const std::string& key, int value) {
    writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(const std::string& section, const std::string& key, bool value) {
    writeString(section, key, value ? "1" : "0");
}

void IniFile::eraseSection(const std::string& section) {
    // Removes all sections of that name, not just the first one that find() would give.
    sections_.erase(std::remove_if(sections_.begin(), sections_.end(),
                                   [&](const Section& s) { return !s.headless && equalsIgnoreCase(s.name, section); }),
                    sections_.end());
}

void IniFile::save() const {
    const char* eol = crlf_ ? "\r\n" : "\n";
    std::string out;
    for (const auto& s : sections_) {
        if (!s.headless) out += "[" + s.name + "]" + eol;
        for (const auto& e : s.entries) {
            out += e.raw ? e.value : e.key + "=" + e.value;
            out += eol;
        }
    }
    // Text that begins with the byte order mark's bytes (a first key starting with U+FEFF) gets the
    // mark in front, or the next read would take its bytes for the mark and drop them.
    if (bom_ || out.starts_with("\xEF\xBB\xBF")) out.insert(0, "\xEF\xBB\xBF");
    writeFileAtomically(path_, out);
}

}  // namespace morvel
