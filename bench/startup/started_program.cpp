#include "started_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace tessel::bench {

namespace {

// The exit status of a child that could not run the program (as a shell reports it).
constexpr int kCouldNotRun = 127;

// In the child: the environment, the ready pipe kept open across exec, output to /dev/null, then the program.
[[noreturn]] void RunChild(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                           int readyWriteFd) {
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    setenv("TESSEL_READY_FD", std::to_string(readyWriteFd).c_str(), 1);
    fcntl(readyWriteFd, F_SETFD, 0);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(kCouldNotRun);
}

}  // namespace

StartedProgram::StartedProgram(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
    int fds[2];
    if (argv.empty() || pipe2(fds, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) RunChild(argv, env, fds[1]);
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        return;
    }
    readyFd_ = fds[0];
}

StartedProgram::~StartedProgram() {
    if (readyFd_ >= 0) close(readyFd_);
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
}

}  // namespace tessel::bench
