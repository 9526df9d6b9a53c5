// Named controls: each is declared once, where its window creates it; a name nobody declared is an
// error that names it, never a new control.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "entry/Window.h"
#include "entry/WindowScript.h"
#include "support/EditorFixture.h"

using namespace morvel;
using namespace morvel::test;

namespace {

// The label becomes the test's name suffix through the lambda given to the instantiation.
// GoogleTest takes only letters, digits and underscores there, and each label must be unique, so
// the misspelt name itself, with its trailing blank or empty text, could not serve.
struct Misspelling {
    const char* label;
    const char* name;
};

class MisspeltControl : public ::testing::TestWithParam<Misspelling> {};

}  // namespace

TEST_P(MisspeltControl, ThrowsNamingItAndMakesNoControl) {
    EditorFixture f;
    f.create();
    Controls& controls = f.ed().controls;
    // Taken before the first lookup; the last check compares against it, so a lookup that quietly
    // added an entry would show as a size one higher.
    const size_t before = controls.all().size();
    const std::string name = GetParam().name;
    try {
        controls.at(name).text = "x";
        // ADD_FAILURE records the failure and goes on, so the checks below still run.
        ADD_FAILURE() << "no error for " << name;
    } catch (const std::out_of_range& e) {
        EXPECT_EQ(std::string(e.what()), "no control " + name);
    }
    // The const reference picks the const overload of at(), which has to refuse the name as well.
    const Controls& seen = controls;
    EXPECT_THROW(seen.at(name), std::out_of_range);
    EXPECT_FALSE(controls.has(name));
    EXPECT_EQ(controls.all().size(), before);
}

INSTANTIATE_TEST_SUITE_P(Controls, MisspeltControl,
                         ::testing::Values(Misspelling{"LetterMissing", "Ed_BilDate"},
                                           Misspelling{"OtherCase", "ed_billdate"},
                                           Misspelling{"TrailingSpace", "Ed_BillDate "},
                                           Misspelling{"AnotherWindowsControl", "Edit1"},
                                           Misspelling{"Empty", ""}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Controls, EveryControlOfTheEditorIsDeclaredOnceAtItsCreation) {
    EditorFixture f;
    f.create();
    Controls& controls = f.ed().controls;
    const std::vector<const char*> names = ctl::declared();
    EXPECT_EQ(controls.all().size(), names.size());
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(controls.at(name));
        try {
            // The message is compared too, because std::out_of_range is itself a std::logic_error:
            // the type alone would not tell a second declaration from a failed lookup.
            controls.declare(name);
            ADD_FAILURE() << "declared twice without an error";
        } catch (const std::logic_error& e) {
            EXPECT_EQ(std::string(e.what()), std::string("control ") + name + " declared twice");
        }
    }
    for (const auto& box : ctl::boundBoxes) EXPECT_TRUE(controls.has(box.control)) << box.control;
}

// In a window the script types into a misspelt control as an error naming it; a name known only by
// its handlers (a button) runs them and keeps no state; typing straight into an unknown name throws.
TEST(Controls, AWindowTakesTypingOnlyIntoItsOwnControls) {
    ScriptedPrompter prompter;
    WindowScript windows;
    std::vector<std::string> out;
    windows.out = [&](const std::string& l) { out.push_back(l); };
    windows.attach(prompter);
    Window w("視窗");
    // Edit1 is the only declared control. Btn_Go and Btn_None exist only as keys in the handler
    // maps below.
    w.controls.declare("Edit1");
    int changes = 0, exits = 0;
    w.controls.onChange["Edit1"] = [&] { ++changes; };
    w.controls.onExit["Btn_Go"] = [&] { ++exits; };
    w.controls.onChange["Btn_None"] = nullptr;  // known, but does nothing
    // Traced in order: Edti1 gives the error line, Edit1 raises changes to 1, Btn_Go raises exits
    // to 1, Btn_None prints nothing, and the read prints Edit1 with the typed y. With the line
    // announcing the dialog that makes three lines of output.
    windows.queueCommands({{"type", "Edti1", "x"}, {"type", "Edit1", "y"}, {"type", "Btn_Go", "z"},
                           {"click", "Btn_None", ""}, {"read", "Edit1", ""}});
    w.execute(prompter);
    EXPECT_EQ(out, (std::vector<std::string>{
                       "{\"dialog\":\"視窗\",\"rows\":0}",
                       "{\"error\":\"視窗: no control Edti1\"}",
                       "{\"control\":\"Edit1\",\"text\":\"y\",\"enabled\":true,\"visible\":true,\"readonly\":false}",
                   }));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(w.controls.has("Edti1"));
    EXPECT_FALSE(w.controls.has("Btn_Go"));
    EXPECT_EQ(w.controls.changeHandler("Btn_None"), nullptr);
    // A null handler still counts as a known name, so the click is accepted although nothing runs.
    EXPECT_TRUE(w.click("Btn_None"));
    EXPECT_THROW(w.type("Edti1", "x"), std::out_of_range);
}
