#pragma once
// The product picker "資料查詢擷取(覆選)" (lookup/ProductPicker.h): the shared search layout plus the
// list of collected codes on the right with its count; F3 accepts and Esc cancels anywhere.
#include "ui/SearchDialog.h"

class QLabel;
class QListWidget;

namespace morvel {
class Window;
}

namespace morvel::ui {

class ProductPicker : public SearchDialog {
    Q_OBJECT
public:
    /// `window` must be a lookup::ProductPicker.
    ProductPicker(Window& window, QWidget* parent);

protected:
    void gridEnter() override;
    void bindRows() override;
    void controlChanged(const std::string& name) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListWidget* list_ = nullptr;
    QLabel* count_ = nullptr;
};

}  // namespace morvel::ui
