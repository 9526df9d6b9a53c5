#pragma once
// Starting sibling programs and calling sibling libraries of the suite. Never through a shell: a
// program named X.exe is the executable X in the host folder, a library X.dll is libX.so there,
// both by absolute path, arguments passed as a list (empty ones kept).
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace morvel {

/// A sibling library that cannot be loaded. Message "Unable to Load DLL".
class EDLLLoadError : public std::runtime_error {
public:
    EDLLLoadError() : std::runtime_error("Unable to Load DLL") {}
};

/// A sibling program that exists but could not be started.
class LaunchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Launcher {
public:
    virtual ~Launcher() = default;
    /// Starts `program` ("Ledvora.exe") from the host folder without waiting. Returns false when the
    /// program does not exist there; throws LaunchError when it exists but cannot be started.
    virtual bool startProgram(const std::string& program, const std::vector<std::string>& args) = 0;
    /// Loads `library` ("Bookel.dll") from the host folder, calls `entry` without arguments if it
    /// exists, unloads it. Throws EDLLLoadError when the library cannot be loaded; an exception from
    /// the entry comes out as std::runtime_error with its text, after the library is unloaded.
    virtual void callLibrary(const std::string& library, const std::string& entry) = 0;
    /// Whether a sibling program's executable is in the host folder.
    virtual bool programExists(const std::string& program) const = 0;
    /// Starts `program` unless it is already running (its lock is held, see HostLauncher). Returns
    /// false when it is running or does not exist; throws LaunchError as startProgram does.
    virtual bool startProgramOnce(const std::string& program, const std::vector<std::string>& args) {
        return !isRunning(program) && startProgram(program, args);
    }
    /// Whether the sibling program is running now (its lock is held).
    virtual bool isRunning(const std::string& program) const { (void)program; return false; }
    /// Opens a file for the operator in the desktop's viewer, without waiting.
    virtual void openForOperator(const std::string& path) = 0;
};

/// The real one: posix_spawn and dlopen by absolute path in the host folder.
///
/// "Already running" is an advisory lock: a sibling program X counts as running while someone holds
/// flock(LOCK_EX) on the file X.lock of the host folder. startProgramOnce takes that lock itself and
/// hands the locked descriptor to the program, so the lock lives exactly as long as the program (and
/// whatever it starts that keeps the descriptor). A sibling started some other way takes the same
/// lock on its own to count as running.
class HostLauncher : public Launcher {
public:
    explicit HostLauncher(std::string hostDir) : hostDir_(std::move(hostDir)) {}
    bool startProgram(const std::string& program, const std::vector<std::string>& args) override;
    void callLibrary(const std::string& library, const std::string& entry) override;
    bool programExists(const std::string& program) const override;
    bool startProgramOnce(const std::string& program, const std::vector<std::string>& args) override;
    bool isRunning(const std::string& program) const override;
    /// Starts xdg-open (found on PATH, started by its absolute path) with the file as its argument.
    void openForOperator(const std::string& path) override;
    /// "X.exe" -> "<host>/X.lock".
    std::string lockPath(const std::string& program) const;
    /// "X.exe" -> "<host>/X"; "X.dll" -> "<host>/libX.so". Names with a path separator or ".." are
    /// refused: LaunchError for programs, EDLLLoadError for libraries.
    std::string programPath(const std::string& program) const;
    std::string libraryPath(const std::string& library) const;

private:
    bool spawn(const std::string& path, const std::vector<std::string>& args, int keepFd);
    std::string hostDir_;
};

/// For tests and scripts: records every launch and call; programs "exist" unless listed as missing.
class RecordingLauncher : public Launcher {
public:
    struct Launch {
        std::string name;               // "Ledvora.exe" or "Bookel.dll"
        std::vector<std::string> args;  // for a library: {entry}
    };
    bool startProgram(const std::string& program, const std::vector<std::string>& args) override;
    void callLibrary(const std::string& library, const std::string& entry) override;
    bool programExists(const std::string& program) const override;
    bool isRunning(const std::string& program) const override;
    void openForOperator(const std::string& path) override;
    std::vector<Launch> launches;
    std::vector<std::string> missing;  // names that do not exist
    std::vector<std::string> running;  // programs that count as running (their lock is held)
    /// When set, a program exists only when its executable is in this folder (as for HostLauncher).
    std::string hostDir;
    std::function<void(const Launch&)> onLaunch;
    std::vector<std::string> opened;  // files opened for the operator
    std::function<void(const std::string&)> onOpen;
    /// Files a library writes into writeDir when it is next called: library -> file name -> text.
    std::map<std::string, std::map<std::string, std::string>> libraryWrites;
    std::string writeDir;
};

}  // namespace morvel
