// The stereo glasses: pages shown and modem-control lines written by switch_sega and
// sega_off, seen through the CRT start address and a recording serial backend.
#include <gtest/gtest.h>

#include <vector>

#include "devices/devices.h"
#include "devices/internal/glove_internal.h"
#include "display/vga.h"
#include "pc/pc.h"
#include "tests/support/recording.h"

using namespace hvr;

namespace {

// Reads the start address back through the CRT controller's index and data ports: register 0x0C
// holds the high byte and 0x0D the low. Bytes 0x3E and 0x80 give 0x3E80.
uint16_t crt_start() {
    outp(crtc_index_port, 0x0C);
    uint16_t high = inp(0x3D5);
    outp(crtc_index_port, 0x0D);
    uint16_t low = inp(0x3D5);
    return static_cast<uint16_t>(high << 8 | low);
}

class StereoGlasses : public ::testing::Test {
  protected:
    void SetUp() override {
        pc_reset();
        glove_internal::reset_driver();
        // The page numbers are globals that tests here overwrite; TearDown puts them back so that
        // later tests start from the same pages.
        saved_left = left_page;
        saved_right = right_page;
        pc_set_serial(&serial);
    }
    void TearDown() override {
        pc_set_serial(nullptr);
        left_page = saved_left;
        right_page = saved_right;
    }
    recording_serial serial;
    int16_t saved_left = 0;
    int16_t saved_right = 1;
};

TEST_F(StereoGlasses, SwitchAlternatesEyePagesAndModemLines) {
    struct row {
        int16_t left;
        int16_t right;
    };
    const row rows[] = {{0, 1}, {2, 3}, {3, 0}};
    for (const row& r : rows) {
        // Puts phase back to 1, so that call 0 of each row shows the left eye.
        glove_internal::reset_driver();
        left_page = r.left;
        right_page = r.right;
        std::vector<uint8_t> expected_lines;
        set_vpage(2);  // something else on show first
        // Makes sure the page on show is not the left eye's: page 1 when left is 2, otherwise page
        // 2. Without this the first check could pass although switch_sega had not changed the
        // page.
        set_vpage(r.left == 2 ? 1 : 2);
        for (int call = 0; call < 4; ++call) {
            switch_sega();
            bool left = call % 2 == 0;  // the first call, from phase 1, shows the left eye
            EXPECT_EQ(crt_start(), (left ? r.left : r.right) * page_bytes)
                << "pages " << r.left << "/" << r.right << " call " << call;
            EXPECT_EQ(phase, left ? 3 : 1);
            expected_lines.push_back(left ? 3 : 1);
        }
        std::vector<uint8_t> log = serial.modem_log();
        // The recorder is not emptied between rows, so the log holds 4, 8 and then 12 entries; the
        // last four belong to this row.
        std::vector<uint8_t> tail(log.end() - 4, log.end());
        EXPECT_EQ(tail, expected_lines);
    }
}

TEST_F(StereoGlasses, TwoSwitchesFromStartShowPage0Then1) {
    set_vpage(3);
    switch_sega();
    EXPECT_EQ(crt_start(), 0);
    EXPECT_EQ(serial.modem_log(), (std::vector<uint8_t>{3}));
    switch_sega();
    EXPECT_EQ(crt_start(), page_bytes);
    EXPECT_EQ(serial.modem_log(), (std::vector<uint8_t>{3, 1}));
    // Reads the modem control register of the first serial port back through the PC: 1 is DTR, and
    // 3 would be DTR with RTS.
    EXPECT_EQ(inp(0x3FC), 1) << "DTR alone";
}

TEST_F(StereoGlasses, OffDropsBothLinesAndKeepsThePhase) {
    switch_sega();
    sega_off();
    EXPECT_EQ(serial.modem_log(), (std::vector<uint8_t>{3, 0}));
    // sega_off wrote 0 to the lines but left phase at 3, so the next switch goes on with the right
    // eye and writes 1.
    EXPECT_EQ(phase, 3);
    switch_sega();
    EXPECT_EQ(serial.modem_log(), (std::vector<uint8_t>{3, 0, 1}));
}

TEST_F(StereoGlasses, AnotherPortAddressBypassesTheFirstSerialPort) {
    rs232_port_adr = 0x2FC;  // second serial port: nothing attached in the emulated PC
    switch_sega();
    sega_off();
    EXPECT_TRUE(serial.modem_log().empty());
    // The phase moves from 1 to 3 although no write reached the backend, so the sequence does not
    // depend on a port being there.
    EXPECT_EQ(phase, 3);
}

}  // namespace
