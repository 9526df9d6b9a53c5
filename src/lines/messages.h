#pragma once
// Texts the operator sees from the line rules, exactly as the system writes them.
namespace morvel::lines::msg {

inline constexpr const char* kWrongProductCode = "商品代號輸入錯誤..!";
inline constexpr const char* kProductStopped = "商品停止出貨該客戶..!";
inline constexpr const char* kNotProjectItem = "專案品項不合..!";
inline constexpr const char* kNoSuchBarcode = "條碼不存在..!";
inline constexpr const char* kWrongWarehouse = "分倉代號輸入錯誤..!";
inline constexpr const char* kReturnRatioHigh = "退貨比過高..!";
inline constexpr const char* kStockShort = "庫存量不足";
inline constexpr const char* kSafetyStockShort = "安全庫存量不足";
inline constexpr const char* kBelowCost = "售價低於成本..!";
inline constexpr const char* kAtOrBelowCost = "售價低於等於成本..!";
/// A quantity or price whose line amount or bill total would leave ±2,147,483,647.
inline constexpr const char* kOutOfRange = "數值超出範圍..!";
inline constexpr const char* kGiveQtyQuestion = "贈量大於 9999 是否繼續..?";
// Lines appended to the information memo.
inline constexpr const char* kQuotationUsed = "報價取用";
inline constexpr const char* kPromotionUsed = "促銷取用";

}  // namespace morvel::lines::msg
