#include "platform/sys/Launcher.h"

#include "platform/files/FileText.h"
#include "platform/sys/messages.h"
#include "platform/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace morvel {

namespace {

// A sibling is named by its bare file name; anything that could lead out of the host folder is refused.
bool isBareName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

std::string hostFolder(const std::string& dir) { return std::filesystem::absolute(dir).lexically_normal().string(); }

std::string join(const std::string& dir, const std::string& name) {
    return (std::filesystem::path(hostFolder(dir)) / name).string();
}

// Unloads the library however the call ends.
struct LibraryHandle {
    void* handle;
    ~LibraryHandle() { dlclose(handle); }
};

}  // namespace

std::string HostLauncher::programPath(const std::string& program) const {
    if (!isBareName(program)) throw LaunchError(sysmsg::kNotHostProgram + ("\"" + program + "\""));
    const std::string base = endsWithIgnoreCase(program, ".exe") ? program.substr(0, program.size() - 4) : program;
    if (base.empty()) throw LaunchError(sysmsg::kNotHostProgram + ("\"" + program + "\""));
    return join(hostDir_, base);
}

std::string HostLauncher::libraryPath(const std::string& library) const {
    if (!isBareName(library)) throw EDLLLoadError();
    const std::string base = endsWithIgnoreCase(library, ".dll") ? library.substr(0, library.size() - 4) : library;
    if (base.empty()) throw EDLLLoadError();
    return join(hostDir_, "lib" + base + ".so");
}

bool HostLauncher::programExists(const std::string& program) const {
    struct stat st {};
    return ::stat(programPath(program).c_str(), &st) == 0;
}

namespace {

// Whether the program file is there to start: false when absent, LaunchError when unusable.
bool checkProgramFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return false;
        throw LaunchError(sysmsg::kCannotStart + path + ": " + std::strerror(errno));
    }
    if (!S_ISREG(st.st_mode)) throw LaunchError(sysmsg::kCannotStart + path + ": " + sysmsg::kNotProgramFile);
    if (::access(path.c_str(), X_OK) != 0) throw LaunchError(sysmsg::kCannotStart + path + ": " + std::strerror(errno));
    return true;
}

// Closes a descriptor however the launch ends.
struct FdGuard {
    int fd = -1;
    ~FdGuard() {
        if (fd >= 0) ::close(fd);
    }
};

// Opens the lock file and takes its lock without waiting; -1 with errno EWOULDBLOCK when someone
// holds it.
int takeLock(const std::string& lockFile) {
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) throw LaunchError(sysmsg::kCannotOpen + lockFile + ": " + std::strerror(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            errno = EWOULDBLOCK;
            return -1;
        }
        throw LaunchError(sysmsg::kCannotLock + lockFile + ": " + std::strerror(err));
    }
    return fd;
}

}  // namespace

std::string HostLauncher::lockPath(const std::string& program) const { return programPath(program) + ".lock"; }

bool HostLauncher::isRunning(const std::string& program) const {
    const std::string lockFile = lockPath(program);
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;  // never started through the lock
    FdGuard guard{fd};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return false;  // the guard's close releases it
    return errno == EWOULDBLOCK;
}

bool HostLauncher::startProgram(const std::string& program, const std::vector<std::string>& args) {
    const std::string path = programPath(program);
    if (!checkProgramFile(path)) return false;
    return spawn(path, args, -1);
}

bool HostLauncher::startProgramOnce(const std::string& program, const std::vector<std::string>& args) {
    const std::string path = programPath(program);
    if (!checkProgramFile(path)) return false;
    // Taking the lock and starting are one step, so two editors cannot both start the program.
    FdGuard lock{takeLock(lockPath(program))};
    if (lock.fd < 0) return false;
    return spawn(path, args, lock.fd);
}

void HostLauncher::openForOperator(const std::string& file) {
    // The viewer is the desktop's: xdg-open from PATH, started by its absolute path.
    std::string viewer;
    if (const char* pathEnv = std::getenv("PATH")) {
        std::string dirs = pathEnv;
        for (size_t start = 0; start <= dirs.size();) {
            size_t end = dirs.find(':', start);
            if (end == std::string::npos) end = dirs.size();
            const std::string dir = dirs.substr(start, end - start);
            start = end + 1;
            if (dir.empty() || dir.front() != '/') continue;
            const std::string candidate = dir + "/xdg-open";
            if (::access(candidate.c_str(), X_OK) == 0) {
                viewer = candidate;
                break;
            }
        }
    }
    if (viewer.empty()) throw LaunchError(sysmsg::kCannotOpen + file + sysmsg::kNoViewer);
    spawn(viewer, {std::filesystem::absolute(file).string()}, -1);
}

bool HostLauncher::spawn(const std::string& path, const std::vector<std::string>& args, int keepFd) {
    // Everything the children need is prepared here: between fork and exit only async-signal-safe
    // calls are made.
    std::vector<std::string> argvText;
    argvText.reserve(args.size() + 1);
    argvText.push_back(path);
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        posix_spawnattr_destroy(&attr);
        throw LaunchError(sysmsg::kCannotStart + path + ": " + std::strerror(errno));
    }

    // The program is started by a short-lived intermediate child that exits at once, so the program
    // is adopted by init and never lingers as a zombie of the editor, and nobody has to wait for it.
    // The intermediate reports posix_spawn's result (which includes a failed exec) through the pipe.
    const pid_t middle = ::fork();
    if (middle < 0) {
        const int err = errno;
        ::close(report[0]);
        ::close(report[1]);
        posix_spawnattr_destroy(&attr);
        throw LaunchError(sysmsg::kCannotStart + path + ": " + std::strerror(err));
    }
    if (middle == 0) {
        ::close(report[0]);
        // The editor's open files (database, sockets) are not the program's business; only its
        // lock goes with it.
        ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        if (keepFd >= 0) ::fcntl(keepFd, F_SETFD, 0);
        pid_t child;
        int rc = posix_spawn(&child, path.c_str(), nullptr, &attr, argv.data(), environ);
        ssize_t ignored = ::write(report[1], &rc, sizeof rc);
        (void)ignored;
        ::_exit(0);
    }
    ::close(report[1]);
    posix_spawnattr_destroy(&attr);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int rc = -1;
    ssize_t n;
    do {
        n = ::read(report[0], &rc, sizeof rc);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n != static_cast<ssize_t>(sizeof rc)) throw LaunchError(sysmsg::kCannotStart + path + ": " + sysmsg::kStarterFailed);
    if (rc != 0) throw LaunchError(sysmsg::kCannotStart + path + ": " + std::strerror(rc));
    return true;
}

void HostLauncher::callLibrary(const std::string& library, const std::string& entry) {
    // By absolute path only: a bare name would let the loader's search path pick the library.
    void* handle = ::dlopen(libraryPath(library).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw EDLLLoadError();
    std::string failure;
    {
        LibraryHandle guard{handle};
        auto fn = reinterpret_cast<void (*)()>(::dlsym(handle, entry.c_str()));
        if (!fn) return;  // a library without the entry is loaded and unloaded without effect
        // An exception thrown by the sibling lives in its code: its text is copied out and the
        // exception ended here, before the library is unloaded under it.
        try {
            fn();
        } catch (const std::exception& e) {
            failure = e.what();
            if (failure.empty()) failure = library + ": " + entry + " failed";
        } catch (...) {
            failure = library + ": " + entry + " failed";
        }
    }
    if (!failure.empty()) throw std::runtime_error(failure);
}

bool RecordingLauncher::startProgram(const std::string& program, const std::vector<std::string>& args) {
    if (!programExists(program)) return false;
    launches.push_back({program, args});
    if (onLaunch) onLaunch(launches.back());
    return true;
}

void RecordingLauncher::callLibrary(const std::string& library, const std::string& entry) {
    if (std::find(missing.begin(), missing.end(), library) != missing.end()) throw EDLLLoadError();
    if (!hostDir.empty()) {
        struct stat st {};
        if (::stat(HostLauncher(hostDir).libraryPath(library).c_str(), &st) != 0) throw EDLLLoadError();
    }
    launches.push_back({library, {entry}});
    if (onLaunch) onLaunch(launches.back());
    // What the real library would leave behind in the host folder.
    if (auto it = libraryWrites.find(library); it != libraryWrites.end()) {
        for (const auto& [name, text] : it->second) writeFileAtomically(writeDir + "/" + name, text);
        libraryWrites.erase(it);
    }
}

bool RecordingLauncher::programExists(const std::string& program) const {
    if (std::find(missing.begin(), missing.end(), program) != missing.end()) return false;
    if (hostDir.empty()) return true;
    try {
        return HostLauncher(hostDir).programExists(program);
    } catch (const LaunchError&) {
        return false;  // a name the real launcher refuses is nothing it would start
    }
}

bool RecordingLauncher::isRunning(const std::string& program) const {
    return std::find(running.begin(), running.end(), program) != running.end();
}

void RecordingLauncher::openForOperator(const std::string& path) {
    opened.push_back(path);
    if (onOpen) onOpen(path);
}

}  // namespace morvel
