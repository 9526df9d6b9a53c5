// The line grid's key table: which key is one of the grid's in an open cell and on the grid, with
// the forms of Enter a keypad, a scanner or a typing tool sends, and the modifiers each key allows.
#include <QKeyEvent>
#include <QTest>

#include "UiTest.h"
#include "ui/grid/GridKeyMap.h"

using namespace morvel;
using namespace morvel::test;
using morvel::ui::GridAction;
using morvel::ui::KeyPlace;

namespace {
// Expected value for a key that is not the grid's. The last comparison turns an empty result into
// this number, so it must stay different from every GridAction cast to int.
constexpr int kNone = -1;
constexpr int kCell = static_cast<int>(KeyPlace::Cell);
constexpr int kGrid = static_cast<int>(KeyPlace::Grid);
int action(GridAction a) { return static_cast<int>(a); }
}  // namespace

// Each table row becomes a hand-built key press passed straight to gridAction, so no window, focus
// or database is involved. Place and action travel through the table as ints and the place is cast
// back just before the call.
class GridKeysTest : public QObject {
    Q_OBJECT

private slots:
    void keyHasItsActionWhereItApplies_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("place");
        QTest::addColumn<int>("expected");
        // Kept as ints so that ctrl | shift is an int too: QTest checks the type of each value
        // streamed into a row against its column.
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        const int keypad = Qt::KeypadModifier;
        const auto row = [](const char* name, int key, int mods, int place, int expected, QString text = {}) {
            QTest::newRow(name) << key << mods << text << place << expected;
        };
        row("keypad Enter in the cell", Qt::Key_Enter, keypad, kCell, action(GridAction::Enter));
        // The key code is 0 here and in the next row, so the text alone can identify the press as
        // Enter.
        row("a scanner's line feed on the grid", 0, 0, kGrid, action(GridAction::Enter), QStringLiteral("\n"));
        row("a carriage return in the cell", 0, 0, kCell, action(GridAction::Enter), QStringLiteral("\r"));
        row("Ctrl+Enter in the cell", Qt::Key_Return, ctrl, kCell, action(GridAction::PressCellButton));
        row("Ctrl with keypad Enter on the grid", Qt::Key_Enter, ctrl | keypad, kGrid, action(GridAction::PressCellButton));
        // Ctrl must be the only modifier besides the keypad flag for the cell button; with Shift
        // added the same key falls back to plain Enter.
        row("Ctrl+Shift+Enter is Enter", Qt::Key_Return, ctrl | shift, kCell, action(GridAction::Enter));
        // Shift+Tab can arrive as Key_Tab with Shift or as Key_Backtab; this row and the next
        // expect one action for both.
        row("Shift held with Tab in the cell", Qt::Key_Tab, shift, kCell, action(GridAction::BackTab));
        row("Back-Tab on the grid", Qt::Key_Backtab, shift, kGrid, action(GridAction::BackTab));
        row("keypad Down in the cell", Qt::Key_Down, keypad, kCell, action(GridAction::LineDown));
        row("Insert on the grid", Qt::Key_Insert, 0, kGrid, action(GridAction::InsertLine));
        // Same key as the row above with only the place changed, which shows that the place
        // decides.
        row("Insert in the cell is the cell's", Qt::Key_Insert, 0, kCell, kNone);
        row("Ctrl+Delete in the cell", Qt::Key_Delete, ctrl, kCell, action(GridAction::DeleteLine));
        row("Delete alone is the cell's", Qt::Key_Delete, 0, kCell, kNone);
        row("Ctrl+Shift+Delete is no grid key", Qt::Key_Delete, ctrl | shift, kGrid, kNone);
        row("Esc on the grid", Qt::Key_Escape, 0, kGrid, action(GridAction::CancelLine));
        row("F4 in the cell", Qt::Key_F4, 0, kCell, action(GridAction::PickProduct));
        row("a letter is the cell's", Qt::Key_A, 0, kCell, kNone, QStringLiteral("a"));
    }
    void keyHasItsActionWhereItApplies() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(int, place);
        QFETCH(int, expected);
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
        const auto found = ui::gridAction(&event, static_cast<KeyPlace>(place));
        // An empty result must not be dereferenced, so it becomes kNone first.
        QCOMPARE(found ? static_cast<int>(*found) : kNone, expected);
    }
};

static RegisterUiTest<GridKeysTest> registerGridKeysTest;

#include "grid_keys_test.moc"
