#pragma once
// Where the operator's cursor is in the line grid, for widget tests that send keys to the focus.
#include <QLineEdit>
#include <string>

#include "OperatorKeys.h"
#include "ui/EditorWindow.h"
#include "ui/LineGrid.h"

namespace morvel::test::grid_cursor {

/// The object name of the focused widget or of the named control it belongs to (its class when
/// it belongs to none), for the messages of a failing check.
inline QString focusName() {
    for (QWidget* w = operator_keys::focused(); w; w = w->parentWidget()) {
        const QString n = w->objectName();
        if (n.startsWith(QLatin1String("CDS_")) || n.startsWith(QLatin1String("Ed_")) || n == QLatin1String("bsSkinDBGrid1"))
            return n;
    }
    QWidget* f = operator_keys::focused();
    return f ? f->metaObject()->className() : QStringLiteral("(none)");
}

/// The grid or one of its cell editors has the focus.
inline bool inGrid(ui::EditorWindow& w) {
    QWidget* f = operator_keys::focused();
    return f && (f == w.lineGrid() || w.lineGrid()->isAncestorOf(f));
}

/// The grid's column under the cursor, by field.
inline std::string gridField(ui::EditorWindow& w) {
    const QModelIndex cur = w.lineGrid()->currentIndex();
    return cur.isValid() ? w.editor().gridColumns[static_cast<size_t>(cur.column())].field : std::string();
}

/// The open cell editor's line edit when it has the focus, else null.
inline QLineEdit* openCellEdit(ui::EditorWindow& w) {
    auto* edit = qobject_cast<QLineEdit*>(operator_keys::focused());
    return edit && w.lineGrid()->isAncestorOf(edit) ? edit : nullptr;
}

/// Enter until the cursor is in `target` (a header box's name); false when nothing has the focus
/// or after 30 keys.
inline bool enterUntil(const QString& target) {
    for (int i = 0; i < 30; ++i) {
        if (focusName() == target) return true;
        if (!operator_keys::focused()) return false;
        QTest::keyClick(operator_keys::focused(), Qt::Key_Return);
        QApplication::processEvents();
    }
    return focusName() == target;
}

/// A new bill walked as a new clerk does: F5, Enter twice to the customer box, the customer typed,
/// then Enter through the header until the cursor is in the line grid.
inline bool newBillToGrid(ui::EditorWindow& w, const QString& customer) {
    operator_keys::key(Qt::Key_F5);
    operator_keys::key(Qt::Key_Return);
    operator_keys::key(Qt::Key_Return);
    if (focusName() != QLatin1String("CDS_SaleMaster.CUST_ID")) {
        qWarning("after F5, Enter, Enter the cursor is in %s, not the customer box", qPrintable(focusName()));
        return false;
    }
    operator_keys::typeText(customer);
    for (int i = 0; i < 30 && !inGrid(w); ++i) operator_keys::key(Qt::Key_Return);
    return inGrid(w);
}

}  // namespace morvel::test::grid_cursor
