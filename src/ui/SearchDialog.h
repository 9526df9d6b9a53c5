#pragma once
// The Qt face of the lookup dialog and the product picker (lookup/SearchWindow.h): the search row
// (column list, match mode, text, search and reset), the grid of the rows shown, the navigation
// buttons, the incremental-search box and the accept and cancel buttons. Keyboard first: Enter in
// the column list goes to the grid, Enter in the text box searches, Enter in the grid accepts (the
// picker collects), the grid takes the cursor when asked. Every decision is the window's; this
// class only shows it and forwards the operator's input.
#include <QDialog>
#include <map>
#include <string>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QBoxLayout;

namespace morvel {
class Window;
}
namespace morvel::lookup {
class SearchWindow;
}

namespace morvel::ui {

class RecordSetModel;

class SearchDialog : public QDialog {
    Q_OBJECT
public:
    ~SearchDialog() override;

    QTableView* grid() const { return grid_; }

protected:
    SearchDialog(lookup::SearchWindow& window, QWidget* parent);
    /// Adds a button that runs the window's button of that caption.
    QPushButton* addButton(QBoxLayout* row, const char* caption, const char* hint = nullptr);
    /// Builds the search row, the grid, the navigation row; subclasses add the rest around.
    void build(QBoxLayout* top, QBoxLayout* gridRow);
    /// The grid's columns after the rows shown changed.
    virtual void bindRows();
    /// Enter (or Return) in the grid.
    virtual void gridEnter() = 0;
    /// A control of the window changed: the widget follows.
    virtual void controlChanged(const std::string& name);
    void reject() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void refreshNavigation();
    /// Its size: `width` or, over a narrower window (800 pixels), no wider than the window.
    void fitSize(int width, int height);

    lookup::SearchWindow& window_;
    RecordSetModel* model_ = nullptr;
    QComboBox* column_ = nullptr;
    QButtonGroup* mode_ = nullptr;
    QList<QWidget*> modeButtons_;
    QLineEdit* text_ = nullptr;
    QLineEdit* incremental_ = nullptr;
    QTableView* grid_ = nullptr;
    QBoxLayout* bottom_ = nullptr;  // the navigation row: accept and cancel go at its end
    std::map<std::string, QPushButton*> buttons_;
    bool syncing_ = false;

private:
    // The steps of build(), in its order: the widgets in tab order, then the wiring both ways.
    void buildSearchRow(QBoxLayout* top);
    QWidget* buildModeBox();
    void buildGrid(QBoxLayout* top, QBoxLayout* gridRow);
    void buildNavigationRow(QBoxLayout* top);
    void forwardInput();
    void followWindow();
};

}  // namespace morvel::ui
