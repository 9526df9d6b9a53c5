/*
 * Builds the demo catalogue in memory from fixed tables and holds small helpers that the demo
 * loaders share for codes, dates, line keys and inserts. Each table row is multiplied into
 * products by size and variant, and a running sequence number decides barcodes and special cases
 * such as sold-out goods. Products and customers draw from separate generators with fixed seeds,
 * so both the order of the tables and the order of the random draws shape the data. The finished
 * catalogue is plain data; the loaders look products and customers up by code and write rows
 * through the insert helper.
 */
#include "demo/DemoCatalog.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace morvel::demo {
namespace {

// What the products of one letter have in common. The letter is the key an item row names, and it
// also becomes the first character of the product code.
struct Category {
    char letter;
    const char* itemId;    // PD_ITEMID
    const char* itemName;  // PD_ITEMNAME
    const char* provider;  // PROVIDER_ID
    bool taxFree;
    double heaTax;  // levy per base unit
};

// Each letter used in the item table needs a row here, or categoryOf stops the build.
const Category kCategories[] = {
    {'F', "F01", "食品", "P001", false, 0},   {'D', "D01", "飲料", "P002", false, 0},
    {'H', "H01", "日用品", "P003", false, 0}, {'S', "S01", "文具", "P004", false, 0},
    {'A', "A01", "菸酒", "P005", false, 0},   {'P', "P01", "生鮮", "P006", true, 0},
    {'E', "E01", "家電", "P007", false, 0},   {'X', "X01", "其他", "P008", false, 0},
};

struct ClassName {
    const char* id;
    const char* name;
};
// Holds the name for each class id used in the item table. An item with an id not listed here
// makes classNameOf throw.
const ClassName kClasses[] = {
    {"F1", "零食"},   {"F2", "主食"}, {"F3", "調味"}, {"D1", "茶飲"},     {"D2", "碳酸"},
    {"D3", "飲用水"}, {"H1", "清潔"}, {"H2", "紙品"}, {"H3", "個人護理"}, {"S1", "文具"},
    {"A1", "酒類"},   {"P1", "蔬果"}, {"P2", "肉品"}, {"E1", "小家電"},   {"X1", "費用"},
};

// One line of the catalogue: every variant in every size becomes a product.
struct Item {
    char cat;
    const char* cls;
    const char* name;
    // Position counts as well as text: each further size adds 0.8 of the base price.
    std::vector<const char*> sizes;
    // Put in front of the name to form the product name. An item without variants holds one empty
    // string, because an empty list would yield no product at all.
    std::vector<const char*> variants;
    const char* unit;
    // An empty text means there is no such pack; the quantity beside it is then 1.
    const char* pack1;
    int pack1Qty;
    const char* pack2;
    // Counted in inner packs, not base units: 12 and 10 make an outer pack of 120 units.
    int pack2Qty;
    // Price of the first variant in the first size; the others are derived from it.
    double price;
    // Last and defaulted, so a row may leave it out; the 'A' rows set it.
    double heaTax = 0;
};

const std::vector<Item>& items() {
    // Built once, at the first call. Row order matters: product codes count up within a letter,
    // and the demo bills name F0027, D0041 and P0011. A row, size or variant put in ahead of these
    // under the same letter moves the codes to other goods. Appended rows keep the existing codes,
    // though more stocked goods still change which ones the random bill lines pick.
    static const std::vector<Item> list{
        {'F',
         "F1",
         "蘇打餅乾",
         {"300g"},
         {"原味", "蔥香", "起司", "芝麻", "全麥", "海苔"},
         "包",
         "盒",
         12,
         "箱",
         10,
         35},
        {'F', "F1", "夾心酥", {"150g"}, {"巧克力", "草莓", "花生", "檸檬", "香草"}, "包", "盒", 12, "箱", 8, 30},
        {'F', "F1", "洋芋片", {"60g", "150g"}, {"原味", "海苔", "烤肉", "雞汁", "辣味"}, "包", "盒", 10, "箱", 6, 25},
        {'F',
         "F2",
         "泡麵",
         {"袋裝", "碗裝"},
         {"紅燒牛肉", "鮮蝦魚板", "香菇雞", "麻油雞", "肉燥", "泡菜"},
         "包",
         "袋",
         5,
         "箱",
         6,
         22},
        {'F', "F2", "鮪魚罐頭", {"185g"}, {"油漬", "水煮", "辣味", "蔬菜"}, "罐", "盒", 3, "箱", 16, 45},
        {'F', "F2", "米", {"2kg", "3kg"}, {"池上", "蓬萊", "糙", "壽司"}, "包", "", 1, "", 1, 180},
        {'F', "F3", "醬油", {"590ml", "1000ml"}, {"純釀", "薄鹽", "蔭油", "壺底"}, "瓶", "箱", 12, "", 1, 75},
        {'F', "F1", "牛奶糖", {"100g"}, {"原味", "咖啡", "草莓"}, "包", "盒", 20, "箱", 10, 20},
        {'F', "F2", "麵線", {"300g"}, {"手工", "紅", "白"}, "包", "箱", 24, "", 1, 40},
        {'F', "F2", "肉鬆", {"200g"}, {"豬", "海苔", "魚"}, "罐", "箱", 24, "", 1, 120},
        {'F', "F1", "餅乾禮盒", {"綜合"}, {"新春", "中秋", "經典"}, "盒", "箱", 6, "", 1, 399},
        {'F', "F1", "蛋捲", {"禮盒", "家庭號"}, {"原味", "芝麻", "咖啡", "抹茶"}, "盒", "箱", 12, "", 1, 150},
        {'F', "F1", "堅果", {"150g", "300g"}, {"綜合", "腰果", "杏仁", "核桃"}, "包", "盒", 10, "箱", 4, 120},
        {'F', "F2", "冷凍水餃", {"50粒"}, {"高麗菜豬肉", "韭菜豬肉", "玉米", "鮮蝦"}, "包", "箱", 12, "", 1, 135},
        {'F', "F3", "鹽", {"1kg"}, {"精", "海", "低鈉"}, "包", "箱", 20, "", 1, 25},
        {'F', "F3", "糖", {"1kg"}, {"白砂", "二砂", "冰"}, "包", "箱", 20, "", 1, 45},
        {'F', "F3", "食用油", {"2L"}, {"沙拉油", "橄欖油", "葵花油", "芥花油"}, "瓶", "箱", 6, "", 1, 189},
        {'F', "F1", "口香糖", {"條裝", "罐裝"}, {"薄荷", "水果", "無糖"}, "個", "盒", 20, "箱", 12, 15},
        {'F', "F1", "巧克力", {"條", "盒"}, {"牛奶", "黑", "杏仁"}, "個", "盒", 12, "箱", 10, 35},
        {'F', "F2", "火鍋料", {"300g"}, {"魚餃", "燕餃", "貢丸", "蛋餃"}, "包", "箱", 20, "", 1, 65},
        {'D',
         "D1",
         "茶",
         {"600ml", "1250ml"},
         {"無糖綠", "微糖綠", "茉莉綠", "烏龍", "紅", "奶", "麥"},
         "瓶",
         "盒",
         6,
         "箱",
         4,
         25},
        {'D', "D1", "咖啡", {"240ml", "400ml"}, {"拿鐵", "黑", "曼特寧", "焦糖"}, "罐", "盒", 6, "箱", 4, 30},
        {'D',
         "D1",
         "果汁",
         {"450ml", "1000ml"},
         {"柳橙", "蘋果", "葡萄", "芭樂", "蔓越莓"},
         "瓶",
         "盒",
         6,
         "箱",
         4,
         35},
        {'D', "D2", "汽水", {"330ml", "1250ml"}, {"可樂", "檸檬", "沙士", "薑汁"}, "罐", "盒", 6, "箱", 4, 25},
        {'D', "D3", "水", {"600ml", "1500ml"}, {"礦泉", "鹼性", "蒸餾"}, "瓶", "箱", 24, "", 1, 20},
        {'D', "D1", "豆漿", {"400ml"}, {"無糖", "微糖", "黑豆"}, "瓶", "箱", 24, "", 1, 25},
        {'D', "D2", "運動飲料", {"590ml"}, {"原味", "檸檬"}, "瓶", "盒", 6, "箱", 4, 28},
        {'D', "D1", "牛奶", {"936ml"}, {"全脂", "低脂", "脫脂"}, "瓶", "箱", 12, "", 1, 89},
        {'D', "D1", "優酪乳", {"200ml"}, {"原味", "草莓", "藍莓"}, "瓶", "盒", 4, "箱", 6, 30},
        {'H', "H2", "抽取式衛生紙", {"100抽"}, {"柔韌", "厚磅", "平價"}, "包", "袋", 12, "箱", 6, 15},
        {'H', "H1", "洗衣精", {"2000g", "1500g補充包"}, {"薰衣草", "抗菌", "柔軟", "酵素"}, "瓶", "箱", 6, "", 1, 199},
        {'H', "H1", "洗碗精", {"1000g"}, {"檸檬", "綠茶", "小蘇打"}, "瓶", "箱", 12, "", 1, 79},
        {'H', "H3", "牙膏", {"150g"}, {"美白", "防蛀", "敏感", "草本"}, "條", "盒", 12, "箱", 12, 89},
        {'H', "H3", "洗髮精", {"750ml"}, {"去屑", "柔順", "修護", "涼感"}, "瓶", "箱", 12, "", 1, 259},
        {'H', "H3", "香皂", {"100g"}, {"檀香", "牛奶", "蜂蜜"}, "個", "盒", 4, "箱", 24, 25},
        {'H', "H1", "垃圾袋", {"小", "中", "大"}, {""}, "包", "箱", 30, "", 1, 59},
        {'H', "H3", "牙刷", {"軟毛"}, {"成人", "兒童"}, "支", "盒", 12, "箱", 12, 39},
        {'H', "H2", "廚房紙巾", {"60張"}, {""}, "捲", "袋", 6, "箱", 8, 25},
        {'H', "H3", "沐浴乳", {"1000ml"}, {"清爽", "滋潤", "薄荷", "玫瑰"}, "瓶", "箱", 12, "", 1, 199},
        {'H', "H1", "漂白水", {"1500ml"}, {"一般", "除霉"}, "瓶", "箱", 12, "", 1, 69},
        {'H', "H2", "濕紙巾", {"80抽"}, {"一般", "嬰兒", "酒精"}, "包", "袋", 3, "箱", 24, 39},
        {'H', "H1", "電池", {"3號4入", "4號4入"}, {"鹼性", "碳鋅"}, "卡", "盒", 10, "箱", 20, 59},
        {'S', "S1", "原子筆", {"0.5mm", "0.7mm"}, {"藍色", "紅色", "黑色"}, "支", "盒", 12, "箱", 20, 10},
        {'S', "S1", "筆記本", {"A5", "B5"}, {"橫線", "方格", "空白"}, "本", "包", 5, "箱", 20, 25},
        {'S', "S1", "膠帶", {"18mm"}, {"透明", "霧面"}, "個", "盒", 10, "箱", 10, 20},
        {'S', "S1", "便利貼", {"76x76mm"}, {"黃色", "粉紅", "藍色", "綠色"}, "本", "包", 10, "箱", 20, 30},
        {'S', "S1", "資料夾", {"A4"}, {"透明", "彩色"}, "個", "包", 10, "箱", 20, 15},
        {'A', "A1", "啤酒", {"330ml", "500ml"}, {"金牌", "經典", "小麥"}, "罐", "盒", 6, "箱", 4, 40, 2},
        {'A', "A1", "米酒", {"600ml"}, {"料理", "紅標"}, "瓶", "箱", 12, "", 1, 50, 4},
        {'A', "A1", "紹興酒", {"600ml"}, {"陳年", "花雕"}, "瓶", "箱", 12, "", 1, 160, 6},
        {'P', "P1", "高麗菜", {"產地直送"}, {""}, "斤", "", 1, "", 1, 35},
        {'P', "P1", "青江菜", {"產地直送"}, {""}, "斤", "", 1, "", 1, 30},
        {'P', "P1", "地瓜", {"產地直送"}, {""}, "斤", "", 1, "", 1, 25},
        {'P', "P1", "香蕉", {"產地直送"}, {""}, "斤", "", 1, "", 1, 30},
        {'P', "P1", "芭樂", {"產地直送"}, {""}, "斤", "", 1, "", 1, 40},
        {'P', "P1", "鮮香菇", {"200g"}, {""}, "盒", "", 1, "", 1, 60},
        {'P', "P2", "豬里肌", {"冷藏"}, {""}, "斤", "", 1, "", 1, 150},
        {'P', "P2", "雞胸肉", {"冷藏"}, {""}, "斤", "", 1, "", 1, 90},
        {'P', "P2", "雞腿", {"冷藏"}, {""}, "斤", "", 1, "", 1, 110},
        {'P', "P2", "雞蛋", {"10入"}, {""}, "盒", "", 1, "", 1, 65},
        {'P', "P2", "吳郭魚", {"冷藏"}, {""}, "斤", "", 1, "", 1, 80},
        {'P', "P2", "白蝦", {"冷凍"}, {""}, "斤", "", 1, "", 1, 260},
        {'E', "E1", "電風扇", {"14吋"}, {""}, "台", "", 1, "", 1, 1290},
        {'E', "E1", "電熱水壺", {"1.7L"}, {""}, "台", "", 1, "", 1, 990},
        {'E', "E1", "吹風機", {"1200W"}, {""}, "台", "", 1, "", 1, 890},
        {'X', "X1", "運費", {"每趟"}, {""}, "式", "", 1, "", 1, 100},
        {'X', "X1", "環保購物袋", {"贈品"}, {""}, "個", "", 1, "", 1, 10},
        {'F', "F1", "米果", {"100g", "200g"}, {"原味", "醬燒", "海苔", "起司"}, "包", "盒", 12, "箱", 6, 30},
        {'D', "D1", "沖泡飲品", {"盒裝"}, {"三合一咖啡", "奶茶", "可可", "麥片"}, "盒", "箱", 24, "", 1, 120},
        {'H', "H3", "洗面乳", {"100g"}, {"控油", "保濕", "溫和"}, "條", "盒", 12, "箱", 12, 159},
        {'H', "H1", "清潔劑", {"500ml"}, {"廚房", "浴室", "玻璃", "地板"}, "瓶", "箱", 12, "", 1, 99},
        {'S', "S1", "鉛筆", {"HB", "2B"}, {"木頭", "自動"}, "支", "盒", 12, "箱", 20, 8},
        {'F', "F2", "罐頭", {"400g"}, {"玉米", "花瓜", "脆瓜", "豆腐乳", "麵筋"}, "罐", "盒", 3, "箱", 24, 35},
        {'F', "F3", "醋", {"600ml"}, {"白", "烏", "糯米"}, "瓶", "箱", 12, "", 1, 55},
        {'D', "D2", "氣泡水", {"500ml"}, {"原味", "檸檬", "葡萄柚"}, "瓶", "盒", 6, "箱", 4, 30},
        {'P', "P1", "蘋果", {"進口"}, {""}, "個", "", 1, "", 1, 25},
        {'P', "P1", "葡萄", {"產地直送"}, {""}, "斤", "", 1, "", 1, 120},
        {'P', "P1", "洋蔥", {"產地直送"}, {""}, "斤", "", 1, "", 1, 28},
        {'P', "P1", "番茄", {"產地直送"}, {""}, "斤", "", 1, "", 1, 45},
    };
    return list;
}

// Searches by text: one side is made a std::string because == on two char pointers would compare
// addresses.
const char* classNameOf(const char* id) {
    for (const ClassName& c : kClasses)
        if (std::string(c.id) == id) return c.name;
    throw std::logic_error("unknown demo product class");
}

// The reference points into the constant table, so it stays valid for the whole run.
const Category& categoryOf(char letter) {
    for (const Category& c : kCategories)
        if (c.letter == letter) return c;
    throw std::logic_error("unknown demo category");
}

/// EAN-13 from its first twelve digits.
std::string ean13(const std::string& twelve) {
    // Needs exactly twelve digit characters; neither length nor content is checked. The weights
    // run 1, 3, 1, 3 from the left. For 471234560001 the sum is 13 + 3 * 20 = 73, so the check
    // digit is 7.
    int sum = 0;
    for (size_t i = 0; i < 12; ++i) sum += (twelve[i] - '0') * (i % 2 == 0 ? 1 : 3);
    // The outer % 10 covers a sum that is already a multiple of ten, where 10 - 0 would not be a
    // single digit.
    return twelve + static_cast<char>('0' + (10 - sum % 10) % 10);
}

/// ITF-14 of a pack: indicator digit, the item's first twelve digits, check digit.
std::string itf14(char indicator, const std::string& twelve) {
    std::string s = std::string(1, indicator) + twelve;
    int sum = 0;
    // The weights start with 3 here because the indicator moves the item's digits one place to the
    // right; each keeps the weight it has in ean13. Indicator 1 before 471234560001 gives 3 + 73 =
    // 76 and check digit 4.
    for (size_t i = 0; i < 13; ++i) sum += (s[i] - '0') * (i % 2 == 0 ? 3 : 1);
    return s + static_cast<char>('0' + (10 - sum % 10) % 10);
}

/// A unified business number that passes the weighted checksum (weights 1,2,1,2,1,2,4,1).
std::string businessNumber(Rng& rng) {
    static const int w[8] = {1, 2, 1, 2, 1, 2, 4, 1};
    for (;;) {
        std::string s;
        int sum = 0;
        for (int i = 0; i < 7; ++i) {
            // Seven draws per number, whatever comes out, so each call moves the generator on by
            // the same amount.
            int d = rng.between(0, 9);
            if (i == 6 && d == 7) d = 6;  // keep clear of the special seventh-digit rule
            s += static_cast<char>('0' + d);
            int p = d * w[i];
            // Adds the digits of the product, not the product itself. The largest is 9 * 4 = 36,
            // so two digits are enough.
            sum += p / 10 + p % 10;
        }
        // The eighth weight is 1, so the last digit counts as itself and can fill the sum up to a
        // multiple of ten. Digits 1234566 give 1+4+3+8+5+3+6 = 30, hence a last digit of 0.
        int last = (10 - sum % 10) % 10;
        s += static_cast<char>('0' + last);
        return s;
    }
}

// Walks the rows in order, with sizes outside and variants inside. Fixed traits hang on the
// sequence number, while only the two stock quantities are random.
void addProducts(Catalog& cat) {
    Rng rng(20080227);
    // Counts products across all letters, from 1. The remainder tests below use it to spread the
    // special cases evenly over the catalogue.
    int seq = 0;
    int freshBarcode = 123450;  // weighed goods carry six-digit codes
    int applianceBarcode = 1;   // appliances are sold with serial barcodes "<barcode>-<serial>"
    std::map<char, int> perCategory;
    for (const Item& item : items()) {
        const Category& c = categoryOf(item.cat);
        for (size_t si = 0; si < item.sizes.size(); ++si) {
            for (size_t vi = 0; vi < item.variants.size(); ++vi) {
                ++seq;
                Product p;
                // A missing map entry starts at 0, so the first product of a letter gets 0001, as
                // in F0001.
                p.id = std::string(1, item.cat) + digits(++perCategory[item.cat], 4);
                p.id2 = "2" + digits(seq, 5);
                // Three, five and four digits make the twelve that ean13 and itf14 expect. This
                // holds up to sequence 9999; beyond that, digits() returns five characters and the
                // check digits no longer fit.
                const std::string twelve = "471" + std::string("23456") + digits(seq, 4);
                if (item.cat == 'P')
                    p.barcode = std::to_string(freshBarcode++);
                else if (item.cat == 'E')
                    p.barcode = "471000000000" + std::to_string(applianceBarcode++);
                else
                    p.barcode = ean13(twelve);
                p.name = std::string(item.variants[vi]) + item.name;
                p.scale = item.sizes[si];
                p.unit = item.unit;
                p.pack1 = item.pack1;
                p.pack1Qty = item.pack1Qty;
                p.pack2 = item.pack2;
                p.pack2Qty = item.pack2Qty;
                // Both packs reuse the item's twelve digits; the indicators 1 and 2 keep their
                // codes apart.
                if (!p.pack1.empty()) p.pack1Barcode = itf14('1', twelve);
                if (!p.pack2.empty()) p.pack2Barcode = itf14('2', twelve);
                // Most goods are bought in their base unit; some are bought by the inner pack.
                p.inPack = (!p.pack1.empty() && seq % 10 == 0) ? p.pack1 : p.unit;
                p.classId = item.cls;
                p.className = classNameOf(item.cls);
                p.itemId = c.itemId;
                p.itemName = c.itemName;
                p.providerId = c.provider;
                p.category = std::string(1, item.cat);
                // The text for goods must match the one Product::isStockedGoods compares with,
                // since the demo bills choose their random lines by it.
                p.flag = item.cat == 'X' ? (vi == 0 && std::string(item.name) == "運費" ? "費用" : "贈品") : "商品";
                p.taxKind = storedOf(productTaxKinds, c.taxFree ? ProductTaxKind::Exempt : ProductTaxKind::Taxed);
                p.stockQty = storedFlag(item.cat != 'X');

                // Factor 1.0 for the first size, 1.8 for the second, 2.6 for the third.
                const double size = 1.0 + 0.8 * static_cast<double>(si);
                // Each further variant costs 2 more. The potato chips at 25, second size and
                // second variant, come to 25 * 1.8 + 2 = 47.
                const double price = whole(item.price * size + 2.0 * static_cast<double>(vi));
                p.price = price;
                // The other levels are derived from the rounded price, not from the raw one. A
                // price of 100 gives 110 here, then 95, 97, 85, 90, 102 and a standard cost of 70.
                p.salePrice = whole(price * 1.1);
                p.vipPrice = whole(price * 0.95);
                p.nPrice = whole(price * 0.97);
                p.pPrice = whole(price * 0.85);
                p.pPrice2 = whole(price * 0.9);
                p.crPrice = whole(price * 1.02);
                p.stdCost = whole(price * 0.7);
                // Keeps two decimals where the other costs are whole: a price of 47 gives 33.84.
                p.avgCost = lines::roundTo(price * 0.72, 2);
                p.ltCost = seq % 7 == 0 ? 0 : whole(price * 0.71);
                // A few loss leaders: the bulk price lies below the standard cost.
                if (seq % 23 == 0) p.pPrice = p.stdCost - 1;
                // The order decides for numbers divisible by both: product 143 loses hasUDis and
                // keeps uDis at 100.
                if (seq % 13 == 0)
                    p.hasUDis = false;
                else if (seq % 11 == 0)
                    p.uDis = 95;
                // Three cases, with the empty one tested first: 153 divides by 17 and by 9 and
                // stays empty.
                p.memDiscount = seq % 17 == 0 ? "" : (seq % 9 == 0 ? "N" : "Y");
                p.heaTax = item.heaTax;
                p.freeTax = c.taxFree ? p.price : 0;

                // Between 10 and 50 in steps of ten. An 'X' item makes no draw.
                p.safeQty = item.cat == 'X' ? 0 : rng.between(1, 5) * 10;
                // The first match wins, so product 120, divisible by 15 and by 8, is sold out.
                // Only the last branch draws a number; moving a product from one branch to another
                // therefore shifts the random quantities of the products after it. The ordinary
                // range of 80 to 600 lies above the highest safety stock of 50.
                if (item.cat == 'X')
                    p.nowQty = 0;
                else if (seq % 15 == 0)
                    p.nowQty = 0;  // sold out
                else if (seq % 8 == 0)
                    p.nowQty = p.safeQty / 2;  // below safety stock
                else
                    p.nowQty = rng.between(8, 60) * 10;
                cat.products.push_back(p);

                // Sale barcodes for about a third of the packed goods: the inner pack and the outer
                // pack as fixed-size sale units, and now and then a second single-unit barcode.
                if (!p.pack1.empty() && seq % 3 == 0) {
                    const int inner = static_cast<int>(p.pack1Qty);
                    // Adds one sale barcode for the current product. The prices are for the whole
                    // pack, not per unit; the demo history divides by packQty to get a unit price.
                    auto sale = [&](int packQty, const std::string& unit, const std::string& name, int n) {
                        SaleBarcode s;
                        s.prodId = p.id;
                        // Four, five and three digits again make twelve. The prefix 4718 cannot
                        // meet the 4712 of the product barcodes, and n separates the codes of one
                        // product. Product 3 with n = 1 becomes 4718000030014.
                        s.barcode = ean13("4718" + digits(seq, 5) + digits(n, 3));
                        s.name = name;
                        s.unit = unit;
                        s.packQty = packQty;
                        s.price = whole(p.price * packQty * 0.95);
                        s.pPrice = whole(p.price * packQty * 0.85);
                        s.pPrice2 = whole(p.price * packQty * 0.9);
                        s.vipPrice = whole(p.price * packQty * 0.92);
                        // No reduction here: the cost grows in step with the quantity while the
                        // prices above fall below it.
                        s.stdCost = p.stdCost * packQty;
                        cat.saleBarcodes.push_back(s);
                    };
                    sale(inner, p.pack1, p.name + " " + std::to_string(inner) + "入", 1);
                    if (!p.pack2.empty()) {
                        // Base units in the outer pack: 12 per inner pack and 10 inner packs make
                        // 120.
                        const int outer = inner * static_cast<int>(p.pack2Qty);
                        sale(outer, p.pack2, p.name + " " + std::to_string(outer) + "入", 2);
                    }
                    // Reached only for multiples of 3, so in effect each sixth number, if the
                    // product has an inner pack.
                    if (seq % 2 == 0) sale(1, p.unit, p.name, 3);
                }
            }
        }
    }
}

void addCustomers(Catalog& cat) {
    // A generator of its own, so changes to the product table leave the customers' numbers, phones
    // and addresses as they were.
    Rng rng(1999);
    // One area for each ordinary customer: the loop below indexes all 36 entries directly, so the
    // two counts must agree.
    static const char* areas[] = {"大安", "信義", "中山", "松山", "內湖", "士林", "北投", "萬華", "板橋",
                                  "永和", "中和", "新莊", "三重", "汐止", "桃園", "中壢", "新竹", "竹北",
                                  "台中", "豐原", "彰化", "員林", "台南", "高雄", "鳳山", "屏東", "宜蘭",
                                  "花蓮", "台東", "基隆", "苗栗", "南投", "斗六", "嘉義", "新營", "岡山"};
    static const char* kinds[] = {"商行", "超市", "小吃店", "國小", "便利店", "餐廳", "批發行", "百貨", "雜貨店"};
    // Runs parallel to kinds: entry n is the class of kind n, so both lists must keep the same
    // length and order.
    static const char* classOfKind[] = {"W", "R", "C", "G", "R", "C", "W", "R", "R"};
    static const char* sales[] = {"E001", "E002", "E003", "E004"};
    static const char* phones[] = {"02-2700", "02-2758", "02-2511", "02-2765", "04-2220", "07-3350"};

    // The walk-in customer of the shop counter: point-of-sale transactions without a member land here.
    Customer walkIn;
    walkIn.id = "C000";
    walkIn.name = "門市現金客";
    walkIn.classId = "R";
    walkIn.priceFlag = storedOf(pricingRules, PricingRule::StorePrice);
    walkIn.taxKind = storedOf(taxKinds, TaxKind::Included);
    walkIn.state = "False";
    walkIn.salesId = "E003";
    walkIn.pdDepid = "D01";
    // Goes in first, so that each ordinary customer's index equals the number in its code. The
    // head office assignment below relies on this: index 10 is C010.
    cat.customers.push_back(walkIn);

    // Ordinary customers: the pricing rules "0".."8" and the tax kinds "0".."3" meet in every
    // combination across the list (9 and 4 share no factor).
    for (int i = 0; i < 36; ++i) {
        Customer c;
        c.id = "C" + digits(i + 1, 3);
        const int kind = i % 9;
        c.name = std::string(areas[i]) + kinds[kind];
        c.classId = classOfKind[kind];
        // The same remainder as the kind of shop, so each kind always carries the same pricing
        // rule.
        c.priceFlag = std::to_string(i % 9);
        c.taxKind = std::to_string(i % 4);
        c.state = "False";
        c.salesId = sales[i % 4];
        c.pdDepid = i % 3 == 2 ? "D02" : "D01";
        c.cardId = "T0" + std::to_string(i % 3 + 1);
        // Kind 3, the school, has no business number and makes no draws for one.
        c.businessNum = kind == 3 ? "" : businessNumber(rng);
        c.tel = std::string(phones[i % 6]) + digits(rng.between(1000, 9999), 4);
        c.address = std::string(areas[i]) + "區中正路" + std::to_string(rng.between(1, 300)) + "號";
        c.closeDay = i % 5 == 0 ? 25 : 31;
        // These three conditions do not overlap within 36 customers: C004, C011, C018, C025 and
        // C032 get 95, C006, C017 and C028 get 90, and C008, C021 and C034 lose hasUDis. In a
        // longer list the later line would win, first at i = 38.
        if (i % 7 == 3) c.uDis = 95;
        if (i % 11 == 5) c.uDis = 90;
        if (i % 13 == 7) c.hasUDis = false;
        if (i % 10 == 9) c.accSalin = "4112";
        cat.customers.push_back(c);
    }
    // A branch whose receivables are booked to its head office.
    cat.customers[10].idac = "C009";

    // Adds a customer for one particular situation, starting from common defaults.
    auto special = [&](const std::string& id, const std::string& name, auto&& tweak) {
        Customer c;
        c.id = id;
        c.name = name;
        c.classId = "R";
        c.priceFlag = storedOf(pricingRules, PricingRule::StorePrice);
        c.taxKind = storedOf(taxKinds, TaxKind::Added);
        c.state = "False";
        c.salesId = "E001";
        c.pdDepid = "D01";
        c.businessNum = businessNumber(rng);
        c.tel = "02-2345" + digits(rng.between(1000, 9999), 4);
        c.address = "台北市中正區重慶南路" + std::to_string(rng.between(1, 99)) + "號";
        // Runs last, so it can override any default. The random draws are already done by then, so
        // a tweak cannot shift them.
        tweak(c);
        cat.customers.push_back(c);
    };
    special("C901", "長春商行", [](Customer& c) { c.state = "True"; });   // stopped
    special("C902", "福德雜貨店", [](Customer& c) { c.limitDay = 30; });  // overdue unpaid bill
    special("C903", "興隆批發行", [](Customer& c) {
        c.limitDay = 45;
        c.classId = "W";
        c.priceFlag = storedOf(pricingRules, PricingRule::BulkPriceB);
    });
    special("C904", "和平超市", [](Customer& c) { c.limitDay = 60; });  // term set, all paid
    special("C905", "光華餐廳", [](Customer& c) {
        c.proUse = 1;
        c.cqUse = 1;
        c.classId = "C";
    });
    special("C906", "建國百貨", [](Customer& c) {
        c.closeDay = 20;
        c.uDis = 98;
        c.accSalin = "4113";
    });
}

}  // namespace

// A linear search that returns a reference into the vector, valid only while the vector does not
// grow. An unknown code throws, which catches a wrong code in a planned bill.
const Product& Catalog::product(const std::string& id) const {
    for (const Product& p : products)
        if (p.id == id) return p;
    throw std::logic_error("demo product " + id + " missing");
}

// Same search and same lifetime as product().
const Customer& Catalog::customer(const std::string& id) const {
    for (const Customer& c : customers)
        if (c.id == id) return c;
    throw std::logic_error("demo customer " + id + " missing");
}

std::string digits(int n, int width) {
    char buf[32];
    // The star takes the width from the argument before n. A longer number is not cut: 12345 at
    // width 4 stays 12345.
    std::snprintf(buf, sizeof buf, "%0*d", width, n);
    return buf;
}

// Cuts by position and does not check the separators: "2008/02/27" becomes "080227". Text shorter
// than eight characters makes substr throw.
std::string shortDate(const std::string& date) { return date.substr(2, 2) + date.substr(5, 2) + date.substr(8, 2); }

Value textOrNull(const std::string& s) { return s.empty() ? Value() : Value(s); }
// The pointer is tested before it is read, so a null pointer and an empty text both give NULL.
Value textOrNull(const char* s) { return s && *s ? Value(s) : Value(); }

// Starts at nine o'clock and moves 37 seconds per key, so the first key for 2008/01/05 is
// "080105-090037 007". The demo bills compute their entry times with the same formula in keyTime;
// the two must change together. From the 1460th key the time passes midnight while the date stays,
// and later keys no longer sort after earlier ones.
std::string KeyClock::next(const std::string& date) {
    ++tick_;
    const int sec = 9 * 3600 + tick_ * 37;
    return shortDate(date) + "-" + digits(sec / 3600 % 24, 2) + digits(sec / 60 % 60, 2) + digits(sec % 60, 2) + " " +
           digits(tick_ * 7 % 1000, 3);
}

void insertRow(db::Connection& c, const char* table, const db::Params& values) {
    // An empty value is written as NULL, not as empty text: sibling programs leave columns unset,
    // and some conditions ("DISABLE_FLAG <> 'True'") treat the two differently.
    std::string cols, params;
    // Receives only the values that are not null; a null is written straight into the statement
    // and has no parameter.
    db::Params bound;
    for (const auto& [name, value] : values) {
        if (!cols.empty()) {
            cols += ", ";
            params += ", ";
        }
        cols += name;
        if (value.isNull()) {
            params += "NULL";
        } else {
            // The parameter takes the column's name, so a column may appear only once in the list.
            params += ":" + name;
            bound.emplace_back(name, value);
        }
    }
    // Starts and commits nothing itself; the callers group many rows in one transaction.
    c.execute(std::string("INSERT INTO ") + table + " (" + cols + ") VALUES (" + params + ")", bound);
}

// The demo documents keep pointers to the products in the result, so it must outlive them and stay
// unchanged while they are loaded.
Catalog buildCatalog() {
    Catalog cat;
    addProducts(cat);
    addCustomers(cat);
    return cat;
}

}  // namespace morvel::demo
