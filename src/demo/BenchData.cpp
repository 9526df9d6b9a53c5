/*
 * Fills a new working folder with a large, repeatable set of rows by running Firebird EXECUTE
 * BLOCK loops over number ranges. generateBenchData checks the sizes, creates the folder, then
 * drives a Loader that runs the blocks chunk by chunk on one connection and reports each step.
 * Rows refer to each other by arithmetic on their running number, not by lookups, so the blocks
 * need no reads. The helpers in namespace bench repeat that arithmetic in C++, which means a
 * formula, prefix or width changed in a block must change there too. Indexes are parked before the
 * load and rebuilt after it.
 */
#include "demo/BenchData.h"
#include "demo/DemoCatalog.h"
#include "demo/DemoData.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "entry/WorkFolder.h"
#include "platform/db/Database.h"
#include "platform/db/Fb.h"

namespace morvel {
namespace {

// Rows go in by server-side loops, one block per chunk and one transaction per chunk: the client
// library is crossed once per chunk instead of once per row, and no transaction grows without end.
constexpr int64_t kChunk = 50000;
// The blocks kBills and kCounters spell this number out as 1000 in their own text, so a change
// here must be made there as well. Here it sizes the counter step and drives billId.
constexpr int64_t kBillsPerDay = 1000;
constexpr int kClasses = 20;

// Matches LPAD in the blocks as long as the number fits the width. A longer number is where they
// part: LPAD cuts it to the width, while this keeps all its digits. The size limits in
// generateBenchData keep product and customer codes within their widths.
std::string digits(int64_t n, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(n));
    return buf;
}

// Every text the blocks make from a number is built the same way here and in the code helpers.
const char* const kProducts = R"(EXECUTE BLOCK (N0 BIGINT = :N0, N1 BIGINT = :N1)
AS
DECLARE I BIGINT;
DECLARE ID VARCHAR(20);
DECLARE K VARCHAR(11);
DECLARE PRICE DOUBLE PRECISION;
DECLARE CLS VARCHAR(5);
BEGIN
  I = N0;
  WHILE (I < N1) DO
  BEGIN
    ID = 'B' || LPAD(CAST(I AS VARCHAR(18)), 7, '0');
    K = LPAD(CAST(I AS VARCHAR(18)), 11, '0');
    PRICE = 10 + MOD(I, 491);
    CLS = 'C' || LPAD(CAST(MOD(I, 20) AS VARCHAR(2)), 2, '0');
    INSERT INTO PRODUCT (PROD_ID, PROD_BARCODE, PROD_NAME, SALE_PRICE, NOW_QTY, IN_TAG, SAL_TAG, DEL_FLAG,
      PROD_SCALE, PROD_SNAME, PROD_ID2, UNITNAME, PACK1_QTY, PACK1, PACK1_BARCODE, PACK2_QTY, PACK2,
      PACK2_BARCODE, PROVIDER_ID, PROVIDER_NAME, PUT_IT, IN_PACK, SAL_PACK, STOCK_QTY, PSALE_PRICE,
      FIRST_COST, STD_COST, AVG_COST, MAVG_COST, FLAG, HI_ITEMID, MID_ITEMID, PD_ITEMID, PD_ITEMNAME,
      PD_CLASSID, PD_CLASSNAME, CR_DATE, SAFE_DAY, SAFE_QTY, BEFORE_QTY, ABC, PT_CLASS, BILL_CLASS,
      MAKE_POINT, CHG_DATE, CHG_USER, P_PRICE, P_PRICE2, CR_PRICE, N_PRICE, VIP_PRICE, P_LTCOST, U_DIS,
      FREE_TAX, HEA_TAX, TAX_KIND, MS, PRN_CODE_YN, CHG_TIME)
    VALUES (:ID, '47' || :K, '測試商品' || :I, :PRICE * 1.2, 300000, 1, 1, 'N',
      '規格' || MOD(:I, 97), '測試商品' || :I, 'X' || SUBSTRING(:ID FROM 2), '個', 6, '盒', '48' || :K, 4, '箱',
      '49' || :K, 'P00' || (MOD(:I, 8) + 1), '供應商' || (MOD(:I, 8) + 1), 'A-' || (MOD(:I, 20) + 1),
      '箱', '個', 'Y', :PRICE, :PRICE * 0.7, :PRICE * 0.7, :PRICE * 0.72, :PRICE * 0.72, '商品',
      'H' || MOD(:I, 5), :CLS, 'I' || MOD(:I, 50), '品項' || MOD(:I, 50), :CLS, '類別' || MOD(:I, 20),
      '2019/06/01', 7, 10, 300000, 'B', 'M', '1', 0, '2019/06/01', 'A001', :PRICE * 0.9, :PRICE * 0.85,
      :PRICE * 0.95, :PRICE * 0.92, :PRICE * 0.88, :PRICE * 0.68, 100, 0, 0, '應稅', 'N', 'Y', '09:00:00');
    INSERT INTO STORE_QTY (PROD_ID, STOCK_ID, NOW_QTY, SAFE_QTY) VALUES (:ID, '01', 200000, 10);
    INSERT INTO STORE_QTY (PROD_ID, STOCK_ID, NOW_QTY, SAFE_QTY) VALUES (:ID, '02', 80000, 5);
    INSERT INTO STORE_QTY (PROD_ID, STOCK_ID, NOW_QTY, SAFE_QTY) VALUES (:ID, '03', 20000, 0);
    I = I + 1;
  END
END)";

// Sale barcodes: the first round sells single units, the next rounds dozens, of products in turn.
const char* const kSaleBarcodes = R"(EXECUTE BLOCK (N0 BIGINT = :N0, N1 BIGINT = :N1, P BIGINT = :P)
AS
DECLARE J BIGINT;
DECLARE I BIGINT;
DECLARE PACK INTEGER;
DECLARE PRICE DOUBLE PRECISION;
BEGIN
  J = N0;
  WHILE (J < N1) DO
  BEGIN
    I = MOD(J, P);
    PACK = IIF(J < P, 1, 12);
    PRICE = (10 + MOD(I, 491)) * PACK;
    INSERT INTO PROD_SALE (PROD_ID, SAL_BARCODE, SAL_NAME, PACK_QTY, SAL_UNITNAME, SAL_PRICE, STD_COST,
      VIP_PRICE, P_PRICE, P_PRICE2, CHG_DATE)
    VALUES ('B' || LPAD(CAST(:I AS VARCHAR(18)), 7, '0'), '46' || LPAD(CAST(:J AS VARCHAR(18)), 11, '0'),
      '測試商品' || :I || IIF(:PACK = 1, '', ' 打裝'), :PACK, IIF(:PACK = 1, '個', '打'), :PRICE, :PRICE * 0.7,
      :PRICE * 0.88, :PRICE * 0.9, :PRICE * 0.85, '2019/06/01');
    J = J + 1;
  END
END)";

// Customers; those priced by rule 2 or 4 get terms for every product class.
const char* const kCustomers = R"(EXECUTE BLOCK (N0 BIGINT = :N0, N1 BIGINT = :N1)
AS
DECLARE I BIGINT;
DECLARE ID VARCHAR(10);
DECLARE RULE INTEGER;
DECLARE CLS INTEGER;
BEGIN
  I = N0;
  WHILE (I < N1) DO
  BEGIN
    ID = 'K' || LPAD(CAST(I AS VARCHAR(18)), 6, '0');
    RULE = MOD(I, 9);
    INSERT INTO CUSTOMER (CUST_ID, CUST_NAME, CUST_SNAME, CHRCODE, INVO_HEAD, CUST_CLASSID, CUST_CLASSNAME,
      BOSS, TEL_1, BUSINESS_ADD, MAIL_NUM, CORP_ADD, FREI_ADD, BILL_ADD, CON_MAN, SALES_ID, CASH_DISCOUNT,
      ACC_UPPER, BILL_UPPER, BEFORE_NOTREC, BEFORE_ADVREC, NOTREC, ADVREC, NOT_PAYBILL, TAX_KIND, REC_KIND,
      FRI_KIND, CLOSE_ACC, CLOSE_ACCDATE, REC_DAY, STATE, PRICE_FLAG, CR_DATE, CHG_DATE, CHG_USER,
      ACC_LIMIT_DAY, PRO_USE, CQ_USE, CUST_IDAC, U_DIS, ACC_SALIN)
    VALUES (:ID, '測試客戶' || :I, '客戶' || :I, 'Q' || SUBSTRING(:ID FROM 2), '測試客戶' || :I,
      SUBSTRING('WRCG' FROM MOD(:I, 4) + 1 FOR 1), '類' || MOD(:I, 4), '負責人' || :I, '02-2' || MOD(:I, 10000000),
      '台北市測試路' || MOD(:I, 500) || '號', '100', '台北市測試路' || MOD(:I, 500) || '號',
      '台北市測試路' || MOD(:I, 500) || '號', '台北市測試路' || MOD(:I, 500) || '號', '採購', 'E001', 0,
      100000000, 50000000, 0, 0, 0, 0, 0, '0', '匯款', '自送', '月結', 31, 10, 'False', :RULE, '2019/05/01',
      '2019/05/01', 'A001', 0, 0, 0, :ID, 100, '4111');
    IF (RULE = 2 OR RULE = 4) THEN
    BEGIN
      CLS = 0;
      WHILE (CLS < 20) DO
      BEGIN
        INSERT INTO CUST_PDCLASS_DIS (CUST_ID, PD_CLASSID, DISCOUNT, PER_PROFIT)
        VALUES (:ID, 'C' || LPAD(CAST(:CLS AS VARCHAR(2)), 2, '0'), 80 + 5 * MOD(:CLS, 4), 115 + 5 * MOD(:CLS, 5));
        CLS = CLS + 1;
      END
    END
    I = I + 1;
  END
END)";

// Price history: row J is the customer J mod C's (J div C)-th product, spread over the catalogue.
const char* const kHistory = R"(EXECUTE BLOCK (N0 BIGINT = :N0, N1 BIGINT = :N1, C BIGINT = :C, P BIGINT = :P)
AS
DECLARE J BIGINT;
DECLARE CUST BIGINT;
DECLARE PROD BIGINT;
DECLARE PID VARCHAR(20);
DECLARE PRICE DOUBLE PRECISION;
BEGIN
  J = N0;
  WHILE (J < N1) DO
  BEGIN
    CUST = MOD(J, C);
    PROD = MOD(CUST * 37 + (J / C) * 1999, P);
    PID = 'B' || LPAD(CAST(PROD AS VARCHAR(18)), 7, '0');
    PRICE = (10 + MOD(PROD, 491)) * 0.97;
    INSERT INTO STORY_SAL (CUST_ID, PROD_ID, TEMPPRODID, U_PRICE, U_DIS, SALE_PRICE, BILL_DATE, CHG_DATE)
    VALUES ('K' || LPAD(CAST(:CUST AS VARCHAR(18)), 6, '0'), :PID, :PID, :PRICE, 100, :PRICE * 1.2,
      '2023/12/' || LPAD(CAST(MOD(:J, 28) + 1 AS VARCHAR(2)), 2, '0'),
      '2023/12/' || LPAD(CAST(MOD(:J, 28) + 1 AS VARCHAR(2)), 2, '0'));
    J = J + 1;
  END
END)";

// Saved bills: a thousand a day from 2020/01/01, numbered as the editor numbers them, each with its
// share of the lines priced by the customer's pricing rule; totals with a 5 % tax on top.
const char* const kBills = R"(EXECUTE BLOCK (N0 BIGINT = :N0, N1 BIGINT = :N1, C BIGINT = :C, P BIGINT = :P,
  LPB BIGINT = :LPB, REM BIGINT = :REM)
AS
DECLARE N BIGINT;
DECLARE D DATE;
DECLARE DS VARCHAR(10);
DECLARE ID VARCHAR(20);
DECLARE CUST VARCHAR(10);
DECLARE NL BIGINT;
DECLARE L BIGINT;
DECLARE PROD BIGINT;
DECLARE PID VARCHAR(20);
DECLARE QTY DOUBLE PRECISION;
DECLARE PRICE DOUBLE PRECISION;
DECLARE RULE INTEGER;
DECLARE CLS INTEGER;
DECLARE BP DOUBLE PRECISION;
DECLARE UD DOUBLE PRECISION;
DECLARE VP DOUBLE PRECISION;
DECLARE TOTAL NUMERIC(18, 6);
DECLARE BTOTAL NUMERIC(18, 6);
DECLARE TAX DOUBLE PRECISION;
BEGIN
  N = N0;
  WHILE (N < N1) DO
  BEGIN
    D = DATEADD(CAST(N / 1000 AS INTEGER) DAY TO DATE '2020-01-01');
    DS = EXTRACT(YEAR FROM D) || '/' || LPAD(CAST(EXTRACT(MONTH FROM D) AS VARCHAR(2)), 2, '0') || '/' ||
         LPAD(CAST(EXTRACT(DAY FROM D) AS VARCHAR(2)), 2, '0');
    ID = 'S' || REPLACE(DS, '/', '') || LPAD(CAST(MOD(N, 1000) + 1 AS VARCHAR(4)), 4, '0');
    CUST = 'K' || LPAD(CAST(MOD(N, C) AS VARCHAR(18)), 6, '0');
    NL = LPB + IIF(N < REM, 1, 0);
    RULE = MOD(MOD(N, C), 9);
    TOTAL = 0;
    BTOTAL = 0;
    L = 0;
    WHILE (L < NL) DO
    BEGIN
      PROD = MOD((N * 3 + L) * 7, P);
      PID = 'B' || LPAD(CAST(PROD AS VARCHAR(18)), 7, '0');
      QTY = 1 + MOD(N + L, 5);
      PRICE = 10 + MOD(PROD, 491);
      -- The price the editor gives the customer's pricing rule (the product and class-term rows
      -- above): the last cost, the standard cost with the class margin, the n-th price column; by
      -- class discount; else the store price.
      CLS = MOD(PROD, 20);
      BP = CASE RULE WHEN 3 THEN PRICE * 0.68 WHEN 4 THEN ROUND(PRICE * 0.7 * (115 + 5 * MOD(CLS, 5)) / 100, 0)
        WHEN 5 THEN PRICE * 0.92 WHEN 6 THEN PRICE * 0.9 WHEN 7 THEN PRICE * 0.85 WHEN 8 THEN PRICE * 0.95
        ELSE PRICE END;
      UD = IIF(RULE = 2, 80 + 5 * MOD(CLS, 4), 100);
      VP = BP * UD / 100;
      -- Each line's amount as the decimal it stands for, summed exactly, as the editor sums them.
      TOTAL = TOTAL + CAST(QTY * VP AS NUMERIC(18, 6));
      BTOTAL = BTOTAL + CAST(QTY * BP AS NUMERIC(18, 6));
      INSERT INTO SAL_SUB (MASTERBILLID, KEYINTIME, PROD_ID, PROD_NAME, PROD_SCALE, QTY, UNITNAME, U_PRICE, AMT,
        BILL_DATE, STORE_ID, STOCK_ID, PROD_BARCODE, TEMPPRODID, V_QTY, V_UNIT, V_PRICE, PACK1_QTY, PACK1_NAME,
        PACK2_QTY, PACK2_NAME, STOCK_QTY, ORDER_QTY, DISCOUNT, SALE_PRICE, CUST_ID, FLAG, CHG_DATE, CHG_USER,
        PACK_QTY, AVG_COST, STD_COST, B_PRICE, U_DIS, MS, ACC_DATE, GIVE_QTY, V_GIVE_QTY, PSALE_PRICE, FREE_TAX,
        FREE_AMT, TAX_KIND, V_NAME, B_AMT, BOX_QTY, BOX_PACKQTY, HEA_TAX, HEA_AMT, PACK_REMARK, ITEM_COUNT)
      VALUES (:ID, SUBSTRING(:ID FROM 4 FOR 6) || '-' || LPAD(CAST(MOD(:N, 1000) AS VARCHAR(6)), 6, '0') || ' ' ||
        LPAD(CAST(:L AS VARCHAR(3)), 3, '0'), :PID, '測試商品' || :PROD, '規格' || MOD(:PROD, 97), :QTY, '個',
        :VP, :QTY * :VP, :DS, 'S01', '01', '47' || LPAD(CAST(:PROD AS VARCHAR(18)), 11, '0'), :PID, :QTY,
        '個', :VP, 6, '盒', 4, '箱', 'Y', 0, CAST(ROUND(:VP * 100 / (:PRICE * 1.2), 0) AS INTEGER) || '%',
        :PRICE * 1.2, :CUST, '銷貨', :DS, 'A001', 1, :PRICE * 0.72, :PRICE * 0.7, :BP, :UD, 'N', :DS, 0, 0, :PRICE,
        0, 0, '應稅', '測試商品' || :PROD, :QTY * :BP, 0, 1, 0, 0, CAST(CAST(:QTY AS INTEGER) AS VARCHAR(5)) || '個', 0);
      L = L + 1;
    END
    -- Totals as the editor sums a tax kind 0 bill: whole amounts, the tax on the rounded subtotal.
    TOTAL = ROUND(TOTAL, 0);
    TAX = ROUND(TOTAL * 0.05, 0);
    INSERT INTO SAL_MASTER (MASTERBILLID, BILL_DATE, SALES_ID, SALES_NAME, CUST_ID, CUST_NAME, TOTAL_AMT,
      TOTAL_TAX, TOTAL_MONEY, NOW_REC, TOTAL_DISCOUNT, SURPLUS, RECED_AMT, STORE_ID, STOCK_ID, FLAG, TAX_KIND,
      FR_FLAG, PRICE_FLAG, REC_MEM, CHG_DATE, CHG_USER, U_DIS, ACC_DATE, INVOICE_CLASS, TRNIN_FLAG, DEP_NO,
      TOTAL_DISCOUNT2, CUST_IDAC, BILLAC_TYPE, TFREE_AMT, TB_AMT, AGREE, SEND_YN, THEA_AMT, UPLOAD, FR_AMT,
      ACC_SALIN)
    VALUES (:ID, :DS, 'E001', '王大明', :CUST, '測試客戶' || MOD(:N, :C), :TOTAL, :TAX, :TOTAL + :TAX, 0, 0,
      :TOTAL + :TAX, 0, 'S01', '01', '銷貨', '0', '自送', :RULE, '測試客戶' || MOD(:N, :C), :DS,
      'A001', 100, :DS, '三聯式', '0', '200', 0, :CUST, '一般', 0, ROUND(:BTOTAL, 0), 'N', 'N', 0, 'N', 0, '4111');
    N = N + 1;
  END
END)";

// The next number of each day that has generated bills.
const char* const kCounters = R"(EXECUTE BLOCK (B BIGINT = :B)
AS
DECLARE DAYNO BIGINT;
DECLARE D DATE;
BEGIN
  DAYNO = 0;
  WHILE (DAYNO * 1000 < B) DO
  BEGIN
    D = DATEADD(CAST(DAYNO AS INTEGER) DAY TO DATE '2020-01-01');
    UPDATE OR INSERT INTO TEMP_SALID (BILL_DATE, LAST_ID)
    VALUES (EXTRACT(YEAR FROM :D) || '/' || LPAD(CAST(EXTRACT(MONTH FROM :D) AS VARCHAR(2)), 2, '0') || '/' ||
      LPAD(CAST(EXTRACT(DAY FROM :D) AS VARCHAR(2)), 2, '0'), MINVALUE(:B - :DAYNO * 1000, 1000) + 1)
    MATCHING (BILL_DATE);
    DAYNO = DAYNO + 1;
  END
END)";

// Quotations per customer class and promotions (general and per class) for a tenth of the catalogue
// each, valid through the measuring year.
const char* const kOffers = R"(EXECUTE BLOCK (N0 BIGINT = :N0, N1 BIGINT = :N1)
AS
DECLARE I BIGINT;
DECLARE K INTEGER;
DECLARE CLS CHAR(1);
DECLARE PID VARCHAR(20);
DECLARE PRICE DOUBLE PRECISION;
BEGIN
  I = N0;
  WHILE (I < N1) DO
  BEGIN
    PID = 'B' || LPAD(CAST(I AS VARCHAR(18)), 7, '0');
    PRICE = 10 + MOD(I, 491);
    IF (MOD(I, 10) = 7) THEN
    BEGIN
      K = 1;
      WHILE (K <= 4) DO
      BEGIN
        CLS = SUBSTRING('WRCG' FROM K FOR 1);
        INSERT INTO RORDER_SUB (MASTERBILLID, KEYINTIME, PROD_ID, PROD_NAME, TEMPPRODID, V_UNIT, B_PRICE, U_DIS,
          SALE_PRICE, V_GIVE_QTY)
        VALUES ('QB2024' || :CLS, '240101-' || LPAD(CAST(:I AS VARCHAR(18)), 10, '0'), :PID, '測試商品' || :I,
          :PID, '個', :PRICE * 0.93, 100, :PRICE * 1.2, 0);
        K = K + 1;
      END
    END
    IF (MOD(I, 10) = 3) THEN
    BEGIN
      INSERT INTO PSALE_SUB (MASTERBILLID, PROD_ID, PROD_BARCODE, PROD_NAME, PROVIDER_ID, TEMPPRODID, PSALE_PRICE,
        PSALE_FLAG, NEW_COST, POINT_YN, SEC_DIS, INI_DATE, END_DATE)
      VALUES ('PB2024', :PID, '47' || LPAD(CAST(:I AS VARCHAR(18)), 11, '0'), '測試商品' || :I,
        'P00' || (MOD(:I, 8) + 1), :PID, :PRICE * 0.85, '0', :PRICE * 0.66, 'N', 'Y', '2024/01/01', '2024/12/31');
      K = 1;
      WHILE (K <= 4) DO
      BEGIN
        CLS = SUBSTRING('WRCG' FROM K FOR 1);
        INSERT INTO SALPROMOTION_SUB (MASTERBILLID, KEYINTIME, TEMPPRODID, PROD_ID, PROD_NAME, SP_COST,
          PSALE_FLAG, PSALE_PRICE, G_PROD_ID, G_QTY, N_QTY)
        VALUES ('CB2024' || :CLS, '240101-' || LPAD(CAST(:I AS VARCHAR(18)), 10, '0'), :PID, :PID,
          '測試商品' || :I, :PRICE * 0.8, '0', :PRICE * 1.2, NULL, 0, 0);
        K = K + 1;
      END
    END
    I = I + 1;
  END
END)";

// Indexes that back no key: the load runs without them and builds each once at the end.
const char* const kSecondaryIndexes =
    "SELECT TRIM(I.RDB$INDEX_NAME) FROM RDB$INDICES I"
    " WHERE I.RDB$RELATION_NAME = :TABLE_NAME AND COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0"
    " AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0"
    " AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS C WHERE C.RDB$INDEX_NAME = I.RDB$INDEX_NAME)";
// Unlike kSecondaryIndexes this takes in the indexes behind keys and those of tables the load
// never parks, since the statistics step is meant for all of them.
const char* const kAllIndexes =
    "SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0";
// The tables filled by the chunked blocks. A table added to a block belongs here too, or its
// secondary indexes are maintained row by row during the load. The offer heads and TEMP_SALID get
// few rows and are left out.
const char* const kLoadedTables[] = {"PRODUCT",    "STORE_QTY", "PROD_SALE",  "CUSTOMER",     "CUST_PDCLASS_DIS",
                                     "STORY_SAL",  "SAL_MASTER", "SAL_SUB",   "RORDER_SUB",   "PSALE_SUB",
                                     "SALPROMOTION_SUB"};

// Index names come from the database's own catalogue; they still must look like names before
// they stand in a definition.
std::string checkedName(const std::string& name) {
    // Capitals, digits, underscore and dollar are what an unquoted Firebird name can hold. A
    // lower-case name would be folded to capitals in the statement and miss its index, so it is
    // refused here.
    if (name.empty() || name.size() > 63 ||
        !std::all_of(name.begin(), name.end(),
                     [](char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '$'; }))
        throw std::runtime_error("unexpected index name \"" + name + "\"");
    // The name is returned unchanged, so the call can stand inside the string that builds the
    // statement; an index name cannot be passed as a bound parameter.
    return name;
}

// Runs the load steps on one connection and times them. It owns neither the connection nor the
// callback: both are held by reference and must outlive it. A step that throws is not reported,
// and the exception passes on to the caller.
class Loader {
public:
    Loader(db::Connection& c, const std::function<void(const BenchDataStep&)>& progress)
        : c_(c), progress_(progress) {}

    /// Runs `block` over [0, count) in chunks, each in its own transaction.
    void chunked(const char* step, const char* block, int64_t count, int64_t rowsPerItem, const db::Params& extra = {}) {
        // The time covers all chunks of the step, commits included.
        const auto start = std::chrono::steady_clock::now();
        // The ranges are half open, so neighbours share a bound without doing a row twice: 120000
        // items run as 0 to 50000, 50000 to 100000 and 100000 to 120000. A count of 0 runs no
        // block but is still reported.
        for (int64_t from = 0; from < count; from += kChunk) {
            db::Params p{{"N0", Value(from)}, {"N1", Value(std::min(count, from + kChunk))}};
            // Values such as the catalogue size are the same for every chunk, but the list is
            // built anew each time because N0 and N1 change. The names must be those the block
            // declares.
            p.insert(p.end(), extra.begin(), extra.end());
            c_.startTransaction();
            try {
                c_.execute(block, p);
                // The commit stands inside the try, so a commit that fails is rolled back like a
                // failed block.
                c_.commit();
            } catch (...) {
                // This undoes the current chunk alone; chunks committed earlier stay in the
                // database.
                c_.rollback();
                throw;
            }
        }
        // rowsPerItem affects the reported number and nothing else. Where the rows per item vary,
        // as with the lines of a bill, the callers pass 1 and the report counts items.
        report(step, count * rowsPerItem, start);
    }

    // For work that is not a numbered range. No transaction is opened here, so work that needs one
    // starts and commits it itself, as insertOfferHeads does. The rows argument is evaluated
    // before the work runs and cannot depend on its result.
    void once(const char* step, int64_t rows, const std::function<void()>& work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        report(step, rows, start);
    }

private:
    void report(const char* step, int64_t rows, std::chrono::steady_clock::time_point start) {
        // The duration is taken before the callback runs, so slow output by the listener does not
        // count towards the step.
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The callback is optional, and calling an empty std::function would throw.
        if (progress_) progress_({step, rows, s});
    }

    db::Connection& c_;
    // A reference to the caller's function object, not a copy; a temporary passed to the
    // constructor would be gone by the first report.
    const std::function<void(const BenchDataStep&)>& progress_;
};

// Reads the whole result into memory, so the query is finished before the caller alters the very
// indexes it listed. An empty result gives an empty vector.
std::vector<std::string> firstColumn(db::Connection& c, const char* sql, const db::Params& params = {}) {
    std::vector<std::string> out;
    for (auto q = c.query(sql, params); !q->eof(); q->next()) out.push_back(q->text(0));
    return out;
}

// Writes nine heads in one transaction: a quotation and a class promotion for each of four
// customer classes, and one general promotion. The numbers built here (QB2024 or CB2024 plus the
// class letter, and PB2024) are the ones kOffers writes into its lines, so both places must agree.
void insertOfferHeads(db::Connection& c) {
    c.startTransaction();
    // The same four letters as 'WRCG' in kCustomers and kOffers. Customer i gets letter i mod 4,
    // so customer 6 is in class C.
    for (const char* cls : {"W", "R", "C", "G"}) {
        c.execute("INSERT INTO RORDER_MASTER (MASTERBILLID, BILL_DATE, FR_DATE, CUST_CLASSID, REMARK, CHG_DATE, CHG_USER)"
                  " VALUES (:ID, '2024/01/01', '2024/01/01', :CLS, :REMARK, '2024/01/01', 'A001')",
                  {{"ID", std::string("QB2024") + cls}, {"CLS", cls}, {"REMARK", "年度類別報價"}});
        c.execute("INSERT INTO SALPROMOTION_MASTER (MASTERBILLID, BILL_DATE, CUST_CLASSID, CLASS_PRO, INI_DATE,"
                  " END_DATE, REMARK, CHG_DATE, CHG_USER) VALUES (:ID, '2024/01/01', :CLS, 'Y', '2024/01/01',"
                  " '2024/12/31', :REMARK, '2024/01/01', 'A001')",
                  {{"ID", std::string("CB2024") + cls}, {"CLS", cls}, {"REMARK", "年度類別促銷"}});
    }
    // The general promotion names no customer class, so one head serves all its lines.
    c.execute("INSERT INTO PSALE_MASTER (MASTERBILLID, BILL_DATE, BILL_TYPE, INI_DATE, INI_TIME, END_DATE, END_TIME,"
              " SEC_DIS, REMARK, CHG_DATE, CHG_USER) VALUES ('PB2024', '2024/01/01', '0', '2024/01/01', '00:00:00',"
              " '2024/12/31', '23:59:59', 'Y', :REMARK, '2024/01/01', 'A001')",
              {{"REMARK", "年度促銷"}});
    c.commit();
}

}  // namespace

// Each count is scaled and rounded by itself: a factor of 0.001 turns the default 200000 products
// into 200 and 3000000 lines into 3000. The floor of 1 also lifts a count that was 0, so a kind
// switched off by hand comes back with one row.
void BenchDataSizes::scale(double factor) {
    for (int64_t* n : {&products, &saleBarcodes, &customers, &history, &bills, &lines})
        *n = std::max<int64_t>(1, std::llround(static_cast<double>(*n) * factor));
}

// The order of the steps matters: the folder must exist before its connection settings can be
// read, indexes are parked before the first block and rebuilt after the last, and the connection
// is closed before forced writes are switched back on.
void generateBenchData(const std::string& dir, const BenchDataSizes& sizes,
                       const std::function<void(const BenchDataStep&)>& progress) {
    // Products and customers are divisors in the MOD terms of the blocks, so zero would fail in
    // the middle of the load. The other kinds may be 0 and their steps then insert nothing.
    if (sizes.products < 1 || sizes.customers < 1 || sizes.bills < 0 || sizes.lines < 0 || sizes.history < 0 ||
        sizes.saleBarcodes < 0)
        throw std::invalid_argument("bench data needs at least one product and one customer");
    // Product codes have seven digits and customer codes six; past that LPAD would cut them and
    // different rows would share a code. Both checks run before the folder is touched.
    if (sizes.products > 9999999 || sizes.customers > 999999 || sizes.bills > 9999LL * 1000)
        throw std::invalid_argument("bench data sizes beyond the code widths (products 9999999, customers 999999)");

    const auto folderStart = std::chrono::steady_clock::now();
    InitOptions options;
    options.demo = true;
    options.demoLoader = &loadDemoData;
    initWorkFolder(dir, options);
    // Reported by hand because a Loader needs an open connection, which cannot exist before the
    // folder does.
    if (progress)
        progress({"working folder with demo data", 0,
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - folderStart).count()});

    const db::ConnectionConfig config = db::readNamedConnection(dir);
    // Without forced writes Firebird leaves page writes to the operating system's cache, which
    // speeds up a bulk load at the price of durability if the machine stops meanwhile.
    demo::setForcedWrites(config, false);
    {
        db::Connection c("bench-data", config);
        c.open();
        Loader loader(c, progress);

        std::vector<std::string> parked;
        // Reported with 0 rows, as the number of indexes is known only after the work has run.
        loader.once("secondary indexes parked", 0, [&] {
            for (const char* table : kLoadedTables)
                for (const std::string& name : firstColumn(c, kSecondaryIndexes, {{"TABLE_NAME", table}}))
                    parked.push_back(checkedName(name));
            // A second pass, so every name has been read and checked before the first index is
            // switched off; an unexpected name stops the run with all indexes still active.
            for (const std::string& name : parked) c.execute("ALTER INDEX " + name + " INACTIVE");
        });

        // Customers and products are taken modulo these two in the later blocks, so each history
        // row, bill and line points to a generated row. The bench helpers give matching codes only
        // for the same sizes.
        const int64_t P = sizes.products, C = sizes.customers;
        loader.chunked("products (+3 stock rows each)", kProducts, P, 4);
        // With 200000 products, barcode 200005 falls in the second round: product 5, a pack of 12,
        // and a price of (10 + 5) * 12 = 180.
        loader.chunked("sale barcodes", kSaleBarcodes, sizes.saleBarcodes, 1, {{"P", Value(P)}});
        loader.chunked("customers (+class terms)", kCustomers, C, 1);
        // With the default sizes each customer gets 100 rows, and steps of 1999 through 200000
        // products do not come back to the same product within them.
        loader.chunked("price history", kHistory, sizes.history, 1, {{"C", Value(C)}, {"P", Value(P)}});
        const int64_t B = sizes.bills;
        // The lines are shared out evenly and the first rem bills take one more: 10 lines over 3
        // bills give 4, 3 and 3. Without bills both values are 0, which avoids a division by zero.
        const int64_t perBill = B > 0 ? sizes.lines / B : 0;
        const int64_t rem = B > 0 ? sizes.lines % B : 0;
        // Bill 2 with three lines shows the sums: customer 2 has rule 2, and products 42, 49 and
        // 56 cost 52, 59 and 66 with class discounts of 90, 85 and 80 percent. Quantities 3, 4 and
        // 5 give 140.4 + 200.6 + 264 = 605, the tax rounds from 30.25 to 30, and the bill comes to
        // 635.
        loader.chunked("saved bills (+lines)", kBills, B, 1,
                       {{"C", Value(C)}, {"P", Value(P)}, {"LPB", Value(perBill)}, {"REM", Value(rem)}});
        // Days are rounded up to match the loop in kCounters: 2500 bills touch 3 days. The two
        // full days get 1001 as their next number and the last one 501.
        loader.once("bill number counters", (B + kBillsPerDay - 1) / kBillsPerDay,
                    [&] { c.execute(kCounters, {{"B", Value(B)}}); });
        loader.once("quotation and promotion heads", 9, [&] { insertOfferHeads(c); });
        // The range runs over all products, but two in ten yield rows: those ending in 7 get four
        // quotation lines, those ending in 3 one general and four class promotion lines. The
        // report shows the products scanned.
        loader.chunked("quotations and promotions", kOffers, P, 1);

        loader.once("secondary indexes built", static_cast<int64_t>(parked.size()), [&] {
            // Activating an index makes Firebird build it afresh from the loaded rows, in one
            // pass.
            for (const std::string& name : parked) c.execute("ALTER INDEX " + name + " ACTIVE");
        });
        // Firebird does not refresh an index's selectivity as rows arrive. The key indexes stayed
        // active through the load, so without this step the optimizer would plan with their
        // figures from before it.
        loader.once("index statistics", 0, [&] {
            for (const std::string& name : firstColumn(c, kAllIndexes))
                c.execute("SET STATISTICS INDEX " + checkedName(name));
        });
        c.close();
    }
    demo::setForcedWrites(config, true);
}

namespace bench {

std::string productId(int64_t i) { return "B" + digits(i, 7); }
// Two digits of prefix and eleven of number make 13, so product 5 has 4700000000005. The prefixes
// 46 to 49 keep the four kinds of barcode from colliding.
std::string productBarcode(int64_t i) { return "47" + digits(i, 11); }
std::string pack1Barcode(int64_t i) { return "48" + digits(i, 11); }
std::string pack2Barcode(int64_t i) { return "49" + digits(i, 11); }
std::string saleBarcode(int64_t j) { return "46" + digits(j, 11); }
std::string customerId(int64_t i) { return "K" + digits(i, 6); }
// The rule is the customer number modulo 9, so customers 0 to 8 stand for their own rule. The row
// exists only when more than `rule` customers were generated.
std::string customerWithRule(int rule) { return customerId(rule); }
// The same remainders as in kOffers; as 3 and 7 exclude each other, no product is both promoted
// and quoted.
bool isPromoted(int64_t product) { return product % 10 == 3; }
bool isQuoted(int64_t product) { return product % 10 == 7; }
// The formula of kHistory, where k is the row number divided by the customer count. Customer 3
// with k 2 gives 3 * 37 + 2 * 1999 = 4109 in a catalogue of 200000.
int64_t historyProduct(int64_t customer, int64_t k, int64_t products) { return (customer * 37 + k * 1999) % products; }

// Has to give the same number as kBills, which does the date arithmetic in SQL. Bill 1500 is the
// 501st of the second day, S202001020501, and bill 999 closes the first day as S202001011000.
std::string billId(int64_t n) {
    using namespace std::chrono;
    // The days are added on the day count and then turned back into a calendar date, so month ends
    // and leap days come out right: bill 59000 falls on 2020/02/29.
    const year_month_day d{sys_days{year{2020} / January / 1} + days{n / kBillsPerDay}};
    return "S" + digits(static_cast<int>(d.year()), 4) + digits(static_cast<unsigned>(d.month()), 2) +
           digits(static_cast<unsigned>(d.day()), 2) + digits(n % kBillsPerDay + 1, 4);
}

}  // namespace bench
}  // namespace morvel
