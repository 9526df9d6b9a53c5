// The record-set file reader on any bytes. A file is read twice: into a set that takes its fields
// from the file (as an export or temppdt.dat is read) and into a set with fields of its own (as
// Power.dat is read). A file that loads must write back and read back to the same fields and values.
// Any other outcome than a load or a DataPacketError is a fault.
#include <cstdio>
#include <cstdlib>

#include "ScratchFile.h"
#include "platform/files/DataPacket.h"

using namespace morvel;

namespace {

fuzz::ScratchFile& scratch() {
    static fuzz::ScratchFile file("input.dat");
    return file;
}

[[noreturn]] void fault(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "record-set file round trip: %s %s\n", what, detail.c_str());
    std::abort();
}

// Every value of every row, through the reads the editor uses.
void touch(const RecordSet& set) {
    for (int r = 0; r < set.recordCount(); ++r)
        for (int f = 0; f < set.fieldCount(); ++f) {
            (void)set.valueAt(r, f).toText();
            (void)set.displayTextAt(r, f);
        }
}

void roundTrip(const RecordSet& first) {
    const std::string again = scratch().sibling("again.dat");
    try {
        saveDataPacket(first, again);
    } catch (const DataPacketError&) {
        return;  // a field name that cannot be an attribute is refused on write
    }
    RecordSet second("again");
    try {
        loadDataPacket(second, again);
    } catch (const DataPacketError& e) {
        fault("the written file does not read:", e.what());
    }
    if (second.fieldCount() != first.fieldCount()) fault("field count differs");
    for (int f = 0; f < first.fieldCount(); ++f) {
        const Field& a = *first.fields()[f];
        const Field& b = *second.fields()[f];
        if (a.name() != b.name() || a.type() != b.type() || a.size() != b.size()) fault("field differs:", a.name());
    }
    if (second.recordCount() != first.recordCount()) fault("row count differs");
    for (int r = 0; r < first.recordCount(); ++r)
        for (int f = 0; f < first.fieldCount(); ++f)
            if (!(first.valueAt(r, f) == second.valueAt(r, f)))
                fault("value differs:", first.fields()[f]->name() + " \"" + first.valueAt(r, f).toText() + "\" \"" +
                                            second.valueAt(r, f).toText() + "\"");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    scratch().write(data, size);
    const std::string& path = scratch().path();

    RecordSet fromFile("CDS_Query1");
    bool loaded = false;
    try {
        loadDataPacket(fromFile, path);
        loaded = true;
    } catch (const DataPacketError&) {
    }
    if (loaded) {
        touch(fromFile);
        roundTrip(fromFile);
    }

    RecordSet own("Power");
    own.addText("Form_name", 30);
    own.addInteger("S_INSERT");
    own.addInteger("S_POST");
    own.addNumber("TAX_SAL");
    own.addText("NOTE", 0);
    try {
        loadDataPacket(own, path);
        touch(own);
    } catch (const DataPacketError&) {
    }
    return 0;
}
