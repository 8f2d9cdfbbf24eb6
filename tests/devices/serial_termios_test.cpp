// The termios serial backend on pseudo-terminals: opening, line settings, data both
// ways with time-outs, the modem lines (refused by a pty with one message, watched through
// a recording ioctl layer), and the serial pointer reading from a device on the far end.
#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "devices/devices.h"
#include "devices/internal/glove_internal.h"
#include "host/internal/peripherals/serial_termios.h"
#include "pc/pc.h"
#include "tests/devices/pty_pair.h"

using namespace hvr;

namespace {

struct recorded_messages {
    std::mutex lock;
    std::vector<std::string> lines;
    // The returned function holds this object's address, so the object must outlive the port that
    // reports through it.
    serial_message_fn sink() {
        return [this](const std::string& s) {
            std::lock_guard<std::mutex> guard(lock);
            lines.push_back(s);
        };
    }
};

// Records the modem-line ioctls instead of making them.
struct recording_modem_io final : serial_modem_io {
    std::mutex lock;
    std::vector<std::pair<char, int>> calls;  // '+' raised, '-' lowered, with TIOCM_* bits
    // Returning 0 reports success, so the backend takes the lines as present even though the pty
    // behind it has none.
    int raise(int, int lines) override {
        std::lock_guard<std::mutex> guard(lock);
        calls.push_back({'+', lines});
        return 0;
    }
    int lower(int, int lines) override {
        std::lock_guard<std::mutex> guard(lock);
        calls.push_back({'-', lines});
        return 0;
    }
};

TEST(SerialTermios, MissingOrUnsuitableDevicesGiveAClearMessage) {
    struct row {
        const char* path;
        const char* says;
    };
    // The paths cover three ways to fail: a name that is not there, a file that opens but is no
    // terminal, and an empty name.
    const row rows[] = {
        {"/dev/ttyDoesNotExist9", "serial: cannot open /dev/ttyDoesNotExist9: No such file"},
        {"/dev/null", "serial: /dev/null is not a serial (terminal) device"},
        {"", "serial: cannot open : No such file"},
    };
    for (const row& r : rows) {
        std::string error;
        auto port = open_serial_termios(r.path, &error);
        EXPECT_EQ(port, nullptr) << r.path;
        // rfind with position 0 tests for a prefix, so the rest of the system's error text may
        // follow.
        EXPECT_EQ(error.rfind(r.says, 0), 0u) << error;
    }
}

TEST(SerialTermios, LineSettingsFollowTheBiosParameterByte) {
    struct row {
        uint8_t params;
        speed_t speed;
        tcflag_t size;
        tcflag_t parity;  // PARENB, PARODD bits
        bool two_stop;
    };
    // The top three bits choose the speed, bits 3 and 4 the parity, bit 2 the stop bits and the
    // low two bits the character size. For example 0x4A is 010 01 0 10: 300 baud, odd parity, one
    // stop bit, 7 bits.
    const row rows[] = {
        {0xE3, B9600, CS8, 0, false},
        {0x1F, B110, CS8, PARENB, true},
        {0x4A, B300, CS7, PARENB | PARODD, false},
        {0xA0, B2400, CS5, 0, false},
        {0x31, B150, CS6, 0, false},
        {0xC7, B4800, CS8, 0, true},
    };
    for (const row& r : rows) {
        // The structure starts with line editing, echo, signals and hardware flow control switched
        // on, so the checks below show that the call clears them rather than finding them clear.
        termios t{};
        t.c_lflag = ICANON | ECHO | ISIG;
        t.c_cflag = CRTSCTS;
        serial_line_settings(r.params, &t);
        EXPECT_EQ(cfgetospeed(&t), r.speed) << int(r.params);
        EXPECT_EQ(cfgetispeed(&t), r.speed) << int(r.params);
        EXPECT_EQ(t.c_cflag & CSIZE, r.size) << int(r.params);
        EXPECT_EQ(t.c_cflag & (PARENB | PARODD), r.parity) << int(r.params);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, r.two_stop) << int(r.params);
        EXPECT_EQ(t.c_cflag & CRTSCTS, 0u) << "no hardware flow control";
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw";
        EXPECT_NE(t.c_cflag & (CLOCAL | CREAD), 0u);
    }
}

// A pseudo-terminal keeps the speed and stop bits it is given (it forces 8 bits, no
// parity): enough to see that configure reaches the device.
TEST(SerialTermios, ConfigureSetsTheDevice) {
    pty_pair pty;
    ASSERT_TRUE(pty.ok());
    std::string error;
    auto port = open_serial_termios(pty.slave_path, &error);
    ASSERT_NE(port, nullptr) << error;
    termios t{};
    // Both descriptors refer to the same terminal, so the settings made through the backend can be
    // read back from the pair's own slave end.
    ASSERT_EQ(tcgetattr(pty.slave, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B9600) << "opened at 9600 8N1";
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
    // 0x87 is 100 00 1 11: speed code 4, no parity, two stop bits, 8 bits. Speed and stop bits
    // both differ from the opening state, so neither check can pass on leftovers.
    port->configure(0x87);  // 1200 baud, two stop bits
    ASSERT_EQ(tcgetattr(pty.slave, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B1200);
    EXPECT_NE(t.c_cflag & CSTOPB, 0u);
}

TEST(SerialTermios, DataBothWaysAndAReceiveTimeOut) {
    pty_pair pty;
    ASSERT_TRUE(pty.ok());
    std::string error;
    auto port = open_serial_termios(pty.slave_path, &error);
    ASSERT_NE(port, nullptr) << error;
    // 0x0A and 0x0D would be open to newline translation and 0x11 is the XON character, so a line
    // that is not raw could change or swallow them.
    for (uint8_t b : {0x43, 0x00, 0xFF, 0x0A, 0x0D, 0x11}) {
        ASSERT_TRUE(port->send(b));
        EXPECT_EQ(pty.read_byte(), b) << "raw: no translation of " << int(b);
    }
    // On the receiving side 0x03 and 0x7F are the usual interrupt and erase characters, which a
    // terminal in line mode would act on instead of delivering.
    pty.write_bytes({0xA0, 0x0D, 0x0A, 0x03, 0x7F});
    for (uint8_t b : {0xA0, 0x0D, 0x0A, 0x03, 0x7F}) {
        uint8_t got = 0;
        ASSERT_TRUE(port->receive(&got, 1000));
        EXPECT_EQ(got, b);
    }
    auto start = std::chrono::steady_clock::now();
    uint8_t got = 0;
    EXPECT_FALSE(port->receive(&got, 150));
    auto waited = std::chrono::steady_clock::now() - start;
    // The bound is 10 ms below the requested 150 to leave room for timer rounding. There is no
    // upper bound, so a busy machine cannot fail the test.
    EXPECT_GE(waited, std::chrono::milliseconds(140));
}

TEST(SerialTermios, PseudoTerminalRefusesModemLinesWithOneMessageAndDataGoesOn) {
    pty_pair pty;
    ASSERT_TRUE(pty.ok());
    int lines = TIOCM_DTR;
    // Checks the premise first: if the system accepted the ioctl on a pty, the message expected
    // below would have no cause.
    ASSERT_NE(ioctl(pty.slave, TIOCMBIS, &lines), 0) << "a pty refuses the modem-line ioctls";
    recorded_messages messages;
    std::string error;
    auto port = open_serial_termios(pty.slave_path, &error, messages.sink());
    ASSERT_NE(port, nullptr) << error;
    // The values raise and lower both lines several times, so a backend that reported each refusal
    // would leave more than one message.
    for (uint8_t mcr : {3, 1, 3, 0, 1}) {
        port->set_modem_control(mcr);
    }
    ASSERT_EQ(messages.lines.size(), 1u);
    EXPECT_EQ(messages.lines[0], "serial: " + pty.slave_path +
                                     " has no modem-control lines (DTR/RTS): the stereo glasses "
                                     "will not switch; data goes on working");
    ASSERT_TRUE(port->send(0x5A));
    EXPECT_EQ(pty.read_byte(), 0x5A);
    pty.write_bytes({0x21});
    uint8_t got = 0;
    ASSERT_TRUE(port->receive(&got, 1000));
    EXPECT_EQ(got, 0x21);
}

// Puts a pty-backed port on the emulated PC's serial line, with the modem-line calls going to the
// recorder. The pty's far end is left for the test to play the device.
class SerialOnThePc : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here makes googletest skip the test body, so the tests can use port
        // without checking it. TearDown still runs.
        ASSERT_TRUE(pty.ok());
        pc_reset();
        glove_internal::reset_driver();
        std::string error;
        port = open_serial_termios(pty.slave_path, &error, messages.sink(), &modem);
        ASSERT_NE(port, nullptr) << error;
        // The PC gets a plain pointer while the fixture keeps ownership, which is why TearDown
        // detaches the port before the members are destroyed.
        pc_set_serial(port.get());
    }
    void TearDown() override { pc_set_serial(nullptr); }
    pty_pair pty;
    recorded_messages messages;
    recording_modem_io modem;
    // Declared last and so destroyed first, while the pty, the message sink and the modem recorder
    // it was opened with still exist.
    std::unique_ptr<serial_termios> port;
};

TEST_F(SerialOnThePc, StereoSwitchesReachTheLinesAsDtrAndRts) {
    switch_sega();  // left eye: DTR and RTS
    switch_sega();  // right eye: DTR alone
    sega_off();     // both low
    // One control value can take two calls, with the raise before the lower: the second switch
    // raises DTR and then drops RTS. The first switch has nothing to lower and sega_off nothing to
    // raise, so each makes a single call.
    std::vector<std::pair<char, int>> expected = {
        {'+', TIOCM_DTR | TIOCM_RTS},
        {'+', TIOCM_DTR},
        {'-', TIOCM_RTS},
        {'-', TIOCM_DTR | TIOCM_RTS},
    };
    EXPECT_EQ(modem.calls, expected);
    EXPECT_TRUE(messages.lines.empty());
}

TEST_F(SerialOnThePc, PointerReadsScaledPacketsFromTheDevice) {
    POINTER p;
    // The device answers the request letter with a little noise and two packets, sent in
    // pieces.
    std::thread device([this] {
        // read_byte blocks until the request letter comes, so nothing is sent before the driver
        // has asked. With any other letter the device stays silent.
        if (pty.read_byte() != 'C') {
            return;
        }
        // None of these three bytes is the 0xA0 header, so the reader has to skip them to find the
        // start of the packet.
        pty.write_bytes({0x00, 0x13, 0x55});
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pty.write_bytes({0xA0, 0xF6, 0x05});
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pty.write_bytes({0xFE, 0x0C, 0x81, 0x03});
        // The second packet follows the first without a pause, so the first pointer_read must stop
        // at its packet's end and leave these bytes for the next call.
        pty.write_bytes({0xA0, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06});
    });
    pointer_init(1, &p);
    pointer_scale(&p, 100, -2, 1000);
    pointer_read(&p);
    // Bytes are signed and then scaled: 0xF6 is -10, times 100 gives -1000; 5 times -2 gives -10;
    // 0xFE is -2, times 1000 gives -2000. Roll and flex are not scaled, so 0x0C stays 12 and 0x81
    // is -127.
    EXPECT_EQ(p.x, -1000);
    EXPECT_EQ(p.y, -10);
    EXPECT_EQ(p.z, -2000);
    EXPECT_EQ(p.roll, 12);
    EXPECT_EQ(p.flex[0], -127);
    EXPECT_EQ(p.buttons, 3);
    pointer_read(&p);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, -4);
    EXPECT_EQ(p.z, 3000);
    EXPECT_EQ(p.roll, 4);
    EXPECT_EQ(p.flex[0], 5);
    EXPECT_EQ(p.buttons, 6);
    // Only EXPECT checks stand between the thread's start and this join. A failing ASSERT would
    // return early and destroy a thread that is still joinable, which ends the whole test program.
    device.join();
}

// The child program opens a pty, answers the request letter with half a packet and stops.
TEST(SerialPointerChild, DeviceStoppingInsideAPacketEndsTheProgramWithCode100) {
    FILE* child = popen(POINTER_CHILD, "r");
    ASSERT_NE(child, nullptr);
    std::string out;
    char buffer[256];
    size_t n = 0;
    // Reads to the end of the output before pclose, so the child cannot block on a full pipe while
    // the parent waits for it to exit.
    while ((n = fread(buffer, 1, sizeof buffer, child)) > 0) {
        out.append(buffer, n);
    }
    int status = pclose(child);
    // The exit code has a meaning only if the process ended normally, so this must hold before the
    // next check.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 100);
    EXPECT_EQ(out, "\n\n    *** Serial read error!!!\n\n");
}

}  // namespace
