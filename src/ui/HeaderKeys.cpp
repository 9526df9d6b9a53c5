#include "ui/HeaderKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include "entry/ControlNames.h"

namespace morvel::ui {
namespace {

/// The header controls that follow the rule: the bill date (both boxes), number, customer,
/// warehouse, salesperson, ship-to, delivery number, invoice number and date, source, project,
/// voucher number, business number, driver and entry clerk.
const char* const kHeaderControls[] = {
    ctl::BillDateBox,
    "CDS_SaleMaster.MASTERBILLID",
    "CDS_SaleMaster.CUST_ID",
    "CDS_SaleMaster.CUST_NAME",
    "CDS_SaleMaster.STOCK_ID",
    "CDS_SaleMaster.SALES_ID",
    "CDS_SaleMaster.SALES_NAME",
    "CDS_SaleMaster.REC_MEM",
    "CDS_SaleMaster.REC_PHONE",
    "CDS_SaleMaster.REC_ADD",
    "CDS_SaleMaster.HOME_BILLID",
    "CDS_SaleMaster.INVOICE_NUM",
    "CDS_SaleMaster.SOURCEID",
    "CDS_SaleMaster.PROJ_ID",
    ctl::ProjName,
    "CDS_SaleMaster.SECBILLID",
    "CDS_SaleMaster.BUSINESS_NUM",
    "CDS_SaleMaster.CARTER_ID",
    "CDS_SaleMaster.CHG_USER",
    ctl::BillDate,
    "CDS_SaleMaster.INVOICE_DATE",
};

bool takesTabFocus(const QWidget* w) {
    return w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

void moveFocus(QWidget* from, bool forward) {
    QWidget* w = from;
    do {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    } while (w != from && !takesTabFocus(w));
    if (w != from) w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

class HeaderKeyRule : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (!enter && key != Qt::Key_Escape) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !w->hasFocus()) return false;
        moveFocus(w, enter);
        // The key is passed on: the control still sees it (a line edit commits on Enter).
        return false;
    }
};

}  // namespace

void installHeaderKeyRule(QWidget* root) {
    auto* rule = new HeaderKeyRule(root);
    for (const char* name : kHeaderControls) {
        auto* w = root->findChild<QWidget*>(QString::fromLatin1(name));
        if (!w) continue;
        w->installEventFilter(rule);
        for (QWidget* child : w->findChildren<QWidget*>()) child->installEventFilter(rule);
    }
}

}  // namespace morvel::ui
