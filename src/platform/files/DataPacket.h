#pragma once
// Record-set files in the XML data-packet format of client data sets:
//   <?xml version="1.0" standalone="yes"?><DATAPACKET Version="2.0"><METADATA><FIELDS>
//   <FIELD attrname="S_INSERT" fieldtype="i4"/><FIELD attrname="Form_name" fieldtype="string" WIDTH="30"/>
//   </FIELDS><PARAMS/></METADATA><ROWDATA><ROW S_INSERT="1" Form_name="FormMorvel"/></ROWDATA></DATAPACKET>
// Used by Quorvan.dat, Power.dat, temppdt.dat, exported .cds files and STORYSALE.CDS.
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/recordset/RecordSet.h"

namespace morvel {

/// A missing or malformed record-set file; the message names the file and what is wrong.
class DataPacketError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Opens `set` on the file's current rows. Fields are created from the file's METADATA when the set
/// has none; otherwise file columns are matched to the set's fields by name (case-insensitive).
/// FIELD attributes are matched without regard to case and in any order; a field's name is its
/// fieldname when given, else its attrname, and rows name their columns by attrname.
/// fieldtype mapping: string/string.uni -> Text(WIDTH), i1/i2/i4/i8/ui* -> Integer,
/// r8/r4/fixed/fixedFMT/bcd -> Number, date/dateTime/SQLdateTime -> Text; any other type (binary
/// blobs, nested sets) is an error naming the field.
/// Dates ("20080227") read as "2008/02/27", date-times with " hh:nn:ss" after it; time, boolean and
/// text memos (bin.hex with SUBTYPE Text) read as text. A row without a field's attribute has a null
/// value there.
/// A file saved without merging its change log holds every version of a changed record: the row as
/// loaded (RowState 1) before its modified version (8), deleted rows (state with bit 2), inserted rows
/// (4, or 12 when changed after). The current rows are the last versions of the records not deleted,
/// each at the place of its first version. PARAMS CHANGE_LOG ("row replaced kind" triples, rows
/// counted from 1) says which version replaces which; without it a modified row replaces the row
/// before it. A change log that does not parse is an error; one that parses but does not agree with
/// the rows is set aside and the row states and their order decide alone, an error only when they do
/// not make a set of records either (the message then says what was wrong with the log too).
/// The whole file is checked before the set is touched, so a bad file leaves the set as it was.
void loadDataPacket(RecordSet& set, const std::string& path);
/// Writes every row of `set` fetched so far, as posted (calculated fields excluded), as a merged
/// packet without a change log; atomically
/// (temporary file, then rename). Text fields are "string.uni" with WIDTH twice their size in
/// characters (none when unbounded), numbers "r8" written exactly, integers "i4" ("i8" when a value needs it); a null is an
/// absent attribute, an empty text an empty one.
void saveDataPacket(const RecordSet& set, const std::string& path);

/// The same reader on a document already in memory; `name` stands for the file in messages.
void readDataPacket(RecordSet& set, const std::string& name, std::string_view doc);
/// The same writer's text for the rows of a source (consumed), without writing it anywhere.
std::string formatDataPacket(RowSource& rows, const std::string& name);

}  // namespace morvel
