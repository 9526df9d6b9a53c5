// Data-aware controls and the line grid model on a small hand-made record set.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include "UiTest.h"
#include "ui/DataLinks.h"
#include "ui/LineGrid.h"

using namespace morvel;
using namespace morvel::test;

namespace {

using Rows = RowList;

/// CODE refuses "BAD" and fills NAME for any other code, as a code validation does.
struct Items {
    // Two rows, A1 and A2, with one field for each case the tests need: a validated code, a
    // formatted number, a flag and a read-only text.
    RecordSet set{"CDS_Items"};
    explicit Items(Editor& editor) {
        Field& code = set.addText("CODE", 10, "編號");
        set.addText("NAME", 20, "名稱");
        // With this format 1234.5 shows as 1,234.50.
        set.addNumber("QTY", "數量").displayFormat = "#,#0.00";
        set.addText("FLAG", 1);
        Field& fixed = set.addText("FIXED", 10);
        fixed.readOnly = true;
        Editor* e = &editor;
        // The handler reaches the set through this, so an Items object must stay where it was
        // built. The warning comes before the Abort, which stops the assignment and leaves the old
        // code in place.
        code.onValidate = [e, this](Field& f) {
            if (f.text() == "BAD") {
                e->prompter.warning("bad code");
                throw Abort{};
            }
            // Assigned while CODE is still being validated. NAME has no handler of its own, so the
            // chain ends here.
            set.field("NAME").setText("item " + f.text());
        };
        Rows rows({{"CODE", FieldType::Text, 10}, {"NAME", FieldType::Text, 20}, {"QTY", FieldType::Number, 0},
                   {"FLAG", FieldType::Text, 1}, {"FIXED", FieldType::Text, 10}},
                  {{Value("A1"), Value("first"), Value(1234.5), Value("1"), Value("x")},
                   {Value("A2"), Value("second"), Value(2.0), Value("0"), Value("y")}});
        set.openFrom(rows);
        // The tests count on starting at row A1.
        set.first();
    }
};

// Delivers the event directly, so the widget needs neither a shown window nor the real focus.
// sendEvent() handles it before returning, which lets the caller check the field on the next line.
void leave(QWidget* w) {
    QEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(w, &out);
}

}  // namespace

// Each test builds its own editor and Items, so no edit carries over to the next. The links are
// declared after the record sets and widgets they join and are therefore destroyed before them.
class DataLinksTest : public QObject {
    Q_OBJECT
private slots:
    void editWritesWhenLeftAndRunsValidation() {
        EditorFixture f;
        f.create();
        Items items(f.ed());
        QWidget host;
        auto* code = new QLineEdit(&host);
        auto* name = new QLineEdit(&host);
        ui::LineEditLink codeLink(f.ed(), items.set, "CODE", code);
        ui::LineEditLink nameLink(f.ed(), items.set, "NAME", name);
        QCOMPARE(code->text(), QStringLiteral("A1"));
        QVERIFY(code->isReadOnly());  // browsing: editing starts only through the toolbar

        items.set.edit();
        QVERIFY(!code->isReadOnly());
        // The cursor stands at the end after the link filled the box, so the keys make "A1Z9".
        QTest::keyClicks(code, "Z9");  // appended to "A1"
        QCOMPARE(items.set.field("CODE").text(), std::string("A1"));  // nothing written while typing
        leave(code);
        QCOMPARE(items.set.field("CODE").text(), std::string("A1Z9"));
        QCOMPARE(name->text(), QStringLiteral("item A1Z9"));  // the nested assignment shows at once

        // A refused value leaves the field and shows it again.
        code->setText("BAD");
        // setText() does not emit textEdited, which Qt sends only for typing, so the signal is
        // emitted by hand to make the text count as the user's.
        emit code->textEdited("BAD");
        QVERIFY(!codeLink.commit());
        QCOMPARE(items.set.field("CODE").text(), std::string("A1Z9"));
        QCOMPARE(code->text(), QStringLiteral("A1Z9"));
        QVERIFY(f.prompter.sawText("bad code"));

        // Cancel drops the edits of the whole row, and the box follows the set back to A1 without
        // being told.
        items.set.cancel();
        QCOMPARE(code->text(), QStringLiteral("A1"));
        items.set.next();
        QCOMPARE(code->text(), QStringLiteral("A2"));
    }

    void numbersShowFormattedExceptWhileTyped() {
        EditorFixture f;
        f.create();
        Items items(f.ed());
        QWidget host;
        auto* qty = new QLineEdit(&host);
        ui::LineEditLink link(f.ed(), items.set, "QTY", qty);
        QCOMPARE(qty->text(), QStringLiteral("1,234.50"));
        items.set.edit();
        qty->setText("12.5");
        emit qty->textEdited("12.5");
        // Leaving the box stores the number 12.5 and then shows it again through the format, as
        // 12.50.
        leave(qty);
        QCOMPARE(items.set.field("QTY").number(), 12.5);
        QCOMPARE(qty->text(), QStringLiteral("12.50"));
        // Text that is no number is refused with the conversion error and the value stays.
        qty->setText("abc");
        emit qty->textEdited("abc");
        QVERIFY(!link.commit());
        QCOMPARE(items.set.field("QTY").number(), 12.5);
        // take() returns the messages gathered since the editor was created, so a count of one
        // also proves that the valid edit above raised none.
        QCOMPARE(f.prompter.take().size(), size_t(1));
    }

    void readOnlyFieldStaysReadOnlyWhileEditing() {
        EditorFixture f;
        f.create();
        Items items(f.ed());
        QWidget host;
        auto* fixed = new QLineEdit(&host);
        ui::LineEditLink link(f.ed(), items.set, "FIXED", fixed);
        items.set.edit();
        // Edit mode alone does not unlock the box; the field's own readOnly flag has the last
        // word.
        QVERIFY(fixed->isReadOnly());
    }

    void radioAndCheckWriteOnClickOnlyWhileEditing() {
        EditorFixture f;
        f.create();
        Items items(f.ed());
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        auto* box = new QWidget;
        auto* group = new QButtonGroup(box);
        auto* r0 = new QRadioButton("零", box);
        auto* r1 = new QRadioButton("一", box);
        // The button ids are positions in the link's list of values {"0", "1"}. FLAG is "1" in the
        // first row, so the button with id 1 starts checked.
        group->addButton(r0, 0);
        group->addButton(r1, 1);
        auto* check = new QCheckBox("旗", &host);
        layout->addWidget(box);
        layout->addWidget(check);
        ui::RadioLink radio(f.ed(), items.set, "FLAG", box, group, {"0", "1"});
        // NAME holds "first", which is neither "Y" nor "N". The box starts unchecked, and so the
        // first click while editing stores "Y".
        ui::CheckLink tick(f.ed(), items.set, "NAME", check, "Y", "N");
        // Shown so that the layout places the buttons before the mouse clicks are aimed at them.
        host.show();
        QVERIFY(r1->isChecked());

        QTest::mouseClick(r0, Qt::LeftButton);  // browsing: the click is swallowed
        QVERIFY(r1->isChecked());
        QCOMPARE(items.set.field("FLAG").text(), std::string("1"));

        items.set.edit();
        QTest::mouseClick(r0, Qt::LeftButton);
        QCOMPARE(items.set.field("FLAG").text(), std::string("0"));
        QTest::mouseClick(check, Qt::LeftButton);
        QCOMPARE(items.set.field("NAME").text(), std::string("Y"));
        QTest::mouseClick(check, Qt::LeftButton);
        QCOMPARE(items.set.field("NAME").text(), std::string("N"));

        // A value outside the list checks no button.
        items.set.field("FLAG").setText("7");
        // An exclusive button group normally refuses to uncheck its last button, so showing none
        // is a case of its own for the link.
        QVERIFY(!r0->isChecked() && !r1->isChecked());
    }

    void lookupComboListsTheLookupSetAndStoresTheKey() {
        EditorFixture f;
        f.create();
        Items items(f.ed());
        RecordSet customers("CDS_Customers");
        Rows rows({{"CUST_ID", FieldType::Text, 10}, {"CUST_NAME", FieldType::Text, 30}},
                  {{Value("C001"), Value("大同商行")}, {Value("C002"), Value("永和行")}});
        customers.openFrom(rows);
        QWidget host;
        auto* combo = new QComboBox(&host);
        combo->setEditable(true);
        ui::LookupComboLink link(f.ed(), items.set, "NAME", combo, customers, "CUST_ID", "CUST_NAME");
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(1), QStringLiteral("C002"));
        items.set.edit();
        combo->setCurrentIndex(1);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so
        // the signal is sent by hand.
        emit combo->activated(1);
        QCOMPARE(items.set.field("NAME").text(), std::string("C002"));
        customers.close();
        // The link is still alive here and has to empty its list when the lookup set closes.
        QCOMPARE(combo->count(), 0);
    }

    void lookupComboFollowsReloadsAndShowsTheStoredKey() {
        EditorFixture f;
        f.create();
        Items items(f.ed());
        RecordSet customers("CDS_Customers");
        // Fills the lookup set with n rows whose codes count up from 1000 after the prefix: with
        // "K", row 5 is K1005 and row 2999 is K3999. It closes the set first, so a second call
        // replaces the rows under a living link.
        auto open = [&customers](int n, const std::string& prefix) {
            std::vector<std::vector<Value>> list;
            for (int i = 0; i < n; ++i) {
                const std::string code = prefix + std::to_string(1000 + i);
                list.push_back({Value(code), Value("name " + code), Value("chr" + std::to_string(i))});
            }
            Rows rows({{"CUST_ID", FieldType::Text, 10}, {"CUST_NAME", FieldType::Text, 30},
                       {"CHRCODE", FieldType::Text, 10}},
                      list);
            customers.close();
            customers.openFrom(rows);
        };
        open(3000, "K");
        QWidget host;
        auto* combo = new QComboBox(&host);
        combo->setEditable(true);
        ui::LookupComboLink link(f.ed(), items.set, "NAME", combo, customers, "CUST_ID", "CUST_NAME");
        link.addListColumn("CHRCODE");
        QCOMPARE(combo->count(), 3000);
        // The key and the name make two columns, and the added CHRCODE is the third.
        QCOMPARE(combo->model()->columnCount(), 3);
        QCOMPARE(combo->model()->index(2999, 2).data().toString(), QStringLiteral("chr2999"));
        QCOMPARE(combo->model()->index(5, 1).data().toString(), QStringLiteral("name K1005"));

        // The stored key shows as the box's current item; a key not in the list shows as typed.
        items.set.edit();
        items.set.field("NAME").setText("K3999");
        QCOMPARE(combo->currentIndex(), 2999);
        items.set.field("NAME").setText("K9999");
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(combo->currentText(), QStringLiteral("K9999"));

        // Reopened with other rows, the list shows those, and the key is found among them.
        open(10, "P");
        QCOMPARE(combo->count(), 10);
        QCOMPARE(combo->itemText(0), QStringLiteral("P1000"));
        items.set.field("NAME").setText("P1004");
        // P1004 is the fifth of the new rows, so its index is 4; a position remembered from the
        // old list would be wrong.
        QCOMPARE(combo->currentIndex(), 4);
        customers.close();
        QCOMPARE(combo->count(), 0);
    }

    void gridShowsRowsAndEditsThroughValidation() {
        EditorFixture f;
        f.create();
        Items items(f.ed());
        std::vector<GridColumn> cols = {{"CODE", "編號"}, {"QTY", "數量"}, {"FIXED", "固定"}, {"NAME", "名稱"}};
        // NAME is locked by its column and FIXED by its field, so the two ways of forbidding an
        // edit are tested apart.
        cols[3].readOnly = true;
        bool editable = false;
        // The lambda holds the flag by reference, so changing editable later reaches the model
        // without building a new one.
        ui::LineGridModel model(f.ed(), items.set, cols, [&] { return editable; });
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 4);
        QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("數量"));
        QCOMPARE(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("1,234.50"));
        // The edit role gives the plain number, without separators or padding zeros, while the
        // display role gives the formatted one.
        QCOMPARE(model.data(model.index(0, 1), Qt::EditRole).toString(), QStringLiteral("1234.5"));

        QVERIFY(!(model.flags(model.index(1, 0)) & Qt::ItemIsEditable));
        editable = true;
        QVERIFY(model.flags(model.index(1, 0)) & Qt::ItemIsEditable);
        QVERIFY(!(model.flags(model.index(1, 2)) & Qt::ItemIsEditable));  // read-only field
        QVERIFY(!(model.flags(model.index(1, 3)) & Qt::ItemIsEditable));  // read-only column

        QVERIFY(model.setData(model.index(1, 0), "B7", Qt::EditRole));
        // Writing to a cell first makes its row the current record. Model rows count from 0 and
        // records from 1, so row 1 is record 2.
        QCOMPARE(items.set.recNo(), 2);
        // A read-only column stops typing only; the validation of CODE may still fill NAME.
        QCOMPARE(model.data(model.index(1, 3), Qt::DisplayRole).toString(), QStringLiteral("item B7"));
        QVERIFY(!model.setData(model.index(1, 0), "BAD", Qt::EditRole));
        QCOMPARE(items.set.field("CODE").text(), std::string("B7"));

        // Moving to another row posts the pending one; appending shows one more row.
        QVERIFY(model.moveTo(0));
        QCOMPARE(items.set.state(), DataSetState::Browse);
        items.set.append();
        // The appended row counts in the model before it is posted, and cancelling takes it away
        // again.
        QCOMPARE(model.rowCount(), 3);
        items.set.cancel();
        QCOMPARE(model.rowCount(), 2);
    }

    void gridViewFollowsTheCurrentRow() {
        EditorFixture f;
        f.create();
        Items items(f.ed());
        std::vector<GridColumn> cols = {{"CODE", "編號"}, {"NAME", "名稱"}};
        // A hidden column keeps its index, so column 1 exists in the model while the view leaves
        // it out.
        cols[1].visible = false;
        cols[0].width = 120;
        auto* model = new ui::LineGridModel(f.ed(), items.set, cols, [] { return false; });
        ui::LineGridView view(f.ed(), model);
        QVERIFY(view.isColumnHidden(1));
        QCOMPARE(view.columnWidth(0), 120);
        items.set.next();
        // Checked in both directions: moving the set moves the view's current row, and below,
        // choosing a row in the view moves the set.
        QCOMPARE(view.currentIndex().row(), 1);
        view.setCurrentIndex(model->index(0, 0));
        QCOMPARE(items.set.recNo(), 1);
        // A Qt view does not own its model, and this one has no parent, so the test deletes it. It
        // is detached first, while the record set still exists.
        model->detach();
        delete model;
    }
};

static RegisterUiTest<DataLinksTest> registerDataLinksTest;

#include "datalinks_test.moc"
