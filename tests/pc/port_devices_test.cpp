// Devices behind ports (tracker card, parallel port, modem control), the BIOS serial
// services, and the do-nothing defaults when no backend is attached.
#include <gtest/gtest.h>

#include <vector>

#include "pc/backend.h"
#include "pc/pc.h"
#include "tests/support/recording.h"

using namespace hvr;

namespace {

class DevicesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pc_reset();
        pc_set_tracker(&tracker);
        pc_set_parallel(&parallel);
        pc_set_serial(&serial);
    }
    void TearDown() override {
        pc_set_tracker(nullptr);
        pc_set_parallel(nullptr);
        pc_set_serial(nullptr);
    }
    recording_tracker tracker;
    recording_parallel parallel;
    recording_serial serial;
};

TEST_F(DevicesTest, TrackerReadsTheChannelSelectedOnPortB) {
    tracker.set(0, 117);
    tracker.set(1, 201);
    outp(0x283, 0x89);
    outp(0x280, 0);
    outp(0x281, 1);
    EXPECT_EQ(inp(0x282), 201);
    outp(0x281, 0);
    EXPECT_EQ(inp(0x282), 117);
    EXPECT_EQ(inp(0x281), 0);  // port B reads back what was written
    EXPECT_EQ(tracker.reads(), (std::vector<int>{1, 0}));
}

TEST_F(DevicesTest, ParallelPortForwardsDataControlAndStatus) {
    parallel.statuses = {0x10, 0x00};
    outp(0x378, 1);
    outp(0x378, 3);
    outp(0x37A, 0x04);
    EXPECT_EQ(inp(0x379), 0x10);
    EXPECT_EQ(inp(0x379), 0x00);
    EXPECT_EQ(inp(0x379), 0x7F);  // then the idle status
    EXPECT_EQ(inp(0x378), 3);
    EXPECT_EQ(inp(0x37A), 0x04);
    std::vector<recording_parallel::event> log = parallel.log();
    ASSERT_EQ(log.size(), 6u);
    const char kinds[] = {'d', 'd', 'c', 's', 's', 's'};
    const uint8_t values[] = {1, 3, 4, 0x10, 0x00, 0x7F};
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].kind, kinds[i]) << i;
        EXPECT_EQ(log[i].value, values[i]) << i;
    }
}

TEST_F(DevicesTest, ModemControlRegisterDrivesDtrAndRts) {
    outp(0x3FC, 3);
    outp(0x3FC, 1);
    outp(0x3FC, 0);
    EXPECT_EQ(serial.modem_log(), (std::vector<uint8_t>{3, 1, 0}));
    EXPECT_EQ(inp(0x3FC), 0);
}

TEST_F(DevicesTest, BiosSerialServicesUseTheSerialBackend) {
    uint16_t status = bios_serial_init(0, 0xE3);
    EXPECT_EQ(status & 0x8000, 0);
    EXPECT_EQ(serial.configured, (std::vector<uint8_t>{0xE3}));
    EXPECT_EQ(bios_serial_send(0, 'C') & 0x8000, 0);
    EXPECT_EQ(serial.sent, (std::vector<uint8_t>{'C'}));
    serial.incoming = {0xA0, 0x05};
    EXPECT_EQ(bios_serial_receive(0), 0x00A0);
    EXPECT_EQ(bios_serial_receive(0), 0x0005);
    EXPECT_EQ(bios_serial_receive(0) & 0x8000, 0x8000);  // time-out
    EXPECT_GT(serial.receive_timeouts.at(0), 0);
    EXPECT_EQ(bios_serial_status(0) & 0x8000, 0);
}

TEST_F(DevicesTest, SerialPortsOtherThanTheFirstTimeOut) {
    for (int port : {1, 2, 3, -1}) {
        EXPECT_EQ(bios_serial_init(port, 0xE3) & 0x8000, 0x8000);
        EXPECT_EQ(bios_serial_send(port, 'x') & 0x8000, 0x8000);
        EXPECT_EQ(bios_serial_receive(port) & 0x8000, 0x8000);
        EXPECT_EQ(bios_serial_status(port) & 0x8000, 0x8000);
    }
    EXPECT_TRUE(serial.sent.empty());
}

TEST(DefaultDevices, WithoutBackendsNothingAnswers) {
    pc_reset();
    outp(0x281, 0);
    EXPECT_EQ(inp(0x282), 0xFF);
    EXPECT_EQ(inp(0x379), 0x7F);
    outp(0x378, 0x55);  // goes nowhere, without failing
    outp(0x3FC, 3);
    EXPECT_EQ(bios_serial_receive(0) & 0x8000, 0x8000);
    EXPECT_EQ(bios_serial_send(0, 'C') & 0x8000, 0);
}

}  // namespace
