#pragma once
// The lookup dialog "資料查詢擷取" (lookup/LookupDialog.h): the shared search layout plus the typed
// query box, title sorting and, for a multi-select use, the grid's row marking.
#include "ui/SearchDialog.h"

class QPlainTextEdit;

namespace morvel {
class Window;
}

namespace morvel::ui {

class LookupDialog : public SearchDialog {
    Q_OBJECT
public:
    /// `window` must be a lookup::LookupDialog.
    LookupDialog(Window& window, QWidget* parent);

protected:
    void gridEnter() override;
    void bindRows() override;
    void controlChanged(const std::string& name) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* memo_ = nullptr;
};

}  // namespace morvel::ui
