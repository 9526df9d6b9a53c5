#pragma once
// INI files as the suite writes them: UTF-8, sections and keys matched without regard to case,
// unknown sections and keys kept on write, an empty section name allowed, written atomically.
#include <string>
#include <vector>

namespace morvel {

class IniFile {
public:
    /// Reads the file if it exists; a missing file is an empty one. A file that exists but cannot be
    /// read throws std::runtime_error naming the file.
    explicit IniFile(std::string path);
    const std::string& path() const { return path_; }

    std::string readString(const std::string& section, const std::string& key, const std::string& def = {}) const;
    /// Empty or non-numeric text gives def.
    int readInteger(const std::string& section, const std::string& key, int def) const;
    /// "true"/"false" in any case, or a whole number (non-zero true); anything else def.
    bool readBool(const std::string& section, const std::string& key, bool def) const;
    bool hasKey(const std::string& section, const std::string& key) const;
    std::vector<std::string> keys(const std::string& section) const;
    std::vector<std::string> sections() const;

    /// Line breaks in the value are written as blanks (a value is one line); a section name with a line
    /// break or "]", or a key with a line break or "=", throws std::invalid_argument.
    void writeString(const std::string& section, const std::string& key, const std::string& value);
    void writeInteger(const std::string& section, const std::string& key, int value);
    void writeBool(const std::string& section, const std::string& key, bool value);  // "1"/"0"
    void eraseSection(const std::string& section);
    /// Writes the whole file (temporary file, then rename). Throws std::runtime_error naming the file.
    void save() const;

private:
    // Comments, blank lines and lines without "=" are kept as they were (raw) so a rewrite changes
    // only what was written. Lines before the first section header belong to a headless section.
    struct Entry { std::string key, value; bool raw = false; };
    struct Section { std::string name; std::vector<Entry> entries; bool headless = false; };
    Section* find(const std::string& section);
    const Section* find(const std::string& section) const;
    std::string path_;
    std::vector<Section> sections_;
    bool bom_ = false;   // the file began with a UTF-8 byte order mark: keep it
    bool crlf_ = false;  // the file used CR LF line ends: keep them
};

}  // namespace morvel
