#pragma once
// The operator's keys in widget tests: every key goes to the widget that has the focus, so a key
// that leaves the cursor in the wrong place makes the next step fail.
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "support/EditorFixture.h"

namespace morvel::test::operator_keys {

inline InitOptions demo() {
    InitOptions o;
    o.demo = true;
    return o;
}

inline QWidget* focused() { return QApplication::focusWidget(); }

inline void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* w = focused();
    QVERIFY2(w, "nothing has the focus");
    QTest::keyClick(w, k, mods);
    QApplication::processEvents();
    if (qEnvironmentVariableIsSet("MORVEL_TRACE"))
        qInfo("%s: focus %s", qPrintable(QKeySequence(k | mods).toString()),
              focused() ? qPrintable(focused()->objectName()) : "(none)");
}

inline void typeText(const QString& text) {
    QWidget* w = focused();
    QVERIFY2(w, "nothing has the focus");
    QTest::keyClicks(w, text);
    QApplication::processEvents();
}

/// Runs `steps` once a modal dialog is open and has the focus (its own loop is running); a dialog
/// the steps left open is closed so a failing test cannot hang.
inline void whenDialogOpens(std::function<void()> steps, int tries = 100) {
    QTimer::singleShot(30, [steps, tries] {
        QWidget* modal = QApplication::activeModalWidget();
        QWidget* f = QApplication::focusWidget();
        if (modal && f && modal->isAncestorOf(f)) {
            QPointer<QWidget> guard(modal);
            steps();
            if (guard && guard->isVisible()) guard->close();
            return;
        }
        if (tries > 0) whenDialogOpens(steps, tries - 1);
        else if (modal) modal->close();
    });
}

}  // namespace morvel::test::operator_keys
