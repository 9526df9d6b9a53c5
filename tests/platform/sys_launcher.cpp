/*
 * Exercises HostLauncher with real child processes and a real shared library, and
 * RecordingLauncher, which only notes what it was asked to start. Programs are small shell scripts
 * written into a temporary host folder; they report back through files there, which the tests poll
 * because a started program runs on independently. The helpers look at the process from outside,
 * through /proc for unreaped children and through the dynamic loader for libraries still mapped.
 * Some tests change environment variables of the whole test process and put them back at their
 * end.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>
#include <thread>

#include "TempDir.h"
#include "platform/sys/Launcher.h"

using namespace morvel;
using morvel::testing::TempDir;

namespace {

// A sibling program: writes its $0 and each argument on a line of its own to `out`, through a
// temporary file so the test never reads half of it.
std::string writeEchoProgram(const TempDir& dir, const std::string& name, const std::string& out) {
    // printf with '%s\n' prints each argument untouched, and an empty one as an empty line, so
    // lost or split arguments show up in the output. The paths stand in single quotes inside the
    // script, so they must not contain one themselves.
    const auto path = dir.write(name, "#!/bin/sh\n{ printf '%s\\n' \"$0\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                                          out + ".tmp' && mv '" + out + ".tmp' '" + out + "'\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

// The program runs on its own; wait until its output appears.
/// The file's text once the child has written a whole line into it (the shell creates the file
/// before it writes, so a file that merely exists may still be empty).
std::string waitForFile(const TempDir& dir, const std::string& name) {
    // Polls up to 1000 times at 10 ms, about ten seconds. On a timeout it returns what it last
    // read, possibly nothing, so the failure appears in the caller's comparison.
    std::string text;
    for (int i = 0; i < 1000; ++i) {
        if (std::filesystem::exists(dir.file(name))) {
            text = dir.read(name);
            if (!text.empty() && text.back() == '\n') break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return text;
}

// Children of this process that ended and were never waited for.
int zombieChildren() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // Passes over entries of /proc that are not processes, and processes that ended while the
        // folder was being walked.
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid ...; comm may hold blanks, so read after its closing parenthesis.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        char state;
        pid_t ppid;
        if (rest >> state >> ppid && ppid == ::getpid() && state == 'Z') ++count;
    }
    return count;
}

bool isLoaded(const std::string& path) {
    // RTLD_NOLOAD gives a handle only if the library is already in the process. That handle adds a
    // reference, so it must be closed or the check itself would keep the library loaded.
    void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h) ::dlclose(h);
    return h != nullptr;
}

}  // namespace

TEST(HostLauncherPaths, SiblingsAreFilesOfTheHostFolderOnly) {
    HostLauncher launcher("/opt/suite");
    // The extension is dropped whatever its case, and a name without one is used as it is.
    // Libraries also gain the "lib" prefix and ".so".
    EXPECT_EQ(launcher.programPath("Ledvora.exe"), "/opt/suite/Ledvora");
    EXPECT_EQ(launcher.programPath("Ledvora.EXE"), "/opt/suite/Ledvora");
    EXPECT_EQ(launcher.programPath("Upload"), "/opt/suite/Upload");
    EXPECT_EQ(launcher.libraryPath("Bookel.dll"), "/opt/suite/libBookel.so");
    EXPECT_EQ(launcher.libraryPath("PT600Dll.DLL"), "/opt/suite/libPT600Dll.so");
    // Names with a folder part, with either kind of slash, or with nothing before the extension
    // are refused by an exception, unlike a well-formed name with no file, for which startProgram
    // returns false.
    for (const char* bad : {"", ".exe", "../Ledvora.exe", "bin/Ledvora.exe", "/bin/sh", "..", "a\\b.exe"}) {
        EXPECT_THROW(launcher.programPath(bad), LaunchError) << bad;
        EXPECT_THROW(launcher.startProgram(bad, {}), LaunchError) << bad;
    }
    for (const char* bad : {"", ".dll", "../Bookel.dll", "/usr/lib/libc.so.6", "sub/Bookel.dll"})
        EXPECT_THROW(launcher.callLibrary(bad, "ShowForm3"), EDLLLoadError) << bad;
}

TEST(HostLauncherPrograms, ArgumentsArriveExactlyWithoutAShell) {
    TempDir dir;
    const auto program = writeEchoProgram(dir, "Ledvora", dir.file("argv.txt"));
    dir.write("Parent", "#!/bin/sh\necho $PPID > '" + dir.file("parent.tmp") + "' && mv '" + dir.file("parent.tmp") +
                            "' '" + dir.file("parent.txt") + "'\n");
    ::chmod(dir.file("Parent").c_str(), 0755);
    HostLauncher launcher(dir.path().string());
    // A shell would change most of these: drop the empty one, split at the blank, strip the
    // quotes, expand $HOME and *, and end the command at the semicolon.
    const std::vector<std::string> args = {"S200802270001", "", "two words", "\"quoted\"", "$HOME", "*", "a;b|c", "G"};
    EXPECT_TRUE(launcher.programExists("Ledvora.exe"));
    ASSERT_TRUE(launcher.startProgram("Ledvora.exe", args));

    // The script's first line is its $0, which must be the full path in the host folder.
    std::string expected = program + "\n";
    for (const auto& a : args) expected += a + "\n";
    EXPECT_EQ(waitForFile(dir, "argv.txt"), expected);
    ASSERT_TRUE(launcher.startProgram("Parent.exe", {}));

    // Nothing is left for the editor to wait for: the starter was reaped and the program is not a
    // child of ours (other tests may have children of their own running).
    EXPECT_EQ(zombieChildren(), 0);
    EXPECT_NE(waitForFile(dir, "parent.txt"), std::to_string(::getpid()) + "\n");
}

TEST(HostLauncherPrograms, MissingProgramIsFalseAndUnstartableOneThrows) {
    TempDir dir;
    HostLauncher launcher(dir.path().string());
    EXPECT_FALSE(launcher.programExists("Ledvora.exe"));
    EXPECT_FALSE(launcher.startProgram("Ledvora.exe", {"x"}));

    // Each file exists but fails in its own way: no execute permission, a content the kernel does
    // not recognise, and a script whose interpreter is absent. The failure arises in the child,
    // yet must reach the caller as a LaunchError naming the path.
    struct Case { const char* name; const char* content; mode_t mode; } cases[] = {
        {"NotExecutable", "#!/bin/sh\nexit 0\n", 0644},
        {"NoFormat", "just text, neither a script nor a program\n", 0755},
        {"NoInterpreter", "#!/nonexistent/interpreter\n", 0755},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir.write(c.name, c.content);
        ::chmod(path.c_str(), c.mode);
        if (c.mode == 0644 && ::access(path.c_str(), X_OK) == 0) continue;  // rights that ignore modes
        try {
            launcher.startProgram(std::string(c.name) + ".exe", {});
            ADD_FAILURE() << c.name << " started";
        } catch (const LaunchError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
    // A folder of the right name counts as present but not startable, so it throws instead of
    // returning false.
    std::filesystem::create_directory(dir.file("Folder"));
    EXPECT_THROW(launcher.startProgram("Folder.exe", {}), LaunchError);
}

TEST(HostLauncherLibraries, EntryIsCalledAndTheLibraryUnloaded) {
    TempDir dir;
    const std::string marker = dir.file("marker");
    ::setenv("SIBLING_MARKER", marker.c_str(), 1);
    // The sibling library comes from the build's output folder, so it must be built before this
    // test runs. It is called inside this process and therefore sees the SIBLING_MARKER set above.
    HostLauncher launcher(MORVEL_BIN_DIR);
    const std::string path = launcher.libraryPath("Sibling.dll");
    ASSERT_TRUE(std::filesystem::exists(path)) << path;

    launcher.callLibrary("Sibling.dll", "ShowForm2");
    EXPECT_EQ(dir.read("marker"), "ShowForm2");
    EXPECT_FALSE(isLoaded(path));

    // No such entry: loaded and unloaded without effect.
    std::filesystem::remove(marker);
    EXPECT_NO_THROW(launcher.callLibrary("Sibling.dll", "ShowForm3"));
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_FALSE(isLoaded(path));

    // A failing entry: its message comes through and the library is still unloaded.
    try {
        // The catch runs after callLibrary has unwound, so the exception must stay readable
        // without the library's code and data behind it.
        launcher.callLibrary("Sibling.dll", "Fails");
        ADD_FAILURE() << "the failing entry passed";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "sibling window failed");
    }
    EXPECT_FALSE(isLoaded(path));
    ::unsetenv("SIBLING_MARKER");
}

TEST(HostLauncherLibraries, MissingOrBrokenLibraryIsUnableToLoad) {
    TempDir dir;
    dir.write("libBroken.so", "not a shared object");
    HostLauncher launcher(dir.path().string());
    // The first name has no file and the second has one that is no shared object; both must end in
    // the same error text.
    for (const char* name : {"Vostra.dll", "Broken.dll"}) {
        try {
            launcher.callLibrary(name, "ShowForm2");
            ADD_FAILURE() << name << " loaded";
        } catch (const EDLLLoadError& e) {
            EXPECT_STREQ(e.what(), "Unable to Load DLL");
        }
    }
}

TEST(RecordingLauncherTest, RecordsLaunchesAndHonoursMissingNames) {
    RecordingLauncher launcher;
    // Names are matched as the caller gives them, extension included.
    launcher.missing = {"Gone.exe", "Gone.dll"};
    std::vector<std::string> seen;
    launcher.onLaunch = [&](const RecordingLauncher::Launch& l) { seen.push_back(l.name); };

    EXPECT_TRUE(launcher.startProgram("Ledvora.exe", {"S1", ""}));
    EXPECT_FALSE(launcher.startProgram("Gone.exe", {}));
    EXPECT_FALSE(launcher.programExists("Gone.exe"));
    launcher.callLibrary("Bookel.dll", "ShowForm3");
    EXPECT_THROW(launcher.callLibrary("Gone.dll", "ShowForm2"), EDLLLoadError);

    // Refused launches are neither recorded nor passed to onLaunch. A library call is recorded
    // with its entry name as the only argument.
    ASSERT_EQ(launcher.launches.size(), 2u);
    EXPECT_EQ(launcher.launches[0].args, (std::vector<std::string>{"S1", ""}));
    EXPECT_EQ(launcher.launches[1].args, (std::vector<std::string>{"ShowForm3"}));
    EXPECT_EQ(seen, (std::vector<std::string>{"Ledvora.exe", "Bookel.dll"}));
}

TEST(RecordingLauncherTest, WithAHostFolderOnlyWhatIsThereExists) {
    TempDir dir;
    RecordingLauncher launcher;
    // With hostDir set, existence is decided by the files in that folder, under the same mapped
    // names as the real launcher: Syncor.exe is Syncor and Bookel.dll is libBookel.so. Empty files
    // are enough, since nothing is executed.
    launcher.hostDir = dir.path().string();

    EXPECT_FALSE(launcher.programExists("Syncor.exe"));
    EXPECT_FALSE(launcher.startProgram("Syncor.exe", {"S1", "0"}));
    EXPECT_THROW(launcher.callLibrary("Bookel.dll", "ShowForm3"), EDLLLoadError);
    EXPECT_FALSE(launcher.programExists("../Syncor.exe"));
    EXPECT_TRUE(launcher.launches.empty());

    dir.write("Syncor", "");
    dir.write("libBookel.so", "");
    EXPECT_TRUE(launcher.startProgram("Syncor.exe", {"S1", "0"}));
    launcher.callLibrary("Bookel.dll", "ShowForm3");  // recorded, not loaded
    ASSERT_EQ(launcher.launches.size(), 2u);
    EXPECT_EQ(launcher.launches[0].name, "Syncor.exe");
    EXPECT_EQ(launcher.launches[1].name, "Bookel.dll");
}

TEST(HostLauncherPrograms, ARunningProgramHoldsItsLockAndIsNotStartedTwice) {
    // The script's loop ends when "go" appears or when the folder disappears, so it does not
    // outlive a test that stopped early.
    TempDir dir;
    // Counts its starts, then stays until the test lets it go.
    const auto path = dir.write("Stripel", "#!/bin/sh\necho started >> '" + dir.file("starts.txt") +
                                               "'\nwhile [ -d '" + dir.file(".") + "' ] && [ ! -e '" + dir.file("go") +
                                               "' ]; do sleep 0.05; done\n");
    ::chmod(path.c_str(), 0755);
    HostLauncher launcher(dir.path().string());
    EXPECT_EQ(launcher.lockPath("Stripel.exe"), dir.file("Stripel.lock"));
    EXPECT_FALSE(launcher.isRunning("Stripel.exe"));
    ASSERT_TRUE(launcher.startProgramOnce("Stripel.exe", {}));
    EXPECT_EQ(waitForFile(dir, "starts.txt"), "started\n");
    EXPECT_TRUE(launcher.isRunning("Stripel.exe"));
    // False here means already running; further down the same result stands for a program that is
    // not there.
    EXPECT_FALSE(launcher.startProgramOnce("Stripel.exe", {}));
    // Another editor of the same folder sees the same lock.
    EXPECT_TRUE(HostLauncher(dir.path().string()).isRunning("Stripel.exe"));
    // A plain start of another program does not carry the lock along.
    dir.write("Other", "#!/bin/sh\nsleep 5\n");
    ::chmod(dir.file("Other").c_str(), 0755);
    // Other sleeps for five seconds, so it is normally still alive when Stripel ends, which is
    // when a lock inherited by it would show.
    ASSERT_TRUE(launcher.startProgram("Other.exe", {}));

    dir.write("go", "");
    for (int i = 0; i < 500 && launcher.isRunning("Stripel.exe"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(launcher.isRunning("Stripel.exe")) << "the lock ends with the program";
    // Without this removal the second run would find "go" and leave its loop at once.
    std::filesystem::remove(dir.file("go"));
    ASSERT_TRUE(launcher.startProgramOnce("Stripel.exe", {}));
    // waitForFile would not do here: the file already ends in a newline from the first start, so
    // it would return before the second line is appended.
    for (int i = 0; i < 500 && dir.read("starts.txt") != "started\nstarted\n"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(dir.read("starts.txt"), "started\nstarted\n");
    dir.write("go", "");
    EXPECT_FALSE(launcher.startProgramOnce("Missing.exe", {}));
    // Lets the second run end before the test leaves its folder.
    for (int i = 0; i < 500 && launcher.isRunning("Stripel.exe"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TEST(HostLauncherPrograms, FilesOpenInTheDesktopViewerByArgument) {
    TempDir dir;
    TempDir bin;
    const auto viewer = bin.write("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + dir.file("viewer.tmp") +
                                                  "' && mv '" + dir.file("viewer.tmp") + "' '" + dir.file("viewer.txt") + "'\n");
    ::chmod(viewer.c_str(), 0755);
    // Copied into a string, because the pointer from getenv may become invalid once setenv changes
    // PATH.
    const std::string keep = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.path().string() + ":" + keep).c_str(), 1);
    HostLauncher launcher(dir.path().string());
    const std::string file = dir.file("prints/S 1;$(x).pdf");
    launcher.openForOperator(file);
    EXPECT_EQ(waitForFile(dir, "viewer.txt"), file + "\n");
    ::setenv("PATH", "/nonexistent", 1);
    EXPECT_THROW(launcher.openForOperator(file), LaunchError);
    ::setenv("PATH", keep.c_str(), 1);
}
