// The glove's parallel port backends: ppdev against a fake ioctl layer and the real one
// on devices that are not ports, the --glove choices, and direct port access.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "host/internal/peripherals/parallel_ports.h"
#include "host/internal/peripherals/parallel_ppdev.h"
#include "host/internal/peripherals/parallel_select.h"
#include "host/internal/peripherals/sim_glove.h"

using namespace hvr;

namespace {

// Checks how a parallel port backend is chosen and opened, mostly without a real port. The fake
// system layer logs each call by name and returns whatever error a test has set, so whole call
// sequences can be compared, including the clean-up after a failure. Option text is first parsed
// into a kind and an argument; make_glove_link then turns that choice into a backend, or returns
// null with a message. A few tests use the real system layer and accept that the result depends on
// the machine.
struct fake_ppdev final : ppdev_io {
    std::vector<std::string> calls;
    std::vector<uint8_t> data;
    // These are errno values handed back as return values, with 0 for success.
    int open_error = 0, exclusive_error = 0, claim_error = 0, status_error = 0;
    uint8_t status = 0x5A;

    int open_device(const std::string& path, int* fd) override {
        calls.push_back("open " + path);
        // On failure the descriptor is left unset, so the backend must not go on to use or close
        // it.
        if (open_error != 0) {
            return open_error;
        }
        *fd = 7;
        return 0;
    }
    int set_exclusive(int fd) override { return log("PPEXCL", fd, exclusive_error); }
    int claim(int fd) override { return log("PPCLAIM", fd, claim_error); }
    int release(int fd) override { return log("PPRELEASE", fd, 0); }
    int write_data(int fd, uint8_t value) override {
        data.push_back(value);
        return log("PPWDATA", fd, 0);
    }
    // The value is stored even when an error is returned, so a backend that ignored the error
    // would be caught using it.
    int read_status(int fd, uint8_t* value) override {
        *value = status;
        return log("PPRSTATUS", fd, status_error);
    }
    int write_control(int fd, uint8_t) override { return log("PPWCONTROL", fd, 0); }
    void close_device(int fd) override { log("close", fd, 0); }

    // 7 is the descriptor that open_device hands out. Any other one changes the logged text, so
    // the comparison of call lists fails.
    int log(const char* what, int fd, int error) {
        calls.push_back(std::string(what) + (fd == 7 ? "" : " on a wrong fd"));
        return error;
    }
};

TEST(ppdev_backend, claims_exclusively_moves_bytes_and_releases) {
    fake_ppdev io;
    std::string error;
    {
        // The port lives only in this block, so its destructor has added the release and the close
        // before the list is compared.
        auto port = parallel_ppdev::open("/dev/parport1", io, &error);
        ASSERT_NE(port, nullptr) << error;
        port->write_data(3);
        port->write_data(1);
        EXPECT_EQ(port->read_status(), 0x5A);
        // The new value must not show: the read fails, and the backend answers with the 0x5A it
        // remembers.
        io.status = 0x10;
        io.status_error = EIO;
        EXPECT_EQ(port->read_status(), 0x5A) << "a failed read repeats the last status";
    }
    const std::vector<std::string> expected = {
        "open /dev/parport1", "PPEXCL",    "PPCLAIM",   "PPWDATA", "PPWDATA",
        "PPRSTATUS",          "PPRSTATUS", "PPRELEASE", "close"};
    EXPECT_EQ(io.calls, expected);
    EXPECT_EQ(io.data, (std::vector<uint8_t>{3, 1}));
}

TEST(ppdev_backend, failures_give_clear_messages) {
    struct failure_case {
        int open_error, exclusive_error, claim_error;
        const char* message_part;
        std::vector<std::string> calls;
    };
    // Clean-up matches how far opening got: nothing to close if open failed, and no PPRELEASE if
    // the claim failed. EBUSY gets its own wording, while EIO is reported by the name of the
    // failing call.
    const std::vector<failure_case> cases = {
        {ENOENT, 0, 0, "no such device", {"open /dev/parport0"}},
        {EACCES, 0, 0, "permission denied", {"open /dev/parport0"}},
        {ENXIO, 0, 0, "no parallel port", {"open /dev/parport0"}},
        {0, EBUSY, 0, "busy", {"open /dev/parport0", "PPEXCL", "close"}},
        {0, 0, EBUSY, "busy", {"open /dev/parport0", "PPEXCL", "PPCLAIM", "close"}},
        {0, 0, EIO, "PPCLAIM failed", {"open /dev/parport0", "PPEXCL", "PPCLAIM", "close"}},
    };
    for (const failure_case& c : cases) {
        fake_ppdev io;
        io.open_error = c.open_error;
        io.exclusive_error = c.exclusive_error;
        io.claim_error = c.claim_error;
        std::string error;
        EXPECT_EQ(parallel_ppdev::open("/dev/parport0", io, &error), nullptr);
        EXPECT_NE(error.find("/dev/parport0"), std::string::npos) << error;
        EXPECT_NE(error.find(c.message_part), std::string::npos) << error;
        EXPECT_EQ(io.calls, c.calls) << error;
    }
}

TEST(ppdev_backend, real_ioctls_on_devices_that_are_no_port) {
    std::string error;
    EXPECT_EQ(parallel_ppdev::open("/dev/no-such-parport9", ppdev_system_io(), &error), nullptr);
    EXPECT_NE(error.find("no such device"), std::string::npos) << error;
    error.clear();
    // /dev/null can be opened but does not know the port requests, so the failure comes from the
    // first of them, PPEXCL.
    EXPECT_EQ(parallel_ppdev::open("/dev/null", ppdev_system_io(), &error), nullptr);
    EXPECT_NE(error.find("PPEXCL failed"), std::string::npos) << error;
}

TEST(glove_link, parses_the_option) {
    struct parse_case {
        const char* value;
        glove_link_choice::kind_t kind;
        const char* argument;
    };
    // Text after the first colon is passed on unexamined, commas included; its contents are judged
    // only when the backend is made. An empty value means automatic, and ppdev without a path
    // means /dev/parport0.
    for (parse_case c :
         {parse_case{"", glove_link_choice::automatic, ""},
          parse_case{"auto", glove_link_choice::automatic, ""},
          parse_case{"ppdev", glove_link_choice::ppdev, "/dev/parport0"},
          parse_case{"ppdev:/dev/parport2", glove_link_choice::ppdev, "/dev/parport2"},
          parse_case{"ports", glove_link_choice::ports, ""},
          parse_case{"sim", glove_link_choice::sim, ""},
          parse_case{"sim:a.txt,drop=0.1", glove_link_choice::sim, "a.txt,drop=0.1"},
          parse_case{"mouse", glove_link_choice::mouse, ""},
          parse_case{"mouse:rate=25", glove_link_choice::mouse, "rate=25"},
          parse_case{"none", glove_link_choice::none, ""}}) {
        glove_link_choice choice;
        std::string error;
        ASSERT_TRUE(parse_glove_link(c.value, &choice, &error)) << c.value;
        EXPECT_EQ(choice.kind, c.kind) << c.value;
        EXPECT_EQ(choice.argument, c.argument) << c.value;
    }
    glove_link_choice choice;
    std::string error;
    EXPECT_FALSE(parse_glove_link("serial", &choice, &error));
    EXPECT_NE(error.find("unknown"), std::string::npos);
}

TEST(glove_link, makes_the_backend_asked_for) {
    fake_ppdev io;
    std::string error, note;
    glove_link_choice choice;
    ASSERT_TRUE(parse_glove_link("none", &choice, &error));
    EXPECT_EQ(make_glove_link(choice, 1.0, io, &error, &note), nullptr);
    // Null with an empty error means that no glove was asked for, so a caller has to look at the
    // message to tell this from a failure.
    EXPECT_TRUE(error.empty());

    ASSERT_TRUE(parse_glove_link("sim:flip=0.5", &choice, &error));
    auto sim = make_glove_link(choice, 1.0, io, &error, &note);
    // The cast also gives null for a null pointer, so this covers both a failed creation and a
    // wrong type.
    EXPECT_NE(dynamic_cast<sim_glove*>(sim.get()), nullptr) << error;

    ASSERT_TRUE(parse_glove_link("mouse:flip=0.01", &choice, &error));
    auto mouse = make_glove_link(choice, 1.0, io, &error, &note);
    EXPECT_NE(dynamic_cast<sim_glove*>(mouse.get()), nullptr) << error;

    // The mouse accepts settings such as flip but not a motion script, and the message names the
    // rejected text.
    ASSERT_TRUE(parse_glove_link("mouse:motion.txt", &choice, &error));
    EXPECT_EQ(make_glove_link(choice, 1.0, io, &error, &note), nullptr);
    EXPECT_NE(error.find("motion.txt"), std::string::npos);
    error.clear();

    // Parsing succeeds although the setting is malformed; the error appears only in
    // make_glove_link.
    ASSERT_TRUE(parse_glove_link("sim:off=x", &choice, &error));
    EXPECT_EQ(make_glove_link(choice, 1.0, io, &error, &note), nullptr);
    EXPECT_NE(error.find("off=x"), std::string::npos);

    ASSERT_TRUE(parse_glove_link("ppdev:/dev/parport3", &choice, &error));
    io.open_error = ENOENT;
    error.clear();
    EXPECT_EQ(make_glove_link(choice, 1.0, io, &error, &note), nullptr);
    EXPECT_NE(error.find("/dev/parport3"), std::string::npos);
}

TEST(glove_link, automatic_is_the_simulated_glove_without_a_port) {
    fake_ppdev io;
    io.open_error = EBUSY;  // used only if this machine has /dev/parport0
    std::string error, note;
    // The choice is left as constructed, which has to mean automatic.
    glove_link_choice choice;
    auto link = make_glove_link(choice, 1.0, io, &error, &note);
    EXPECT_NE(dynamic_cast<sim_glove*>(link.get()), nullptr);
    // The log is empty when no port device was tried. Otherwise the reason for falling back must
    // be in the note, as the call itself succeeded.
    if (!io.calls.empty()) {
        EXPECT_NE(note.find("busy"), std::string::npos) << note;
    }
}

TEST(glove_link, direct_ports_fail_clearly_or_work) {
    std::string error;
    // Direct port access needs a privilege from the system, so either outcome is possible. The
    // message is checked only when access is refused.
    auto port = parallel_ports::open(0x378, &error);
    if (port) {
        GTEST_SKIP() << "this machine grants port access";
    }
    EXPECT_NE(error.find("0x378"), std::string::npos) << error;
}

}  // namespace
