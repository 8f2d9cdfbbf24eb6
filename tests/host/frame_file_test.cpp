// Picture files written in a shared folder: a link, a FIFO or a folder under a frame's
// name is refused without being followed or waited on, and the final name never holds a
// partial file, not even while the writer is stopped or killed half-way.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "host/internal/fronts/png_file.h"

using namespace hvr;

namespace {

std::string make_scratch_dir() {
    std::string pattern = testing::TempDir() + "host-frame-file-XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string contents_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A small indexed frame written to `path`.
bool write_small_frame(const std::string& path, std::string* error) {
    const uint8_t pixels[4 * 3] = {0, 1, 1, 0, 1, 0, 0, 1, 1, 1, 0, 0};
    const uint8_t palette[2][3] = {{0, 0, 0}, {63, 32, 1}};
    return write_indexed_png(path, pixels, 4, 3, palette, 2, error);
}

struct child_result {
    bool ended = false;  // false: still running after the time allowed (then killed)
    bool ok = false;     // what the call returned
    std::string error;
};

// Runs `call` in a child process, so that a call that blocks for ever (or is limited
// in what it may write) cannot take the test with it.
child_result run_in_child(const std::function<bool(std::string*)>& call, int timeout_ms,
                          const std::function<void()>& prepare = {}) {
    child_result result;
    int fds[2];
    if (pipe(fds) != 0) {
        return result;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (prepare) {
            prepare();
        }
        std::string error;
        const bool ok = call(&error);
        const std::string message = (ok ? "1" : "0") + error;
        (void)!write(fds[1], message.data(), message.size());
        _exit(0);
    }
    close(fds[1]);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            close(fds[0]);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::string message;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
        message.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    result.ended = WIFEXITED(status) && !message.empty();
    result.ok = !message.empty() && message[0] == '1';
    result.error = message.empty() ? "" : message.substr(1);
    return result;
}

// Whatever is under a frame's name that is not a regular file is left as it was, and
// the refusal is one line naming the frame and what is there. A FIFO does not make the
// writer wait for a reader.
TEST(HostFrameFile, NamesThatAreNotRegularFilesAreRefused) {
    const std::string dir = make_scratch_dir();
    ASSERT_FALSE(dir.empty());
    const std::string target = dir + "/precious";
    const std::string precious = "root's file, not a frame";
    const struct {
        const char* kind;
        std::function<void(const std::string&)> plant;
    } cases[] = {
        {"symbolic link",
         [&](const std::string& p) { EXPECT_EQ(symlink(target.c_str(), p.c_str()), 0); }},
        {"symbolic link",  // dangling: following it would create the file it names
         [&](const std::string& p) { EXPECT_EQ(symlink((dir + "/made").c_str(), p.c_str()), 0); }},
        {"FIFO", [](const std::string& p) { EXPECT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        std::ofstream(target, std::ios::binary) << precious;
        const std::string frame = dir + "/frame-00000.png";
        c.plant(frame);
        struct stat before;
        ASSERT_EQ(lstat(frame.c_str(), &before), 0);
        const child_result r =
            run_in_child([&](std::string* error) { return write_small_frame(frame, error); }, 5000);
        ASSERT_TRUE(r.ended) << "the writer blocked";
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error,
                  "refusing to write " + frame + ": it is a " + c.kind + ", not a regular file");
        EXPECT_EQ(contents_of(target), precious);
        struct stat after;
        ASSERT_EQ(lstat(frame.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
        EXPECT_EQ(names_in(dir), (std::vector<std::string>{"frame-00000.png", "precious"}));
        std::filesystem::remove(frame);
    }
    std::filesystem::remove_all(dir);
}

// A frame is written under a temporary name that says so (a leading dot, ".tmp") and
// appears under its own name only when whole: a writer stopped, then killed, half-way
// leaves no file under the final name. A write that runs to its end replaces the
// earlier file under that name and leaves nothing else.
TEST(HostFrameFile, TheFinalNameNeverHoldsAPartialFile) {
    const std::string dir = make_scratch_dir();
    ASSERT_FALSE(dir.empty());
    const std::string frame = dir + "/frame-00007.png";
    // Incompressible noise, large enough that writing it takes a while.
    const int side = 4096;
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * side);
    uint32_t seed = 12345;
    for (uint8_t& p : pixels) {
        seed = seed * 1664525u + 1013904223u;
        p = static_cast<uint8_t>(seed >> 24);
    }
    uint8_t palette[256][3] = {};
    for (int i = 0; i < 256; ++i) {
        palette[i][0] = palette[i][1] = palette[i][2] = static_cast<uint8_t>(i / 4);
    }

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::string error;
        _exit(write_indexed_png(frame, pixels.data(), side, side, palette, 256, &error) ? 0 : 1);
    }
    // Stop the writer as soon as anything shows in the folder.
    std::vector<std::string> seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((seen = names_in(dir)).empty() && std::chrono::steady_clock::now() < deadline) {
    }
    kill(pid, SIGSTOP);
    const std::vector<std::string> stopped = names_in(dir);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_FALSE(seen.empty()) << "nothing was written";
    EXPECT_FALSE(std::filesystem::exists(frame)) << "a partial file under the final name";
    ASSERT_EQ(stopped.size(), 1u);
    const std::string temp = stopped[0];
    EXPECT_EQ(temp.rfind(".frame-00007.png.", 0), 0u) << temp;
    EXPECT_EQ(temp.substr(temp.size() - 4), ".tmp") << temp;

    // The next write leaves only the whole frame, beside the killed one's leftover.
    std::ofstream(frame) << "an earlier run's frame";
    std::string error;
    ASSERT_TRUE(write_small_frame(frame, &error)) << error;
    png_picture image;
    ASSERT_TRUE(read_png(frame, &image, &error)) << error;
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{temp, "frame-00007.png"}));
    std::filesystem::remove_all(dir);
}

// A write that fails part-way (here the file size limit; a full disk alike) leaves
// neither its temporary file nor an earlier run's frame that would pass for this one's.
TEST(HostFrameFile, AFailedWriteLeavesNothing) {
    const std::string dir = make_scratch_dir();
    ASSERT_FALSE(dir.empty());
    const std::string frame = dir + "/frame-00003.png";
    std::ofstream(frame) << "an earlier run's frame";
    std::vector<uint8_t> pixels(320 * 200);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<uint8_t>(i * 7919 >> 3);
    }
    const uint8_t palette[256][3] = {};
    const child_result r = run_in_child(
        [&](std::string* error) {
            return write_indexed_png(frame, pixels.data(), 320, 200, palette, 256, error);
        },
        10000,
        [] {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit = {200, 200};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    ASSERT_TRUE(r.ended);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.rfind("cannot write " + frame + ": ", 0), 0u) << r.error;
    EXPECT_EQ(names_in(dir), std::vector<std::string>{});
    std::filesystem::remove_all(dir);
}

}  // namespace
