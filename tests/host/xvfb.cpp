// Finding and starting Xvfb for the window tests.
#include "tests/host/xvfb.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

// Looks for an executable Xvfb in the directories of PATH and runs it as a child process on a
// display number that seems unused. start waits for the display's socket to appear and only then
// sets display. pid is shared with stop, which ends and reaps the child and sets pid to -1, so
// that a second stop does nothing.
std::string find_xvfb() {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        // After the last colon find gives npos, which min turns into the length; start then
        // becomes length + 1 and ends the loop.
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/Xvfb";
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return {};
}

bool xvfb_server::start(const std::string& binary) {
    // The process id spreads the first number, so tests running together tend to differ: 1234
    // tries 104, 111, 118.
    for (int n = 70 + getpid() % 100; n < 400; n += 7) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        if (access(socket.c_str(), F_OK) == 0 || access(lock.c_str(), F_OK) == 0) {
            continue;
        }
        std::string name = ":";
        name += std::to_string(n);
        pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);  // no server left behind by a dead test
            execl(binary.c_str(), binary.c_str(), name.c_str(), "-screen", "0", "1280x1024x24",
                  "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid < 0) {
            return false;
        }
        for (int i = 0; i < 100; ++i) {
            if (access(socket.c_str(), F_OK) == 0) {
                display = n;
                return true;
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                break;  // that number was taken after all: try the next
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Reached after about 5 s without a socket, or with pid already -1 when the child has
        // ended.
        stop();
    }
    return false;
}
void xvfb_server::stop() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
    }
}
