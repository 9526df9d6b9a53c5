#include "EditorFixture.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace morvel::test {
namespace {

/// Every folder the tests made; all go when the program ends. They stay until then because the
/// embedded engine keeps the first folder's Firebird root and lock folder for the whole process.
struct TempDirs {
    std::vector<std::string> dirs;
    ~TempDirs() {
        if (std::getenv("MORVEL_KEEP_TEST_DIRS")) return;
        std::error_code ec;
        for (const auto& d : dirs) std::filesystem::remove_all(d, ec);
    }
};
TempDirs& tempDirs() {
    static TempDirs t;
    return t;
}

}  // namespace

std::string makeTempDir(const std::string& prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/morvel-" + prefix + "-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("cannot create a temporary folder " + pattern);
    tempDirs().dirs.emplace_back(buf.data());
    return buf.data();
}

EditorFixture::EditorFixture(InitOptions o) : dir(makeTempDir()) {
    clock.set(DateTime{2008, 2, 27, 10, 11, 12, 345});
    // The folder must be new or empty for init.
    initWorkFolder(dir, o);
    db::prepareEmbedded(dir);
}

EditorFixture::~EditorFixture() {
    editor.reset();
    sql_.reset();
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
