#pragma once
// The accounting voucher of a bill: the ACC_MAIN row whose SOURCE_ID is the bill number and whose
// SOURCE_FLAG is "G". The editor starts the posting program, deletes vouchers and shows their facts.
#include <optional>
#include <string>

namespace morvel { class Editor; }
namespace morvel::db { class Connection; }

namespace morvel::transfer {

/// The bill's voucher number, if it has one.
std::optional<std::string> findVoucher(db::Connection& c, const std::string& billId);
/// Deletes the bill's voucher (ACC_MAIN, then ACC_MAST) on `c`, inside the caller's transaction.
void deleteVoucherIn(db::Connection& c, const std::string& billId);
/// Deletes the bill's voucher in one transaction of its own.
void deleteVoucher(Editor& editor, const std::string& billId);
/// Starts the posting program for the bill; a program that exists but fails to start is reported.
void startPosting(Editor& editor, const std::string& billId);
/// Fills the four voucher boxes from the bill's voucher, or empties them.
void refreshVoucherBoxes(Editor& editor, const std::string& billId);

/// The voucher step after every save: post it with the accounting link ticked, delete it otherwise;
/// then refresh the boxes.
void syncVoucherAfterSave(Editor& editor, const std::string& billId);

void installVoucher(Editor& editor);

}  // namespace morvel::transfer
