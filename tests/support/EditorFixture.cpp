#include "support/EditorFixture.h"

#include <filesystem>
#include <stdexcept>

#include "support/TestDb.h"

namespace morvel::test {
namespace {

/// The embedded engine reads FIREBIRD and FIREBIRD_LOCK once per process, so every editor of the
/// process shares one Firebird root that lives until the process ends.
struct ProcessRoot {
    std::string dir = makeTestDir("fbroot");
    ProcessRoot() {
        db::writeFirebirdRoot(dir);
        db::prepareEmbedded(dir);
    }
    ~ProcessRoot() {
        if (keepTestDirs()) return;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void useProcessRoot() { static ProcessRoot root; }

}  // namespace

EditorFixture::EditorFixture(InitOptions o) {
    useProcessRoot();
    dir = makeTestDir("editor");
    clock.set(DateTime{2008, 2, 27, 10, 11, 12, 345});
    initWorkFolder(dir, o);
}

EditorFixture::~EditorFixture() {
    editor.reset();
    sql_.reset();
    if (keepTestDirs()) return;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

Editor& EditorFixture::ed() {
    if (!editor) throw std::logic_error("EditorFixture: open() or create() first");
    return *editor;
}

void EditorFixture::create() {
    editor.reset();
    editor = std::make_unique<Editor>(dir, prompter, clock, launcher);
}

void EditorFixture::open() {
    create();
    editor->show();
}

db::Connection& EditorFixture::sql() {
    if (!sql_) {
        sql_ = std::make_unique<db::Connection>("Fixture", db::readNamedConnection(dir));
        sql_->open();
    }
    return *sql_;
}

}  // namespace morvel::test
