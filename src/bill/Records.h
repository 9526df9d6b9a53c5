#pragma once
namespace morvel { class Editor; }
namespace morvel::bill {
/// Defines every field of CDS_SaleMaster and CDS_SaleSub and the header-to-lines loading.
void defineRecords(Editor& editor);
}
