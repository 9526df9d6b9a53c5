#include "ui/WindowDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <map>

#include "entry/Window.h"
#include "ui/FocusReturn.h"
#include "ui/HistoryViews.h"
#include "ui/LookupDialog.h"
#include "ui/ProductPicker.h"
#include "ui/RecordSetModel.h"
#include "ui/Text.h"

namespace morvel::ui {
namespace {

std::map<WindowKind, WindowView>& views() {
    static std::map<WindowKind, WindowView> v = {
        {WindowKind::Lookup, [](Window& w, QWidget* p) { LookupDialog(w, p).exec(); }},
        {WindowKind::Picker, [](Window& w, QWidget* p) { ProductPicker(w, p).exec(); }},
        {WindowKind::History, [](Window& w, QWidget* p) { TradeHistoryDialog(w, p).exec(); }},
        {WindowKind::Price, [](Window& w, QWidget* p) { PriceWriteBackDialog(w, p).exec(); }},
    };
    return v;
}

}  // namespace

void registerWindowView(WindowKind kind, WindowView view) { views()[kind] = std::move(view); }

void showWindow(Window& window, QWidget* parent) {
    FocusReturn back(parent, false);
    auto it = views().find(window.kind());
    if (it != views().end()) {
        it->second(window, parent);
        return;
    }
    WindowDialog(window, parent).exec();
}

WindowDialog::WindowDialog(Window& window, QWidget* parent) : QDialog(parent), window_(window) {
    setWindowTitle(qs(window.caption()));
    auto* top = new QVBoxLayout(this);
    addControls(top);
    addGrids(top);
    stepWhenIdle();
    addButtons(top);
    for (const auto& [keyName, handler] : window.keys) {
        auto* sc = new QShortcut(QKeySequence(qs(keyName)), this);
        const std::string k = keyName;
        connect(sc, &QShortcut::activated, this, [this, k] { window_.key(k); });
    }
    window.closeView = [this] { done(window_.accepted() ? QDialog::Accepted : QDialog::Rejected); };
    resize(640, 420);
    if (window.working()) {
        // A progress window: its texts follow the work, one step per turn of the event loop so
        // that its cancel button is heard between two steps.
        window.controls.changed = [this](const std::string& name) {
            if (auto* l = findChild<QLabel*>(qs(name))) l->setText(qs(window_.controls.at(name).text));
        };
        QTimer::singleShot(0, this, [this] { workStep(); });
    }
}

// Each shown control as a box under its name: a list as a drop-down, a read-only one as a label,
// any other as a text box; a box hands what is typed to the window when it is left.
void WindowDialog::addControls(QVBoxLayout* top) {
    auto* form = new QFormLayout;
    top->addLayout(form);
    for (const auto& [name, state] : window_.controls.all()) {
        if (!state.visible) continue;
        QWidget* w = nullptr;
        const std::string key = name;
        if (!state.items.empty()) {
            auto* box = new QComboBox(this);
            for (const auto& item : state.items) box->addItem(qs(item));
            box->setCurrentIndex(state.index);
            connect(box, &QComboBox::activated, this, [this, key, box](int) { window_.type(key, ss(box->currentText())); });
            w = box;
        } else if (state.readOnly) {
            w = new QLabel(qs(state.text), this);
        } else {
            auto* edit = new QLineEdit(qs(state.text), this);
            connect(edit, &QLineEdit::editingFinished, this, [this, key, edit] { window_.type(key, ss(edit->text())); });
            w = edit;
        }
        w->setObjectName(qs(name));
        w->setEnabled(state.enabled);
        form->addRow(qs(name), w);
    }
}

QTableView* WindowDialog::rowGrid(RecordSet* rows, const std::string& name) {
    auto* model = new RecordSetModel(this);
    model->setRecordSet(rows);
    auto* grid = new QTableView(this);
    grid->setObjectName(qs(name));
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    model->applyWidths(*grid);
    return grid;
}

// The window's rows, the current one following the grid's cursor and a double-click accepting it;
// under them the detail rows, when the window has them.
void WindowDialog::addGrids(QVBoxLayout* top) {
    if (RecordSet* rows = window_.rows()) {
        QTableView* grid = rowGrid(rows, window_.gridName);
        grid->setSelectionMode(window_.multiSelect ? QAbstractItemView::ExtendedSelection
                                                   : QAbstractItemView::SingleSelection);
        connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [rows](const QModelIndex& cur) {
                    if (cur.isValid() && cur.row() + 1 != rows->recNo()) rows->setRecNo(cur.row() + 1);
                });
        connect(grid, &QTableView::doubleClicked, this, [this] { window_.run([this] { window_.accept(); }); });
        top->addWidget(grid, 1);
    }
    if (RecordSet* detail = window_.detailRows()) top->addWidget(rowGrid(detail, window_.detailGridName), 1);
}

// A window that works by itself (a progress window) takes one step each time the event loop is
// idle, so its cancel button is heard between steps.
void WindowDialog::stepWhenIdle() {
    auto* idle = new QTimer(this);
    idle->setInterval(0);
    connect(idle, &QTimer::timeout, this, [this, idle] {
        bool more = false;
        window_.run([this, &more] { more = window_.idle(); });
        if (!more) idle->stop();
    });
    idle->start();
}

// The window's buttons by caption, then OK and Cancel.
void WindowDialog::addButtons(QVBoxLayout* top) {
    auto* buttonRow = new QHBoxLayout;
    for (auto& [caption, action] : window_.buttons) {
        auto* b = new QPushButton(qs(caption), this);
        b->setEnabled(action.enabled);
        b->setVisible(action.visible);
        const std::string name = caption;
        connect(b, &QPushButton::clicked, this, [this, name] { window_.click(name); });
        buttonRow->addWidget(b);
    }
    buttonRow->addStretch();
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, [this] { window_.run([this] { window_.accept(); }); });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    buttonRow->addWidget(box);
    top->addLayout(buttonRow);
}

// Runs one step and books the next through the event loop. The window is tested before the step,
// since a cancel may have come in between, and again after it, since the step itself may have
// closed the window. When no work is left the window is accepted.
void WindowDialog::workStep() {
    if (!window_.isOpen()) return;
    bool more = false;
    window_.run([&] { more = window_.step(); });
    if (!window_.isOpen()) return;
    if (more) {
        QTimer::singleShot(0, this, [this] { workStep(); });
        return;
    }
    window_.run([this] { window_.accept(); });
}

// Both hooks capture this dialog, so they are cleared before it goes; otherwise a later call from
// the window would reach a destroyed object.
WindowDialog::~WindowDialog() {
    window_.closeView = nullptr;
    if (window_.working()) window_.controls.changed = nullptr;
}

void WindowDialog::reject() {
    // Esc and the window's close button cancel the window; it then closes the dialog.
    if (window_.isOpen()) window_.run([this] { window_.cancel(); });
    else QDialog::reject();
}

}  // namespace morvel::ui
