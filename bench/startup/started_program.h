// A program the benchmark starts as a child process, with a pipe in TESSEL_READY_FD on which the program says
// that it is ready (one byte), its output thrown away. Ended with SIGTERM, and waited for, when this goes.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace tessel::bench {

class StartedProgram {
public:
    // argv[0] is the program's path; env is added to this process's environment.
    StartedProgram(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env);
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // The reading end of the ready pipe; -1 when the program could not be started.
    int ReadyFd() const { return readyFd_; }

private:
    pid_t pid_ = -1;
    int readyFd_ = -1;
};

}  // namespace tessel::bench
