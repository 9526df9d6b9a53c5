/*
 * Turns an XML document into a tree of elements with their attributes, in one forward pass by
 * recursive descent. The reader checks the bytes as UTF-8 first, then skips the prolog, reads the
 * root with its children and insists that nothing but blanks, comments and instructions follows.
 * One position moves through the text, and each step leaves it just behind what it consumed. The
 * first error throws with a byte offset, which can be turned into a line and column for messages.
 * The escaping at the end is the counterpart for writing attribute values.
 */
#include "platform/files/Xml.h"

#include "platform/text.h"

#include "platform/files/FileText.h"

#include <cstdint>

namespace morvel::xml {

namespace {

// Bounds the recursion of element and content, and with it the stack. The root has depth 0, so 257
// nested levels pass and the next one fails.
constexpr int kMaxDepth = 256;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Names run up to one of these characters and are not otherwise held against XML's rules for
// names.
bool endsName(char c) {
    return isSpace(c) || c == '/' || c == '>' || c == '=' || c == '<' || c == '"' || c == '\'' || c == '?';
}

// Length of the well-formed UTF-8 sequence at s[i], or 0.
size_t utf8Length(std::string_view s, size_t i) {
    // char may be signed, so bytes are compared as unsigned values.
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    size_t len;
    uint32_t cp;
    if (c < 0x80) return 1;
    // C0 and C1 are left out because they could only start overlong forms, F5 and above because
    // they lie beyond 0x10FFFF. A stray continuation byte, 80 to BF, matches no branch and gives
    // 0.
    if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
    else return 0;
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Refuses overlong forms and surrogates: E0 80 80 decodes to 0, below 0x800, and ED A0 80
    // decodes to 0xD800.
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;
    return len;
}

// Holds a view of the caller's text, which must outlive the reader, and serves for one document:
// p_ is not rewound.
class Reader {
public:
    explicit Reader(std::string_view doc) : d_(doc) {}

    Element document() {
        // The mark is stepped over and not cut off, so offsets in errors still count from the
        // start of the caller's text.
        if (d_.substr(0, 3) == "\xEF\xBB\xBF") p_ = 3;
        // Done for the whole text up front, so names and values can later be copied byte by byte
        // without further checks.
        checkUtf8();
        skipMisc(true);
        if (atEnd()) fail("no root element");
        if (peek() != '<') fail("text before the root element");
        Element root = element(0);
        skipMisc(false);
        // A second root element or loose text ends up here, since skipMisc stops at whatever it
        // does not know.
        if (!atEnd()) fail("content after the root element </" + root.name + ">");
        return root;
    }

private:
    [[noreturn]] void fail(const std::string& what) const { throw ParseError(p_, what); }
    // Names an earlier place than p_, such as the opening of something that was left open.
    [[noreturn]] void failAt(size_t at, const std::string& what) const { throw ParseError(at, what); }
    bool atEnd() const { return p_ >= d_.size(); }
    char peek() const { return d_[p_]; }
    // substr shortens itself at the end of the text, so a short remainder compares unequal and is
    // not overrun.
    bool lookingAt(std::string_view s) const { return d_.substr(p_, s.size()) == s; }
    void skipSpace() {
        while (!atEnd() && isSpace(peek())) ++p_;
    }

    void checkUtf8() const {
        for (size_t i = p_; i < d_.size();) {
            const size_t len = utf8Length(d_, i);
            if (len == 0) failAt(i, "invalid UTF-8 byte sequence");
            i += len;
        }
    }

    // Skips to just after `end`, or fails naming what was left open.
    void skipPast(std::string_view end, const char* what) {
        const size_t at = p_;
        const size_t found = d_.find(end, p_);
        if (found == std::string_view::npos) failAt(at, std::string("unterminated ") + what);
        p_ = found + end.size();
    }

    // Whitespace, comments and processing instructions around the root element.
    void skipMisc(bool prolog) {
        for (;;) {
            skipSpace();
            if (lookingAt("<?")) {
                processingInstruction();
            } else if (lookingAt("<!--")) {
                skipPast("-->", "comment");
            } else if (lookingAt("<!")) {
                // Tested after "<!--", which starts with the same two characters.
                fail(prolog ? "document type declarations are not supported" : "unexpected declaration");
            } else {
                return;
            }
        }
    }

    void processingInstruction() {
        const size_t start = p_;
        p_ += 2;
        // The name ends at the "?" too, so "<?xml?>" gives "xml".
        const std::string target = name("processing instruction");
        skipPast("?>", "processing instruction");
        if (!equalsIgnoreCase(target, "xml")) return;
        // Only UTF-8 documents are read; anything else would come through as wrong text.
        const std::string_view decl = d_.substr(start, p_ - start);
        const size_t enc = decl.find("encoding");
        if (enc == std::string_view::npos) return;
        // The value runs from the first quote after the word "encoding" to the next quote of the
        // same kind: encoding='UTF-8' gives UTF-8. US-ASCII passes below because its bytes mean
        // the same in UTF-8.
        size_t q = decl.find_first_of("\"'", enc);
        if (q == std::string_view::npos) failAt(start, "malformed XML declaration");
        const size_t qe = decl.find(decl[q], q + 1);
        if (qe == std::string_view::npos) failAt(start, "malformed XML declaration");
        const std::string_view encoding = decl.substr(q + 1, qe - q - 1);
        if (!equalsIgnoreCase(encoding, "UTF-8") && !equalsIgnoreCase(encoding, "UTF8") &&
            !equalsIgnoreCase(encoding, "US-ASCII"))
            failAt(start, "unsupported encoding \"" + std::string(encoding) + "\" (only UTF-8 is read)");
    }

    std::string name(const char* what) {
        const size_t start = p_;
        while (!atEnd() && !endsName(peek())) ++p_;
        // An empty name is an error, which also catches a "<" followed by a blank or by another
        // "<".
        if (p_ == start) fail(std::string("expected a name in ") + what);
        return std::string(d_.substr(start, p_ - start));
    }

    // Entered with p_ on the "<" and left with p_ just behind "/>" or the matching end tag, so
    // content can go on from there for the next sibling.
    Element element(int depth) {
        if (depth > kMaxDepth) fail("elements nested too deeply");
        Element e;
        e.offset = p_;
        ++p_;  // '<'
        e.name = name("element");
        for (;;) {
            // Noted before the blanks are skipped, as the attribute test below needs it:
            // a="1"b="2" is refused, while "/>" and ">" may follow directly.
            const bool spaced = !atEnd() && isSpace(peek());
            skipSpace();
            if (atEnd()) failAt(e.offset, "unterminated start tag <" + e.name + ">");
            if (lookingAt("/>")) {
                p_ += 2;
                return e;
            }
            if (peek() == '>') {
                ++p_;
                break;
            }
            if (!spaced) fail("expected a blank before an attribute in <" + e.name + ">");
            const size_t at = p_;
            Attribute a;
            a.name = name("attribute");
            // Compared exactly, so "id" and "ID" may stand side by side in one element.
            if (e.attribute(a.name)) failAt(at, "attribute " + a.name + " repeated in <" + e.name + ">");
            skipSpace();
            if (atEnd() || peek() != '=') fail("expected = after attribute " + a.name + " in <" + e.name + ">");
            ++p_;
            skipSpace();
            a.value = attributeValue(e.name, a.name);
            e.attributes.push_back(std::move(a));
        }
        content(e, depth);
        return e;
    }

    void content(Element& e, int depth) {
        for (;;) {
            // Jumps from one "<" to the next; the text between is neither kept nor searched for
            // entities.
            const size_t lt = d_.find('<', p_);
            // Reports the element's own start, as the end of the document would say little about
            // which one was left open.
            if (lt == std::string_view::npos) failAt(e.offset, "element <" + e.name + "> is not closed");
            p_ = lt;  // text content carries nothing in a data packet
            if (lookingAt("</")) {
                p_ += 2;
                const size_t at = p_;
                const std::string closing = name("end tag");
                // End tags must match the start tag to the letter, case included.
                if (closing != e.name) failAt(at, "</" + closing + "> closes <" + e.name + ">");
                skipSpace();
                if (atEnd() || peek() != '>') fail("expected > in </" + e.name + ">");
                ++p_;
                return;
            }
            // The longer openings are tested ahead of the bare "<!", which would otherwise claim
            // comments and CDATA sections as declarations.
            if (lookingAt("<!--")) {
                skipPast("-->", "comment");
            } else if (lookingAt("<![CDATA[")) {
                skipPast("]]>", "CDATA section");
            } else if (lookingAt("<?")) {
                // Steps past "<?" first, or the "?" of "<?>" would count as part of the closing
                // "?>".
                p_ += 2;
                skipPast("?>", "processing instruction");
            } else if (lookingAt("<!")) {
                fail("unexpected declaration in <" + e.name + ">");
            } else {
                // The child's depth is checked at the start of element; when it returns, p_ is
                // behind the child.
                e.children.push_back(element(depth + 1));
            }
        }
    }

    std::string attributeValue(const std::string& element, const std::string& attr) {
        if (atEnd() || (peek() != '"' && peek() != '\'')) fail("expected a quoted value for " + attr + " in <" + element + ">");
        // The value ends at the same kind of quote that opened it, so the other kind may appear
        // inside.
        const char quote = peek();
        const size_t open = p_++;
        std::string out;
        for (;;) {
            if (atEnd()) failAt(open, "unterminated value of " + attr + " in <" + element + ">");
            const char c = peek();
            if (c == quote) {
                ++p_;
                return out;
            }
            if (c == '<') fail("'<' in the value of " + attr + " in <" + element + ">");
            if (c == '&') {
                // The resolved text goes straight to out and is not scanned again: "&amp;lt;"
                // yields "&lt;", and "&#10;" stays a line break where a literal one becomes a
                // blank.
                entity(out, element, attr);
                continue;
            }
            // Attribute-value normalization: a literal line end or tab reads as one blank.
            if (c == '\r') {
                out += ' ';
                ++p_;
                // A CR LF pair counts as one line end and gives one blank, not two.
                if (!atEnd() && peek() == '\n') ++p_;
                continue;
            }
            out += (c == '\n' || c == '\t') ? ' ' : c;
            ++p_;
        }
    }

    void entity(std::string& out, const std::string& element, const std::string& attr) {
        const size_t at = p_;
        const size_t semi = d_.find(';', p_);
        // The limit keeps a stray "&" from pairing with a ";" far away. Eleven characters fit
        // between the two, enough for "#x10FFFF" with its eight.
        if (semi == std::string_view::npos || semi - p_ > 12)
            fail("unterminated entity in the value of " + attr + " in <" + element + ">");
        const std::string_view ref = d_.substr(p_ + 1, semi - p_ - 1);
        // p_ moves on before the name is judged, hence at for the error below.
        p_ = semi + 1;
        if (ref == "amp") { out += '&'; return; }
        if (ref == "lt") { out += '<'; return; }
        if (ref == "gt") { out += '>'; return; }
        if (ref == "quot") { out += '"'; return; }
        if (ref == "apos") { out += '\''; return; }
        if (ref.size() >= 2 && ref[0] == '#') {
            // "x" marks hexadecimal in lower case only; "#X41" fails at the "X".
            const bool hex = ref[1] == 'x';
            const std::string_view digits = ref.substr(hex ? 2 : 1);
            uint32_t cp = 0;
            bool ok = !digits.empty();
            for (char c : digits) {
                int v;
                if (c >= '0' && c <= '9') v = c - '0';
                else if (hex && c >= 'a' && c <= 'f') v = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F') v = c - 'A' + 10;
                else { ok = false; break; }
                // "#x41" builds 4, then 4 * 16 + 1 = 65, the letter A. Testing the limit after
                // each digit keeps cp small enough that the next step cannot overflow 32 bits.
                cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(v);
                if (cp > 0x10FFFF) { ok = false; break; }
            }
            // Surrogates are no characters of their own, so they are refused here; appendUtf8
            // would encode them unchecked.
            if (ok && !(cp >= 0xD800 && cp <= 0xDFFF)) {
                appendUtf8(out, cp);
                return;
            }
        }
        failAt(at, "unknown entity &" + std::string(ref) + "; in the value of " + attr + " in <" + element + ">");
    }

    std::string_view d_;
    // Byte offset of the next unread character, counted from the start of d_.
    size_t p_ = 0;
};

}  // namespace

// The pointer leads into this element's own attribute list and holds as long as that list is
// unchanged. With ignoreCase the first match in document order wins.
const std::string* Element::attribute(std::string_view name, bool ignoreCase) const {
    for (const auto& a : attributes)
        if (ignoreCase ? equalsIgnoreCase(a.name, name) : a.name == name) return &a.value;
    return nullptr;
}

// The tree owns copies of its strings, so it may outlive the document text.
Element parse(std::string_view document) { return Reader(document).document(); }

std::string describePosition(std::string_view document, size_t offset) {
    // An offset past the end is treated as the end.
    if (offset > document.size()) offset = document.size();
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < offset; ++i) {
        if (document[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

std::string escapeAttribute(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // The cast matters: as signed char the bytes of a multi-byte character would be
            // negative and count as controls. A line break becomes "&#10;", which entity reads
            // back as one.
            if (static_cast<unsigned char>(c) < 0x20) out += "&#" + std::to_string(static_cast<int>(c)) + ";";
            else out += c;
        }
    }
    return out;
}

}  // namespace morvel::xml
