#include "ui/HeaderKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <iterator>
#include <vector>

#include "entry/ControlNames.h"

namespace morvel::ui {
namespace {

/// The header panel in reading order of the window map.
const char* const kHeaderStops[] = {
    ctl::BillDate,                      // typed bill date
    "CDS_SaleMaster.MASTERBILLID",      // 單據編號, when it may be typed
    "CDS_SaleMaster.SOURCEID",          // 訂購單號
    "CDS_SaleMaster.CUST_ID",           // 客戶編號
    "CDS_SaleMaster.CUST_NAME",
    "CDS_SaleMaster.STOCK_ID",          // 出貨倉庫
    "CDS_SaleMaster.SALES_ID",          // 業務人員
    "CDS_SaleMaster.SALES_NAME",
    "CDS_SaleMaster.REC_MEM",           // 收貨人
    "CDS_SaleMaster.REC_PHONE",         // 電話
    "CDS_SaleMaster.REC_ADD",           // 收貨地址
    "CDS_SaleMaster.BUSINESS_NUM",      // 統一編號
    "CDS_SaleMaster.SECBILLID",         // 憑證號碼
    "CDS_SaleMaster.INVOICE_CLASS",
    "CDS_SaleMaster.INVOICE_NUM",       // 發票號碼
    "CDS_SaleMaster.INVOICE_DATE",
    "CDS_SaleMaster.HOME_BILLID",       // 宅配單號
    "CDS_SaleMaster.PROJ_ID",           // 專案代號
    ctl::ProjName,
    "CDS_SaleMaster.DEP_NO",            // 部門代號: Enter goes on to the line grid
};

/// The lower panel "基本資料", row by row.
const char* const kLowerStops[] = {
    "CDS_SaleMaster.CHG_USER",  "CDS_SaleMaster.BILLAC_TYPE", "CDS_SaleMaster.TOTAL_AMT",
    "CDS_SaleMaster.TOTAL_MONEY", "CDS_SaleMaster.NOW_REC",  "CDS_SaleMaster.CARTER_ID",
    "CDS_SaleMaster.TOTAL_TAX", "CDS_SaleMaster.TOTAL_DISCOUNT2", "CDS_SaleMaster.ACC_DATE",
    "CDS_SaleMaster.FR_AMT",    "CDS_SaleMaster.TFREE_AMT",   "CDS_SaleMaster.SURPLUS",
};

/// A stop takes typing now: shown, enabled, and not a read-only box.
bool isStop(const QWidget* w) {
    if (!w || !w->isVisible() || !w->isEnabled()) return false;
    // A box bound to a field takes typing only while its field may be written.
    const QVariant bound = w->property("linkEditable");
    if (bound.isValid() && !bound.toBool()) return false;
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return !e->isReadOnly();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return !c->isEditable() || !c->lineEdit()->isReadOnly();
    return false;
}

class Walk : public QObject {
public:
    Walk(QWidget* root, HeaderWalk walk, std::vector<QWidget*> stops, bool header)
        : QObject(root), walk_(std::move(walk)), header_(header) {
        for (QWidget* w : stops) stops_.emplace_back(w);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const int at = indexOf(watched);
        if (at < 0) return false;
        QWidget* w = stops_[static_cast<size_t>(at)];
        if (auto* c = qobject_cast<QComboBox*>(w); c && c->view() && c->view()->isVisible()) return false;
        // The invoice class box: while it is empty, any key goes on to the home-delivery number.
        if (w->objectName() == QLatin1String("CDS_SaleMaster.INVOICE_CLASS")) {
            auto* c = qobject_cast<QComboBox*>(w);
            if (c && c->currentText().isEmpty()) {
                if (QWidget* home = stopNamed("CDS_SaleMaster.HOME_BILLID"); isStop(home)) {
                    home->setFocus(Qt::TabFocusReason);
                    return true;
                }
            }
        }
        const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        const bool escape = key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
        if (!enter && !escape) return false;
        // What was typed is written first; a refusal keeps the operator on the field, as does a
        // request of the editor to put the cursor somewhere else.
        QPointer<QWidget> before = QApplication::focusWidget();
        const int from = (enter && resumeAt_ == w) ? resumeFrom_ : at;
        resumeAt_ = nullptr;
        if (enter && walk_.commit && !walk_.commit()) return true;
        if (QApplication::focusWidget() != before.data()) {
            noteSentBack(at);
            return true;
        }
        QPointer<QWidget> target = move(from, enter ? 1 : -1);
        // Leaving a box may send the cursor elsewhere (the customer box offers the customer's
        // orders in 訂購單號).
        if (QWidget* now = QApplication::focusWidget(); enter && target && now != target.data() && !target->isAncestorOf(now))
            noteSentBack(from);
        return true;
    }

private:
    int indexOf(QObject* o) const {
        for (size_t i = 0; i < stops_.size(); ++i) {
            QWidget* w = stops_[i];
            if (w && (w == o || w->isAncestorOf(qobject_cast<QWidget*>(o)))) return static_cast<int>(i);
        }
        return -1;
    }

    QWidget* stopNamed(const char* name) const {
        for (const auto& w : stops_)
            if (w && w->objectName() == QLatin1String(name)) return w;
        return nullptr;
    }

    /// Puts the cursor on the next stop from `from` in direction `step`; the stop it went to.
    QWidget* move(int from, int step) {
        for (int i = from + step; i >= 0 && i < static_cast<int>(stops_.size()); i += step) {
            QWidget* w = stops_[static_cast<size_t>(i)];
            if (!isStop(w)) continue;
            w->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return w;
        }
        if (step > 0 && header_ && walk_.toGrid) walk_.toGrid();
        return nullptr;
    }

    /// The editor sent the cursor back to an earlier box while the operator walked on from stop
    /// `left`: Enter there goes on from `left`, so the walk never circles.
    void noteSentBack(int left) {
        const int landed = indexOf(QApplication::focusWidget());
        if (landed < 0 || landed >= left) return;
        resumeAt_ = stops_[static_cast<size_t>(landed)];
        resumeFrom_ = left;
    }

    HeaderWalk walk_;
    bool header_;
    QPointer<QWidget> resumeAt_;
    int resumeFrom_ = -1;
    std::vector<QPointer<QWidget>> stops_;
};

void install(QWidget* root, const HeaderWalk& walk, const char* const* names, size_t count, bool header) {
    std::vector<QWidget*> stops;
    for (size_t i = 0; i < count; ++i)
        if (auto* w = root->findChild<QWidget*>(QString::fromLatin1(names[i]))) stops.push_back(w);
    auto* rule = new Walk(root, walk, stops, header);
    for (QWidget* w : stops) {
        w->installEventFilter(rule);
        for (QWidget* child : w->findChildren<QWidget*>()) child->installEventFilter(rule);
    }
}

}  // namespace

const char* const* headerStops(int& count) {
    count = static_cast<int>(std::size(kHeaderStops));
    return kHeaderStops;
}

void installHeaderKeyRule(QWidget* root, HeaderWalk walk) {
    install(root, walk, kHeaderStops, std::size(kHeaderStops), true);
    install(root, walk, kLowerStops, std::size(kLowerStops), false);
}

}  // namespace morvel::ui
