#include "ui/grid/LineGridView.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>
#include <utility>

#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "lines/LineState.h"
#include "platform/recordset/DisplayFormat.h"
#include "ui/FocusReturn.h"
#include "ui/Text.h"
#include "ui/grid/CellDelegate.h"
#include "ui/grid/LineGridModel.h"
#include "views/GridKeys.h"
#include "views/history.h"
#include "views/messages.h"

namespace morvel::ui {

// ---- LineGridView -----------------------------------------------------------------------------

LineGridView::LineGridView(Editor& editor, LineGridModel* model, QWidget* parent)
    : QTableView(parent), editor_(editor), model_(model) {
    setModel(model);
    setItemDelegate(new CellDelegate(editor, *model, this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    // Tab moves the cursor between the grid's columns, not to the next control of the window.
    setTabKeyNavigation(true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    if (billLines()) {
        QPointer<LineGridView> self(this);
        views::gridState(editor_).closeSourceList = [self] {
            if (!self) return;
            for (const QString& name : {qs(ctl::SourceId), QStringLiteral("CDS_SaleMaster.SOURCEID")})
                if (auto* box = self->window()->findChild<QComboBox*>(name)) box->hidePopup();
        };
    }
    connect(model, &LineGridModel::currentRowChanged, this, &LineGridView::followRecordSet);
    connect(model, &QAbstractItemModel::modelReset, this, &LineGridView::syncColumns);
    // Lines reloaded under an open cell (a bill cancelled or saved, a line started) take its editor
    // away: the cursor stays in the grid instead of going nowhere. Until the reload is done the
    // cursor follows the record set: Qt puts it on the first cell as the editor goes, and moving the
    // record set there would cancel the line being started.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // While a box that just closed has not yet given the window back, the cursor the window will
        // restore is its own focus widget.
        QWidget* f = QApplication::focusWidget();
        if (!f && window()) f = window()->focusWidget();
        keepFocus_ = f && (f == this || isAncestorOf(f));
        following_ = true;
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        // The released cell editor still has the focus until it is deleted, and then nobody would.
        // Only kept: arriving in the grid (a first line, the code cell) is for the operator's moves.
        if (std::exchange(keepFocus_, false) && QApplication::focusWidget() != this) {
            keepingFocus_ = true;
            setFocus(Qt::OtherFocusReason);
            keepingFocus_ = false;
        }
        following_ = false;
    });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!billLines()) return;
        bool sorted = false;
        editor_.run([&] { sorted = views::sortByTitle(editor_, column); });
        if (sorted) model_->reload();
    });
    syncColumns();
}

bool LineGridView::billLines() const { return model_->isBillLines(); }

QString LineGridView::widestFigure(int column) const {
    const int fi = model_->fieldIndex(column);
    if (fi < 0) return {};
    const Field& field = model_->dataSet().fieldAt(fi);
    if (field.type() != FieldType::Number) return {};
    // The largest amount a bill may hold (its sign included), in the column's own format, or with
    // the prices' decimals.
    constexpr double largest = -2147483647.0;
    if (!field.displayFormat.empty()) return qs(formatForDisplay(Value(largest), field.type(), field.displayFormat));
    const int decimals = std::clamp(editor_.settings.PRICE_DOT, 0, 3);
    return qs(formatNumber(largest)) + (decimals > 0 ? QStringLiteral(".") + QString(decimals, QLatin1Char('9')) : QString());
}

void LineGridView::syncColumns() {
    QFont smallest = font();
    smallest.setPixelSize(kSmallestFigurePixels);
    const QFontMetrics small(smallest);
    for (int c = 0; c < model_->columnCount(); ++c) {
        const GridColumn& col = model_->column(c);
        setColumnHidden(c, !col.visible);
        // A column without a width of its own is as wide as its title. A column of amounts is at least
        // as wide as a five-figure amount in the grid's face, and as the largest amount a bill may
        // hold in the smallest face, so that no figure is ever cut: one too wide is drawn smaller.
        int fit = std::max(48, fontMetrics().horizontalAdvance(qs(col.title)) + 16);
        int width = col.width > 0 ? col.width : fit;
        const int fi = model_->fieldIndex(c);
        // The room a cell's frame and margins take from its width.
        const int frame = width - textRoom(this, width);
        // Whole-number columns (the line number, pack counts) keep their widths and shrink instead.
        if (fi >= 0 && model_->dataSet().fieldAt(fi).type() == FieldType::Number) {
            width = std::max(width, fontMetrics().horizontalAdvance(QStringLiteral("99,999.99")) + 10);
            width = std::max(width, small.horizontalAdvance(widestFigure(c)) + frame);
        }
        // A code column fits the longest code its field holds in the grid's face, with the edit
        // button beside it; a wider code (of wide letters) is drawn smaller.
        if (fi >= 0 && isCodeColumn(col.field)) {
            const QString longest(std::max(model_->dataSet().fieldAt(fi).size(), 1), QLatin1Char('0'));
            const int button = col.editButton ? editButtonWidth() : 0;
            width = std::max(width, fontMetrics().horizontalAdvance(longest) + kLineEditTextMargins + button + frame + 2);
        }
        if (columnWidth(c) != width) setColumnWidth(c, width);
    }
    emit model_->headerDataChanged(Qt::Horizontal, 0, std::max(0, model_->columnCount() - 1));
}

int LineGridView::editButtonWidth() const {
    if (buttonWidth_ < 0) {
        ButtonCellEditor probe(nullptr);
        probe.setFont(font());
        buttonWidth_ = probe.button->sizeHint().width();
    }
    return buttonWidth_;
}

QFont LineGridView::figureFont(const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    return fitFont(font(), text, textRoom(this, columnWidth(index.column())));
}

void LineGridView::followRecordSet(int row) {
    const bool wasFollowing = std::exchange(following_, true);
    if (row < 0) {
        setCurrentIndex({});
    } else {
        int col = currentIndex().isValid() ? currentIndex().column() : gridcol::TEMPPRODID;
        if (billLines()) col = views::gridState(editor_).column;
        setCurrentIndex(model_->index(row, col));
    }
    following_ = wasFollowing;
}

void LineGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (current.isValid() && billLines() && !following_) views::gridState(editor_).column = current.column();
    if (following_ || !current.isValid() || current.row() == previous.row()) return;
    if (!model_->moveTo(current.row())) {
        // Refused (a pending line did not pass): stay on the record set's row.
        QMetaObject::invokeMethod(this, [this] { model_->reload(); }, Qt::QueuedConnection);
    }
}

QWidget* LineGridView::openCell() const {
    return state() == QAbstractItemView::EditingState ? cell_.data() : nullptr;
}

bool LineGridView::commitCell(QWidget* cell) {
    model_->forgetRefusal();
    commitData(cell);
    if (!model_->lastRefused()) return true;
    // The field kept its value: the cell shows it again, selected whole, so what the clerk types next
    // replaces it instead of being added to the refused text.
    if (cellIndex_.isValid()) itemDelegate()->setEditorData(cell, cellIndex_);
    selectCellText(cell);
    return false;
}

bool LineGridView::commitOpenCell() {
    QWidget* cell = openCell();
    return !cell || commitCell(cell);
}

void LineGridView::dropCell(QWidget* cell) { closeEditor(cell, QAbstractItemDelegate::RevertModelCache); }

void LineGridView::showCursor() {
    RecordSet& set = model_->dataSet();
    if (!set.active() || model_->rowCount() == 0) return;
    const int row = std::clamp(set.recNo() - 1, 0, model_->rowCount() - 1);
    int column = views::gridState(editor_).column;
    if (column < 0 || column >= model_->columnCount() || isColumnHidden(column)) column = gridcol::TEMPPRODID;
    const QModelIndex target = model_->index(row, column);
    const bool wasFollowing = std::exchange(following_, true);
    setCurrentIndex(target);
    following_ = wasFollowing;
    scrollTo(target);
    // A cell left open when the cursor went to the header (F12 coming back) takes the cursor again.
    if (state() == QAbstractItemView::EditingState) {
        if (QWidget* cell = openCell(); cell && hasFocus()) cell->setFocus(Qt::OtherFocusReason);
    } else if (model_->flags(target) & Qt::ItemIsEditable) {
        edit(target);
    }
}

void LineGridView::resumeEntry() {
    if (editor_.CDS_SaleMaster.isEditing() && editor_.CDS_SaleSub.active() && !editor_.CDS_SaleSub.isEditing())
        step([this] { views::toEntryLine(editor_); });
    else
        showCursor();
}

void LineGridView::focusCell(const std::string& field) {
    for (int c = 0; c < model_->columnCount(); ++c) {
        if (model_->column(c).field != field) continue;
        views::gridState(editor_).column = c;
        break;
    }
    setFocus(Qt::OtherFocusReason);
    showCursor();
}

void LineGridView::step(const std::function<void()>& action) {
    editor_.run(action);
    // A dialog the step opened (the picker) hands the focus back to nobody: the grid takes it.
    QWidget* f = QApplication::focusWidget();
    if (!f) window()->activateWindow();
    if (!f || (f != this && !isAncestorOf(f) && f->window() == window())) setFocus(Qt::OtherFocusReason);
    showCursor();
}

void LineGridView::stepLine(bool down) {
    step([this, down] {
        if (down) views::lineDown(editor_);
        else views::lineUp(editor_);
        views::refreshLineViews(editor_);
    });
}

void LineGridView::pressCellButton() {
    const QModelIndex cur = currentIndex();
    if (!cur.isValid()) return;
    const std::string handler = ctl::gridButton(model_->column(cur.column()).field);
    const Handler* h = editor_.controls.changeHandler(handler);
    if (!h) return;
    if (QWidget* cell = openCell(); cell && !commitCell(cell)) return;
    editor_.run(*h);
}

bool LineGridView::cellKey(QWidget* cell, QKeyEvent* key) {
    const std::optional<GridAction> action = gridAction(key, KeyPlace::Cell);
    return action && runKey(*action, cell);
}

bool LineGridView::gridKey(QKeyEvent* key) {
    if (const std::optional<GridAction> action = gridAction(key, KeyPlace::Grid)) return runKey(*action, nullptr);
    // A read-only cell takes no character.
    return typesCharacter(key) && !(model_->flags(currentIndex()) & Qt::ItemIsEditable);
}

bool LineGridView::leaveCell(QWidget* cell) {
    if (!commitCell(cell)) return false;
    closeEditor(cell, QAbstractItemDelegate::NoHint);
    return true;
}

bool LineGridView::runKey(GridAction action, QWidget* cell) {
    switch (action) {
    case GridAction::PressCellButton:
        pressCellButton();
        return true;
    case GridAction::Enter:
    case GridAction::Tab:
    case GridAction::BackTab:
        if (cell && !leaveCell(cell)) return true;
        if (action == GridAction::Enter) step([this] { views::enterKey(editor_); });
        else if (action == GridAction::Tab) step([this] { views::tabKey(editor_); });
        else step([this] { views::backTabKey(editor_); });
        return true;
    case GridAction::LineUp:
    case GridAction::LineDown:
        if (qobject_cast<QComboBox*>(cell)) return false;  // the unit list's own choices
        if (cell && !leaveCell(cell)) return true;
        stepLine(action == GridAction::LineDown);
        return true;
    case GridAction::InsertLine:
        step([this] { views::insertLine(editor_); });
        return true;
    case GridAction::DeleteLine:
        if (!cell) {
            step([this] { views::deleteLine(editor_, views::msg::DeleteRecordQuestion); });
            return true;
        }
        // The line goes whatever was being typed in it; No to the question leaves the cell as it was.
        if (!editor_.prompter.question(views::msg::DeleteRecordQuestion)) return true;
        dropCell(cell);
        step([this] { views::removeLine(editor_); });
        return true;
    case GridAction::CancelLine:
        if (cell) dropCell(cell);
        step([this] { views::cancelLine(editor_); });
        if (cell) setFocus();
        return true;
    case GridAction::PickProduct:
        if (views::gridState(editor_).column != gridcol::TEMPPRODID) return false;
        if (cell) pickForTypedCode(cell);
        else step([this] { editor_.key("F4"); });
        return true;
    }
    return false;
}

void LineGridView::pickForTypedCode(QWidget* cell) {
    // What was typed so far narrows the picker; it is not a code of its own yet.
    const std::string typed = ss(cellText(cell));
    dropCell(cell);
    step([this, typed] { views::pickForCodeCell(editor_, typed); });
    // A cancelled picker leaves the code cell as the operator left it: open, the typed text in it.
    if (views::gridState(editor_).column == gridcol::TEMPPRODID && !openCell() && currentIndex().isValid())
        edit(currentIndex());
    if (QWidget* again = openCell();
        again && cellText(again).isEmpty() && views::gridState(editor_).column == gridcol::TEMPPRODID) {
        if (QLineEdit* box = cellLineEdit(again)) box->setText(qs(typed));
    }
}

void LineGridView::keyPressEvent(QKeyEvent* event) {
    if (billLines() && toOpenMenu(event)) return;
    if (billLines() && gridKey(event)) return;
    QTableView::keyPressEvent(event);
}

void LineGridView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    if (!billLines() || keepingFocus_) return;
    if (windowOrPopupTook(event->reason())) return;
    if (openCell()) return;
    editor_.run([this] { views::enterGrid(editor_); });
    QMetaObject::invokeMethod(this, [this] { if (hasFocus() && !openCell()) showCursor(); }, Qt::QueuedConnection);
}

void LineGridView::mousePressEvent(QMouseEvent* event) {
    QTableView::mousePressEvent(event);
    if (!billLines()) return;
    // A click in a cell shows that line's history, and its product facts while the bill is entered.
    auto& line = lines::lineState(editor_);
    editor_.run([&] {
        views::refreshRecentSales(editor_);
        if (editor_.CDS_SaleMaster.isEditing() && line.productInfoRefresh) line.productInfoRefresh(editor_);
    });
}

}  // namespace morvel::ui
