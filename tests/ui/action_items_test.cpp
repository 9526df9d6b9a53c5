// The window's menu items and its double-clicked label press the editor's action of their
// identifier, and show its caption.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <map>

#include "UiTest.h"
#include "entry/ActionIds.h"
#include "entry/ControlNames.h"
#include "ui/Text.h"

using namespace morvel;
using namespace morvel::test;
using morvel::ui::qs;

class ActionItemsTest : public QObject {
    Q_OBJECT
    std::map<ActionId, int> presses_;

    /// Every action of the editor counts its presses instead of working, shown and enabled.
    void countPresses(WindowFixture& w) {
        // Swaps each action's work for a counter. The lambdas hold this test object, which
        // outlives the local window, and copy the id because row changes with each pass. The flags
        // are set directly on the actions, so refreshAll() follows to bring the window up to date.
        presses_.clear();
        for (const ActionName& row : actionNames) {
            Action& a = w.ed().action(row.id);
            a.enabled = a.visible = true;
            a.run = [this, id = row.id] { ++presses_[id]; };
        }
        w.window->refreshAll();
    }
    // The size check catches a press that reached another action as well, and the count catches a
    // double press: {A:1, B:1} and {A:2} both fail for A.
    bool pressedOnly(ActionId id) const { return presses_.size() == 1 && presses_.count(id) && presses_.at(id) == 1; }

private slots:
    void menuEntriesPressTheirActions() {
        WindowFixture w;
        QVERIFY(w.start());
        countPresses(w);
        for (const MenuLayout& layout : menuLayouts) {
            if (layout.items.empty()) continue;
            const QList<QAction*> shown = w.window->menu(layout.menu)->actions();
            // The menu may hold more entries after those of the layout, and only the leading ones
            // are compared. The check also keeps shown[i] within range.
            QVERIFY2(shown.size() >= static_cast<int>(layout.items.size()), layout.objectName);
            for (size_t i = 0; i < layout.items.size(); ++i) {
                QAction* item = shown[static_cast<int>(i)];
                const MenuEntry& entry = layout.items[i];
                // An entry without a value stands for a separator.
                QCOMPARE(item->isSeparator(), !entry.has_value());
                if (!entry) continue;
                QCOMPARE(item->text(), qs(actionCaption(*entry)));
                presses_.clear();
                item->trigger();
                QVERIFY2(pressedOnly(*entry), actionCaption(*entry));
            }
        }
    }

    void invoiceNumberLabelPressesItsActionOnDoubleClick() {
        WindowFixture w;
        QVERIFY(w.start());
        countPresses(w);
        QLabel* invoice = nullptr;
        for (QLabel* l : w.window->findChildren<QLabel*>())
            if (l->text() == qs(actionCaption(ActionId::InvoiceNumber))) invoice = l;
        QVERIFY(invoice);
        // A single click must do nothing, so the double click that follows starts from an empty
        // count.
        QTest::mouseClick(invoice, Qt::LeftButton);
        QVERIFY(presses_.empty());
        QTest::mouseDClick(invoice, Qt::LeftButton);
        QVERIFY(pressedOnly(ActionId::InvoiceNumber));
    }
};

static RegisterUiTest<ActionItemsTest> registerActionItemsTest;

#include "action_items_test.moc"
