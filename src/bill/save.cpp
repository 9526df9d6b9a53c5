#include "bill/save.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "bill/BillState.h"
#include "platform/db/WriteTransaction.h"
#include "bill/guards.h"
#include "bill/messages.h"
#include "platform/text.h"
#include "entry/ControlNames.h"
#include "entry/Editor.h"

namespace morvel::bill {

const char* const kHeaderColumns[56] = {
    "MASTERBILLID", "BILL_DATE", "SALES_ID", "SALES_NAME", "CUST_ID", "CUST_NAME", "SOURCEID",
    "SOURCE_DATE", "TOTAL_AMT", "TOTAL_TAX", "TOTAL_MONEY", "NOW_REC", "TOTAL_DISCOUNT", "SURPLUS",
    "RECED_AMT", "STORE_ID", "STOCK_ID", "STOCK_NAME", "FLAG", "TAX_KIND", "FR_FLAG", "NOTE",
    "PRICE_FLAG", "REC_MEM", "REC_ADD", "REC_PHONE", "INVOICE_NUM", "CHG_DATE", "CHG_USER",
    "HOME_BILLID", "U_DIS", "ACC_DATE", "INVOICE_CLASS", "PROJ_ID", "DEP_NO", "TOTAL_DISCOUNT2",
    "NEXT_DATE", "NEXT_PROCE", "CUST_IDAC", "BILLAC_TYPE", "TRNIN_FLAG", "TFREE_AMT", "SECBILLID",
    "TB_AMT", "AGREE", "SEND_YN", "INVOICE_DATE", "THEA_AMT", "PD_DEPID", "SAL_DATE", "SAL_NO",
    "CARTER_ID", "FR_AMT", "CMONEY", "BUSINESS_NUM", "ACC_SALIN"};

const char* const kLineColumns[62] = {
    "MASTERBILLID", "KEYINTIME", "PROD_ID", "PROD_NAME", "PROD_SCALE", "QTY", "UNITNAME", "U_PRICE",
    "AMT", "BILL_DATE", "STORE_ID", "STOCK_ID", "PROD_BARCODE", "SOURCEID", "TEMPPRODID", "V_QTY",
    "V_UNIT", "V_PRICE", "PACK1_QTY", "PACK1_NAME", "PACK2_QTY", "PACK2_NAME", "STOCK_QTY",
    "PD_ITEMID", "ORDER_QTY", "ORDER_UNIT", "DISCOUNT", "REMARK", "SALE_PRICE", "CUST_ID", "FLAG",
    "CHG_DATE", "CHG_USER", "AVG_COST", "PACK_QTY", "STD_COST", "B_PRICE", "U_DIS", "MS", "ACC_DATE",
    "GIVE_QTY", "V_GIVE_QTY", "PSALE_PRICE", "FREE_TAX", "FREE_AMT", "TAX_KIND", "V_NAME", "B_AMT",
    "BOX_QTY", "BOX_PACKQTY", "FR_SYN", "HEA_TAX", "HEA_AMT", "PD_DEPID", "TAX_PLUS", "DIS1_MILUS",
    "DIS2_MILUS", "PACK_REMARK", "TAMT", "ITEM_COUNT", "ITEM_UNIT", "PD_SERIAL_NO"};

const char* const kHeaderCopyColumns[57] = {
    "MASTERBILLID", "BILL_DATE", "SALES_ID", "SALES_NAME", "CUST_ID", "CUST_NAME", "SOURCEID",
    "SOURCE_DATE", "TOTAL_AMT", "TOTAL_TAX", "TOTAL_MONEY", "NOW_REC", "TOTAL_DISCOUNT", "SURPLUS",
    "RECED_AMT", "STORE_ID", "STOCK_ID", "STOCK_NAME", "FLAG", "TAX_KIND", "FR_FLAG", "NOTE",
    "PRICE_FLAG", "REC_MEM", "REC_ADD", "REC_PHONE", "INVOICE_NUM", "CHG_DATE", "CHG_USER",
    "HOME_BILLID", "U_DIS", "ACC_DATE", "INVOICE_CLASS", "PROJ_ID", "TRNIN_FLAG", "TOTAL_DISCOUNT2",
    "DEP_NO", "NEXT_DATE", "NEXT_PROCE", "CUST_IDAC", "BILLAC_TYPE", "TFREE_AMT", "SECBILLID", "TB_AMT",
    "SOURCE_TYPE", "AGREE", "SEND_YN", "INVOICE_DATE", "UPLOAD", "THEA_AMT", "PD_DEPID", "SAL_DATE",
    "SAL_NO", "CARTER_ID", "BILL_KIND", "FR_AMT", "MEMBER_ID"};

const char* const kLineCopyColumns[68] = {
    "MASTERBILLID", "KEYINTIME", "PROD_ID", "PROD_NAME", "PROD_SCALE", "QTY", "UNITNAME", "U_PRICE",
    "AMT", "BILL_DATE", "STORE_ID", "STOCK_ID", "PROD_BARCODE", "SOURCEID", "TEMPPRODID", "V_QTY",
    "V_UNIT", "V_PRICE", "PACK1_QTY", "PACK1_NAME", "PACK2_QTY", "PACK2_NAME", "STOCK_QTY",
    "PD_ITEMID", "ORDER_QTY", "ORDER_UNIT", "DISCOUNT", "REMARK", "SALE_PRICE", "CUST_ID", "FLAG",
    "CHG_DATE", "CHG_USER", "AVG_COST", "AVG_PROFIT", "STD_COST", "STD_PROFIT", "PACK_QTY", "MS",
    "B_PRICE", "U_DIS", "ACC_DATE", "GIVE_QTY", "V_GIVE_QTY", "PSALE_PRICE", "PUT_ID", "FREE_TAX",
    "FREE_AMT", "TAX_KIND", "V_NAME", "B_AMT", "PD_SERNO", "TAX_PLUS", "DIS1_MILUS", "DIS2_MILUS",
    "BOX_QTY", "BOX_PACKQTY", "FR_SYN", "HEA_TAX", "HEA_AMT", "PD_DEPID", "PACK_REMARK", "TAMT",
    "CARTER_ID", "ITEM_COUNT", "ITEM_UNIT", "BILL_KIND", "PD_SERIAL_NO"};

namespace {

/// A save refused for a reason the operator must hear in its own words.
struct SaveRefused {
    const char* text;
};

template <size_t N>
std::string insertSql(const char* table, const char* const (&cols)[N]) {
    std::string names, params;
    for (size_t i = 0; i < N; ++i) {
        if (i) {
            names += ",";
            params += ",";
        }
        names += cols[i];
        params += std::string(":") + cols[i];
    }
    return std::string("INSERT INTO ") + table + " (" + names + ") VALUES (" + params + ")";
}

double numberOr(const Value& v, double fallback) {
    if (v.isNull()) return fallback;
    return v.toNumberOr(fallback);
}

// The field's value as the statement binds it: texts as text (empty for none), numbers as they are.
Value bound(const Field& f) {
    if (f.type() == FieldType::Text) return Value(f.text());
    return f.value();
}

std::string storedAccDate(Editor& editor, const Field& f) {
    try {
        return readTypedDate(f.text());
    } catch (const ConversionError&) {
        return editor.clock.today();
    }
}

db::Params headerParams(Editor& editor, const std::string& accDate) {
    const HeaderFields& h = headerFields(editor);
    db::Params p;
    p.reserve(h.saveColumns.size());
    for (size_t i = 0; i < h.saveColumns.size(); ++i) {
        const Field* f = h.saveColumns[i];
        Value v = bound(*f);
        if (f == &h.U_DIS)
            v = numberOr(f->value(), 100);
        else if (f == &h.ACC_DATE)
            v = accDate;
        else if (f == &h.CUST_IDAC && f->text().empty())
            v = h.CUST_ID.text();
        else if (f == &h.TFREE_AMT || f == &h.TB_AMT || f == &h.THEA_AMT || f == &h.FR_AMT)
            v = numberOr(f->value(), 0);
        p.emplace_back(kHeaderColumns[i], std::move(v));
    }
    return p;
}

// How a line column takes its value.
enum class LineRule { AsIs, FromHeader, AccDate, HundredIfNotNumber, OneIfEmpty, NameIfEmpty, ZeroIfEmpty };

LineRule lineRule(const std::string& c) {
    static const char* const zeroWhenEmpty[] = {
        "SALE_PRICE", "AVG_COST", "PACK_QTY", "STD_COST", "B_PRICE", "GIVE_QTY", "V_GIVE_QTY",
        "PSALE_PRICE", "FREE_TAX", "HEA_TAX", "HEA_AMT", "FREE_AMT", "B_AMT", "BOX_QTY", "TAX_PLUS",
        "DIS1_MILUS", "DIS2_MILUS", "TAMT", "ITEM_COUNT", "ORDER_QTY"};
    if (c == "MASTERBILLID" || c == "BILL_DATE" || c == "CUST_ID" || c == "FLAG") return LineRule::FromHeader;
    if (c == "ACC_DATE") return LineRule::AccDate;
    if (c == "U_DIS") return LineRule::HundredIfNotNumber;
    if (c == "BOX_PACKQTY") return LineRule::OneIfEmpty;
    if (c == "V_NAME") return LineRule::NameIfEmpty;
    for (const char* z : zeroWhenEmpty)
        if (c == z) return LineRule::ZeroIfEmpty;
    return LineRule::AsIs;
}

/// The line columns with their fields, found once per save; values common to every line (the
/// header's and the accounting date) ready to bind.
struct LineColumns {
    struct Column {
        std::string name;
        LineRule rule;
        int field;
        bool text;
        Value common;  // FromHeader, AccDate
    };
    std::vector<Column> columns;
    int prodName = -1;

    LineColumns(Editor& editor, const std::string& accDate) {
        auto& m = editor.CDS_SaleMaster;
        auto& s = editor.CDS_SaleSub;
        columns.reserve(std::size(kLineColumns));
        for (const char* col : kLineColumns) {
            const Field& f = s.field(col);
            Column c{col, lineRule(col), f.index(), f.type() == FieldType::Text, Value()};
            if (c.rule == LineRule::FromHeader) c.common = bound(m.field(col));
            if (c.rule == LineRule::AccDate) c.common = accDate;
            columns.push_back(std::move(c));
        }
        prodName = s.field("PROD_NAME").index();
    }

    // Line values are read by row, so the save moves no cursor and fires no line event.
    db::Params params(const RecordSet& s, int row) const {
        db::Params p;
        p.reserve(columns.size());
        for (const Column& c : columns) {
            Value v;
            switch (c.rule) {
                case LineRule::FromHeader:
                case LineRule::AccDate: v = c.common; break;
                case LineRule::HundredIfNotNumber: v = numberOr(s.valueAt(row, c.field), 100); break;
                case LineRule::OneIfEmpty: v = numberOr(s.valueAt(row, c.field), 1); break;
                case LineRule::ZeroIfEmpty: v = numberOr(s.valueAt(row, c.field), 0); break;
                case LineRule::NameIfEmpty: {
                    const Value raw = s.valueAt(row, c.field);
                    v = raw.toText().empty() ? Value(s.valueAt(row, prodName).toText())
                                             : (c.text ? Value(raw.toText()) : raw);
                    break;
                }
                case LineRule::AsIs: {
                    Value raw = s.valueAt(row, c.field);
                    v = c.text ? Value(raw.toText()) : std::move(raw);
                    break;
                }
            }
            p.emplace_back(c.name, std::move(v));
        }
        return p;
    }
};

// For an edited bill: lock the stored row, then make sure it is the bill the edit began from.
void checkStoredBill(Editor& editor, db::Connection& c, const std::string& billId) {
    if (c.execute("UPDATE SAL_MASTER SET AGREE = AGREE WHERE MASTERBILLID = :MASTERBILLID",
                  {{"MASTERBILLID", billId}}) == 0)
        throw SaveRefused{msg::kDeletedElsewhere};
    if (!editor.shared.batchResave) {
        auto q = c.query("SELECT AGREE FROM SAL_MASTER WHERE MASTERBILLID = :MASTERBILLID",
                         {{"MASTERBILLID", billId}});
        if (!q->eof() && q->text(0) == "Y") throw SaveRefused{msg::kApproved};
    }
    const auto& state = billState(editor);
    if (state.editBillId != billId || storedFingerprint(editor, c, billId).value_or("") != state.editFingerprint)
        throw SaveRefused{msg::kChangedElsewhere};
}

void writeFollowUp(Editor& editor, db::Connection& c, const std::string& billId) {
    auto& m = editor.CDS_SaleMaster;
    const std::string nextDate = trimmed(editor.controls.at(ctl::NextDate).text);
    if (utf8Length(nextDate) != 10 || trimmed(m.field("NEXT_PROCE").text()).empty()) return;
    const std::string flag = m.field("FLAG").text();
    c.execute("DELETE FROM CUST_SRVINFO WHERE SOURCE_ID = :SOURCE_ID AND SOURCE_FLAG = :SOURCE_FLAG",
              {{"SOURCE_ID", billId}, {"SOURCE_FLAG", flag}});
    const DateTime now = editor.clock.now();
    char ms[8];
    std::snprintf(ms, sizeof ms, "%02d", now.millisecond);
    const std::string today = editor.clock.today();
    c.execute(
        "INSERT INTO CUST_SRVINFO (CR_DATE,CUST_ID,NEXT_DATE,NEXT_PROCE,SALES_ID,STATE,SOURCE_ID,SOURCE_FLAG,"
        "CHG_DATE,CR_TIME) VALUES (:CR_DATE,:CUST_ID,:NEXT_DATE,:NEXT_PROCE,:SALES_ID,:STATE,:SOURCE_ID,"
        ":SOURCE_FLAG,:CHG_DATE,:CR_TIME)",
        {{"CR_DATE", today},
         {"CUST_ID", m.field("CUST_ID").text()},
         {"NEXT_DATE", m.field("NEXT_DATE").text()},
         {"NEXT_PROCE", m.field("NEXT_PROCE").text()},
         {"SALES_ID", m.field("SALES_ID").text()},
         {"STATE", ""},
         {"SOURCE_ID", billId},
         {"SOURCE_FLAG", flag},
         {"CHG_DATE", today},
         {"CR_TIME", formatDateTime(now, "yymmddhhnnss") + "-" + ms}});
}

// The documents the bill was made from go with the same commit, so a failed save keeps them.
void deleteSources(Editor& editor, db::Connection& c) {
    auto& m = editor.CDS_SaleMaster;
    const std::string source = m.field("SOURCEID").text();
    if (editor.settings.AUTO_DEL_BUY == 0 && !source.empty() && m.field("TRNIN_FLAG").text() == "0")
        c.execute("DELETE FROM ORDER_MASTER WHERE masterbillid = :SOURCEID", {{"SOURCEID", source}});
    const std::string salDate = m.field("SAL_DATE").text(), salNo = m.field("SAL_NO").text();
    if (salDate.empty() && salNo.empty()) return;
    const db::Params p{{"SAL_DATE", salDate}, {"SAL_NO", salNo}};
    c.execute("DELETE FROM POS_SUBS WHERE SAL_DATE = :SAL_DATE AND SAL_NO = :SAL_NO", p);
    c.execute("DELETE FROM POS_MASTERS WHERE SAL_DATE = :SAL_DATE AND SAL_NO = :SAL_NO", p);
}

// A test hook: holds the open save transaction (after marking a file, when one is named) so that a
// test can kill the process inside it.
void pauseForTests() {
    const char* ms = std::getenv("MORVEL_SAVE_PAUSE_MS");
    if (!ms) return;
    if (const char* mark = std::getenv("MORVEL_SAVE_PAUSE_MARK")) std::ofstream(mark) << "saving\n";
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(ms)));
}

}  // namespace

void saveTransaction(Editor& editor) {
    auto& m = editor.CDS_SaleMaster;
    auto& s = editor.CDS_SaleSub;
    const HeaderFields& h = headerFields(editor);
    editor.shared.lastSavedBillDate = h.BILL_DATE.text();
    if (!s.active() || s.isEmpty()) return;

    const bool isNew = m.state() == DataSetState::Insert;
    const std::string billId = h.MASTERBILLID.text();
    const std::string accDate = storedAccDate(editor, h.ACC_DATE);
    try {
        db::WriteTransaction tx(editor.write());
        auto& c = tx.connection();
        if (auto& check = steps(editor).checkSourcesInSave)
            if (const char* refusal = check(c, billId)) throw SaveRefused{refusal};
        // A new bill's number is fresh; only an edited bill replaces a stored version.
        if (!isNew) {
            checkStoredBill(editor, c, billId);
            c.execute("DELETE FROM SAL_SUB WHERE MASTERBILLID = :MASTERBILLID", {{"MASTERBILLID", billId}});
            c.execute("DELETE FROM SAL_MASTER WHERE MASTERBILLID = :MASTERBILLID", {{"MASTERBILLID", billId}});
        }
        if (auto& release = steps(editor).releaseInvoiceInSave) release(c);
        c.execute(insertSql("SAL_MASTER", kHeaderColumns), headerParams(editor, accDate));

        const std::string lineSql = insertSql("SAL_SUB", kLineColumns);
        const LineColumns lines(editor, accDate);
        const int prod = s.field("PROD_ID").index();
        for (int row = 0; row < s.recordCount(); ++row)
            if (!s.valueAt(row, prod).toText().empty()) c.execute(lineSql, lines.params(s, row));

        writeFollowUp(editor, c, billId);
        deleteSources(editor, c);
        const std::string written = storedFingerprint(editor, c, billId).value_or("");
        pauseForTests();
        tx.commit();
        auto& state = billState(editor);
        state.savedBillId = billId;
        state.savedShown = shownFingerprint(editor);
        state.savedStored = written;
    } catch (const SaveRefused& r) {
        editor.prompter.skinned(r.text);
        throw Abort{};
    } catch (const Abort&) {
        throw;
    } catch (const std::exception&) {
        editor.prompter.skinned(msg::kWriteFailed);
        throw Abort{};
    }
    if (auto& spent = steps(editor).invoiceSpent) spent();
}

}  // namespace morvel::bill
