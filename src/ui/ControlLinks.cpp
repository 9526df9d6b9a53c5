/*
 * Ties named control states in the editor to Qt widgets, in both directions. A user's action is
 * copied into the state first, then the control's handler runs, then the widget is refreshed from
 * whatever the handler left there. Text boxes differ: typing only marks them pending, and the text
 * is handed over on Return, on loss of focus or by commit. Changes made by code reach a widget
 * through refresh.
 */
#include "ui/ControlLinks.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include "entry/Editor.h"
#include "ui/Text.h"

namespace morvel::ui {

ControlLinks::ControlLinks(Editor& editor, QObject* parent) : QObject(parent), editor_(editor) {}

// Gives null for a name that was not added, so callers have to check.
QWidget* ControlLinks::widget(const std::string& name) const {
    auto it = links_.find(name);
    return it == links_.end() ? nullptr : it->second.widget.data();
}

// Gives an empty string for an object that is not linked; commit and the event filter rely on this
// to pass over other widgets.
std::string ControlLinks::nameOf(QObject* o) const {
    for (const auto& [name, link] : links_)
        if (link.widget == o) return name;
    return {};
}

void ControlLinks::add(const std::string& name, QWidget* w, Kind kind) {
    links_[name] = Link{w, kind};
    if (w->objectName().isEmpty()) w->setObjectName(qs(name));
    switch (kind) {
    case Kind::Text: {
        auto* edit = static_cast<QLineEdit*>(w);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, [this, name] {
            // Marks text that the state does not have yet. The loading flag keeps a refresh from
            // being taken for typing.
            if (!loading_) links_[name].pending = true;
        });
        connect(edit, &QLineEdit::returnPressed, this, [this, name] { leave(name); });
        break;
    }
    case Kind::Check:
        // This kind covers two widget classes, so the cast decides which one is connected.
        if (auto* group = qobject_cast<QGroupBox*>(w)) {
            // A group box with a tick in its caption.
            connect(group, &QGroupBox::clicked, this, [this, name](bool on) {
                editor_.controls.at(name).checked = on;
                runHandler(name, false);
            });
            break;
        }
        connect(static_cast<QCheckBox*>(w), &QCheckBox::clicked, this, [this, name](bool on) {
            editor_.controls.at(name).checked = on;
            runHandler(name, false);
        });
        break;
    case Kind::Radio:
        if (auto* group = w->findChild<QButtonGroup*>(QStringLiteral("group"))) {
            connect(group, &QButtonGroup::idClicked, this, [this, name](int id) {
                editor_.controls.at(name).index = id;
                runHandler(name, false);
            });
        }
        break;
    case Kind::Combo: {
        auto* combo = static_cast<QComboBox*>(w);
        // activated fires for a user's choice only, so refilling the list in show does not run the
        // handler.
        connect(combo, &QComboBox::activated, this, [this, name, combo](int i) {
            editor_.controls.at(name).index = i;
            editor_.controls.at(name).text = ss(combo->currentText());
            runHandler(name, false);
        });
        break;
    }
    case Kind::List: {
        auto* list = static_cast<QListWidget*>(w);
        connect(list, &QListWidget::itemDoubleClicked, this, [this, name, list] {
            // The row is stored on a double click only; merely moving the selection leaves the
            // state alone.
            editor_.controls.at(name).index = list->currentRow();
            runHandler(name, false);
        });
        break;
    }
    case Kind::Label:
    case Kind::Memo:
    case Kind::Bound:
        break;
    }
    // Brings the new widget to the present state at once, without waiting for the next change.
    refresh(name);
}

void ControlLinks::refresh(const std::string& name) {
    auto it = links_.find(name);
    if (it == links_.end() || !it->second.widget) return;
    loading_ = true;
    show(name, it->second);
    loading_ = false;
}

void ControlLinks::refreshAll() {
    for (auto& [name, link] : links_) refresh(name);
}

void ControlLinks::show(const std::string& name, Link& link) {
    const ControlState& c = editor_.controls.at(name);
    QWidget* w = link.widget;
    w->setEnabled(c.enabled);
    // A hidden page's children are not "visible"; follow the control's own flag only.
    w->setVisible(c.visible);
    switch (link.kind) {
    case Kind::Text: {
        auto* edit = static_cast<QLineEdit*>(w);
        edit->setReadOnly(c.readOnly);
        // Pending text wins over the state, so a refresh does not wipe out what is being typed.
        // Equal text is not set again, which would move the cursor.
        if (!link.pending && edit->text() != qs(c.text)) edit->setText(qs(c.text));
        break;
    }
    case Kind::Check:
        if (auto* group = qobject_cast<QGroupBox*>(w))
            group->setChecked(c.checked);
        else
            static_cast<QCheckBox*>(w)->setChecked(c.checked);
        break;
    case Kind::Radio:
        if (auto* group = w->findChild<QButtonGroup*>(QStringLiteral("group"))) {
            // An exclusive group refuses to uncheck its checked button. Lifting the rule for the
            // loop lets an index of -1 clear every choice.
            group->setExclusive(false);
            for (QAbstractButton* b : group->buttons()) b->setChecked(group->id(b) == c.index);
            group->setExclusive(true);
        }
        break;
    case Kind::Combo:
    case Kind::Bound:
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // A field's combo with no items in the state keeps the list it was built with; a plain
            // combo mirrors even an empty list.
            if (!c.items.empty() || link.kind == Kind::Combo) {
                QStringList items;
                for (const auto& s : c.items) items << qs(s);
                QStringList now;
                for (int i = 0; i < combo->count(); ++i) now << combo->itemText(i);
                if (now != items) {
                    // Clearing the list loses the current text. For a field's combo the text is
                    // kept across the refill, while a plain combo gets its selection from the
                    // index below.
                    const QString text = combo->currentText();
                    combo->clear();
                    combo->addItems(items);
                    if (link.kind == Kind::Bound) combo->setCurrentText(text);
                }
            }
            if (link.kind == Kind::Combo) combo->setCurrentIndex(c.index);
        }
        break;
    case Kind::List: {
        auto* list = static_cast<QListWidget*>(w);
        list->clear();
        for (const auto& s : c.items) list->addItem(qs(s));
        break;
    }
    case Kind::Label:
        static_cast<QLabel*>(w)->setText(qs(c.text));
        break;
    case Kind::Memo: {
        auto* memo = static_cast<QPlainTextEdit*>(w);
        if (memo->toPlainText() != qs(c.text)) memo->setPlainText(qs(c.text));
        memo->setReadOnly(true);
        break;
    }
    }
}

void ControlLinks::runHandler(const std::string& name, bool exit) {
    if (exit) editor_.controls.runExit(editor_, name);
    else editor_.controls.run(editor_, name);
    // Shows what the handler changed in its own control.
    refresh(name);
}

void ControlLinks::leave(const std::string& name) {
    Link& link = links_[name];
    if (!link.pending || !link.widget) return;
    // Cleared before the handler runs: if the handler moves the focus, the resulting FocusOut
    // finds nothing to hand over, and the refresh afterwards may replace the text. Return followed
    // by leaving the box therefore runs the handler once.
    link.pending = false;
    editor_.controls.at(name).text = ss(static_cast<QLineEdit*>(link.widget.data())->text());
    runHandler(name, true);
}

// Hands over the text of the box that still has the focus, for steps that start without a
// FocusOut. Widgets that are not linked text boxes are passed over.
void ControlLinks::commit(QWidget* focused) {
    const std::string name = nameOf(focused);
    if (!name.empty() && links_[name].kind == Kind::Text && !links_[name].enterOnly) leave(name);
}

// Such a box hands its text over on Return alone; typed text stays pending when the focus leaves.
void ControlLinks::setEnterOnly(const std::string& name) { links_[name].enterOnly = true; }

bool ControlLinks::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        const std::string name = nameOf(watched);
        if (!name.empty() && !links_[name].enterOnly) leave(name);
    }
    // The event is only observed, so the box still gets its own FocusOut.
    return QObject::eventFilter(watched, event);
}

}  // namespace morvel::ui
