// The OpenTrack source under a flood of garbage on loopback, read as the viewer reads it:
// 400 readings 5 ms apart (the pauses not counted) while OpenTrack sends 100
// poses a second. The cost of one reading, and how many of the poses sent reach the
// readings ("poses_through", 1 = all of them). Argument: the number of garbage senders,
// each sending as fast as it can.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/internal/peripherals/tracker.h"

using namespace hvr;

namespace {

sockaddr_in free_loopback_port() {
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
    close(probe);
    return addr;
}

void BM_opentrack_reading_under_flood(benchmark::State& state) {
    const sockaddr_in addr = free_loopback_port();
    std::string error;
    tracker_backend* t = make_tracker("opentrack:" + std::to_string(ntohs(addr.sin_port)), &error);
    if (t == nullptr) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::atomic<bool> stop{false};
    // Every sender ends with the benchmark, and after a minute whatever happens.
    const auto last = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    auto sending = [&] { return !stop.load() && std::chrono::steady_clock::now() < last; };
    std::vector<std::thread> senders;
    for (int64_t s = 0; s < state.range(0); ++s) {
        senders.emplace_back([&] {
            const int fd = socket(AF_INET, SOCK_DGRAM, 0);
            const unsigned char junk[40] = {};
            for (size_t k = 0; sending(); ++k) {
                sendto(fd, junk, 1 + k % sizeof junk, 0, reinterpret_cast<const sockaddr*>(&addr),
                       sizeof addr);
            }
            close(fd);
        });
    }
    // A pose every 10 ms, each one reading away from the one before.
    std::atomic<int64_t> poses_sent{0};
    senders.emplace_back([&] {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        for (int64_t k = 0; sending(); ++k) {
            const double pose[6] = {0, 0, 0, 2.0 * static_cast<double>(k % 100) - 100.0, 0, 0};
            sendto(fd, pose, sizeof pose, 0, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
            poses_sent.store(k + 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        close(fd);
    });

    int64_t changes = 0;
    int64_t sent_before = -1;
    uint8_t last_pan = 128;
    for (auto _ : state) {
        if (sent_before < 0) {
            sent_before = poses_sent.load();
        }
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        state.ResumeTiming();
        const uint8_t pan = t->read_channel(0);
        changes += pan != last_pan ? 1 : 0;
        last_pan = pan;
    }
    const int64_t sent = poses_sent.load() - sent_before;
    stop.store(true);
    for (std::thread& s : senders) {
        s.join();
    }
    free_tracker(t);
    state.counters["poses_through"] =
        sent > 0 ? static_cast<double>(changes) / static_cast<double>(sent) : 0.0;
}
BENCHMARK(BM_opentrack_reading_under_flood)->Arg(0)->Arg(3)->UseRealTime()->Iterations(400);

}  // namespace
