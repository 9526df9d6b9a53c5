#pragma once
// The totals strip directly under the line grid: the number of lines, 小計, 稅額, 總計 and the total
// in words, following every change of a line as it is typed. It wraps onto a second row on a narrow
// window rather than cut a figure.
#include <QFrame>

#include "platform/recordset/RecordSet.h"

class QLabel;

namespace morvel {
class Editor;

namespace ui {

class TotalsStrip : public QFrame, public RecordSetListener {
    Q_OBJECT
public:
    explicit TotalsStrip(Editor& editor, QWidget* parent = nullptr);
    ~TotalsStrip() override;

    /// Reads the figures now.
    void refresh();
    /// The strip's texts in reading order, separated by blanks.
    QString text() const;

    void stateChanged(RecordSet&) override { schedule(); }
    void dataChanged(RecordSet&, Field*) override { schedule(); }
    void layoutChanged(RecordSet&) override { schedule(); }

private:
    /// Many fields change in one key; the strip is read once when the key is done.
    void schedule();
    QLabel* addFigure(const QString& caption, const QString& name);

    Editor& editor_;
    QLabel* lines_;
    QLabel* subtotal_;
    QLabel* tax_;
    QLabel* total_;
    QLabel* words_;
    bool scheduled_ = false;
};

}  // namespace ui
}  // namespace morvel
