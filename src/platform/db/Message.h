#pragma once
// The messages a statement exchanges with the server: a prepared statement's description, the
// input message built from named parameters, and the rows read back from an output message.
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Fb.h"

namespace morvel::db::fb {

/// How one output column is read from the message buffer.
struct OutColumn {
    unsigned type;
    int scale;
    unsigned offset;
    unsigned nullOffset;
    unsigned length;
};

/// A prepared statement with what is needed to bind and read it; kept per connection by SQL text.
struct Prepared {
    Ref<IStatement> stmt;
    std::vector<std::string> names;  // parameter names in placeholder order
    Ref<IMessageMetadata> inMeta;
    Ref<IMessageMetadata> outMeta;
    unsigned type = 0;
    std::vector<ColumnDef> columns;
    std::vector<OutColumn> out;
    unsigned outLength = 0;
    bool busy = false;    // a cursor is open on it
    bool cached = false;  // owned by the connection's cache
    ~Prepared();
    bool isSelect() const { return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd; }
};

/// A bound input message, built for the kinds of the given values.
struct InputMessage {
    Ref<IMessageMetadata> meta;
    std::vector<unsigned char> buffer;
};

/// The input message for `params`, matched to the statement's parameters by name. Each parameter
/// goes as VARCHAR, BIGINT or DOUBLE as its value fits; the server converts to the declared type.
/// Null or empty text where the server expects a number or date binds NULL (an empty text cannot
/// convert); anywhere else it binds as empty text. A memo goes as a blob of its own, written in
/// `tra`, so a text of any length fits.
InputMessage bindInput(const Prepared& p, const Params& params, IAttachment* att, ITransaction* tra);

/// Fills the statement's columns and how each is read from the output message.
void describeOutput(Prepared& p);

/// Reads one output message into `row` (blobs read in `tra`). A value of a type the connection
/// cannot read throws DatabaseError naming the column and the type.
void decodeRow(const Prepared& p, const unsigned char* buf, IAttachment* att, ITransaction* tra,
               std::vector<Value>& row);

}  // namespace morvel::db::fb
