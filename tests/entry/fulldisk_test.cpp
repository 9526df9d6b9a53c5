// A working folder on a disk that fills up: the embedded engine keeps running, a save that finds no
// room is refused and the bill stays on screen. Workstations are real processes (`morvel script`)
// started as an installation starts them, with no Firebird environment of their own.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestDb.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace morvel;

namespace {

struct ChildRun {
    int status = -1;  // the wait status
    std::string out;
};

/// Runs a program of the build by absolute path, without FIREBIRD, FIREBIRD_LOCK or ISC_* from
/// this process, and collects its standard output.
ChildRun runProgram(const std::vector<std::string>& args, const std::string& outFile) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("FIREBIRD", 0) == 0 || v.rfind("ISC_", 0) == 0) continue;
        env.push_back(v);
    }
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ChildRun r;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) == 0) ::waitpid(pid, &r.status, 0);
    posix_spawn_file_actions_destroy(&fa);
    std::ifstream in(outFile);
    std::ostringstream s;
    s << in.rdbuf();
    r.out = s.str();
    return r;
}

std::string describe(int status) {
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

/// A file system of its own, small enough to fill in a moment.
struct SmallDisk {
    std::string dir = test::makeTestDir("fulldisk");
    bool mounted = false;
    explicit SmallDisk(const char* size) {
        mounted = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted) ::umount2(dir.c_str(), MNT_DETACH);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    /// Fills the file system to its last byte.
    void fill() const {
        std::ofstream f(dir + "/filler", std::ios::binary);
        const std::string block(1 << 16, 'x');
        while (f.write(block.data(), block.size())) f.flush();
        f.close();
        std::ofstream last(dir + "/filler-tail", std::ios::binary);
        while (last.put('x')) last.flush();
    }
};

/// A bill of `lines` lines, saved with F8, then dumped as it stands.
std::string billScript(int lines) {
    std::string s = "{\"key\":\"F5\"}\n{\"set\":\"CDS_SaleMaster.CUST_ID\",\"value\":\"C001\"}\n";
    for (int i = 0; i < lines; ++i)
        s += "{\"line\":\"append\"}\n{\"set\":\"CDS_SaleSub.TEMPPRODID\",\"value\":\"D0001\"}\n"
             "{\"set\":\"CDS_SaleSub.V_QTY\",\"value\":" + std::to_string(i + 1) + "}\n{\"line\":\"post\"}\n";
    s += "{\"key\":\"F8\"}\n{\"dump\":\"CDS_SaleMaster\"}\n{\"read\":\"bsSkinDBGrid1\"}\n";
    return s;
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size())) ++n;
    return n;
}

}  // namespace

TEST(FullDisk, EmbeddedEditorRefusesTheSaveAndKeepsTheBill) {
    SmallDisk disk("48m");
    if (!disk.mounted) GTEST_SKIP() << "mounting a small file system needs root";
    const std::string bin = MORVEL_BIN_DIR;
    const std::string folder = disk.dir + "/w";
    const std::string out = test::makeTestDir("fulldisk-out") + "/out.jsonl";
    ChildRun init = runProgram({bin + "/morvel", "init", folder, "--demo"}, out);
    ASSERT_EQ(init.status, 0) << init.out;
    disk.fill();

    // The database has free pages of its own; bills are saved until one needs room the disk lacks.
    const int lines = 300;
    const std::string script = fs::path(out).parent_path() / "bill.jsonl";
    std::ofstream(script) << billScript(lines);
    bool refused = false;
    for (int attempt = 0; attempt < 12 && !refused; ++attempt) {
        ChildRun r = runProgram({bin + "/morvel", "script", folder, script}, out);
        ASSERT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0)
            << "the editor died on a full disk: " << describe(r.status);
        if (r.out.find("資料寫入失敗..!") == std::string::npos) {
            EXPECT_NE(r.out.find("\"state\":\"browse\""), std::string::npos) << "saved bill " << attempt;
            continue;
        }
        refused = true;
        EXPECT_NE(r.out.find("\"dump\":\"CDS_SaleMaster\",\"state\":\"insert\""), std::string::npos)
            << "the refused bill stays on screen, unsaved";
        // Every line still on screen, as entered.
        EXPECT_EQ(count(r.out, "\"TEMPPRODID\":\"D0001\""), static_cast<size_t>(lines));
        EXPECT_NE(r.out.find("\"V_QTY\":" + std::to_string(lines)), std::string::npos);
    }
    EXPECT_TRUE(refused) << "no save ever met the full disk";
    fs::remove_all(fs::path(out).parent_path());
}
