#pragma once
// A workstation as a process of its own: a program of the build started by absolute path as an
// installation starts it, with no Firebird environment of this process (FIREBIRD, FIREBIRD_LOCK,
// ISC_*) unless given.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace morvel::test {

/// This process's environment without FIREBIRD, FIREBIRD_LOCK and ISC_*, then `extra`.
inline std::vector<std::string> workstationEnvironment(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("FIREBIRD", 0) == 0 || v.rfind("ISC_", 0) == 0) continue;
        env.push_back(v);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

struct ChildRun {
    int status = -1;  // the wait status
    std::string out;  // what it wrote on its standard output
    bool exitedWith(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

/// "exit status N" or "killed by signal N".
inline std::string describeStatus(int status) {
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

/// Runs `args` (argv[0] an absolute path) to its end with nothing on standard input, standard
/// output into `outFile`, standard error discarded.
inline ChildRun runWorkstation(const std::vector<std::string>& args, const std::string& outFile,
                               const std::vector<std::string>& extraEnv = {}) {
    std::vector<std::string> env = workstationEnvironment(extraEnv);
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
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

}  // namespace morvel::test
