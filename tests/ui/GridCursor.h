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

}  // namespace morvel::test::grid_cursor
