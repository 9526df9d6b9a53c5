/*
 * Fills the demo database's master tables: units, warehouses, employees, departments, accounts,
 * drivers, suppliers and projects from literals, then products and customers from the catalog.
 * loadDemoMasters is the entry point and runs the three loaders in turn on one connection. The
 * loaders share no state beyond that connection and the read-only catalog, but codes typed in one
 * place are repeated in another, such as supplier, department and customer ids, so they have to be
 * changed together. Nothing is read back from the database, and no transaction is opened here.
 */
#include <cmath>
#include <set>
#include <tuple>

#include "demo/DemoCatalog.h"

namespace morvel::demo {
namespace {

// Writes only literal rows. userid and stockid serve purely as filters: a warehouse or employee
// with the same key is left out, so that key is not inserted here.
void loadLists(db::Connection& c, const std::string& userid, const std::string& stockid) {
    for (const char* unit :
         {"個", "瓶", "包", "盒", "箱", "打", "罐", "袋", "條", "支", "本", "卡", "捲", "斤", "公斤", "台", "式"})
        insertRow(c, "PROD_UNIT", {{"UNIT_ID", unit}});

    // The operator's own warehouse was added with the folder.
    const std::pair<const char*, const char*> stocks[] = {
        {"01", "總倉"}, {"02", "門市倉"}, {"03", "台中倉"}, {"09", "退貨倉"}};
    // stockid is a std::string, so this compares text, not pointers. With stockid "02" the rows
    // 01, 03 and 09 are written; a stockid outside the list leaves all four.
    for (const auto& [id, name] : stocks)
        if (stockid != id) insertRow(c, "STOCK_ITEM", {{"STOCK_ID", id}, {"STOCK_NAME", name}});

    // An empty string in dep, stock or depart means the employee has none and goes through
    // textOrNull; id and name are filled in every row.
    struct Emp {
        const char *id, *name, *dep, *stock, *depart;
    };
    const Emp emps[] = {
        {"E001", "王大明", "D01", "01", "200"}, {"E002", "李小華", "D02", "03", "200"},
        {"E003", "陳美玲", "D01", "02", "300"}, {"E004", "林志強", "D02", "", ""},
        {"E005", "張淑芬", "", "", "100"},
    };
    for (const Emp& e : emps) {
        // With userid "E003" four employees are written instead of five.
        if (userid == e.id) continue;
        insertRow(c, "EMPLOYEE",
                  {{"EMPLOYEE_ID", e.id},
                   {"EMPLOYEE_NAME", e.name},
                   {"PD_DEPID", textOrNull(e.dep)},
                   {"STOCK_ID", textOrNull(e.stock)},
                   {"DEPART_ID", textOrNull(e.depart)}});
    }

    // These numbers are the ones used in the depart field of the employees above, so a department
    // renumbered here must be renumbered there too.
    const std::tuple<const char*, const char*, const char*> departs[] = {
        {"100", "管理部", "Administration"}, {"200", "業務部", "Sales"}, {"300", "門市部", "Retail"}};
    for (const auto& [no, name, ename] : departs)
        insertRow(c, "ACC_DEPART", {{"DEP_NO", no}, {"DEP_NAME", name}, {"DEP_ENAME", ename}});

    // KIND_CODE repeats the first digit of the account number: 1123 has kind 1, 4111 has kind 4.
    // Keep the two in step when adding an account.
    const std::tuple<const char*, const char*, const char*, const char*> accounts[] = {
        {"1123", "應收帳款", "1", "資產"},      {"4111", "銷貨收入", "4", "收入"},
        {"4112", "銷貨收入-批發", "4", "收入"}, {"4113", "銷貨收入-門市", "4", "收入"},
        {"4171", "銷貨退回", "4", "收入"},      {"4191", "銷貨折讓", "4", "收入"}};
    for (const auto& [no, name, kind, kindName] : accounts)
        insertRow(c, "ACC_KIND",
                  {{"ACC_NO", no}, {"ACC_NAME", name}, {"KIND_CODE", kind}, {"KIND_CODE_NAME", kindName}});

    const std::pair<const char*, const char*> carters[] = {{"T01", "趙師傅"}, {"T02", "錢師傅"}, {"T03", "孫師傅"}};
    for (const auto& [id, name] : carters) insertRow(c, "CARTER", {{"CARTER_ID", id}, {"CARTER_NAME", name}});

    // loadProducts repeats these names in the same order and finds them by the last digit of the
    // id. A supplier added, renamed or moved here needs the same change there.
    const std::pair<const char*, const char*> providers[] = {
        {"P001", "大成食品行"}, {"P002", "福興飲料公司"}, {"P003", "永豐日用品"}, {"P004", "立信文具"},
        {"P005", "金華貿易"},   {"P006", "綠野農產"},     {"P007", "新和電器"},   {"P008", "本公司"}};
    for (const auto& [id, name] : providers) insertRow(c, "PROVIDER", {{"PROVIDER_ID", id}, {"PROVIDER_NAME", name}});

    // A school project bound to its customer, a seasonal project open to anybody, and a
    // community-centre project.
    const std::tuple<const char*, const char*, const char*, const char*> projects[] = {
        {"PJ001", "大安國小營養午餐", "C004", "學期供應合約"},
        {"PJ002", "春節禮盒專案", "", "不限客戶"},
        {"PJ003", "信義社區活動中心", "C002", "活動用品寄庫"}};
    // The customers named here, C004 and C002, get their own rows only later, in loadCustomers.
    // PJ002 has an empty customer, which goes through textOrNull.
    for (const auto& [id, name, cust, remark] : projects)
        insertRow(c, "PROJ_ITEM",
                  {{"PROJ_ID", id},
                   {"PROJ_NAME", name},
                   {"CUST_ID", textOrNull(cust)},
                   {"REMARK", remark},
                   {"CHG_DATE", "2008/01/02"},
                   {"CHG_USER", "E005"}});
}

// Writes one PRODUCT row per catalog product, with its STORE_QTY rows right after it. The running
// number n counts every product from 1 and drives the made-up variety: shelf, ABC class and third
// warehouse. Reordering the catalog therefore changes those values.
void loadProducts(db::Connection& c, const Catalog& cat) {
    static const char* providerNames[] = {"大成食品行", "福興飲料公司", "永豐日用品", "立信文具",
                                          "金華貿易",   "綠野農產",     "新和電器",   "本公司"};
    int n = 0;
    for (const Product& p : cat.products) {
        ++n;
        // Turns the last character of the id into an index from 0: "P003" gives '3' - '1' = 2, the
        // third name. The id must be non-empty and end in 1 to 8, because the index is used
        // without a check.
        const int provider = p.providerId.back() - '1';
        // The shelf cycles through A-1 to A-20: product 1 gets A-2, product 20 gets A-1. For ABC
        // the test for 5 comes first, so product 15 is A although it also divides by 3; product 3
        // is C and product 1 is B. uDis counts only when hasUDis is set; otherwise a default Value
        // is written.
        insertRow(c, "PRODUCT",
                  {{"PROD_ID", p.id},
                   {"PROD_BARCODE", p.barcode},
                   {"PROD_NAME", p.name},
                   {"SALE_PRICE", p.salePrice},
                   {"NOW_QTY", p.nowQty},
                   {"IN_TAG", 1},
                   {"SAL_TAG", 1},
                   {"DEL_FLAG", "N"},
                   {"PROD_SCALE", p.scale},
                   {"PROD_SNAME", p.name},
                   {"PROD_ID2", p.id2},
                   {"UNITNAME", p.unit},
                   {"PACK1_QTY", p.pack1Qty},
                   {"PACK1", textOrNull(p.pack1)},
                   {"PACK1_BARCODE", textOrNull(p.pack1Barcode)},
                   {"PACK2_QTY", p.pack2Qty},
                   {"PACK2", textOrNull(p.pack2)},
                   {"PACK2_BARCODE", textOrNull(p.pack2Barcode)},
                   {"PROVIDER_ID", p.providerId},
                   {"PROVIDER_NAME", providerNames[provider]},
                   {"PUT_IT", "A-" + std::to_string(n % 20 + 1)},
                   {"IN_PACK", p.inPack},
                   {"SAL_PACK", p.unit},
                   {"STOCK_QTY", p.stockQty},
                   {"PSALE_PRICE", p.price},
                   {"FIRST_COST", p.stdCost},
                   {"STD_COST", p.stdCost},
                   {"AVG_COST", p.avgCost},
                   {"MAVG_COST", p.avgCost},
                   {"FLAG", p.flag},
                   {"HI_ITEMID", p.category},
                   {"MID_ITEMID", p.classId},
                   {"PD_ITEMID", p.itemId},
                   {"PD_ITEMNAME", p.itemName},
                   {"PD_CLASSID", p.classId},
                   {"PD_CLASSNAME", p.className},
                   {"CR_DATE", "2007/06/01"},
                   {"DESCRIPTION", p.name + " " + p.scale},
                   {"SAFE_DAY", 7},
                   {"SAFE_QTY", static_cast<int>(p.safeQty)},
                   {"BEFORE_QTY", p.nowQty},
                   {"NEAR_INDATE", "2008/02/15"},
                   {"NEAR_SALDATE", "2008/02/25"},
                   {"ABC", n % 5 == 0 ? "A" : (n % 3 == 0 ? "C" : "B")},
                   {"PT_CLASS", "M"},
                   {"BILL_CLASS", "1"},
                   {"MAKE_POINT", 0},
                   {"CHG_DATE", "2008/01/02"},
                   {"CHG_USER", "E005"},
                   {"P_PRICE", p.pPrice},
                   {"P_PRICE2", p.pPrice2},
                   {"CR_PRICE", p.crPrice},
                   {"N_PRICE", p.nPrice},
                   {"VIP_PRICE", p.vipPrice},
                   {"P_LTCOST", p.ltCost},
                   {"U_DIS", p.hasUDis ? Value(p.uDis) : Value()},
                   {"MEM_DISCOUNT", textOrNull(p.memDiscount)},
                   {"FREE_TAX", p.freeTax},
                   {"HEA_TAX", p.heaTax},
                   {"TAX_KIND", p.taxKind},
                   {"MS", "N"},
                   {"PRN_CODE_YN", "Y"},
                   {"CHG_TIME", "09:00:00"}});

        // Stock per warehouse: the main warehouse holds most, the shop a little; the product's
        // safety stock applies to both.
        if (p.keepsStock()) {
            // A fifth, rounded down, goes to the shop and the remainder to the main warehouse, so
            // the two add up to nowQty: 53 gives 10 and 43.
            const double shop = std::floor(p.nowQty / 5);
            insertRow(c, "STORE_QTY",
                      {{"PROD_ID", p.id}, {"STOCK_ID", "01"}, {"NOW_QTY", p.nowQty - shop}, {"SAFE_QTY", p.safeQty}});
            // The shop gets half the safety stock rounded down, so 7 becomes 3, while warehouse 01
            // carries the full figure.
            insertRow(
                c, "STORE_QTY",
                {{"PROD_ID", p.id}, {"STOCK_ID", "02"}, {"NOW_QTY", shop}, {"SAFE_QTY", std::floor(p.safeQty / 2)}});
            // These 24 come on top of nowQty, so for such a product the warehouse rows add up to
            // 24 more than PRODUCT.NOW_QTY. n also counts products without stock, so a fourth
            // product that keeps none gets no row.
            if (n % 4 == 0)
                insertRow(c, "STORE_QTY",
                          {{"PROD_ID", p.id}, {"STOCK_ID", "03"}, {"NOW_QTY", 24.0}, {"SAFE_QTY", 0.0}});
        }
    }
    for (const SaleBarcode& s : cat.saleBarcodes)
        insertRow(c, "PROD_SALE",
                  {{"PROD_ID", s.prodId},
                   {"SAL_BARCODE", s.barcode},
                   {"SAL_NAME", s.name},
                   {"PACK_QTY", s.packQty},
                   {"SAL_UNITNAME", s.unit},
                   {"SAL_PRICE", s.price},
                   {"STD_COST", s.stdCost},
                   {"VIP_PRICE", s.vipPrice},
                   {"P_PRICE", s.pPrice},
                   {"P_PRICE2", s.pPrice2},
                   {"CHG_DATE", "2008/01/02"}});
}

// Works in three passes: the customer rows, the stopped products, then the class terms for
// customers whose pricing rule needs them.
void loadCustomers(db::Connection& c, const Catalog& cat) {
    static const char* classNames[][2] = {{"W", "批發商"}, {"R", "零售店"}, {"C", "餐飲業"}, {"G", "機關團體"}};
    // Linear search by class id: "R" gives 零售店. An unknown id gives an empty name rather than an
    // error.
    auto className = [](const std::string& id) -> std::string {
        for (const auto& cn : classNames)
            if (id == cn[0]) return cn[1];
        return "";
    };
    int n = 0;
    for (const Customer& cu : cat.customers) {
        ++n;
        // Receivables: the overdue customer owes more than its limit.
        const double upper = 50000.0 + 10000.0 * (n % 5);
        // Limits run from 50000 to 90000 and ordinary debts from 0 to 6000, so only C902 exceeds
        // its limit. The 13th customer, for example, has limit 80000 and owes 6000.
        const double notrec = cu.id == "C902" ? upper + 12000 : 1000.0 * (n % 7);
        // Drops the leading letter, so "C004" gives "004", which then builds K004, 負責人004 and
        // 0912-3004. An empty id would make substr throw.
        const std::string number = cu.id.substr(1);
        const std::string chrcode = cu.id == "C000" ? std::string("XJ") : std::string("K").append(number);
        const std::string boss = std::string("負責人").append(number);
        const std::string mobile = std::string("0912-3").append(number);
        // One catalog phone fills three columns and one address fills four. BILL_UPPER is half of
        // ACC_UPPER.
        insertRow(c, "CUSTOMER",
                  {{"CUST_ID", cu.id},
                   {"CUST_NAME", cu.name},
                   {"CUST_SNAME", cu.name},
                   {"CHRCODE", chrcode},
                   {"INVO_HEAD", cu.name},
                   {"CUST_CLASSID", cu.classId},
                   {"CUST_CLASSNAME", className(cu.classId)},
                   {"BOSS", boss},
                   {"TEL_1", textOrNull(cu.tel)},
                   {"FAX", textOrNull(cu.tel)},
                   {"BUSINESS_NUM", textOrNull(cu.businessNum)},
                   {"BUSINESS_ADD", textOrNull(cu.address)},
                   {"MAIL_NUM", "100"},
                   {"CORP_ADD", textOrNull(cu.address)},
                   {"FREI_ADD", textOrNull(cu.address)},
                   {"BILL_ADD", textOrNull(cu.address)},
                   {"CON_MAN", "採購"},
                   {"CON_PHONE", textOrNull(cu.tel)},
                   {"CON_MPHONE", mobile},
                   {"SALES_ID", cu.salesId},
                   {"CASH_DISCOUNT", 0.0},
                   {"ACC_UPPER", upper},
                   {"BILL_UPPER", upper / 2},
                   {"BEFORE_NOTREC", 0.0},
                   {"BEFORE_ADVREC", 0.0},
                   {"NOTREC", notrec},
                   {"ADVREC", 0.0},
                   {"NOT_PAYBILL", 0.0},
                   {"TAX_KIND", cu.taxKind},
                   {"REC_KIND", "匯款"},
                   {"FRI_KIND", "自送"},
                   {"CLOSE_ACC", "月結"},
                   {"CLOSE_ACCDATE", cu.closeDay},
                   {"REC_DAY", 10},
                   {"STATE", cu.state},
                   {"PRICE_FLAG", cu.priceFlag},
                   {"CR_DATE", "2007/05/01"},
                   {"CHG_DATE", "2008/01/02"},
                   {"CHG_USER", "E005"},
                   {"ACC_LIMIT_DAY", cu.limitDay},
                   {"CARDER_ID", textOrNull(cu.cardId)},
                   {"PRO_USE", cu.proUse},
                   {"CQ_USE", cu.cqUse},
                   {"CUST_IDAC", textOrNull(cu.idac)},
                   {"U_DIS", cu.hasUDis ? Value(cu.uDis) : Value()},
                   {"ACC_SALIN", textOrNull(cu.accSalin)},
                   {"PD_DEPID", textOrNull(cu.pdDepid)}});
    }

    // The school may not receive alcohol; a restaurant has stopped two snacks.
    const std::pair<const char*, const char*> stops[] = {
        {"C004", "A0001"}, {"C004", "A0002"}, {"C004", "A0007"}, {"C003", "F0001"}, {"C003", "F0008"}};
    // The ids are literals and are not looked up in the catalog, so a product or customer
    // renumbered there has to be changed here by hand.
    for (const auto& [cust, prod] : stops) insertRow(c, "CUST_PD_STOP", {{"CUST_ID", cust}, {"PROD_ID", prod}});

    // Class discounts and fixed profits for the customers priced by rule 2 or 4.
    std::set<std::string> classes;
    // The set removes duplicates and sorts, so a class's position below depends on the class ids
    // and not on product order.
    for (const Product& p : cat.products) classes.insert(p.classId);
    for (const Customer& cu : cat.customers) {
        // Customers under other pricing rules get no class rows at all.
        if (cu.pricingRule() != PricingRule::ClassDiscount && cu.pricingRule() != PricingRule::FixedProfit) continue;
        // Restarting at zero for each customer gives every such customer the same classes with the
        // same figures.
        int k = 0;
        for (const std::string& cls : classes) {
            // k advances before the test, so skipped classes still count: the 3rd, 6th and 9th are
            // left out.
            if (++k % 3 == 0) continue;  // not every class has terms
            // Both terms are written whichever of the two rules applies. The first class gets
            // discount 85 and profit 120, the fourth 80 and 135.
            insertRow(c, "CUST_PDCLASS_DIS",
                      {{"CUST_ID", cu.id},
                       {"PD_CLASSID", cls},
                       {"DISCOUNT", 80.0 + 5.0 * (k % 4)},
                       {"PER_PROFIT", 115.0 + 5.0 * (k % 5)}});
        }
    }
}

}  // namespace

// userid and stockid matter only to the lists; the products and customers come out the same for
// any operator.
void loadDemoMasters(db::Connection& c, const Catalog& cat, const std::string& userid, const std::string& stockid) {
    loadLists(c, userid, stockid);
    loadProducts(c, cat);
    loadCustomers(c, cat);
}

}  // namespace morvel::demo
