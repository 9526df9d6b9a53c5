// Workstations as real processes (`morvel script`), started as an installation starts them, with no
// Firebird environment of their own: on a disk that fills up the embedded engine keeps running, a
// save that finds no room is refused and the bill stays on screen; a workstation killed in the
// middle of a bill gives the bill back to the next editor.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/FileText.h"
#include "support/SmallDisk.h"
#include "support/TestDb.h"
#include "support/Workstation.h"

namespace fs = std::filesystem;
using namespace morvel;
using namespace morvel::test;

namespace {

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

TEST(KilledWorkstation, FiftyLinesEnteredComeBackAfterSigkill) {
    const std::string bin = MORVEL_BIN_DIR;
    const std::string base = makeTestDir("killed");
    const std::string folder = base + "/w";
    ChildRun init = runWorkstation({bin + "/morvel", "init", folder, "--demo"}, base + "/init.out");
    ASSERT_EQ(init.status, 0) << init.out;

    // The operator's actions arrive one by one on a pipe; once the editor has shown the bill after
    // the 50th line, the process is killed where it stands.
    int toChild[2], fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&fa, fromChild[1], 1);
    posix_spawn_file_actions_addclose(&fa, toChild[1]);
    posix_spawn_file_actions_addclose(&fa, fromChild[0]);
    std::vector<std::string> args{bin + "/morvel", "script", folder, "-"}, env = workstationEnvironment();
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&fa);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    std::string script = "{\"key\":\"F5\"}\n{\"set\":\"CDS_SaleMaster.CUST_ID\",\"value\":\"C001\"}\n";
    for (int i = 0; i < 50; ++i)
        script += "{\"line\":\"append\"}\n{\"set\":\"CDS_SaleSub.TEMPPRODID\",\"value\":\"D0001\"}\n"
                  "{\"set\":\"CDS_SaleSub.V_QTY\",\"value\":" + std::to_string(i + 1) + "}\n{\"line\":\"post\"}\n";
    script += "{\"dump\":\"CDS_SaleMaster\"}\n";
    ASSERT_EQ(::write(toChild[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
    std::string shown;
    char buf[4096];
    while (shown.find("\"dump\":\"CDS_SaleMaster\"") == std::string::npos) {
        const ssize_t n = ::read(fromChild[0], buf, sizeof buf);
        if (n <= 0) break;
        shown.append(buf, static_cast<size_t>(n));
    }
    // The journal is written behind the keys: the kill comes once the 50th line is in it.
    const std::string journal = folder + "/SaleJournal-A001.cds";
    for (int wait = 0; wait < 500; ++wait) {
        if (count(readWholeFile(journal).value_or(""), "PROD_ID=\"D0001\"") == 50) break;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(toChild[1]);
    ::close(fromChild[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << describeStatus(status) << "\n" << shown;

    std::ofstream(base + "/again.jsonl") << "{\"answer\":\"Yes\"}\n{\"dump\":\"CDS_SaleMaster\"}\n"
                                            "{\"dump\":\"CDS_SaleSub\",\"all\":true}\n";
    ChildRun again = runWorkstation({bin + "/morvel", "script", folder, base + "/again.jsonl"}, base + "/again.out");
    ASSERT_EQ(again.status, 0) << again.out;
    EXPECT_NE(again.out.find("上次未儲存的單據,是否恢復?"), std::string::npos) << again.out.substr(0, 500);
    EXPECT_NE(again.out.find("\"dump\":\"CDS_SaleMaster\",\"state\":\"insert\""), std::string::npos);
    EXPECT_NE(again.out.find("\"TOTAL_AMT\":31875"), std::string::npos) << "50 lines of 25 at 1 to 50";
    const size_t linesDump = again.out.find("\"dump\":\"CDS_SaleSub\"");
    ASSERT_NE(linesDump, std::string::npos);
    const std::string lines = again.out.substr(linesDump);
    EXPECT_EQ(count(lines, "\"TEMPPRODID\":\"D0001\""), 50u);
    for (int q = 1; q <= 50; ++q)
        EXPECT_NE(lines.find("\"V_QTY\":" + std::to_string(q) + ","), std::string::npos) << "the line of " << q;
    fs::remove_all(base);
}

TEST(FullDisk, EmbeddedEditorRefusesTheSaveAndKeepsTheBill) {
    SmallDisk disk("48m");
    if (!disk.mounted) GTEST_SKIP() << "mounting a small file system needs root";
    const std::string bin = MORVEL_BIN_DIR;
    const std::string folder = disk.dir + "/w";
    const std::string out = makeTestDir("fulldisk-out") + "/out.jsonl";
    ChildRun init = runWorkstation({bin + "/morvel", "init", folder, "--demo"}, out);
    ASSERT_EQ(init.status, 0) << init.out;
    disk.fill();

    // The database has free pages of its own; bills are saved until one needs room the disk lacks.
    const int lines = 300;
    const std::string script = fs::path(out).parent_path() / "bill.jsonl";
    std::ofstream(script) << billScript(lines);
    bool refused = false;
    for (int attempt = 0; attempt < 12 && !refused; ++attempt) {
        ChildRun r = runWorkstation({bin + "/morvel", "script", folder, script}, out);
        ASSERT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0)
            << "the editor died on a full disk: " << describeStatus(r.status);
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
