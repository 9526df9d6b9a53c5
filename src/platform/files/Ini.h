#pragma once
// INI files as the suite writes them: UTF-8, sections and keys matched without regard to case,
// unknown sections and keys kept on write, an empty section name allowed, written atomically.
#include <string>
#include <vector>

namespace morvel {

class IniFile {
public:
    /// Reads the file if it exists; a missing file is an empty one.
    explicit IniFile(std::string path);
    const std::string& path() const { return path_; }

    std::string readString(const std::string& section, const std::string& key, const std::string& def = {}) const;
    /// Empty or non-numeric text gives def.
    int readInteger(const std::string& section, const std::string& key, int def) const;
    /// "1"/"true"/"True" true, "0"/"false" false, anything else def.
    bool readBool(const std::string& section, const std::string& key, bool def) const;
    bool hasKey(const std::string& section, const std::string& key) const;
    std::vector<std::string> keys(const std::string& section) const;
    std::vector<std::string> sections() const;

    void writeString(const std::string& section, const std::string& key, const std::string& value);
    void writeInteger(const std::string& section, const std::string& key, int value);
    void writeBool(const std::string& section, const std::string& key, bool value);  // "1"/"0"
    void eraseSection(const std::string& section);
    /// Writes the whole file (temporary file, then rename). Throws std::runtime_error naming the file.
    void save() const;

private:
    struct Entry { std::string key, value; };
    struct Section { std::string name; std::vector<Entry> entries; };
    Section* find(const std::string& section);
    const Section* find(const std::string& section) const;
    std::string path_;
    std::vector<Section> sections_;
};

}  // namespace morvel
