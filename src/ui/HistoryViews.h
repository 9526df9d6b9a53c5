#pragma once
// The Qt side of the trade history: the recent sales grid of the page "歷史資料", the trade history
// window "歷史交易查詢" and the price write-back window "價格回存".
#include <QDialog>
#include <map>
#include <string>

class QTabWidget;
class QTableView;
class QLineEdit;

namespace morvel {
class Editor;
class Window;
}  // namespace morvel

namespace morvel::ui {

class RecordSetModel;

/// Shows the recent sales in `grid` (captions with their sort arrows, widths, title clicks) and
/// tells the editor whether the page `page` of `pages` is in front.
void bindRecentSales(Editor& editor, QTableView* grid, QTabWidget* pages, int page);

/// "歷史交易查詢": the customer and the code on top, the purchases and the sales on two pages.
class TradeHistoryDialog : public QDialog {
    Q_OBJECT
public:
    TradeHistoryDialog(Window& window, QWidget* parent);
    ~TradeHistoryDialog() override;

protected:
    void reject() override;

private:
    Window& window_;
};

/// "價格回存": the line's product and its five prices; Enter and Esc walk the price boxes, leaving
/// the last one asks to write. No close box: the window closes by its buttons.
class PriceWriteBackDialog : public QDialog {
    Q_OBJECT
public:
    PriceWriteBackDialog(Window& window, QWidget* parent);
    ~PriceWriteBackDialog() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void follow(const std::string& name);
    Window& window_;
    std::map<std::string, QWidget*> widgets_;
    bool syncing_ = false;
};

}  // namespace morvel::ui
