#pragma once
// Reading the editor settings from Quorvan.ini, Quorvan.dat and the operator's EMPLOYEE row, and the
// interface preferences from and to Bill.ini.
#include <string>

#include "entry/Settings.h"

namespace morvel {
namespace db { class Connection; }

/// Quorvan.ini [privite]: userid, storeid, stockid, PD_DEPID as text, empty when absent. A missing
/// or unreadable file throws std::runtime_error naming the file.
void readPrivateSettings(const std::string& iniPath, Settings& s);
/// Refuses (std::runtime_error naming the file and the key) a Quorvan.ini value, or a DEP_NO or
/// ACC_SALIN of Quorvan.dat, longer than the column it is written to, before any statement binds it.
void checkSettingWidths(db::Connection& read, const std::string& iniPath, const std::string& datPath,
                        const Settings& s);

/// Quorvan.dat, its keys in table order. Integers are read as text and fall back to their default
/// when empty or not numeric; PROD_CODE is read as an integer field; TAX_SAL as a number (0 when
/// empty). Throws std::runtime_error naming the file (and the key) when the file cannot be loaded,
/// holds no record or lacks a key, and naming the key and value for a TAX_SAL that is not a number
/// from 0 to 1 or a QTY_DOT, PRICE_DOT, TOTAL_DOT or TAX_DOT that is not a whole number from 0 to 6:
/// those settings price every bill, so no fallback is taken for them.
void readBusinessSettings(const std::string& datPath, Settings& s);

/// The operator's EMPLOYEE row: its non-empty PD_DEPID, STOCK_ID and DEPART_ID replace PD_DEPID,
/// stockid and DEP_NO. No row changes nothing.
void applyEmployeeOverride(db::Connection& read, Settings& s);

/// Bill.ini [FormMorvel]. acc_check is read only when the accounting link is available.
Preferences readPreferences(const std::string& iniPath, bool accLinkAvailable);
/// Writes the six keys of [FormMorvel], keeping everything else in the file.
void writePreferences(const std::string& iniPath, const Preferences& p);

}  // namespace morvel
