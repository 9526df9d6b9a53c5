#pragma once
// A small XML reader for the record-set files: elements, attributes and their entities, comments and
// processing instructions skipped, text content ignored. Enough for data packets and nothing more:
// document type declarations (and with them entity definitions) are refused.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace morvel::xml {

struct Attribute {
    std::string name;
    std::string value;  // entities resolved, UTF-8
};

struct Element {
    std::string name;
    std::vector<Attribute> attributes;
    std::vector<Element> children;
    size_t offset = 0;  // byte offset of its "<" in the document

    /// The attribute's value, or nullptr when absent. Names compare exactly unless ignoreCase.
    const std::string* attribute(std::string_view name, bool ignoreCase = false) const;
};

/// A document that is not well-formed; offset is where the reader stopped.
class ParseError : public std::runtime_error {
public:
    ParseError(size_t offset, const std::string& what) : std::runtime_error(what), offset(offset) {}
    size_t offset;
};

/// Parses a whole document (UTF-8, byte order mark allowed) and returns its root element.
Element parse(std::string_view document);

/// "line L, column C" of a byte offset (1-based, columns in bytes).
std::string describePosition(std::string_view document, size_t offset);

/// Escapes a text for an attribute value in double quotes: & < > " and the control characters
/// (line breaks and tabs too, so they survive attribute-value normalization).
std::string escapeAttribute(std::string_view text);

}  // namespace morvel::xml
