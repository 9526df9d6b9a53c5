#pragma once
// Whole-file reads and atomic writes shared by the INI and record-set files.
#include <cstdint>
#include <optional>
#include <string>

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

/// Appends the UTF-8 bytes of one code point.
void appendUtf8(std::string& out, uint32_t cp);

}  // namespace morvel
