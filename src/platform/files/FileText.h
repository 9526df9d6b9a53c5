#pragma once
// Whole-file reads and atomic writes shared by the INI and record-set files.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvel {

/// The file's bytes; nullopt when it does not exist. Any other failure throws std::runtime_error
/// naming the file.
std::optional<std::string> readWholeFile(const std::string& path);

/// Replaces the file's content atomically: a temporary file beside it is written, flushed to disk
/// and renamed over it, so a reader sees the old file or the new one, never a part. An existing
/// file's permissions are kept. Throws std::runtime_error naming the file.
void writeFileAtomically(const std::string& path, const std::string& content);
/// The same without waiting for the disk: the rename still replaces the file whole, but a power
/// loss may take the newest content with it. For files rewritten at the operator's pace.
void replaceFileAtomically(const std::string& path, const std::string& content);

/// Reads a text line by line, each without its "\n" or "\r\n"; a "\n" at the end ends the last line
/// and starts none.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}
    /// The next line into `line`; false past the last.
    bool next(std::string_view& line) {
        if (pos_ >= text_.size()) return false;
        size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) end = text_.size();
        line = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return true;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

/// Appends the UTF-8 bytes of one code point.
void appendUtf8(std::string& out, uint32_t cp);

}  // namespace morvel
