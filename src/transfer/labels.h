#pragma once
// Barcode labels (Ctrl+P): barlist.txt, one line per label, for the label program.
#include <string>
#include <vector>

namespace morvel { class Editor; }

namespace morvel::transfer {

/// A number as the label program reads it: plain decimals, no thousands separators, no trailing
/// zeros ("120", "99.5", "0").
std::string labelNumber(double x);

/// The label lines of the bill on screen: for each line whose product is not marked "N" in
/// PRODUCT.prn_code_yn, QTY plus GIVE_QTY (each rounded to a whole number) identical lines.
std::vector<std::string> labelLines(Editor& editor);

/// Ctrl+P while the bill is browsed: writes barlist.txt (atomically, lines ended by CR LF) and
/// FormTagpress.ini [param] SourceFile, then starts the label program unless it is running. Does nothing
/// while a bill is being inserted or edited. A failed write is shown and starts nothing.
void printLabels(Editor& editor);

void installLabels(Editor& editor);

}  // namespace morvel::transfer
