#pragma once
// A working folder at the size of a large wholesale business, for measuring the editor: products with
// inner and outer packs and their barcodes, sale barcodes, customers, price history, saved bills,
// quotations, promotions and stock per warehouse, on top of the demo data. The same data on every run.
#include <cstdint>
#include <functional>
#include <string>

namespace morvel {

/// How many rows of each kind; the defaults are a large shop's.
struct BenchDataSizes {
    int64_t products = 200000;
    int64_t saleBarcodes = 400000;
    int64_t customers = 20000;
    int64_t history = 2000000;  // STORY_SAL
    int64_t bills = 1000000;
    int64_t lines = 3000000;
    /// Multiplies every count (at least one row of each kind stays).
    void scale(double factor);
};

/// One finished step of the generation: what, how many rows, how long.
struct BenchDataStep {
    std::string name;
    int64_t rows = 0;
    double seconds = 0;
};

/// Creates the working folder `dir` (missing or empty) with the demo data and the scale data of
/// `sizes`. The load runs with forced writes off and the secondary indexes inactive; both come back
/// before it returns. `progress` hears of every step as it ends.
void generateBenchData(const std::string& dir, const BenchDataSizes& sizes,
                       const std::function<void(const BenchDataStep&)>& progress = {});

/// The codes of the generated rows, for whoever types them into the editor. `i` counts from 0.
namespace bench {
std::string productId(int64_t i);       // "B0000123"
std::string productBarcode(int64_t i);  // unit barcode, 13 digits
std::string pack1Barcode(int64_t i);    // inner pack (6 units)
std::string pack2Barcode(int64_t i);    // outer pack (4 inner packs)
/// The j-th sale barcode: it sells product j mod products, single units in the first round of the
/// catalogue and dozens after.
std::string saleBarcode(int64_t j);
std::string customerId(int64_t i);      // "K000123"; its pricing rule is i % 9
/// A customer whose pricing rule is `rule` (0 to 8).
std::string customerWithRule(int rule);
/// Every tenth product from the third is in the general promotion and the class promotions; every
/// tenth from the seventh is in its customer class's quotation.
bool isPromoted(int64_t product);
bool isQuoted(int64_t product);
/// The bill date the quotations and promotions cover: the editor's "today" when measuring.
inline constexpr const char* kToday = "2024/06/14";
/// The bill number of the n-th generated bill (n from 0): a thousand bills a day from 2020/01/01.
std::string billId(int64_t n);
/// The k-th product in the price history of a customer (k below history / customers).
int64_t historyProduct(int64_t customer, int64_t k, int64_t products);
}  // namespace bench

}  // namespace morvel
