#include "assembly/Assembly.h"
#include "support/EditorFixture.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "demo/DemoData.h"
#include "entry/WorkFolder.h"
#include "platform/db/Fb.h"
#include "platform/files/DataPacket.h"
#include "platform/files/Ini.h"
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

/// Folders are throwaway: a database without synchronous writes makes every test faster.
void makeWritesAsync(const std::string& path) {
    using namespace db::fb;
    try {
        Status st;
        Ref<IXpbBuilder> dpb(util()->getXpbBuilder(st.get(), IXpbBuilder::DPB, nullptr, 0));
        dpb->insertString(st.get(), isc_dpb_user_name, "SYSDBA");
        dpb->insertInt(st.get(), isc_dpb_force_write, 0);
        Ref<IProvider> provider(master()->getDispatcher());
        IAttachment* att = provider->attachDatabase(st.get(), path.c_str(), dpb->getBufferLength(st.get()),
                                                    dpb->getBuffer(st.get()));
        att->detach(st.get());
    } catch (const FbException& e) {
        throw toError(e);
    }
}

/// What the database of a folder depends on; settings and rights live in files alone.
/// Without demo data the database holds only the operator's row and warehouse.
std::string databaseKey(const InitOptions& o) {
    if (!o.demo) return "|" + o.userid + "|" + o.stockid;
    return "demo|" + o.userid + "|" + o.pdDepid + "|" + o.storeid + "|" + o.stockid;
}

/// Replaces values of the one-row record-set file `path` (adding text fields for new keys), keeping
/// every other field and value.
void rewriteSettingsFile(const std::string& path, const std::map<std::string, Value>& values) {
    if (values.empty()) return;
    RecordSet in("in");
    loadDataPacket(in, path);
    RecordSet out("out");
    for (const auto& f : in.fields()) {
        switch (f->type()) {
            case FieldType::Text: out.addText(f->name(), std::max(f->size(), 100)); break;
            case FieldType::Number: out.addNumber(f->name()); break;
            case FieldType::Integer: out.addInteger(f->name()); break;
        }
    }
    for (const auto& [key, v] : values)
        if (!out.findField(key)) out.addText(key, 100);
    auto rows = in.rowSource();
    out.openFrom(*rows);
    if (out.isEmpty()) out.append();
    else out.edit();
    for (const auto& [key, v] : values) out.field(key).set(v);
    out.post();
    saveDataPacket(out, path);
}

/// Building a folder costs a database; a process builds each kind of folder once and copies it.
struct Templates {
    std::map<std::string, std::string> dirs;
    ~Templates() {
        if (keepTestDirs()) return;
        std::error_code ec;
        for (const auto& [k, d] : dirs) std::filesystem::remove_all(d, ec);
    }
    const std::string& folderFor(const InitOptions& o) {
        auto& dir = dirs[databaseKey(o)];
        if (dir.empty()) {
            std::string made = makeTestDir("template");
            InitOptions plain = o;
            plain.settings.clear();
            plain.rights.clear();
            initWorkFolder(made, plain);
            makeWritesAsync(made + "/morvel.fdb");
            dir = made;
        }
        return dir;
    }
};

void copyWorkFolder(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks |
                           fs::copy_options::overwrite_existing);
    IniFile tarvik(to + "/Tarvik");
    tarvik.writeString("Tarvik", "Database", to + "/morvel.fdb");
    tarvik.save();
}

}  // namespace

EditorFixture::EditorFixture(InitOptions o) {
    if (o.demo && !o.demoLoader) o.demoLoader = &loadDemoData;
    useProcessRoot();
    dir = makeTestDir("editor");
    clock.set(DateTime{2008, 2, 27, 10, 11, 12, 345});
    if (!o.server.empty()) {
        initWorkFolder(dir, o);
        return;
    }
    static Templates templates;
    copyWorkFolder(templates.folderFor(o), dir);
    std::map<std::string, Value> settings, rights;
    for (const auto& [k, v] : o.settings) settings[k] = Value(v);
    for (const auto& [k, v] : o.rights) rights[k] = Value(static_cast<int64_t>(v));
    IniFile ini(file("Quorvan.ini"));
    ini.writeString("privite", "userid", o.userid);
    ini.writeString("privite", "storeid", o.storeid);
    ini.writeString("privite", "stockid", o.stockid);
    ini.writeString("privite", "PD_DEPID", o.pdDepid);
    ini.save();
    rewriteSettingsFile(file("Quorvan.dat"), settings);
    rewriteSettingsFile(file("Power.dat"), rights);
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
    editor = makeEditor(dir, prompter, clock, launcher);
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
