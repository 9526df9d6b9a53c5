#pragma once
// Bill numbers: the prefix SAL_WORD, digits of the bill date and a counter kept in TEMP_SALID, in one
// of four formats chosen by SAL_ID.
#include <cstdint>
#include <optional>
#include <string>

namespace morvel { class Editor; }

namespace morvel::bill {

/// The number of format `salId` for counter value `n`; nullopt for a format other than 0 to 3.
std::optional<std::string> formatBillNumber(int salId, const std::string& salWord,
                                            const std::string& billDate, int64_t n,
                                            const std::string& stockId);

/// The TEMP_SALID row a bill date counts on. Formats 0 and 3 number per date; format 1 shows only the
/// month and format 2 only the year in the number, so they count on the period's first day
/// (yyyy/mm/01, yyyy/01/01): a per-date counter would repeat their numbers.
std::string counterKey(int salId, const std::string& billDate);

/// Called whenever BILL_DATE is assigned to a bill being inserted: "WAIT" into MASTERBILLID and the
/// counter row for the date created when absent (another workstation creating it at the same moment
/// counts as success).
void prepareDate(Editor& editor, const std::string& billDate);

/// Takes the next number for `billDate` as one atomic step on the write connection (read and advance
/// in one statement, retried on a conflict with another workstation), skipping any number that is
/// already a stored bill. Refuses (message, Abort) a format other than 0 to 3 or a number longer than
/// MASTERBILLID holds; neither consumes a counter value.
std::string allocateNumber(Editor& editor, const std::string& billDate, const std::string& stockId);

inline constexpr const char* kWaitNumber = "WAIT";
inline constexpr int kBillNumberMax = 20;

}  // namespace morvel::bill
