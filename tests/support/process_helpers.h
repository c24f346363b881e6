// Helpers for tests that run programs as separate processes: a command's output, waiting for a condition with a
// deadline, starting a program with its own environment and output file, ending it, the environment the program
// keeps its files under, and the mapped windows of an X display.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace tessel::test {

using Environment = std::map<std::string, std::string>;

// What a shell command writes to its standard output (empty when it cannot be started).
inline std::string Output(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    std::string out;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
    return out;
}

// Asks the condition again and again until it holds or the time is up; returns the condition. Process tests wait
// for what a program does this way, with deadlines generous enough for a loaded machine.
template <typename Pred>
bool Eventually(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Starts argv[0] (a full path) with env added to the test's environment; its standard output and error go to
// log. keepFd, when given, stays open in the child (the ready pipe). The child's id, or -1.
inline pid_t Spawn(const std::vector<std::string>& argv, const Environment& env, const std::string& log,
                   int keepFd = -1) {
    const pid_t pid = fork();
    if (pid == 0) {
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(out, 2);
        if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

// Asks a started process to end (a program leaves through its exit sequence) and kills it when it has not
// within 10 s.
inline void End(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    if (!Eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(10))) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

// The environment of the program under test on display: English texts, and everything it keeps below root (the
// runtime folder root/run, which the caller makes, and the simulated keyboard's state in root/sim-state).
inline Environment ProgramEnvironment(const std::filesystem::path& root, const std::string& display) {
    return {{"DISPLAY", display},
            {"QT_QPA_PLATFORM", "xcb"},
            {"LANG", "en_US.UTF-8"},
            {"HOME", root.string()},
            {"XDG_RUNTIME_DIR", (root / "run").string()},
            {"XDG_DATA_HOME", (root / "data").string()},
            {"XDG_CONFIG_HOME", (root / "config").string()},
            {"XDG_STATE_HOME", (root / "state").string()},
            {"TESSEL_SIM_STATE", (root / "sim-state").string()},
            {"TESSEL_NO_ERROR_DIALOG", "1"}};
}

// The ids of the mapped top-level windows of the display with this name (Qt keeps unmapped helper windows of the
// same name, so every window of that name is asked).
inline std::vector<std::string> ViewableWindows(const std::string& display, const std::string& name) {
    const std::string tree = Output("DISPLAY=" + display + " xwininfo -root -children 2>/dev/null");
    const std::string quoted = " \"" + name + "\":";
    std::vector<std::string> ids;
    for (std::size_t at = tree.find(quoted); at != std::string::npos; at = tree.find(quoted, at + 1)) {
        const std::size_t start = tree.rfind("0x", at);
        const std::string id = tree.substr(start, at - start);
        if (Output("DISPLAY=" + display + " xwininfo -id " + id + " 2>/dev/null").find("IsViewable") !=
            std::string::npos)
            ids.push_back(id);
    }
    return ids;
}

// The ids, one a line, of the program's mapped windows named exactly name, as xdotool finds them.
inline std::string ProgramWindows(const std::string& display, pid_t program, const std::string& name) {
    return Output("DISPLAY=" + display + " xdotool search --all --onlyvisible --pid " + std::to_string(program) +
                  " --name '^" + name + "$' 2>/dev/null");
}

}  // namespace tessel::test
