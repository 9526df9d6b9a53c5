/*
 * Shows the running totals of the sale being edited. The strip listens to the master and line
 * record sets; each notification ends in schedule(), which queues a single refresh() for the next
 * turn of the event loop. refresh() recalculates the figures from the editor and writes them into
 * the labels, which text() then reads.
 */
#include "ui/TotalsStrip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include "entry/Editor.h"
#include "platform/recordset/DisplayFormat.h"
#include "ui/FlowLayout.h"
#include "ui/Text.h"
#include "views/totals.h"

namespace morvel::ui {

// The labels must exist before the strip starts listening and before the first refresh() fills
// them.
TotalsStrip::TotalsStrip(Editor& editor, QWidget* parent) : QFrame(parent), editor_(editor) {
    setObjectName(QStringLiteral("TotalsStrip"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    auto* row = new FlowLayout(this, 14);
    row->setContentsMargins(6, 2, 6, 2);
    lines_ = addFigure(QStringLiteral("筆數"), QStringLiteral("lines"));
    subtotal_ = addFigure(QStringLiteral("小計"), QStringLiteral("subtotal"));
    tax_ = addFigure(QStringLiteral("稅額"), QStringLiteral("tax"));
    total_ = addFigure(QStringLiteral("總計"), QStringLiteral("total"));
    QFont strong = total_->font();
    strong.setBold(true);
    total_->setFont(strong);
    words_ = addFigure(QStringLiteral("新台幣"), QStringLiteral("words"));
    editor_.CDS_SaleMaster.addListener(this);
    editor_.CDS_SaleSub.addListener(this);
    refresh();
}

// Both record sets hold a pointer to this strip, so it must leave them before it is destroyed.
TotalsStrip::~TotalsStrip() {
    editor_.CDS_SaleMaster.removeListener(this);
    editor_.CDS_SaleSub.removeListener(this);
}

// The layout must already be set on the strip, as the pair is added to it here.
QLabel* TotalsStrip::addFigure(const QString& caption, const QString& name) {
    // A caption stays with its figure when the strip wraps.
    auto* pair = new QWidget(this);
    auto* box = new QHBoxLayout(pair);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(4);
    box->addWidget(new QLabel(caption, pair));
    auto* value = new QLabel(pair);
    value->setObjectName(name);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->addWidget(value);
    layout()->addWidget(pair);
    return value;
}

void TotalsStrip::schedule() {
    if (scheduled_) return;
    scheduled_ = true;
    // Three field changes in one key start one timer and cause one refresh. With the strip as
    // context, a pending call is dropped if the strip is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the refresh, so a change reported during it can queue another.
        scheduled_ = false;
        refresh();
    });
}

void TotalsStrip::refresh() {
    const views::RunningTotals t = views::runningTotals(editor_);
    // The amount is the calculated one; the master's field supplies only its display format.
    auto money = [this](double x, const char* field) {
        const Field& f = editor_.CDS_SaleMaster.field(field);
        return qs(formatForDisplay(Value(x), FieldType::Number, f.displayFormat));
    };
    lines_->setText(QString::number(t.lines));
    subtotal_->setText(money(t.subtotal, "TOTAL_AMT"));
    tax_->setText(money(t.tax, "TOTAL_TAX"));
    total_->setText(money(t.total, "TOTAL_MONEY"));
    words_->setText(qs(t.words) + QStringLiteral("元整"));
}

// These are the texts of the last refresh; a change still waiting in schedule() is not in them
// yet.
QString TotalsStrip::text() const {
    return QStringList{QStringLiteral("筆數"), lines_->text(), QStringLiteral("小計"), subtotal_->text(),
                       QStringLiteral("稅額"), tax_->text(), QStringLiteral("總計"), total_->text(),
                       QStringLiteral("新台幣"), words_->text()}
        .join(QLatin1Char(' '));
}

}  // namespace morvel::ui
