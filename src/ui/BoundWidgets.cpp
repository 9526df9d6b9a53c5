// The window's widgets bound to a field of a record set or to a named control: each box is made,
// named and linked in one place, so that a page only lays them out.
#include "ui/BoundWidgets.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>
#include <functional>

#include "entry/Editor.h"
#include "header/fields.h"
#include "ui/ControlLinks.h"
#include "ui/DataLinks.h"
#include "ui/EditorWindow.h"
#include "ui/Text.h"

namespace morvel::ui {

QHBoxLayout* newRow() {
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

// The extra "W" is slack for letters wider than digits. With a "0" of 8 pixels and a "W" of 12,
// ten characters give 80 + 12 + 12 = 104 pixels, or 122 for a drop-down.
int codeWidth(const QFontMetrics& fm, int chars, bool dropDown) {
    return fm.horizontalAdvance(QString(chars, QLatin1Char('0'))) + fm.horizontalAdvance(QLatin1Char('W')) +
           (dropDown ? 30 : 12);
}

namespace {

/// A drop-down that runs a step before its list drops down (a list loaded on first use).
class ListCombo : public QComboBox {
public:
    // May stay empty; the list then drops down without a step before it.
    std::function<void()> beforePopup;
    void showPopup() override {
        // Has to come before the base call, so that rows loaded by the step are already there when
        // the popup is laid out.
        if (beforePopup) beforePopup();
        QComboBox::showPopup();
    }
};

// Gives "set.field", the object name shared by the field widgets here, so a widget can be traced
// back to its column.
QString fieldName(const RecordSet& set, const char* field) {
    return qs(set.name()) + QLatin1Char('.') + QString::fromLatin1(field);
}

/// The dates typed as "yyyy/mm/dd" take the window's date mask ("!0000/99/99;1;_"), in a box as wide
/// as a date.
void setDateMask(QLineEdit* e, const QFontMetrics& fm) {
    // In Qt's mask a 9 demands a digit and a 0 merely permits one, so the year must be complete
    // while month and day positions may stay blank. An empty box reads as "//", not as an empty
    // string.
    e->setInputMask(QStringLiteral("9999/00/00;_"));
    e->setFixedWidth(fm.horizontalAdvance(QStringLiteral("0000/00/00")) + 14);
}

}  // namespace

QLabel* EditorWindow::label(const QString& text) {
    auto* l = new QLabel(text);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}


// The width of one full-width character, a unit for sizes that follow the window's font.
int EditorWindow::em() const { return fontMetrics().horizontalAdvance(QStringLiteral("中")); }

QLineEdit* EditorWindow::fieldEdit(RecordSet& set, const char* field, int width) {
    auto* e = new QLineEdit;
    e->setObjectName(fieldName(set, field));
    // A width of 0 or less leaves the size to the layout; the combo and control helpers below
    // treat it the same way.
    if (width > 0) e->setFixedWidth(width);
    links_.push_back(new LineEditLink(editor_, set, field, e));
    return e;
}

// Hands the calendar and menu back through the reference parameters, because each caller connects
// its own action to a picked day and has to close the menu itself.
QToolButton* EditorWindow::calendarButton(QCalendarWidget*& calendar, QMenu*& menu) {
    auto* pick = new QToolButton;
    pick->setText(QStringLiteral("▾"));
    // Without focus of its own, the button leaves the focus in the box being edited when it is
    // clicked.
    pick->setFocusPolicy(Qt::NoFocus);
    pick->setPopupMode(QToolButton::InstantPopup);
    menu = new QMenu(pick);
    calendar = new QCalendarWidget;
    // The action owns the calendar, the menu owns the action and the button owns the menu, so
    // deleting the button removes them all.
    auto* holder = new QWidgetAction(menu);
    holder->setDefaultWidget(calendar);
    menu->addAction(holder);
    pick->setMenu(menu);
    return pick;
}

QLineEdit* EditorWindow::maskedDate(RecordSet& set, const char* field) {
    auto* e = new QLineEdit;
    e->setObjectName(fieldName(set, field));
    setDateMask(e, fontMetrics());
    // The link must be the last one added when this returns: fieldDate fetches it with
    // links_.back().
    links_.push_back(new DateEditLink(editor_, set, field, e));
    return e;
}

QWidget* EditorWindow::fieldDate(RecordSet& set, const char* field, const char* controlName) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    QLineEdit* e = maskedDate(set, field);
    // Taken at once, before another link can be added behind it.
    DataLink* link = links_.back();
    QCalendarWidget* calendar = nullptr;
    QMenu* calendarMenu = nullptr;
    QToolButton* pick = calendarButton(calendar, calendarMenu);
    connect(calendar, &QCalendarWidget::clicked, this, [e, link, calendarMenu](QDate d) {
        // A click inside an embedded calendar does not close the menu by itself. It closes for a
        // read-only box too, where the pick is then dropped.
        calendarMenu->close();
        if (e->isReadOnly()) return;
        e->setText(d.toString(QStringLiteral("yyyy/MM/dd")));
        // setText does not emit textEdited, so the signal is sent by hand to make the pick count
        // as typing; commit then follows at once instead of waiting for the focus to leave.
        emit e->textEdited(e->text());
        link->commit();
    });
    row->addWidget(e);
    row->addWidget(pick);
    // The name is linked to the container, so enabling or hiding the control acts on the edit and
    // its calendar button together.
    if (controlName) controls_->add(controlName, box, ControlLinks::Kind::Bound);
    return box;
}

QPlainTextEdit* EditorWindow::fieldMemo(RecordSet& set, const char* field) {
    auto* m = new QPlainTextEdit;
    m->setObjectName(fieldName(set, field));
    links_.push_back(new MemoLink(editor_, set, field, m));
    return m;
}

QCheckBox* EditorWindow::fieldCheck(RecordSet& set, const char* field, const char* caption) {
    auto* c = new QCheckBox(qs(caption));
    c->setObjectName(fieldName(set, field));
    links_.push_back(new CheckLink(editor_, set, field, c, QStringLiteral("Y"), QStringLiteral("N")));
    return c;
}

// Builds the frame and buttons for both kinds of radio choice. The caller gets the group back
// through the reference and makes the link itself; columns must be at least 1, as it divides the
// position.
QWidget* EditorWindow::radioBox(const char* title, const QStringList& captions, int columns,
                                QButtonGroup*& group) {
    // A named control's choices sit in a titled frame; a field's sit bare beside their label.
    QWidget* box = title ? new QGroupBox(qs(title)) : new QWidget;
    auto* grid = new QGridLayout(box);
    if (title) {
        grid->setContentsMargins(4, 2, 4, 2);
    } else {
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(6);
    }
    grid->setVerticalSpacing(0);
    group = new QButtonGroup(box);
    // ControlLinks finds the group by this very name; with another name, clicks and refreshes of a
    // named radio control would do nothing.
    group->setObjectName(QStringLiteral("group"));
    for (int i = 0; i < captions.size(); ++i) {
        auto* r = new QRadioButton(captions[i]);
        // The id is the caption's position, which ControlLinks stores as the control's index and
        // fieldRadio matches with its list of values.
        group->addButton(r, i);
        // Fills row by row: with 3 columns, the caption at position 4 lands in row 1, column 1.
        grid->addWidget(r, i / columns, i % columns);
    }
    return box;
}

QWidget* EditorWindow::fieldRadio(RecordSet& set, const char* field, const ctl::BoundRadio& radio, int columns) {
    QStringList captions;
    QStringList values;
    // The first null caption ends the list. Captions and values are taken in the same pass, so
    // that position i means the same choice in both.
    for (size_t i = 0; i < radio.captions.size() && radio.captions[i]; ++i) {
        captions << qs(radio.captions[i]);
        values << qs(radio.values[i]);
    }
    QButtonGroup* group = nullptr;
    QWidget* box = radioBox(nullptr, captions, columns, group);
    box->setObjectName(fieldName(set, field));
    links_.push_back(new RadioLink(editor_, set, field, box, group, values));
    return box;
}

QComboBox* EditorWindow::fieldCombo(RecordSet& set, const char* field, const QStringList& items, bool editable,
                                    int width) {
    auto* c = new QComboBox;
    c->setObjectName(fieldName(set, field));
    c->setEditable(editable);
    c->addItems(items);
    if (width > 0) c->setFixedWidth(width);
    links_.push_back(new ComboLink(editor_, set, field, c));
    return c;
}

QLabel* EditorWindow::fieldLabel(RecordSet& set, const char* field) {
    auto* l = new QLabel;
    l->setObjectName(fieldName(set, field));
    links_.push_back(new LabelLink(editor_, set, field, l));
    return l;
}

QLineEdit* EditorWindow::controlEdit(const char* name, int width, bool dateMask) {
    auto* e = new QLineEdit;
    // The date mask sets its own width, so a width passed along with it is ignored.
    if (dateMask) {
        setDateMask(e, fontMetrics());
    } else if (width > 0) {
        e->setFixedWidth(width);
    }
    controls_->add(name, e, ControlLinks::Kind::Text);
    return e;
}

QCheckBox* EditorWindow::controlCheck(const char* name, const char* caption) {
    auto* c = new QCheckBox(qs(caption));
    controls_->add(name, c, ControlLinks::Kind::Check);
    return c;
}

QWidget* EditorWindow::controlRadio(const char* name, const char* title, const QStringList& captions, int columns) {
    QButtonGroup* group = nullptr;
    QWidget* box = radioBox(title, captions, columns, group);
    controls_->add(name, box, ControlLinks::Kind::Radio);
    return box;
}

QComboBox* EditorWindow::controlCombo(const char* name, int width) {
    auto* c = new QComboBox;
    if (width > 0) c->setFixedWidth(width);
    controls_->add(name, c, ControlLinks::Kind::Combo);
    return c;
}

QToolButton* EditorWindow::handlerButton(const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton;
    b->setObjectName(qs(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    // The copy lets the click handler run long after the caller's pointer may have gone.
    const std::string n = name;
    connect(b, &QToolButton::clicked, this, [this, n] { runHandler(n); });
    handlerButtons_.emplace_back(n, b);
    return b;
}

void EditorWindow::onDoubleClick(QWidget* widget, const char* name) {
    // The name travels on the widget as a dynamic property, so the window can serve many widgets
    // with one event filter.
    widget->setProperty("doubleClickHandler", qs(name));
    widget->installEventFilter(this);
}

void EditorWindow::pressOnDoubleClick(QWidget* widget, ActionId id) {
    widget->setProperty("doubleClickAction", static_cast<int>(id));
    // Installing the same filter again on a widget only moves it to the front, so a widget may go
    // through both of these functions without seeing events twice.
    widget->installEventFilter(this);
}

QToolButton* EditorWindow::controlDatePicker(const char* name) {
    QCalendarWidget* calendar = nullptr;
    QMenu* calendarMenu = nullptr;
    QToolButton* pick = calendarButton(calendar, calendarMenu);
    pick->setObjectName(qs(name));
    const std::string n = name;
    // The calendar is set each time the menu opens, since the control's text may have changed
    // meanwhile. Text that is not a valid date leaves the earlier selection.
    connect(calendarMenu, &QMenu::aboutToShow, this, [this, n, calendar] {
        const QDate d = QDate::fromString(qs(editor_.controls.at(n).text), QStringLiteral("yyyy/MM/dd"));
        if (d.isValid()) calendar->setSelectedDate(d);
    });
    connect(calendar, &QCalendarWidget::clicked, this, [this, n, calendarMenu](QDate d) {
        calendarMenu->close();
        // Stored before the handler runs, so the handler already sees the picked date.
        editor_.controls.at(n).text = ss(d.toString(QStringLiteral("yyyy/MM/dd")));
        runHandler(n);
    });
    handlerButtons_.emplace_back(n, pick);
    return pick;
}

// The list of columns must not be empty, or at(0) throws. The first two go to the link's
// constructor and the rest are added one by one: of four columns, the loop adds positions 2 and 3.
QComboBox* EditorWindow::lookupBox(RecordSet& set, const char* field, RecordSet& list,
                                   const std::vector<std::pair<const char*, int>>& columns, int width) {
    auto* c = new ListCombo;
    c->setObjectName(fieldName(set, field));
    c->setEditable(true);
    if (width > 0) c->setFixedWidth(width);
    auto* link = new LookupComboLink(editor_, set, field, c, list, columns.at(0).first,
                                     columns.size() > 1 ? columns[1].first : "");
    for (size_t i = 2; i < columns.size(); ++i) link->addListColumn(columns[i].first);
    links_.push_back(link);
    // Column widths from the list's character counts: fixed, so a long list is not measured row by
    // row, and the list wider than the box so the names can be read.
    if (auto* view = qobject_cast<QTableView*>(c->view())) {
        const int ch = fontMetrics().averageCharWidth() + 1;
        int total = 0;
        view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        for (size_t i = 0; i < columns.size(); ++i) {
            // Narrow columns count as at least 3 characters. With a character step of 8 pixels, a
            // column of 10 gets 88 pixels and one of 2 gets 32.
            const int w = std::max(3, columns[i].second) * ch + 8;
            view->setColumnWidth(static_cast<int>(i), w);
            total += w;
        }
        // The scroll bar's width is added so that it does not cover the last column.
        view->setMinimumWidth(total + view->verticalScrollBar()->sizeHint().width() + 4);
    }
    // The list is held by reference and must outlive the box. The load goes through editor_.run
    // instead of being called directly from the popup.
    c->beforePopup = [this, &list] { editor_.run([this, &list] { header::openList(editor_, list); }); };
    return c;
}

}  // namespace morvel::ui
