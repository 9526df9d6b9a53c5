/*
 * Carries values between the program and Firebird's message buffers. On the way in, bindInput
 * finds each parameter's value, chooses the form it travels in, declares that form in a metadata
 * builder, and fills the buffer once the layout is fixed. On the way out, describeOutput records
 * the layout of a statement's columns, and decodeRow uses that record to turn each fetched buffer
 * into values, so the description has to come first. A message holds only the id of a blob, so
 * blob contents are written and read separately, through the attachment and transaction the caller
 * passes.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/db/Message.h"
#include "platform/text.h"

namespace morvel::db::fb {

namespace {

constexpr unsigned kCharsetUtf8 = 4;
constexpr size_t kMaxText = 32765;  // the longest VARCHAR a message can carry

// The lowest bit of an SQL type code only says that the field may be null: 449 and 448 are both
// SQL_VARYING.
unsigned baseType(unsigned t) { return t & ~1u; }

// Dates, times and booleans count as numeric here because an empty text converts to none of them;
// bindInput sends NULL in its place.
bool isNumericType(unsigned t) {
    switch (baseType(t)) {
        case SQL_SHORT: case SQL_LONG: case SQL_INT64: case SQL_FLOAT: case SQL_DOUBLE: case SQL_D_FLOAT:
        case SQL_BOOLEAN: case SQL_TYPE_DATE: case SQL_TYPE_TIME: case SQL_TIMESTAMP:
            return true;
        default:
            return false;
    }
}

int bytesPerChar(unsigned charset) {
    switch (charset) {
        case 4: return 4;  // UTF8
        case 3: return 3;  // UNICODE_FSS
        default: return 1;
    }
}

std::string twoDigits(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02u", v);
    return b;
}

// Zero-padded year first, as in 2008/02/27, so that dates compare correctly as plain text.
std::string dateText(ISC_DATE d) {
    unsigned y, m, day;
    util()->decodeDate(d, &y, &m, &day);
    char b[16];
    std::snprintf(b, sizeof b, "%04u/%02u/%02u", y, m, day);
    return b;
}

// The fraction of a second is dropped: 10:05:07.1234 reads as 10:05:07.
std::string timeText(ISC_TIME t) {
    unsigned h, m, s, f;
    util()->decodeTime(t, &h, &m, &s, &f);
    return twoDigits(h) + ":" + twoDigits(m) + ":" + twoDigits(s);
}

std::string readBlob(IAttachment* att, ITransaction* tra, ISC_QUAD id) {
    Status st;
    Ref<IBlob> blob(att->openBlob(st.get(), tra, &id, 0, nullptr));
    std::string out;
    char buf[16384];
    for (;;) {
        unsigned got = 0;
        int rc = blob->getSegment(st.get(), sizeof buf, buf, &got);
        // RESULT_SEGMENT means the segment was longer than the buffer and its rest comes with the
        // next call, so both results carry bytes to keep. The end of the blob leaves the loop; an
        // error throws from the status wrapper.
        if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT) {
            out.append(buf, got);
            continue;
        }
        break;
    }
    blob->close(st.get());
    // A successful close has already released the interface, so the Ref must let go of it or it
    // would be released twice. If close throws, the Ref still holds it and releases it.
    blob.detach();
    return out;
}

// `at` is where the name is looked for first: callers mostly give the parameters in the order the
// statement names them, so a long insert finds each at once instead of scanning for it.
const Value* findParam(const Params& params, std::string_view name, size_t at) {
    if (at < params.size() && equalsIgnoreCase(params[at].first, name)) {
        bool earlier = false;  // the first of several alike wins, as the scan below gives it
        // With parameters A=1, B=2, a=3 and a third marker named A, the guess lands on a=3, but
        // the scan would give A=1. An earlier namesake therefore sends the search to the scan, so
        // the result never depends on the guess.
        for (size_t i = 0; i < at && !earlier; ++i) earlier = params[i].first.size() == name.size() && equalsIgnoreCase(params[i].first, name);
        if (!earlier) return &params[at].second;
    }
    for (auto& [n, v] : params)
        if (equalsIgnoreCase(n, name)) return &v;
    return nullptr;
}

// A memo goes as a blob of its own, so a text of any length fits.
ISC_QUAD writeBlob(IAttachment* att, ITransaction* tra, const std::string& text) {
    Status st;
    ISC_QUAD id{};
    Ref<IBlob> blob(att->createBlob(st.get(), tra, &id, 0, nullptr));
    // A segment's length must fit in 16 bits, so the text goes in pieces: 70000 bytes become
    // 32768, 32768 and 4464. The new blob belongs to this transaction, and the statement that
    // stores its id must run in the same one.
    for (size_t at = 0; at < text.size(); at += 32768) {
        size_t n = std::min<size_t>(32768, text.size() - at);
        blob->putSegment(st.get(), static_cast<unsigned>(n), text.data() + at);
    }
    blob->close(st.get());
    blob.detach();
    return id;
}

/// One parameter's value as it goes into the input message.
struct Item {
    // The kind says which one of the fields below counts; Null uses none of them.
    enum Kind { Null, Text, Int, Dbl, Blob } kind;
    ISC_QUAD blob{};
    std::string text;
    int64_t i = 0;
    double d = 0;
};

// The type parameter `i` goes as; a blob keeps the declared sub-type and character set.
void declare(IMetadataBuilder* builder, unsigned i, const Item& it, IMessageMetadata* declared) {
    Status st;
    switch (it.kind) {
        case Item::Null:
        case Item::Text:
            // The added 1 marks the field as nullable, so that the null indicator is heeded.
            builder->setType(st.get(), i, SQL_VARYING + 1);
            builder->setSubType(st.get(), i, 0);
            builder->setCharSet(st.get(), i, kCharsetUtf8);
            // The length is in bytes and is never declared as zero: a null or empty item gets one
            // byte.
            builder->setLength(st.get(), i, std::max<unsigned>(1, it.text.size()));
            break;
        case Item::Int:
            builder->setType(st.get(), i, SQL_INT64 + 1);
            builder->setSubType(st.get(), i, 0);
            builder->setLength(st.get(), i, sizeof(int64_t));
            break;
        case Item::Dbl:
            builder->setType(st.get(), i, SQL_DOUBLE + 1);
            builder->setSubType(st.get(), i, 0);
            builder->setLength(st.get(), i, sizeof(double));
            break;
        case Item::Blob:
            builder->setType(st.get(), i, SQL_BLOB + 1);
            builder->setSubType(st.get(), i, declared->getSubType(st.get(), i));
            builder->setCharSet(st.get(), i, declared->getCharSet(st.get(), i));
            builder->setLength(st.get(), i, sizeof(ISC_QUAD));
            break;
    }
    // The builder starts from the declared types, so a NUMERIC(10,2) parameter would keep its
    // scale of -2 and an integer 5 would arrive as 0.05. The values here are unscaled.
    builder->setScale(st.get(), i, 0);
}

void store(unsigned char* data, const Item& it) {
    switch (it.kind) {
        case Item::Null:
            break;
        case Item::Text: {
            // Fits in 16 bits because bindInput refuses a text above kMaxText before anything is
            // stored.
            uint16_t len = static_cast<uint16_t>(it.text.size());
            std::memcpy(data, &len, sizeof len);
            std::memcpy(data + sizeof len, it.text.data(), it.text.size());
            break;
        }
        case Item::Int:
            std::memcpy(data, &it.i, sizeof it.i);
            break;
        case Item::Dbl:
            std::memcpy(data, &it.d, sizeof it.d);
            break;
        case Item::Blob:
            std::memcpy(data, &it.blob, sizeof it.blob);
            break;
    }
}

// A value of the message buffer, which keeps no alignment.
template <class T>
T load(const unsigned char* d) {
    T v;
    std::memcpy(&v, d, sizeof v);
    return v;
}

// Firebird keeps a NUMERIC as an integer with a power of ten: 12345 with scale -2 gives 123.45,
// and 12 with scale 2 gives 1200. Scale 0 stays an integer.
Value scaled(int64_t v, int scale) {
    if (scale == 0) return Value(v);
    if (scale > 0) return Value(v * static_cast<int64_t>(std::pow(10.0, scale)));
    return Value(static_cast<double>(v) / std::pow(10.0, -scale));
}

}  // namespace

Prepared::~Prepared() {
    if (!stmt) return;
    try {
        Status st;
        stmt->free(st.get());
        // A successful free has released the statement, as close does for a blob. When it throws,
        // for instance on a dropped attachment, the Ref releases the interface and the exception
        // stays inside the destructor.
        stmt.detach();
    } catch (const FbException&) {
    }
}

InputMessage bindInput(const Prepared& p, const Params& params, IAttachment* att, ITransaction* tra) {
    InputMessage m;
    Status st;
    unsigned count = p.inMeta->getCount(st.get());
    // A statement without parameters gets an empty message, with neither metadata nor buffer.
    if (count == 0) return m;
    std::vector<Item> items(count);
    Ref<IMetadataBuilder> builder(p.inMeta->getBuilder(st.get()));
    static const Value kNull;
    for (unsigned i = 0; i < count; ++i) {
        // The names stand in marker order, so a name used twice in the SQL is looked up once for
        // each marker. A name that was not given binds like a null value.
        const Value* v = i < p.names.size() ? findParam(params, p.names[i], i) : nullptr;
        if (!v) v = &kNull;
        bool declaredNumeric = isNumericType(p.inMeta->getType(st.get(), i));
        bool declaredBlob = baseType(p.inMeta->getType(st.get(), i)) == SQL_BLOB;
        Item& it = items[i];
        // This test comes before the blob one, so an empty memo goes as empty text and no blob is
        // created for it.
        if (v->isNull() || (v->isText() && v->toText().empty())) {
            it.kind = declaredNumeric ? Item::Null : Item::Text;
        } else if (declaredBlob) {
            it.kind = Item::Blob;
            it.blob = writeBlob(att, tra, v->toText());
        } else if (v->isText() || !declaredNumeric) {
            // Text for a number or date column stays text and the server converts it; a number for
            // a text column is turned into text here.
            it.kind = Item::Text;
            it.text = v->toText();
        } else if (v->isInteger()) {
            it.kind = Item::Int;
            it.i = v->toInteger();
        } else {
            it.kind = Item::Dbl;
            it.d = v->toNumber();
        }
        declare(builder.get(), i, it, p.inMeta.get());
        // The limit counts bytes, not characters: 11000 characters of three bytes each make 33000
        // and are refused. Blob parameters took the branch above and are not bound by it.
        if (it.kind == Item::Text && it.text.size() > kMaxText)
            throw DatabaseError("Text of " + std::to_string(it.text.size()) + " bytes is too long for parameter " +
                                (i < p.names.size() ? p.names[i] : std::to_string(i + 1)));
    }
    // Offsets depend on the type and length of every field, so the buffer can only be laid out
    // after the first loop has declared them all. That is why the values wait in items for a
    // second loop.
    m.meta.reset(builder->getMetadata(st.get()));
    m.buffer.assign(m.meta->getMessageLength(st.get()), 0);
    for (unsigned i = 0; i < count; ++i) {
        auto* nullInd = reinterpret_cast<short*>(m.buffer.data() + m.meta->getNullOffset(st.get(), i));
        *nullInd = items[i].kind == Item::Null ? -1 : 0;
        store(m.buffer.data() + m.meta->getOffset(st.get(), i), items[i]);
    }
    return m;
}

// Appends to out and columns in step, so one index serves both. It clears neither, so it must run
// only once for a Prepared.
void describeOutput(Prepared& p) {
    Status st;
    IMessageMetadata* meta = p.outMeta.get();
    unsigned count = meta->getCount(st.get());
    p.outLength = meta->getMessageLength(st.get());
    for (unsigned i = 0; i < count; ++i) {
        OutColumn c{baseType(meta->getType(st.get(), i)), meta->getScale(st.get(), i), meta->getOffset(st.get(), i),
                    meta->getNullOffset(st.get(), i), meta->getLength(st.get(), i)};
        ColumnDef def;
        def.name = meta->getAlias(st.get(), i);
        switch (c.type) {
            case SQL_SHORT: case SQL_LONG: case SQL_INT64:
                // Mirrors what scaled returns: a negative scale gives a fraction, otherwise the
                // value is an integer.
                def.type = c.scale < 0 ? FieldType::Number : FieldType::Integer;
                break;
            case SQL_BOOLEAN:
                def.type = FieldType::Integer;
                break;
            case SQL_FLOAT: case SQL_DOUBLE: case SQL_D_FLOAT:
                def.type = FieldType::Number;
                break;
            case SQL_TEXT: case SQL_VARYING:
                def.type = FieldType::Text;
                // The server gives the length in bytes while the field size is in characters: a
                // UTF8 VARCHAR(20) reports 80 and gets size 20.
                def.size = static_cast<int>(c.length) / bytesPerChar(meta->getCharSet(st.get(), i));
                break;
            default:
                // Dates, times and blobs are text to the reader, since decodeRow delivers them
                // that way; their size is left unset.
                def.type = FieldType::Text;
                break;
        }
        p.out.push_back(c);
        p.columns.push_back(std::move(def));
    }
}

void decodeRow(const Prepared& p, const unsigned char* buf, IAttachment* att, ITransaction* tra,
               std::vector<Value>& row) {
    row.resize(p.out.size());
    for (size_t i = 0; i < p.out.size(); ++i) {
        const OutColumn& c = p.out[i];
        // Tested before the type, because the data bytes of a null column mean nothing.
        if (*reinterpret_cast<const short*>(buf + c.nullOffset) == -1) {
            row[i] = Value();
            continue;
        }
        const unsigned char* d = buf + c.offset;
        switch (c.type) {
            case SQL_TEXT: {
                // A CHAR comes padded with blanks to its full length, so "AB" in a CHAR(5) is cut
                // back to two characters. Trailing blanks that were stored on purpose go too, and
                // an all-blank value becomes empty.
                size_t n = c.length;
                while (n > 0 && d[n - 1] == ' ') --n;
                row[i] = Value(std::string(reinterpret_cast<const char*>(d), n));
                break;
            }
            case SQL_VARYING: {
                // A two-byte length stands before the characters; trailing blanks are kept here,
                // unlike in a CHAR.
                const auto n = load<uint16_t>(d);
                row[i] = Value(std::string(reinterpret_cast<const char*>(d) + sizeof n, n));
                break;
            }
            case SQL_SHORT: row[i] = scaled(load<int16_t>(d), c.scale); break;
            case SQL_LONG: row[i] = scaled(load<int32_t>(d), c.scale); break;
            case SQL_INT64: row[i] = scaled(load<int64_t>(d), c.scale); break;
            case SQL_FLOAT: row[i] = Value(static_cast<double>(load<float>(d))); break;
            case SQL_DOUBLE: case SQL_D_FLOAT: row[i] = Value(load<double>(d)); break;
            case SQL_BOOLEAN: row[i] = Value(static_cast<int64_t>(*d != 0)); break;
            case SQL_TYPE_DATE: row[i] = Value(dateText(load<ISC_DATE>(d))); break;
            case SQL_TYPE_TIME: row[i] = Value(timeText(load<ISC_TIME>(d))); break;
            case SQL_TIMESTAMP: {
                const auto v = load<ISC_TIMESTAMP>(d);
                row[i] = Value(dateText(v.timestamp_date) + " " + timeText(v.timestamp_time));
                break;
            }
            // The row holds only the blob's id, so reading this column makes further calls on the
            // attachment and can fail by itself.
            case SQL_BLOB: row[i] = Value(readBlob(att, tra, load<ISC_QUAD>(d))); break;
            case SQL_NULL:  // a bare NULL in the select list; its indicator says so already
                row[i] = Value();
                break;
            default:
                // An unknown type stops the read with the column's name rather than passing off
                // its bytes as a value.
                throw DatabaseError("Column '" + p.columns[i].name + "' has SQL type " + std::to_string(c.type) +
                                    ", which cannot be read");
        }
    }
}

}  // namespace morvel::db::fb
