/*
 * Gives a lookup test a database with known customers and products, an open editor on it, and
 * short helpers that queue what the operator does in a window. SetUp replaces the rows, opens the
 * editor and then attaches the script to its prompter. A test queues its searches, commands and
 * closing answer before it runs a dialog, because the script plays them while the window is open.
 * Afterwards the test can inspect the rows, the texts shown and the lines collected in output.
 */
#pragma once
// An editor on a small catalogue: a few customers and products (some not merchandise), with the
// window queue of the operator script answering the dialogs.
#include <gtest/gtest.h>

#include <filesystem>

#include "entry/WindowScript.h"
#include "lookup/LookupDialog.h"
#include "lookup/ProductPicker.h"
#include "lookup/messages.h"
#include "support/EditorFixture.h"
#include "support/Rows.h"

namespace morvel::test {

class LookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& db = fx.sql();
        db.execute("DELETE FROM CUSTOMER");
        db.execute("DELETE FROM PRODUCT");
        // Two names contain "_" and "%" so that wildcard searches have such characters to meet.
        // The discounts rise from 10 to 50 for the numeric comparisons.
        const char* customers[][3] = {
            {"C001", "大同商行", "10"}, {"C002", "大華公司", "20"}, {"C003", "新興百貨", "30"},
            {"D001", "大同_分店", "40"}, {"D002", "50%折扣行", "50"},
        };
        for (auto& c : customers)
            row(db, "CUSTOMER", {{"CUST_ID", c[0]}, {"CUST_NAME", c[1]}, {"CHRCODE", c[0]}, {"CASH_DISCOUNT", c[2]}});
        // Order of the columns: PROD_ID, PROD_BARCODE, PROD_ID2, PROD_NAME, FLAG.
        const char* products[][5] = {
            {"P001", "4710001", "A1", "紅茶", "商品"}, {"P002", "4710002", "A2", "綠茶", "商品"},
            {"P003", "", "A3", "奶茶", "商品"},         {"P010", "4710010", "B1", "紅茶禮盒", "商品"},
            {"S001", "4719999", "Z9", "運費", "費用"},
        };
        for (auto& p : products) {
            db::Params cols = {{"PROD_ID", p[0]}, {"PROD_ID2", p[2]}, {"PROD_NAME", p[3]}, {"FLAG", p[4]}, {"SALE_PRICE", 10}};
            if (*p[1]) cols.emplace_back("PROD_BARCODE", p[1]);  // without one the barcode stays NULL
            row(db, "PRODUCT", cols);
        }
        fx.open();
        windows.out = [this](const std::string& line) { output.push_back(line); };
        windows.attach(fx.prompter);
    }

    Editor& ed() { return fx.ed(); }
    lookup::LookupSpec customers(std::string section = "CUSTOMER") {
        lookup::LookupSpec s;
        s.TableName = "CUSTOMER";
        s.columns = {{"CUST_ID", "客戶編號"}, {"CUST_NAME", "客戶名稱"}, {"CASH_DISCOUNT", "現金折扣"}};
        s.IniSection = std::move(section);
        s.SqlTail = {"ORDER BY CUST_ID", {}};
        return s;
    }
    void search(const char* column, int mode, const char* text) { windows.queueSearch({column, mode, text, {}}); }
    void choose(const char* key) {
        WindowChoice c;
        c.kind = WindowChoice::Kind::Rows;
        // The key names no column; in the customer dialog the value is matched against CUST_ID.
        c.keys = {{{"", Value(key)}}};
        windows.queueChoice(c);
    }
    void accept() { windows.queueChoice({WindowChoice::Kind::Accept, {}, false}); }
    // A default choice, with no kind set, closes the window as a cancel.
    void cancel() { windows.queueChoice({}); }
    void commands(std::vector<WindowCommand> c) { windows.queueCommands(c); }
    bool saw(const char* text) const { return fx.prompter.sawText(text); }
    /// Every value of a column in the rows the window shows.
    static std::vector<std::string> column(RecordSet& set, const char* name) {
        std::vector<std::string> out;
        // Fetch everything first, so that the count below covers the whole set and not a part of
        // it.
        set.fetchAll();
        for (int r = 0; r < set.recordCount(); ++r) out.push_back(set.valueAt(r, set.field(name).index()).toText());
        return out;
    }

    EditorFixture fx;
    WindowScript windows;
    std::vector<std::string> output;
};

}  // namespace morvel::test
