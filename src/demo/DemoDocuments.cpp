#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

#include "assembly/Assembly.h"
#include "bill/Bill.h"
#include "demo/DemoCatalog.h"
#include "entry/BillFields.h"
#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "lines/Lines.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Launcher.h"
#include "platform/sys/Prompter.h"

namespace morvel::demo {
namespace {

struct LineSpec {
    const Product* p;
    int unitKind;  // 0 base unit, 1 inner pack, 2 outer pack
    double vQty;
    double vGive;
};

struct BillPlan {
    std::string date, cust, dept = "D01", stock = "01";
    std::string agree = "N", upload, invoiceClass = "0,不開", invoiceNum, invoiceDate;
    std::string projId, sourceId, sourceDate, salDate, salNo, nextDate, nextProce, note;
    bool paid = false;
    std::vector<LineSpec> lines;
};

struct SavedBill {
    std::string id, cust, date;
    double total = 0;
};

/// An editor on the demo folder, with a clock the demo sets and a prompter that answers nothing.
class BillDesk {
public:
    explicit BillDesk(const std::string& dir) : editor_(makeEditor(dir, prompter_, clock_, launcher_)) {
        if (!editor_->show()) throw std::logic_error("the editor does not open the demo folder");
        prompter_.take();
    }
    Editor& editor() { return *editor_; }
    void at(const DateTime& t) { clock_.set(t); }
    /// Runs one step of entering `b`; a refusal, or any text the editor shows, stops the demo.
    void step(const BillPlan& b, const std::string& what, const std::function<void()>& action) {
        const bool done = editor_->run(action);
        if (done && prompter_.shown.empty()) return;
        std::string said;
        for (const PromptRecord& r : prompter_.take()) said += " \"" + r.text + "\"";
        throw std::logic_error("demo bill of " + b.cust + " on " + b.date + ", " + what + ":" +
                               (done ? "" : " refused") + said);
    }

private:
    ScriptedPrompter prompter_;
    FixedClock clock_;
    RecordingLauncher launcher_;
    std::unique_ptr<Editor> editor_;
};

class Documents {
public:
    Documents(db::Connection& c, const Catalog& cat, std::string dir, std::string storeid, std::string stockid)
        : c_(c), cat_(cat), dir_(std::move(dir)), storeid_(std::move(storeid)), stockid_(std::move(stockid)) {
        for (const Product& p : cat.products)
            if (p.isStockedGoods()) goods_.push_back(&p);
    }

    void load() {
        planning_ = true;
        bills();
        planning_ = false;
        // The bills' lines take the first line keys, the documents below the ones after.
        size_t lineCount = 0;
        for (const BillPlan& b : plans_) lineCount += b.lines.size();
        keys_.skip(static_cast<int>(lineCount));
        // What prices a bill is there before the bills: the quotations and promotions, and the
        // customers' earlier prices.
        inTransaction([&] {
            loadDemoPriceSources(c_, cat_, keys_);
            earlierHistory();
        });
        c_.close();  // each attachment keeps its own page cache: this one stands aside meanwhile
        desk_ = std::make_unique<BillDesk>(dir_);
        bills();
        desk_.reset();
        // What the editor leaves of its own opening: its form's registration and the publication
        // of the bill on screen. A new folder gets them from the first editor an operator opens.
        std::error_code ec;
        std::filesystem::remove(std::filesystem::path(dir_) / "DdeServerSaleItem1.txt", ec);
        inTransaction([&] {
            c_.execute("DELETE FROM SYS_FORMDATA");
            stampBills();
            followUps();
            loadDemoSources(c_, cat_, keys_, storeid_);
            history();
            accounting();
        });
    }

private:
    BillDesk& desk() { return *desk_; }

    void inTransaction(const std::function<void()>& work) {
        c_.open();
        c_.startTransaction();
        try {
            work();
            c_.commit();
        } catch (...) {
            c_.rollback();
            throw;
        }
    }

    const Product* pick() { return goods_[static_cast<size_t>(rng_.between(0, static_cast<int>(goods_.size()) - 1))]; }

    std::vector<LineSpec> randomLines(int count) {
        std::vector<LineSpec> lines;
        for (int i = 0; i < count; ++i) {
            const Product* p = pick();
            int kind = 0;
            if (!p->pack1.empty() && rng_.between(0, 4) == 0) kind = 1;
            const double qty = kind == 0 ? rng_.between(1, 24) : rng_.between(1, 3);
            const double give = rng_.between(0, 9) == 0 ? 1 : 0;
            lines.push_back({p, kind, qty, give});
        }
        return lines;
    }

    /// Saves the bill as an operator would, through the editor's own rules: the customer brings
    /// the header's defaults, each line its product code, unit and quantities,
    /// and F8 prices, totals, numbers and writes it. What the editor would not take stops the demo.
    SavedBill saveBill(const BillPlan& b) {
        Editor& e = desk().editor();
        auto& m = e.CDS_SaleMaster;
        auto& s = e.CDS_SaleSub;
        const SaleMasterFields& head = billFields(e).master;
        const SaleSubFields& line = billFields(e).sub;
        desk().at(keyTime(b.date, billKeys_.peek()));
        desk().step(b, "new bill", [&] { bill::newBill(e); });
        desk().step(b, "header", [&] {
            e.controls.at(ctl::BillDate).text = b.date;
            head.CUST_ID.setText(b.cust);
            head.STOCK_ID.setText(b.stock);
            head.PD_DEPID.setText(b.dept);
            if (!b.note.empty()) head.NOTE.setText(b.note);
            // The follow-up date box keeps what was typed for the bill before.
            e.controls.at(ctl::NextDate).text = b.nextDate;
            if (!b.nextProce.empty()) head.NEXT_PROCE.setText(b.nextProce);
        });
        for (const LineSpec& l : b.lines) {
            // The line key is the entry time: the same keys on every run.
            desk().at(keyTime(b.date, billKeys_.tick()));
            desk().step(b, "line " + l.p->id, [&] {
                s.append();
                line.TEMPPRODID.setText(l.p->id);
                // The unit as the plan says, picked from the unit menu when the line shows another
                // (a product sold by the pack by default, a sale by the inner pack).
                if (line.V_UNIT.text() != e.controls.at(ctl::unitItems[l.unitKind]).text)
                    lines::chooseUnit(e, l.unitKind);
                line.V_QTY.setNumber(l.vQty);
                if (l.vGive != 0) line.V_GIVE_QTY.setNumber(l.vGive);
                s.post();
            });
        }
        desk().step(b, "payment", [&] {
            if (b.paid) head.NOW_REC.setNumber(head.TOTAL_MONEY.number());
        });
        desk().step(b, "save", [&] { bill::saveBill(e); });
        if (m.isEditing()) throw std::logic_error("demo bill of " + b.cust + " on " + b.date + " was not saved");
        const std::string id = head.MASTERBILLID.text();
        // What other paths put on a bill later: the approval, the upload, the invoice, the project,
        // the source document and the point-of-sale transaction it came from.
        stamps_.push_back({id, b});
        return {id, b.cust, b.date, head.TOTAL_MONEY.number()};
    }

    /// Stamps what the editor's entry path does not set, on the saved bills.
    void stampBills() {
        for (const auto& [id, b] : stamps_) {
            c_.execute(
                "UPDATE SAL_MASTER SET AGREE = :AGREE, UPLOAD = :UPLOAD, INVOICE_CLASS = :INVOICE_CLASS,"
                " INVOICE_NUM = :INVOICE_NUM, INVOICE_DATE = :INVOICE_DATE, PROJ_ID = :PROJ_ID,"
                " SOURCEID = :SOURCEID, SOURCE_DATE = :SOURCE_DATE, SAL_DATE = :SAL_DATE, SAL_NO = :SAL_NO"
                " WHERE MASTERBILLID = :ID",
                {{"AGREE", b.agree},
                 {"UPLOAD", textOrNull(b.upload)},
                 {"INVOICE_CLASS", b.invoiceClass},
                 {"INVOICE_NUM", textOrNull(b.invoiceNum)},
                 {"INVOICE_DATE", textOrNull(b.invoiceDate)},
                 {"PROJ_ID", textOrNull(b.projId)},
                 {"SOURCEID", textOrNull(b.sourceId)},
                 {"SOURCE_DATE", textOrNull(b.sourceDate)},
                 {"SAL_DATE", textOrNull(b.salDate)},
                 {"SAL_NO", textOrNull(b.salNo)},
                 {"ID", id}});
            if (!b.sourceId.empty())
                c_.execute("UPDATE SAL_SUB SET SOURCEID = :SOURCEID WHERE MASTERBILLID = :ID",
                           {{"SOURCEID", b.sourceId}, {"ID", id}});
        }
    }

    /// The time of the n-th line key ("yymmdd-hhnnss zzz" as KeyClock makes them) on `date`.
    static DateTime keyTime(const std::string& date, int tick) {
        DateTime t;
        parseDateText(date, t);
        const int sec = 9 * 3600 + tick * 37;
        t.hour = sec / 3600 % 24;
        t.minute = sec / 60 % 60;
        t.second = sec % 60;
        t.millisecond = tick * 7 % 1000;
        return t;
    }

    static BillPlan plan(const char* date, const char* cust, void (*tweak)(BillPlan&) = nullptr) {
        BillPlan b;
        b.date = date;
        b.cust = cust;
        if (tweak) tweak(b);
        return b;
    }

    void bills() {
        // Planned first (the lines drawn), saved on the second pass.
        auto bill = [&](BillPlan b, int lineCount) -> std::string {
            if (planning_) {
                if (b.lines.empty()) b.lines = randomLines(lineCount);
                plans_.push_back(b);
                return {};
            }
            SavedBill s = saveBill(plans_.at(saving_++));
            saved_[s.id] = s;
            return s.id;
        };
        // January: the first half lies in the closed sales period.
        overdue_ = bill(plan("2008/01/05", "C902", [](BillPlan& b) { b.note = "月底前付款"; }), 3);
        approved_ = bill(plan("2008/01/08", "C001",
                              [](BillPlan& b) {
                                  b.agree = "Y";
                                  b.paid = true;
                              }),
                         4);
        BillPlan school = plan("2008/01/12", "C004", [](BillPlan& b) {
            b.projId = "PJ001";
            b.note = "營養午餐第一批";
        });
        school.lines = {
            {&cat_.product("F0027"), 0, 40, 0}, {&cat_.product("D0041"), 1, 5, 0}, {&cat_.product("P0011"), 0, 30, 0}};
        project_ = bill(school, 0);
        bill(plan("2008/01/18", "C904", [](BillPlan& b) { b.paid = true; }), 3);
        vouchered_ = bill(plan("2008/01/21", "C005", [](BillPlan& b) { b.paid = true; }), 5);
        bill(plan("2008/01/22", "C010"), 2);
        settled_ = bill(plan("2008/01/25", "C002"), 4);
        zeroPatch_ = bill(plan("2008/01/28", "C003"), 3);
        bill(plan("2008/01/28", "C014",
                  [](BillPlan& b) {
                      b.dept = "D02";
                      b.stock = "03";
                  }),
             2);
        // February.
        bill(plan("2008/02/01", "C006",
                  [](BillPlan& b) {
                      b.dept = "D02";
                      b.stock = "03";
                  }),
             3);
        bill(plan("2008/02/04", "C007",
                  [](BillPlan& b) {
                      b.invoiceClass = "3,三聯式";
                      b.invoiceNum = "CD10000001";
                      b.invoiceDate = "2008/02/04";
                  }),
             4);
        bill(plan("2008/02/05", "C008",
                  [](BillPlan& b) {
                      b.invoiceClass = "6,電子式";
                      b.invoiceNum = "AB12345678";
                      b.invoiceDate = "2008/02/05";
                  }),
             3);
        bill(plan("2008/02/12", "C009",
                  [](BillPlan& b) {
                      b.upload = "Y";
                      b.paid = true;
                  }),
             6);
        posBill_ = bill(plan("2008/02/14", "C000",
                             [](BillPlan& b) {
                                 b.salDate = "2008/02/14";
                                 b.salNo = "000088";
                                 b.paid = true;
                             }),
                        2);
        bill(plan("2008/02/15", "C011",
                  [](BillPlan& b) {
                      b.sourceId = "O200802010001";
                      b.sourceDate = "2008/02/01";
                  }),
             3);
        followUp_ = bill(plan("2008/02/18", "C012",
                              [](BillPlan& b) {
                                  b.nextDate = "2008/03/01";
                                  b.nextProce = "送貨後回訪";
                              }),
                         3);
        bill(plan("2008/02/19", "C906"), 4);
        const char* later[] = {"C013", "C015", "C016", "C017", "C018", "C019", "C020", "C021",
                               "C022", "C023", "C024", "C025", "C026", "C027", "C028", "C029"};
        const char* dates[] = {"2008/02/20", "2008/02/20", "2008/02/21", "2008/02/21", "2008/02/21", "2008/02/22",
                               "2008/02/22", "2008/02/23", "2008/02/25", "2008/02/25", "2008/02/25", "2008/02/25",
                               "2008/02/26", "2008/02/26", "2008/02/26", "2008/02/26"};
        for (int i = 0; i < 16; ++i) {
            BillPlan b = plan(dates[i], later[i]);
            const Customer& cu = cat_.customer(b.cust);
            b.dept = cu.pdDepid.empty() ? "D01" : cu.pdDepid;
            b.stock = b.dept == "D02" ? "03" : stockid_;
            b.paid = i % 3 == 0;
            bill(b, 2 + i % 5);
        }
    }

    void followUps() {
        insertRow(c_, "POSTOSALE", {{"MASTERBILLID", posBill_}, {"SAL_DATE", "2008/02/14"}, {"SAL_NO", "000088"}});
        // Follow-up items older than the bills' (the bill's own the editor wrote), whose texts the
        // list offers.
        const char* phrases[] = {"報價單確認", "收款確認", "新品介紹", "送貨後回訪"};
        for (int i = 0; i < 4; ++i)
            insertRow(c_, "CUST_SRVINFO",
                      {{"SOURCE_ID", "CS20080" + std::to_string(110 + i)},
                       {"SOURCE_FLAG", "客服"},
                       {"CR_DATE", "2008/01/1" + std::to_string(i)},
                       {"CUST_ID", "C00" + std::to_string(i + 1)},
                       {"NEXT_DATE", "2008/02/2" + std::to_string(i)},
                       {"NEXT_PROCE", phrases[i]},
                       {"SALES_ID", "E001"},
                       {"STATE", ""},
                       {"CHG_DATE", "2008/01/10"},
                       {"CR_TIME", "970110090000-00"}});
    }

    void earlierHistory() {
        // Earlier prices for the customers priced by their history.
        Rng rng(31122007);
        for (const Customer& cu : cat_.customers) {
            if (cu.pricingRule() != PricingRule::CustomerHistory) continue;
            for (int i = 0; i < 15; ++i) {
                const Product* p = goods_[static_cast<size_t>(rng.between(0, static_cast<int>(goods_.size()) - 1))];
                const std::string date =
                    "2007/1" + std::to_string(rng.between(0, 2)) + "/" + digits(rng.between(1, 28), 2);
                historyRow({cu.id, p->id, p->id, whole(p->price * 0.93), 100, p->salePrice, date});
            }
        }
        // A multi-pack sale barcode in the history of a customer.
        for (const SaleBarcode& s : cat_.saleBarcodes) {
            if (s.packQty <= 1) continue;
            historyRow({"C002", s.prodId, s.barcode, whole(s.price / s.packQty), 100,
                        cat_.product(s.prodId).salePrice, "2007/12/20"});
            break;
        }
    }

    void history() {
        // The saved bills' lines as the editor stored them.
        std::vector<HistoryRow> sold;
        for (auto q = c_.query("SELECT CUST_ID, PROD_ID, TEMPPRODID, U_PRICE, U_DIS, SALE_PRICE, BILL_DATE"
                               " FROM SAL_SUB ORDER BY BILL_DATE, MASTERBILLID, KEYINTIME");
             !q->eof(); q->next())
            sold.push_back({q->text(0), q->text(1), q->text(2), q->value(3).toNumberOr(0), q->value(4).toNumberOr(100),
                            q->value(5).toNumberOr(0), q->text(6)});
        for (const HistoryRow& h : sold) historyRow(h);
    }

    struct HistoryRow {
        std::string cust, prod, temp;
        double uPrice, uDis, salePrice;
        std::string date;
    };

    void historyRow(const HistoryRow& h) {
        insertRow(c_, "STORY_SAL",
                  {{"CUST_ID", h.cust},
                   {"PROD_ID", h.prod},
                   {"TEMPPRODID", h.temp},
                   {"U_PRICE", h.uPrice},
                   {"U_DIS", h.uDis},
                   {"SALE_PRICE", h.salePrice},
                   {"BILL_DATE", h.date},
                   {"CHG_DATE", h.date}});
    }

    void accounting() {
        // A voucher posted from a sales bill, and one from elsewhere.
        const SavedBill& v = saved_.at(vouchered_);
        insertRow(c_, "ACC_MAIN",
                  {{"MASTERBILLID", "V200801210001"},
                   {"BILL_DATE", v.date},
                   {"SOURCE_ID", v.id},
                   {"SOURCE_FLAG", "G"},
                   {"REMARK", "銷貨 " + v.id},
                   {"DEP_NO", "200"},
                   {"CHG_DATE", "2008/01/21"},
                   {"CHG_USER", "E005"}});
        insertRow(c_, "ACC_MAST",
                  {{"MASTERBILLID", "V200801210001"},
                   {"ITEM_NO", 1},
                   {"ACC_NO", "1123"},
                   {"D_AMT", v.total},
                   {"C_AMT", 0.0},
                   {"REMARK", "應收帳款"}});
        insertRow(c_, "ACC_MAST",
                  {{"MASTERBILLID", "V200801210001"},
                   {"ITEM_NO", 2},
                   {"ACC_NO", "4111"},
                   {"D_AMT", 0.0},
                   {"C_AMT", v.total},
                   {"REMARK", "銷貨收入"}});
        insertRow(c_, "ACC_MAIN",
                  {{"MASTERBILLID", "V200801310001"},
                   {"BILL_DATE", "2008/01/31"},
                   {"SOURCE_ID", "R200801310001"},
                   {"SOURCE_FLAG", "R"},
                   {"REMARK", "收款"},
                   {"DEP_NO", "100"},
                   {"CHG_DATE", "2008/01/31"},
                   {"CHG_USER", "E005"}});

        // Receipts: one settles a bill, one line settles nothing (amount 0), one is a return's.
        const SavedBill& s = saved_.at(settled_);
        insertRow(c_, "REC_MASTER",
                  {{"MASTERBILLID", "R200801310001"},
                   {"BILL_DATE", "2008/01/31"},
                   {"CUST_ID", s.cust},
                   {"TOT_PATCH", s.total},
                   {"CHG_DATE", "2008/01/31"}});
        insertRow(c_, "REC_SUB",
                  {{"MASTERBILLID", "R200801310001"}, {"TRAN_BILLID", s.id}, {"FLAG", "銷貨"}, {"PATCH_AMT", s.total}});
        insertRow(
            c_, "REC_SUB",
            {{"MASTERBILLID", "R200801310001"}, {"TRAN_BILLID", zeroPatch_}, {"FLAG", "銷貨"}, {"PATCH_AMT", 0.0}});
        insertRow(
            c_, "REC_SUB",
            {{"MASTERBILLID", "R200801310001"}, {"TRAN_BILLID", overdue_}, {"FLAG", "銷退"}, {"PATCH_AMT", 150.0}});
        const SavedBill& pj = saved_.at(project_);
        insertRow(c_, "REC_MASTER",
                  {{"MASTERBILLID", "R200802150001"},
                   {"BILL_DATE", "2008/02/15"},
                   {"CUST_ID", pj.cust},
                   {"PROJ_ID", "PJ001"},
                   {"TOT_PATCH", 20000.0},
                   {"CHG_DATE", "2008/02/15"}});
    }

    db::Connection& c_;
    const Catalog& cat_;
    std::string dir_, storeid_, stockid_;
    std::unique_ptr<BillDesk> desk_;
    std::vector<std::pair<std::string, BillPlan>> stamps_;
    std::vector<const Product*> goods_;
    Rng rng_{27022008};
    KeyClock keys_, billKeys_;
    bool planning_ = false;
    std::vector<BillPlan> plans_;
    size_t saving_ = 0;
    std::map<std::string, SavedBill> saved_;
    std::string overdue_, approved_, project_, vouchered_, settled_, zeroPatch_, posBill_, followUp_;
};

}  // namespace

void loadDemoDocuments(db::Connection& c, const Catalog& cat, const std::string& dir, const InitOptions& o) {
    Documents(c, cat, dir, o.storeid, o.stockid.empty() ? "01" : o.stockid).load();
}

}  // namespace morvel::demo
