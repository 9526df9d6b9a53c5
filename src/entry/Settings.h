#pragma once
// The editor settings, read once at creation from Quorvan.ini, Quorvan.dat, the operator's EMPLOYEE
// row and Bill.ini. Every other folder reads them by these names.
#include <string>

namespace morvel {

struct Settings {
    // Quorvan.ini [privite]
    std::string userid;
    std::string storeid;
    std::string stockid;   // after the EMPLOYEE override
    std::string PD_DEPID;  // after the EMPLOYEE override
    // Quorvan.dat
    int CUST_SHARED = 0;
    int SAL_CACUFREE = 0;
    int BOX_SHOW = 0;
    int LOWER_QTY = 0;
    int LOWER_SQTY = 0;
    int LOWER_COST = 0;
    int SAL_ECOST_WARM = 0;
    int PROD_CODE = 0;
    int TOTAL_KINDS = 0;
    int COST_KIND = 0;
    int SAL_ED_HEAD = 0;
    double TAX_SAL = 0;
    int QTY_DOT = 0;
    int PRICE_DOT = 0;
    int TOTAL_DOT = 0;
    int TAX_DOT = 0;
    std::string DEP_NO;  // after the EMPLOYEE override
    std::string ACC_LINK;
    int SAL_ID = 0;
    int Sal_Acc_Chk = 0;
    int SBKS_PERS_WORM = 0;
    int AUTO_DEL_BUY = 1;
    int ITEMCOUNT_SHOW = 1;
    int SALCHKUD = 0;
    std::string SAL_WORD;
    std::string ACC_SALIN;
};

/// Bill.ini [FormMorvel]: the interface preferences, following the controls while the editor is open.
struct Preferences {
    int PID_CLASS = 0;   // 0 商品編號, 1 第二代碼, 2 國際條碼, 3 不分碼
    int VIEW_MODE = 0;   // 0 一般, 1 生鮮
    bool acc_check = false;
    bool title_check = false;
    bool post_insert = false;
    int SUBGRID_INDEX = -1;  // -1: the last grid column
};

}  // namespace morvel
