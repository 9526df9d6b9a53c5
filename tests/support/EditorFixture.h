#pragma once
// An editor on a fresh working folder with an embedded database built from sql/schema.sql. Arrange rows
// with plain INSERTs through sql() before open(); open() creates the Editor and runs its show steps.
#include <memory>
#include <string>

#include "entry/Editor.h"
#include "platform/db/Database.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Launcher.h"
#include "platform/sys/Prompter.h"

#include "entry/WorkFolder.h"

namespace morvel::test {

struct EditorFixture {
    explicit EditorFixture(InitOptions o = {});
    ~EditorFixture();
    EditorFixture(const EditorFixture&) = delete;
    EditorFixture& operator=(const EditorFixture&) = delete;

    std::string dir;  // the working folder (host folder), removed at destruction
    ScriptedPrompter prompter;
    FixedClock clock;  // 2008/02/27 10:11:12.345
    RecordingLauncher launcher;
    std::unique_ptr<Editor> editor;

    Editor& ed();
    /// Creates the Editor (creation steps) and runs show().
    void open();
    /// Creates the Editor without showing it.
    void create();
    /// A separate connection for arranging rows and checking results.
    db::Connection& sql();
    /// The path of a file in the working folder.
    std::string file(const std::string& name) const { return dir + "/" + name; }

private:
    std::unique_ptr<db::Connection> sql_;
};

/// The line grid's column showing that field; -1 for none.
inline int columnOf(const Editor& e, const std::string& field) {
    for (size_t c = 0; c < e.gridColumns.size(); ++c)
        if (e.gridColumns[c].field == field) return static_cast<int>(c);
    return -1;
}

}  // namespace morvel::test
