/*
 * Shows a picker in which products are collected into a side list before they are accepted. The
 * collected codes and their count live in the window's controls; this dialog only mirrors them,
 * refreshing the widgets in controlChanged(). Marking a row, pressing Enter in the grid and
 * deleting a collected code are passed to the window's logic inside window_.run(), and the list is
 * not edited directly.
 */
#include "ui/ProductPicker.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include "lookup/ProductPicker.h"
#include "lookup/messages.h"
#include "lookup/names.h"
#include "ui/RecordSetModel.h"
#include "ui/Text.h"

namespace morvel::ui {

namespace lctl = lookup::ctl;
namespace lmsg = lookup::msg;

namespace {
// Throws std::bad_cast when the window is not a picker.
lookup::ProductPicker& logic(Window& w) { return dynamic_cast<lookup::ProductPicker&>(w); }
}  // namespace

ProductPicker::ProductPicker(Window& window, QWidget* parent)
    : SearchDialog(dynamic_cast<lookup::SearchWindow&>(window), parent) {
    auto* top = new QVBoxLayout(this);
    auto* gridRow = new QHBoxLayout;

    auto* side = new QVBoxLayout;
    auto* countRow = new QHBoxLayout;
    auto* l3 = new QLabel(qs(lmsg::PickedCountLabel), this);
    l3->setObjectName("Label3");
    count_ = new QLabel(qs(window_.controls.at(lctl::PickedCount).text), this);
    count_->setObjectName(lctl::PickedCount);
    auto* l4 = new QLabel(qs(lmsg::PickedCountUnit), this);
    l4->setObjectName("Label4");
    countRow->addWidget(l3);
    countRow->addWidget(count_);
    countRow->addWidget(l4);
    countRow->addStretch();
    side->addLayout(countRow);
    list_ = new QListWidget(this);
    list_->setObjectName(lctl::Picked);
    // Wide enough for fifteen digits in the current font, plus 24 pixels.
    list_->setFixedWidth(list_->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 15 + 24);
    // Lets eventFilter() see the Delete key before the list does.
    list_->installEventFilter(this);
    side->addWidget(list_, 1);
    gridRow->addLayout(side);

    build(top, gridRow);
    // Added after the stretch in countRow, so the button stands at the far end of the count's
    // line.
    auto* clear = addButton(countRow, lmsg::PickerClear);
    clear->setToolTip(qs(lmsg::PickerClear));
    bottom_->addStretch();
    addButton(bottom_, lmsg::PickerOk);
    addButton(bottom_, lmsg::PickerCancel);

    // F3 and Esc act wherever the cursor is.
    auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    f3->setContext(Qt::WindowShortcut);
    connect(f3, &QShortcut::activated, this, [this] { window_.key("F3"); });
    connect(grid_, &QTableView::doubleClicked, this, [this] {
        window_.run([this] { logic(window_).mark(); });
    });
    // Wide enough that code, barcode, name and price show without scrolling in a 1024-pixel window.
    fitSize(1010, 560);
    // Set at the end, once the widgets exist, so that the user can type a search at once.
    text_->setFocus(Qt::OtherFocusReason);
}

void ProductPicker::gridEnter() {
    window_.run([this] { logic(window_).gridEnter(); });
}

// The columns are fixed by pickerColumns() and must reach the model before the base class binds
// the rows.
void ProductPicker::bindRows() {
    std::vector<RecordSetModel::Column> columns;
    for (const auto& c : lookup::pickerColumns()) columns.push_back({c.name, c.caption, c.chars});
    model_->setColumns(columns);
    SearchDialog::bindRows();
}

void ProductPicker::controlChanged(const std::string& name) {
    if (name == lctl::Picked && list_) {
        const auto& c = window_.controls.at(lctl::Picked);
        // The list is rebuilt from the control each time, which loses the widget's own selection,
        // so the row is restored from the control's index. An index of -1 leaves no row current.
        list_->clear();
        for (const auto& item : c.items) list_->addItem(qs(item));
        list_->setCurrentRow(c.index);
        return;
    }
    if (name == lctl::PickedCount && count_) {
        count_->setText(qs(window_.controls.at(lctl::PickedCount).text));
        return;
    }
    SearchDialog::controlChanged(name);
}

bool ProductPicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // The row is -1 when nothing is current, and it is passed on like that, so removePicked()
        // has to cope with it. The change shows in the list only when the control is refreshed.
        const int row = list_->currentRow();
        window_.run([this, row] { logic(window_).removePicked(row); });
        return true;
    }
    return SearchDialog::eventFilter(watched, event);
}

}  // namespace morvel::ui
