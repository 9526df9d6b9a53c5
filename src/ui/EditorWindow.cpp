/*
 * Builds the bill editor's dialog around an Editor and carries the operator's input to it. Toolbar
 * buttons, menu items, shortcuts and double clicks go through press, pressKey or runHandler, which
 * commit the focused box, call the editor and then refresh the enabled states. In the other
 * direction the editor reaches the window through hooks and record set listeners, which the
 * destructor takes off again because the editor lives longer. The builders run in a fixed order,
 * since later ones look up menus and widgets made by earlier ones.
 */
#include "ui/EditorWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "entry/BillFields.h"
#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "entry/GridColumns.h"
#include "entry/Toolbar.h"
#include "entry/messages.h"
#include "transfer/siblings.h"
#include "ui/ControlLinks.h"
#include "ui/DataLinks.h"
#include "ui/FlowLayout.h"
#include "ui/HeaderKeys.h"
#include "ui/LineGrid.h"
#include "ui/Text.h"
#include "ui/TotalsStrip.h"
#include "ui/messages.h"
#include "views/GridKeys.h"
#include "views/info.h"

namespace morvel::ui {

namespace {

/// Keeps the window's buttons in step with the header and the lines.
struct RecordWatch : RecordSetListener {
    // Has to be set before the listener is added to a record set, because the callbacks use it
    // without a null check.
    EditorWindow* window = nullptr;
    // The record sets listened to, kept so that detach removes the listener from exactly those.
    std::vector<RecordSet*> sets;
    void stateChanged(RecordSet&) override { window->refreshAll(); }
    void dataChanged(RecordSet&, Field* f) override {
        // Only a change that names no field refreshes the window; a change to a single field does
        // not recompute the enabled states.
        if (!f) window->refreshAll();
    }
    void layoutChanged(RecordSet&) override { window->refreshAll(); }
    void detach() {
        for (RecordSet* s : sets) s->removeListener(this);
        sets.clear();
    }
};

// Expects the part to exist already: installEditorHooks adds it, and the destructor can rely on
// that.
RecordWatch& watchOf(Editor& e) { return e.part<RecordWatch>(); }

/// The number of the bill just saved, for the status line once "存檔後新增" has begun the next one:
/// noted as the post gives the bill its number, shown after the save.
struct SavedNote {
    std::string number;
    // Empty while no window is attached, which is why the AfterPost hook tests it before calling.
    std::function<void(const std::string&)> show;
};

// Creates the note and its two record set hooks on the first call and returns the same note
// afterwards, so a second window on the same editor does not register the hooks twice.
SavedNote& savedNoteOf(Editor& e) {
    // The part is added with its hooks, so an editor that has it has them.
    if (e.hasPart<SavedNote>()) return e.part<SavedNote>();
    SavedNote& note = e.addPart<SavedNote>();
    Editor* ed = &e;
    // The number is read before the post because the master may already stand on the next, new
    // bill when show runs, and the field would then belong to that bill.
    e.CDS_SaleMaster.on(RecordSet::Event::BeforePost, [ed](RecordSet&) {
        ed->part<SavedNote>().number = billFields(*ed).master.MASTERBILLID.text();
    });
    e.CDS_SaleMaster.on(RecordSet::Event::AfterPost, [ed](RecordSet&) {
        SavedNote& n = ed->part<SavedNote>();
        if (n.show) n.show(n.number);
    });
    return note;
}

// The shortcuts of the toolbar and of the Parts that hang behaviour on keys.
const char* const kShortcuts[] = {"F1", "F2", "F5", "F6", "F7", "F8", "F9",
                                  "Ctrl+P", "Ctrl+Alt+A", "Ctrl+F1", "Ctrl+W"};

}  // namespace

// The order matters. controls_ exists before any builder registers a widget with it, the menus
// come before the top bar that attaches them to its buttons, and the editor hooks follow once the
// grid is there to receive them.
EditorWindow::EditorWindow(Editor& editor, QWidget* parent) : QDialog(parent), editor_(editor) {
    setObjectName(qs(msg::FormName));
    setWindowTitle(qs(msg::FormCaption));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    // A compact face, so that the whole map fits an 800-pixel screen.
    QFont face = font();
    face.setPixelSize(12);
    setFont(face);
    controls_ = new ControlLinks(editor_, this);
    trackFocusedControl();

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 2);
    root->setSpacing(3);
    buildMenus();
    root->addWidget(buildTopBar());
    root->addWidget(buildMainPages(), 1);
    root->addLayout(buildStatusRow());
    installShortcuts();
    installEditorHooks();
    resize(1024, 768);
    updateToolbar(editor_);
    refreshAll();
}

// Keeps editor_.focusedControl at the name of the control holding the cursor. When focus is lost
// altogether, the walk has nothing to start from and the last name stays.
void EditorWindow::trackFocusedControl() {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Focus often sits on an unnamed or internal child, so the walk climbs to the first parent
        // with a name of its own. In a spin box the inner "qt_spinbox_lineedit" is passed over and
        // the spin box's own name is taken.
        for (QWidget* w = now; w && w != this; w = w->parentWidget()) {
            if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))) continue;
            editor_.focusedControl = ss(w->objectName());
            return;
        }
    });
}

QWidget* EditorWindow::buildMainPages() {
    mainPages_ = new QTabWidget(this);
    mainPages_->setObjectName(qs(ctl::MainPages));
    mainPages_->addTab(buildBasicPage(), QStringLiteral("基本模式(&X)"));
    mainPages_->addTab(buildVoucherPage(), QStringLiteral("傳票資料"));
    followUpPage_ = buildFollowUpPage();
    mainPages_->addTab(followUpPage_, QStringLiteral("再洽資料"));
    // Connected after the pages are added, because the first addTab already emits currentChanged.
    connect(mainPages_, &QTabWidget::currentChanged, this, [this](int i) {
        // The follow-up list is read afresh every time its page comes up.
        if (mainPages_->widget(i) == followUpPage_) editor_.run([this] { editor_.refreshFollowUpList(); });
    });
    return mainPages_;
}

QWidget* EditorWindow::buildBasicPage() {
    auto* basic = new QWidget;
    auto* basicLayout = new QVBoxLayout(basic);
    basicLayout->setContentsMargins(2, 2, 2, 2);
    basicLayout->setSpacing(3);
    basicLayout->addWidget(buildHeaderPanel());

    // The model gets a function rather than a flag, so it can ask for the master's editing state
    // as it is at that moment.
    gridModel_ = new LineGridModel(editor_, editor_.CDS_SaleSub, editor_.gridColumns,
                                   [this] { return editor_.CDS_SaleMaster.isEditing(); }, this);
    grid_ = new LineGridView(editor_, gridModel_, basic);
    grid_->setObjectName(QStringLiteral("bsSkinDBGrid1"));
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // Over the unit column the menu offers the product's units; elsewhere the line commands.
        const int column = grid_->columnAt(p.x());
        // Right of the last column columnAt gives -1, which counts as elsewhere and brings up the
        // line menu.
        const bool unit = column == gridcol::V_UNIT;
        if (unit) fillUnitMenu();
        // A scroll area reports this position in viewport coordinates, so it is the viewport, not
        // the grid, that maps it to the screen.
        menu(unit ? Menu::Unit : Menu::Grid)->popup(grid_->viewport()->mapToGlobal(p));
    });
    basicLayout->addWidget(grid_, 1);
    basicLayout->addWidget(new TotalsStrip(editor_, basic));
    basicLayout->addWidget(buildLowerPages());
    return basic;
}

QLayout* EditorWindow::buildStatusRow() {
    stateLine_ = new QLabel(this);
    stateLine_->setFrameShape(QFrame::StyledPanel);
    stateLine_->setFrameShadow(QFrame::Sunken);
    controls_->add(ctl::StateLine, stateLine_, ControlLinks::Kind::Label);
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(3);
    statusRow->addWidget(stateLine_, 1);
    auto* saved = new QLabel(this);
    saved->setObjectName(QStringLiteral("Lbl_SavedBill"));
    saved->setFrameShape(QFrame::StyledPanel);
    saved->setFrameShadow(QFrame::Sunken);
    saved->hide();
    statusRow->addWidget(saved);
    // Only while the next bill is being entered: browsing or editing clears it.
    savedNoteOf(editor_).show = [this, saved](const std::string& number) {
        if (!editor_.prefs.post_insert || editor_.CDS_SaleMaster.state() != DataSetState::Insert) return;
        saved->setText(qs(uimsg::kSavedBill + number));
        saved->show();
    };
    // Kept as a member so that refreshAll can hide the label once the master leaves Insert state.
    savedLabel_ = saved;
    return statusRow;
}

void EditorWindow::installEditorHooks() {
    editor_.controls.changed = [this](const std::string& name) { controlChanged(name); };
    editor_.toolbarHooks.closeWindow = [this] { closeWindow(); };
    // The part stays with the editor when a window goes, so a later window finds it and reuses it.
    RecordWatch& watch = editor_.hasPart<RecordWatch>() ? watchOf(editor_) : editor_.addPart<RecordWatch>();
    watch.window = this;
    for (RecordSet* s : {&editor_.CDS_SaleMaster, &editor_.CDS_SaleSub}) {
        s->addListener(&watch);
        watch.sets.push_back(s);
    }

    installHeaderKeyRule(this, HeaderWalk{[this] { return commitFocused(); },
                                          [this] { grid_->setFocus(Qt::TabFocusReason); }});
    editor_.prompter.focusFollower = [this](const std::string& target) { followFocus(target); };
    views::gridState(editor_).popupMenu = [this](Menu which) {
        if (which == Menu::Unit) fillUnitMenu();
        // Opened from the keyboard the menu stands under the cell; from the mouse, where it is.
        QPoint at = QCursor::pos();
        // The pointer's position decides: outside the grid the menu goes under the current cell,
        // inside it at the pointer. With no current cell the rectangle is empty and the menu lands
        // at the viewport's top left corner.
        if (grid_ && !grid_->rect().contains(grid_->mapFromGlobal(at))) {
            const QRect cell = grid_->visualRect(grid_->currentIndex());
            at = grid_->viewport()->mapToGlobal(cell.bottomLeft());
        }
        // menu returns null for an id that has no menu, and then nothing opens.
        if (QMenu* m = menu(which)) m->popup(at);
    };
}

// The hooks cleared here capture this window, so a call from the editor after destruction would
// reach a dead object.
EditorWindow::~EditorWindow() {
    // The editor outlives the window: stop listening before the widgets go.
    watchOf(editor_).detach();
    watchOf(editor_).window = nullptr;
    editor_.controls.changed = nullptr;
    editor_.toolbarHooks.closeWindow = nullptr;
    editor_.prompter.focusFollower = nullptr;
    savedNoteOf(editor_).show = nullptr;
    views::gridState(editor_).popupMenu = nullptr;
    // The child widgets are deleted only later, by the base class destructor. The links and the
    // grid model let go of the editor's data here, while everything they refer to still exists.
    for (DataLink* l : links_) l->detach();
    if (gridModel_) gridModel_->detach();
}

// ---- life ---------------------------------------------------------------------------------------

bool EditorWindow::start() {
    // If the editor declines to show, the window goes down its normal close path and the caller
    // gets false.
    if (!editor_.show()) {
        closeWindow();
        return false;
    }
    refreshAll();
    applyWidth();
    return true;
}

// Returns true once the window is closed, also on repeated calls, and false when the editor
// refuses, in which case the window stays open. An exception from the editor's close is reported
// and the window closes all the same.
bool EditorWindow::closeWindow() {
    if (closed_) return true;
    commitFocused();
    try {
        if (!editor_.close()) return false;
    } catch (const std::exception& e) {
        // Preferences that cannot be written must not keep the operator in the window.
        editor_.prompter.error(e.what());
    }
    // Set before done, so that a further close event or call from here on is accepted without
    // asking the editor a second time.
    closed_ = true;
    done(QDialog::Rejected);
    return true;
}

// The title bar's close button arrives here and goes through closeWindow as well; ignoring the
// event keeps the window open when the editor refuses.
void EditorWindow::closeEvent(QCloseEvent* event) {
    if (closed_ || closeWindow())
        event->accept();
    else
        event->ignore();
}

// QDialog calls reject on Escape, and the base version would hide the dialog without asking the
// editor.
void EditorWindow::reject() {
    // Escape belongs to the line grid and the boxes; the window closes only through its close path.
}

void EditorWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    applyWidth();
}

void EditorWindow::applyWidth() { views::applyWindowWidth(editor_, width()); }

// ---- forwarding ---------------------------------------------------------------------------------

bool EditorWindow::commitFocused() {
    // Brings text still being typed into the editor before anything reads it. The focused widget
    // is looked for in the grid, then among the data links, then among the named controls. False
    // means that the grid or a link did not take the text; a named control, or no focus at all,
    // yields true.
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return true;
    if (grid_ && grid_->isAncestorOf(focus)) return grid_->commitOpenCell();
    for (DataLink* l : links_) {
        QWidget* w = l->widget();
        // In a composite box the cursor sits in a child, such as the line edit inside an editable
        // combo box, so ancestors count as well.
        if (w && (w == focus || w->isAncestorOf(focus))) return l->commit();
    }
    controls_->commit(focus);
    return true;
}

// Puts the cursor where the editor asks. The target is either a line field, marked by the prefix
// "CDS_SaleSub.", or the name of a control; a name that matches nothing is ignored.
void EditorWindow::followFocus(const std::string& target) {
    static const std::string lines = "CDS_SaleSub.";
    if (target.compare(0, lines.size(), lines) == 0) {
        // The grid's cell editor opens once the action that asked has finished with the lines.
        const std::string field = target.substr(lines.size());
        // The queued call is tied to this window, so Qt drops it if the window is destroyed first.
        // The field name is captured by value because target may be gone by then.
        QMetaObject::invokeMethod(this, [this, field] { if (grid_) grid_->focusCell(field); }, Qt::QueuedConnection);
        return;
    }
    QWidget* w = findControl(qs(target));
    // The typed bill date and the calendar box share one place: the one shown takes the cursor.
    if (target == ctl::BillDate && (!w || !w->isVisibleTo(this)))
        w = findControl(QStringLiteral("CDS_SaleMaster.BILL_DATE"));
    if (!w) return;
    // A container that takes no Tab focus and has no focus proxy cannot hold the cursor usefully,
    // so its first descendant that accepts Tab stands in for it.
    if (!(w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
        for (QWidget* child : w->findChildren<QWidget*>()) {
            if (child->focusPolicy() & Qt::TabFocus) {
                w = child;
                break;
            }
        }
    }
    // A disabled box cannot take focus, so the cursor stays where it was.
    if (!w->isEnabled()) return;
    w->setFocus(Qt::OtherFocusReason);
    // With the whole text selected, the next key typed replaces it.
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
}

// Commit comes first so that the action works on the text just typed, and the refresh comes last
// because the action may have changed what is allowed.
void EditorWindow::press(ActionId id) {
    commitFocused();
    editor_.press(id);
    refreshAll();
}

void EditorWindow::pressKey(const QString& key) {
    commitFocused();
    editor_.key(ss(key));
    refreshAll();
}

void EditorWindow::runHandler(const std::string& name) {
    // A name without a handler ends here, before the focused box is committed.
    const Handler* h = editor_.controls.changeHandler(name);
    if (!h) return;
    commitFocused();
    editor_.run(*h);
    refreshAll();
}

void EditorWindow::refreshAll() {
    // Setting the widgets can set off notifications that ask for another refresh; the flag makes
    // such a nested call return at once.
    if (refreshing_) return;
    refreshing_ = true;
    for (auto& [id, item] : actions_) {
        const auto a = editor_.actions().find(id);
        // An item is usable only if the editor knows the action, has it enabled and visible, and
        // holds code to run for it. An id missing from the editor's actions is therefore greyed.
        item->setEnabled(a != editor_.actions().end() && a->second.enabled && a->second.visible && a->second.run);
    }
    for (auto& [name, button] : handlerButtons_) {
        // The button needs a handler; the control's own enabled flag counts only if a control of
        // that name exists.
        button->setEnabled(editor_.controls.changeHandler(name) &&
                           (!editor_.controls.has(name) || editor_.controls.at(name).enabled));
    }
    controls_->refreshAll();
    if (grid_) grid_->syncColumns();
    if (savedLabel_ && editor_.CDS_SaleMaster.state() != DataSetState::Insert) savedLabel_->hide();
    refreshing_ = false;
}

// Refreshes just the named control. The view mode also changes the grid's columns, and the lower
// pages' index has to be carried to the page widget.
void EditorWindow::controlChanged(const std::string& name) {
    controls_->refresh(name);
    if (name == ctl::ViewMode && grid_) grid_->syncColumns();
    if (name == ctl::LowerPages && lowerPages_) lowerPages_->setCurrentIndex(editor_.controls.at(name).index);
}

// The unit menu's three items: base unit, inner pack, outer pack; named when the menu opens.
void EditorWindow::fillUnitMenu() {
    QMenu* unit = menu(Menu::Unit);
    // Clearing deletes the actions the menu owns together with their connections, so opening the
    // menu repeatedly does not pile up items.
    unit->clear();
    for (const char* item : ctl::unitItems) {
        const ControlState& c = editor_.controls.at(item);
        QAction* a = unit->addAction(qs(c.text));
        a->setObjectName(QString::fromLatin1(item));
        a->setVisible(c.visible);
        a->setEnabled(c.enabled && editor_.controls.changeHandler(item));
        const std::string name = item;
        connect(a, &QAction::triggered, this, [this, name] { runHandler(name); });
    }
}

void EditorWindow::installShortcuts() {
    // F12 from the header or the lower pages: the code cell of the line being entered. A box whose
    // text is refused keeps the cursor.
    auto* toLines = new QShortcut(QKeySequence(Qt::Key_F12), this);
    toLines->setContext(Qt::WindowShortcut);
    connect(toLines, &QShortcut::activated, this, [this] {
        if (commitFocused()) pressKey(QStringLiteral("F12"));
    });
    for (const char* key : kShortcuts) {
        auto* s = new QShortcut(QKeySequence(QString::fromLatin1(key)), this);
        s->setContext(Qt::WindowShortcut);
        const QString name = QString::fromLatin1(key);
        // Shortcuts act even while their button is shown disabled: the editor decides.
        connect(s, &QShortcut::activated, this, [this, name] { pressKey(name); });
    }
    // The bill list from the keyboard, as the toolbar's 首筆, 前筆, 次筆, 末筆 (the same guards).
    const std::pair<const char*, ActionId> moves[] = {
        {"Alt+Home", ActionId::First}, {"Alt+PgUp", ActionId::Prior}, {"Alt+PgDown", ActionId::Next}, {"Alt+End", ActionId::Last}};
    // The init capture id = id is needed because C++ before C++20 does not allow a structured
    // binding to be captured directly.
    for (const auto& [key, id] : moves) {
        auto* s = new QShortcut(QKeySequence(QString::fromLatin1(key)), this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this, id = id] { press(id); });
    }
    // Alt+1, Alt+2, ...: the lower pages in order (基本資料, 介面設定, 歷史資料).
    static_assert(ctl::lowerPageCaptions.size() <= 9, "one digit key per lower page");
    for (int page = 0; page < static_cast<int>(ctl::lowerPageCaptions.size()); ++page) {
        // Qt's digit key codes are consecutive, so page 0 gives Alt+1 and page 2 gives Alt+3;
        // beyond page 8 the sum would leave the digits.
        auto* s = new QShortcut(QKeySequence(Qt::ALT | (Qt::Key_1 + page)), this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this, page] {
            if (lowerPages_) lowerPages_->setCurrentIndex(page);
        });
    }
}

// ---- lookups for callers and tests ------------------------------------------------------------

QWidget* EditorWindow::findControl(const QString& name) const {
    // Controls registered with controls_ win; other widgets are found by object name, and an
    // unknown name gives null.
    if (QWidget* w = controls_->widget(ss(name))) return w;
    return findChild<QWidget*>(name);
}

// An action can have several items, one for each button or menu showing it, and the first one made
// is returned. Since the menus are built before the toolbar, a menu's item comes before the
// button's.
QAction* EditorWindow::actionFor(ActionId id) const {
    for (auto& [itemId, a] : actions_)
        if (itemId == id) return a;
    return nullptr;
}

// The caption must match exactly, including any & that marks an access key.
QAction* EditorWindow::actionFor(const QString& caption) const {
    for (auto& [id, a] : actions_)
        if (qs(actionCaption(id)) == caption) return a;
    return nullptr;
}

QMenu* EditorWindow::menu(Menu which) const {
    for (auto& [id, m] : menus_)
        if (id == which) return m;
    return nullptr;
}

// Serves widgets that have this window as event filter and carry a dynamic property naming what a
// double click does. "doubleClickHandler" holds a control name and is tried first;
// "doubleClickAction" holds an ActionId as an integer. A handled double click returns true and
// does not reach the widget.
bool EditorWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        const QVariant handler = watched->property("doubleClickHandler");
        if (handler.isValid()) {
            runHandler(ss(handler.toString()));
            return true;
        }
        const QVariant action = watched->property("doubleClickAction");
        if (action.isValid()) {
            press(static_cast<ActionId>(action.toInt()));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- top bar and menus --------------------------------------------------------------------------

QAction* EditorWindow::actionItem(ActionId id, QObject* owner) {
    const QString caption = qs(actionCaption(id));
    auto* a = new QAction(caption, owner);
    a->setObjectName(caption);
    connect(a, &QAction::triggered, this, [this, id] { press(id); });
    // Every item made is recorded, also when the id is already there, so refreshAll reaches each
    // copy. The owner passed in deletes the action.
    actions_.emplace_back(id, a);
    return a;
}

QToolButton* EditorWindow::actionButton(ActionId id) {
    auto* b = new QToolButton;
    b->setObjectName(qs(toolbar::buttonName(id)));
    // The button takes its text and enabled state from its default action, so refreshAll only has
    // to set the action.
    b->setDefaultAction(actionItem(id, b));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(false);
    b->setFocusPolicy(Qt::NoFocus);  // a toolbar click leaves the cursor where it was
    return b;
}

void EditorWindow::buildMenus() {
    for (const MenuLayout& layout : menuLayouts) {
        auto* m = new QMenu(this);
        m->setObjectName(qs(layout.objectName));
        for (const MenuEntry& item : layout.items) {
            // An entry without an action id stands for a separator.
            if (item)
                m->addAction(actionItem(*item, m));
            else
                m->addSeparator();
        }
        // The menus have to be listed here before the lookups further down: menu finds them only
        // through menus_, and menuLayouts must contain the other functions and the edit menu.
        menus_.emplace_back(layout.menu, m);
    }
    // A sibling's menu item that the menus above do not place goes at the end of "其他功能".
    QMenu* other = menu(Menu::OtherFunctions);
    for (const transfer::SiblingRow& row : transfer::siblings()) {
        if (!row.menuItem) continue;
        const ActionId id = captionedAction(row.menuItem);
        // actionItem records the id at once, so two siblings sharing one menu item still add it
        // only once.
        if (!actionFor(id)) other->addAction(actionItem(id, other));
    }
    // The standard edit actions work on whichever box has the cursor.
    QMenu* edit = menu(Menu::Edit);
    enum class Op { Cut, Copy, Paste };
    // These actions bypass the editor and are not put in actions_, so refreshAll leaves their
    // enabled state alone.
    auto stdAction = [this, edit](const QString& caption, Op op) {
        auto* a = new QAction(caption, edit);
        a->setObjectName(caption);
        connect(a, &QAction::triggered, this, [op] {
            // The box is looked up when the action fires, not when the menu is built. Anything
            // other than a line edit or a plain text edit is left untouched.
            QWidget* w = QApplication::focusWidget();
            if (auto* l = qobject_cast<QLineEdit*>(w)) {
                if (op == Op::Cut) l->cut();
                if (op == Op::Copy) l->copy();
                if (op == Op::Paste) l->paste();
            } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
                if (op == Op::Cut) m->cut();
                if (op == Op::Copy) m->copy();
                if (op == Op::Paste) m->paste();
            }
        });
        edit->addAction(a);
        addAction(a);
    };
    stdAction(QStringLiteral("剪下(&T)"), Op::Cut);
    stdAction(QStringLiteral("複製(&C) "), Op::Copy);
    stdAction(QStringLiteral("貼上(&P)"), Op::Paste);
}

QWidget* EditorWindow::buildTopBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("TopBar"));
    auto* row = new FlowLayout(bar, 2);
    for (const toolbar::Button& b : toolbar::buttons()) {
        // The search action gets a small menu button of its own, placed directly before it.
        if (b.action == ActionId::Search) {
            auto* searchMenu = new QToolButton;
            searchMenu->setObjectName(QStringLiteral("SearchMenuButton"));
            searchMenu->setText(QStringLiteral("▼"));
            searchMenu->setMenu(menu(Menu::Search));
            // The button has no action of its own, so a plain click opens the menu at once.
            searchMenu->setPopupMode(QToolButton::InstantPopup);
            searchMenu->setFocusPolicy(Qt::NoFocus);
            row->addWidget(searchMenu);
        }
        QToolButton* button = actionButton(b.action);
        if (b.action == ActionId::Approve) {
            // A right click on the approve button opens its menu, while a left click still runs
            // the action.
            button->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(button, &QWidget::customContextMenuRequested, this, [this, button](const QPoint& p) {
                menu(Menu::Approve)->popup(button->mapToGlobal(p));
            });
        }
        row->addWidget(button);
    }
    auto* other = new QToolButton;
    other->setObjectName(QStringLiteral("OtherFunctions"));
    other->setText(qs(caption::OtherFunctions));
    other->setMenu(menu(Menu::OtherFunctions));
    other->setPopupMode(QToolButton::InstantPopup);
    other->setFocusPolicy(Qt::NoFocus);
    row->addWidget(other);
    row->addWidget(controlCheck(ctl::PrintDirect, "直接印表"));
    QLabel* agree = fieldLabel(editor_.CDS_SaleMaster, "AGREE");
    // The minimum width keeps the sunken box from shrinking away while the field has no text.
    agree->setMinimumWidth(24);
    agree->setAlignment(Qt::AlignCenter);
    agree->setFrameShape(QFrame::Panel);
    agree->setFrameShadow(QFrame::Sunken);
    agree->setToolTip(QStringLiteral("覆核"));
    row->addWidget(agree);
    return bar;
}

}  // namespace morvel::ui
