#pragma once
// Texts the operator sees around the accounting voucher link.
namespace morvel::transfer::msg {

inline constexpr const char* kRepostVoucher = "傳票已拋轉是否確定重拋. now?";

}  // namespace morvel::transfer::msg
