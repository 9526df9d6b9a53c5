#pragma once
// The sales-bill editor window "銷售單據維護". It shows the Editor's record sets and named controls and
// forwards the operator's input to the Editor: buttons and menu items by their action, shortcuts by key
// name, typed values into fields and controls. It holds no business rule of its own.
#include <QDialog>
#include <QPointer>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "entry/ControlNames.h"
#include "entry/Controls.h"
#include "platform/recordset/RecordSet.h"

class QAbstractButton;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLayout;
class QLabel;
class QLineEdit;
class QCalendarWidget;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class QToolButton;

namespace morvel {
class Editor;

namespace ui {
class ControlLinks;
class DataLink;
class LineGridModel;
class LineGridView;

class EditorWindow : public QDialog {
    Q_OBJECT
public:
    /// The window over an editor whose creation steps have run. The editor must outlive the window.
    explicit EditorWindow(Editor& editor, QWidget* parent = nullptr);
    ~EditorWindow() override;

    Editor& editor() const { return editor_; }

    /// Runs the editor's show steps. False when the operator may not browse: nothing is loaded and
    /// the window has closed.
    bool start();
    /// The close path of the window (the close question while a bill is pending); false when the
    /// operator chose to stay.
    bool closeWindow();
    /// Writes what the operator typed in the control that has the focus (as leaving it would);
    /// false when the editor refused it.
    bool commitFocused();
    /// Puts the operator's cursor where the editor asks ("Ed_BillDate", "CDS_SaleSub.TEMPPRODID").
    void followFocus(const std::string& target);
    /// Re-reads every action's enabling, every named control and the grid's columns.
    void refreshAll();
    /// Forwards a shortcut ("F5", "Ctrl+P") to the editor.
    void pressKey(const QString& key);

    /// The widget of a named control or bound field ("Ed_BillDate", "CDS_SaleMaster.CUST_ID").
    QWidget* findControl(const QString& name) const;
    /// The toolbar button or menu item of an action; of the caption shown on it.
    QAction* actionFor(ActionId id) const;
    QAction* actionFor(const QString& caption) const;
    QTabWidget* mainPages() const { return mainPages_; }
    QTabWidget* lowerPages() const { return lowerPages_; }
    LineGridView* lineGrid() const { return grid_; }
    QLabel* stateLine() const { return stateLine_; }
    QMenu* menu(Menu which) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Building (EditorWindow.cpp: frame, top bar, menus; HeaderPanel.cpp: the header panel;
    // LowerPages.cpp: the lower pages and the other main pages).
    QWidget* buildTopBar();
    QWidget* buildMainPages();
    QWidget* buildBasicPage();
    QLayout* buildStatusRow();
    QWidget* buildHeaderPanel();
    QHBoxLayout* buildBillRow();
    QHBoxLayout* buildCustomerRow();
    QHBoxLayout* buildSalesRows();
    QHBoxLayout* buildDeliveryRow();
    QHBoxLayout* buildInvoiceRow();
    QHBoxLayout* buildProjectRow();
    QPlainTextEdit* buildInfoMemo();
    QWidget* buildLowerPages();
    QWidget* buildBasicDataPage();
    QWidget* buildPreferencesPage();
    QWidget* buildHistoryPage(QTableView*& historyGrid);
    QWidget* buildVoucherPage();
    QWidget* buildFollowUpPage();
    void buildMenus();
    void installShortcuts();
    /// Hands the editor the window's side of its hooks (control changes, closing, focus, menus).
    void installEditorHooks();
    /// Keys that act where the focus is (Ctrl+F1) read the name of the focused control.
    void trackFocusedControl();

    // Widgets bound to fields (BoundWidgets.cpp).
    QLineEdit* fieldEdit(RecordSet& set, const char* field, int width = 0);
    QWidget* fieldDate(RecordSet& set, const char* field, const char* controlName = nullptr);
    /// A box of a date field with the date mask.
    QLineEdit* maskedDate(RecordSet& set, const char* field);
    QPlainTextEdit* fieldMemo(RecordSet& set, const char* field);
    QCheckBox* fieldCheck(RecordSet& set, const char* field, const char* caption);
    /// The radio group of a stored code, its buttons' captions and stored values from `radio`.
    QWidget* fieldRadio(RecordSet& set, const char* field, const ctl::BoundRadio& radio, int columns);
    /// Radio buttons in `columns` columns: in a frame titled `title`, or bare without one.
    QWidget* radioBox(const char* title, const QStringList& captions, int columns, QButtonGroup*& group);
    QComboBox* fieldCombo(RecordSet& set, const char* field, const QStringList& items, bool editable,
                          int width = 0);
    QLabel* fieldLabel(RecordSet& set, const char* field);
    /// A drop-down over a lookup list with the list's columns (field, width in characters), the list
    /// wide enough to read them; a list the editor loads lazily is loaded before it first drops down.
    QComboBox* lookupBox(RecordSet& set, const char* field, RecordSet& list,
                         const std::vector<std::pair<const char*, int>>& columns, int width);
    // Widgets mirroring named controls.
    QLineEdit* controlEdit(const char* name, int width = 0, bool dateMask = false);
    QCheckBox* controlCheck(const char* name, const char* caption);
    QWidget* controlRadio(const char* name, const char* title, const QStringList& captions, int columns);
    QComboBox* controlCombo(const char* name, int width = 0);
    /// A button whose handler is editor.controls.onChange[name]; disabled while there is none.
    QToolButton* handlerButton(const char* name, const QString& text, const QString& hint);
    /// Double-clicks on `widget` run editor.controls.onChange[name].
    void onDoubleClick(QWidget* widget, const char* name);
    /// Double-clicks on `widget` press the editor's action.
    void pressOnDoubleClick(QWidget* widget, ActionId id);
    /// A calendar drop-down: the chosen date ("yyyy/mm/dd") becomes the control's text, then its
    /// onChange handler runs. Disabled while there is no handler.
    QToolButton* controlDatePicker(const char* name);
    /// A small "▾" button whose menu holds a calendar.
    QToolButton* calendarButton(QCalendarWidget*& calendar, QMenu*& menu);
    void fillUnitMenu();
    /// A button or menu item pressing the editor's action, shown with its caption.
    QAction* actionItem(ActionId id, QObject* owner);
    QToolButton* actionButton(ActionId id);
    QLabel* label(const QString& text);
    /// The width of one Chinese character in the window's face: the unit most boxes are measured in.
    int em() const;

    void press(ActionId id);
    void runHandler(const std::string& name);
    void applyWidth();
    void controlChanged(const std::string& name);

    Editor& editor_;
    ControlLinks* controls_;
    std::vector<DataLink*> links_;
    std::vector<std::pair<ActionId, QAction*>> actions_;
    std::vector<std::pair<std::string, QAbstractButton*>> handlerButtons_;
    std::vector<std::pair<Menu, QMenu*>> menus_;
    LineGridModel* gridModel_ = nullptr;
    LineGridView* grid_ = nullptr;
    QTabWidget* mainPages_ = nullptr;
    QTabWidget* lowerPages_ = nullptr;
    QLabel* stateLine_ = nullptr;
    QLabel* savedLabel_ = nullptr;  // beside the state line: the bill just saved
    QWidget* followUpPage_ = nullptr;
    bool closed_ = false;
    bool refreshing_ = false;
};

}  // namespace ui
}  // namespace morvel
