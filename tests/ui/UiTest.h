#pragma once
// The widget tests: each Qt Test class registers itself; main() runs them all offscreen.
#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/EditorFixture.h"
#include "entry/Editor.h"
#include "ui/EditorWindow.h"

namespace morvel::test {

using TestFactory = std::function<std::unique_ptr<QObject>()>;
std::vector<TestFactory>& uiTests();

template <class T>
struct RegisterUiTest {
    RegisterUiTest() {
        uiTests().push_back([] { return std::make_unique<T>(); });
    }
};

/// An editor window on a fresh working folder with a few saved bills S0001, S0002, ... .
struct WindowFixture {
    explicit WindowFixture(InitOptions o = {}, int bills = 3);
    ~WindowFixture();

    EditorFixture f;
    std::unique_ptr<ui::EditorWindow> window;

    Editor& ed() { return f.ed(); }
    /// Creates the editor and the window and runs the show steps.
    bool start();
    /// Shows the window offscreen and makes it the active one (for shortcuts and focus).
    void showActive();
    /// Whether a message of exactly this text was shown, and forgets every text shown so far.
    bool saw(const std::string& text);
    int savedBills();
};

/// InitOptions with some rights of the form taken away.
InitOptions withoutRights(std::initializer_list<const char*> rights);

}  // namespace morvel::test
