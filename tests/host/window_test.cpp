// The window under a real X server: host_pageshow in a window under Xvfb, the window's
// own picture read back, and the last page found filling the 4:3 window.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/internal/fronts/picture.h"
#include "host/internal/fronts/png_file.h"
#include "tests/host/pages.h"
#include "tests/host/run_program.h"
#include "tests/host/xvfb.h"

// After the project's headers: Xlib's macros (None, Status, Bool...) would reach them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

using namespace hvr;

namespace {

// One Xvfb for the whole suite; every test skips when there is none.
class HostWindow : public testing::Test {
  protected:
    // Runs once, before the first test of the suite. A missing or failing Xvfb is noted in
    // skip_reason and not reported as a failure; SetUp then turns the note into a skip of each
    // test.
    static void SetUpTestSuite() {
        const std::string xvfb = find_xvfb();
        if (xvfb.empty()) {
            skip_reason = "Xvfb is not installed (Debian package xvfb): window test skipped";
            return;
        }
        server = new xvfb_server;
        if (!server->start(xvfb)) {
            skip_reason = "Xvfb did not start: window test skipped";
        }
    }
    // Deleting the server runs its destructor, which stops the Xvfb process. When Xvfb was not
    // found the pointer is still null and delete does nothing.
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (!skip_reason.empty()) {
            GTEST_SKIP() << skip_reason;
        }
    }
    // Needs a started server, because DISPLAY is built from its display number: 77 gives ":77".
    // SetUp has skipped the test before this can be reached without one.
    static std::vector<std::string> window_env() {
        // System libraries behind the window keep memory until exit: no leak report.
        std::vector<std::string> env = {"DISPLAY=:" + std::to_string(server->display),
                                        "ASAN_OPTIONS=detect_leaks=0"};
        return env;
    }
    // Runs a program in the window and returns the last picture the window showed.
    static void last_capture(const char* program, png_picture* shot) {
        const std::string dir = make_temp_dir("host-window");
        // A failed ASSERT leaves just this function, not the test that called it, so callers wrap
        // the call in ASSERT_NO_FATAL_FAILURE to stop before they look at an empty picture.
        ASSERT_FALSE(dir.empty());
        const program_result r =
            run_program(program, {"--display", "window", "--capture-window", dir}, window_env());
        EXPECT_EQ(r.status, 0);
        std::vector<std::string> captures;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            captures.push_back(entry.path().string());
        }
        // A directory is listed in no particular order. The capture names end in a number padded
        // with zeros, as in window-00002.png, so sorting by name puts the latest last.
        std::sort(captures.begin(), captures.end());
        ASSERT_FALSE(captures.empty()) << "the window showed nothing";
        std::string error;
        ASSERT_TRUE(read_png(captures.back(), shot, &error)) << error;
        remove_dir(dir);
    }
    // Static, because a new fixture object is made for each test while the server has to outlive
    // them all.
    static inline xvfb_server* server = nullptr;
    static inline std::string skip_reason;
};

// Counts window pixels (at the centre of each picture pixel) whose colour is not the
// picture's, reporting the first few.
template <typename Pixel>
int count_wrong(const png_picture& shot, int pw, int ph, Pixel expected_rgb) {
    int wrong = 0;
    for (int y = 0; y < ph; ++y) {
        for (int x = 0; x < pw; ++x) {
            // The centre of picture pixel x lies at (x + 1/2) * width / pw; doubling both parts
            // keeps it in integers. For 320 pixels in a width of 960, x = 0 gives column 1 and x =
            // 1 gives column 4, the middle of each group of three, away from edges where
            // neighbouring colours could mix.
            const int wx = (2 * x + 1) * shot.width / (2 * pw);
            const int wy = (2 * y + 1) * shot.height / (2 * ph);
            uint8_t rgb[3];
            expected_rgb(x, y, rgb);
            const auto& got = shot.rgb[static_cast<size_t>(wy * shot.width + wx)];
            for (int c = 0; c < 3; ++c) {
                // The expected colour goes through dac_6_to_8 before the comparison, so
                // expected_rgb has to supply the value before that step. A difference of up to 2
                // in a channel is accepted.
                if (std::abs(got[static_cast<size_t>(c)] - dac_6_to_8(rgb[c])) > 2) {
                    // Four wrong pixels are reported by position, the rest are just counted. The
                    // break below leaves the channel loop, so a pixel wrong in all three channels
                    // counts once.
                    if (++wrong < 5) {
                        ADD_FAILURE() << "picture pixel " << x << "," << y << " shows as "
                                      << int(got[0]) << "," << int(got[1]) << "," << int(got[2]);
                    }
                    break;
                }
            }
        }
    }
    return wrong;
}

TEST_F(HostWindow, ShowsTheVisiblePageAtFourByThree) {
    png_picture shot;
    ASSERT_NO_FATAL_FAILURE(last_capture(PAGESHOW, &shot));
    // The default window, 960 x 720, is all picture: 320 x 200 stretched to 4:3.
    ASSERT_EQ(shot.width, 960);
    ASSERT_EQ(shot.height, 720);
    // The capture is compared with page 3, the last of the four pages shown, so a window left on
    // an earlier page would fail here.
    EXPECT_EQ(
        count_wrong(shot, 320, 200,
                    [](int x, int y, uint8_t rgb[3]) { page_colour(page_pixel(3, x, y), rgb); }),
        0);
}

TEST_F(HostWindow, ShowsBgiPicturesPixelForPixel) {
    png_picture shot;
    ASSERT_NO_FATAL_FAILURE(last_capture(BGISHOW, &shot));
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);
    EXPECT_EQ(count_wrong(
                  shot, 640, 480,
                  [](int x, int y, uint8_t rgb[3]) { bgi_test_colour(bgi_test_pixel(x, y), rgb); }),
              0);
}

// The program's top-level window, found by its title.
Window find_window(Display* d, Window w, const char* title) {
    char* name = nullptr;
    // Xlib allocates the name, so it is copied into a string for the comparison and freed before
    // either way out.
    if (XFetchName(d, w, &name) != 0 && name != nullptr) {
        const bool match = std::string(name) == title;
        XFree(name);
        if (match) {
            return w;
        }
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // The window can vanish between being listed and being asked for its children; the query then
    // returns 0 and this branch counts as not found.
    if (XQueryTree(d, w, &root, &parent, &children, &count) == 0) {
        return 0;
    }
    Window found = 0;
    // Searches depth first and stops at the first match, leaving the loop normally so that the
    // list of children is still freed below.
    for (unsigned i = 0; i < count && found == 0; ++i) {
        found = find_window(d, children[i], title);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// Searches the whole tree again every 25 ms, for 200 rounds or about 5 s, since the program
// creates its window in its own time. A window that exists but is not yet viewable is not
// accepted, so events are not sent before it is on the screen. Returns 0 when the time is up.
Window wait_for_window(Display* d, const char* title) {
    for (int i = 0; i < 200; ++i) {
        const Window w = find_window(d, DefaultRootWindow(d), title);
        if (w != 0) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, w, &a) != 0 && a.map_state == IsViewable) {
                return w;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return 0;
}

// Sends the message a window manager sends for its close button, which leaves the decision to the
// program; destroying the window from here would not. The flush is needed because Xlib otherwise
// keeps the request in its buffer.
void ask_to_close(Display* d, Window w) {
    XEvent ev;
    std::memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &ev);
    XFlush(d);
}

// Queues one key press or release without flushing, so that callers can send a group and then call
// XFlush. The state holds the modifiers down before the event: pressing Shift itself carries 0,
// releasing it carries ShiftMask. The key code is looked up from the server's keyboard map, and
// the event mask must fit the type.
void send_key_event(Display* d, Window w, KeySym sym, unsigned state, int type) {
    XEvent ev;
    std::memset(&ev, 0, sizeof ev);
    ev.xkey.type = type;
    ev.xkey.display = d;
    ev.xkey.window = w;
    ev.xkey.root = DefaultRootWindow(d);
    ev.xkey.time = CurrentTime;
    ev.xkey.same_screen = True;
    ev.xkey.keycode = XKeysymToKeycode(d, sym);
    ev.xkey.state = state;
    XSendEvent(d, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &ev);
}

// The modifier key that a key state asks for (0 for none).
KeySym modifier_for(unsigned state) {
    // Shift wins if both bits are set, so a state with two modifiers would get just one key
    // pressed.
    return (state & ShiftMask) ? XK_Shift_L : (state & ControlMask) ? XK_Control_L : 0;
}

// Takes x and y in window pixels, not picture pixels, and leaves the flush to the caller like
// send_key_event.
void send_motion(Display* d, Window w, int x, int y) {
    XEvent ev;
    std::memset(&ev, 0, sizeof ev);
    ev.xmotion.type = MotionNotify;
    ev.xmotion.display = d;
    ev.xmotion.window = w;
    ev.xmotion.root = DefaultRootWindow(d);
    ev.xmotion.time = CurrentTime;
    ev.xmotion.same_screen = True;
    ev.xmotion.x = x;
    ev.xmotion.y = y;
    XSendEvent(d, w, True, PointerMotionMask, &ev);
}

void send_button(Display* d, Window w, int x, int y, bool down) {
    XEvent ev;
    std::memset(&ev, 0, sizeof ev);
    ev.xbutton.type = down ? ButtonPress : ButtonRelease;
    ev.xbutton.display = d;
    ev.xbutton.window = w;
    ev.xbutton.root = DefaultRootWindow(d);
    ev.xbutton.time = CurrentTime;
    ev.xbutton.same_screen = True;
    ev.xbutton.x = x;
    ev.xbutton.y = y;
    ev.xbutton.button = Button1;
    ev.xbutton.state = down ? 0 : Button1Mask;
    XSendEvent(d, w, True, down ? ButtonPressMask : ButtonReleaseMask, &ev);
}

// Windows come and go while the test looks through them (SDL's probe window): an error
// about a window that has just gone is no failure.
int ignore_x_error(Display*, XErrorEvent*) {
    // Without a handler of its own, Xlib prints the error and ends the whole test process.
    return 0;
}

// Owns the connection, so it is closed also when a failed ASSERT leaves the test early. The error
// handler belongs to the process, not to this connection, and stays set afterwards. When opening
// fails d is null, which the tests check before using it.
struct x_connection {
    Display* d = nullptr;
    explicit x_connection(int display) {
        XSetErrorHandler(ignore_x_error);
        d = XOpenDisplay((":" + std::to_string(display)).c_str());
    }
    ~x_connection() {
        if (d != nullptr) {
            XCloseDisplay(d);
        }
    }
};

TEST_F(HostWindow, FirstCloseTypesQSecondEndsTheProgram) {
    running_program p = start_program(KEYSHOW, {"--display", "window"}, window_env());
    ASSERT_GT(p.pid, 0);
    std::string line;
    ASSERT_TRUE(read_line(&p, &line, 10000));
    EXPECT_EQ(line, "ready");
    x_connection x(server->display);
    ASSERT_NE(x.d, nullptr);
    const Window w = wait_for_window(x.d, "keyshow");
    ASSERT_NE(w, 0u) << "no window titled keyshow";
    ask_to_close(x.d, w);
    // The answer to the first close is awaited before the second is sent, which ties each reply to
    // its own request. The first arrives as the key word 1071, whose low byte 71 is the character
    // q.
    ASSERT_TRUE(read_line(&p, &line, 10000));
    EXPECT_EQ(line.substr(0, 4), "1071");
    ask_to_close(x.d, w);
    ASSERT_TRUE(read_line(&p, &line, 10000));
    EXPECT_EQ(line, "exit handler");
    EXPECT_EQ(finish_program(&p, 10000), 0);
}

TEST_F(HostWindow, KeysTypedIntoTheWindowReachTheProgram) {
    running_program p = start_program(KEYSHOW, {"--display", "window"}, window_env());
    ASSERT_GT(p.pid, 0);
    std::string line;
    ASSERT_TRUE(read_line(&p, &line, 10000));
    x_connection x(server->display);
    ASSERT_NE(x.d, nullptr);
    const Window w = wait_for_window(x.d, "keyshow");
    ASSERT_NE(w, 0u) << "no window titled keyshow";
    // Escape has to stay last: the program ends after reading it, and the next line expected is
    // the one from its exit handler.
    const struct {
        KeySym sym;
        unsigned state;
        const char* expected;  // key word and shift state
    } keys[] = {
        {XK_a, 0, "1E61 00"},           {XK_x, ShiftMask, "2D58 02"}, {XK_F1, 0, "3B00 00"},
        {XK_Left, 0, "4B00 00"},        {XK_Return, 0, "1C0D 00"},    {XK_F1, ShiftMask, "5400 02"},
        {XK_c, ControlMask, "2E03 04"}, {XK_Escape, 0, "011B 00"},
    };
    for (const auto& k : keys) {
        // The modifier stays down until the program has read the key, as a hand holds it.
        const KeySym modifier = modifier_for(k.state);
        if (modifier != 0) {
            send_key_event(x.d, w, modifier, 0, KeyPress);
        }
        send_key_event(x.d, w, k.sym, k.state, KeyPress);
        send_key_event(x.d, w, k.sym, k.state, KeyRelease);
        XFlush(x.d);
        ASSERT_TRUE(read_line(&p, &line, 10000)) << k.expected;
        // Seven characters cover the key word, a blank and the shift state; the mouse values after
        // them are left out here.
        EXPECT_EQ(line.substr(0, 7), k.expected);
        if (modifier != 0) {
            // The modifier is still down at the moment of its own release, so this event carries
            // k.state where the press carried 0.
            send_key_event(x.d, w, modifier, k.state, KeyRelease);
            XFlush(x.d);
        }
    }
    EXPECT_TRUE(read_line(&p, &line, 10000));
    EXPECT_EQ(line, "exit handler");
    EXPECT_EQ(finish_program(&p, 10000), 0);
}

TEST_F(HostWindow, TheMouseOverThePictureInDriverUnits) {
    running_program p = start_program(KEYSHOW, {"--display", "window"}, window_env());
    ASSERT_GT(p.pid, 0);
    std::string line;
    ASSERT_TRUE(read_line(&p, &line, 10000));
    x_connection x(server->display);
    ASSERT_NE(x.d, nullptr);
    const Window w = wait_for_window(x.d, "keyshow");
    ASSERT_NE(w, 0u) << "no window titled keyshow";
    // A window of 960 x 720 maps to 640 x 200 units, rounded down: x = 959 gives 959 * 640 / 960 =
    // 639 and y = 4 gives 4 * 200 / 720 = 1.
    const struct {
        int wx, wy;
        const char* expected;  // after the key word and shift state: x, y, buttons
    } moves[] = {
        {480, 360, "320 100 0"},
        {0, 0, "0 0 0"},
        {959, 719, "639 199 0"},
        {3, 4, "2 1 0"},
    };
    for (const auto& m : moves) {
        // The position can be seen only in the line printed for a key, so an a follows each
        // motion. Both go over one connection, which keeps them in order.
        send_motion(x.d, w, m.wx, m.wy);
        send_key_event(x.d, w, XK_a, 0, KeyPress);
        send_key_event(x.d, w, XK_a, 0, KeyRelease);
        XFlush(x.d);
        ASSERT_TRUE(read_line(&p, &line, 10000));
        EXPECT_EQ(line, std::string("1E61 00 ") + m.expected);
    }
    send_key_event(x.d, w, XK_Escape, 0, KeyPress);
    XFlush(x.d);
    // Two lines are due: the one for Escape itself, then the exit handler's.
    EXPECT_TRUE(read_line(&p, &line, 10000));
    EXPECT_TRUE(read_line(&p, &line, 10000));
    EXPECT_EQ(line, "exit handler");
    EXPECT_EQ(finish_program(&p, 10000), 0);
}

// A program that tests for a mouse before it enters graphics mode finds the window's; a
// click on the right square picks it, and a press on the menu's first entry released on
// its third (rows 88..95 .. 104..111) chooses the third. The 960 x 720 window is 3 window
// pixels a picture column and 3.6 a row.
TEST_F(HostWindow, TheWindowsMouseAnswersThePickAndTheMenu) {
    // SDL drops a click that it takes in within 10 ms of the window gaining focus, as a
    // click that only focuses it; these clicks may come that soon after the window shows.
    std::vector<std::string> env = window_env();
    env.push_back("SDL_MOUSE_FOCUS_CLICKTHROUGH=1");
    running_program p = start_program(PICKMENU, {"--display", "window"}, env);
    ASSERT_GT(p.pid, 0);
    std::string line;
    ASSERT_TRUE(read_line(&p, &line, 10000));
    ASSERT_EQ(line, "mouse FFFF");
    x_connection x(server->display);
    ASSERT_NE(x.d, nullptr);
    const Window w = wait_for_window(x.d, "pickmenu");
    ASSERT_NE(w, 0u) << "no window titled pickmenu";
    ASSERT_TRUE(read_line(&p, &line, 10000));
    ASSERT_EQ(line, "ready");  // the squares are drawn; the mouse is read from now on
    const struct {
        int press_x, press_y, release_x, release_y;
        const char* expected;
    } clicks[] = {
        {750, 360, 750, 360, "picked right at 250 100"},
        {480, 324, 480, 382, "chose Blue"},
    };
    for (const auto& c : clicks) {
        send_motion(x.d, w, c.press_x, c.press_y);
        send_button(x.d, w, c.press_x, c.press_y, true);
        XFlush(x.d);
        // Held as a hand holds it, so that the program sees the button down.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        send_motion(x.d, w, c.release_x, c.release_y);
        send_button(x.d, w, c.release_x, c.release_y, false);
        XFlush(x.d);
        ASSERT_TRUE(read_line(&p, &line, 10000)) << c.expected;
        EXPECT_EQ(line, c.expected);
    }
    EXPECT_EQ(finish_program(&p, 10000), 0);
}

TEST_F(HostWindow, PrintScreenWritesTheIndexedPageWithARunningNumber) {
    const std::string dir = make_temp_dir("host-shot");
    ASSERT_FALSE(dir.empty());
    // An older screenshot is there already: the next number is taken.
    {
        std::ofstream old(dir + "/keyshow-0001.png");
        old << "x";
    }
    running_program p = start_program(
        "/bin/sh", {"-c", "cd '" + dir + "' && exec '" KEYSHOW "' --display window"}, window_env());
    ASSERT_GT(p.pid, 0);
    std::string line;
    ASSERT_TRUE(read_line(&p, &line, 10000));
    x_connection x(server->display);
    ASSERT_NE(x.d, nullptr);
    const Window w = wait_for_window(x.d, "keyshow");
    ASSERT_NE(w, 0u) << "no window titled keyshow";
    send_key_event(x.d, w, XK_Print, 0, KeyPress);
    send_key_event(x.d, w, XK_Print, 0, KeyRelease);
    send_key_event(x.d, w, XK_Escape, 0, KeyPress);  // the screenshot key is not typed
    XFlush(x.d);
    ASSERT_TRUE(read_line(&p, &line, 10000));
    EXPECT_EQ(line.substr(0, 4), "011B");
    EXPECT_TRUE(read_line(&p, &line, 10000));
    EXPECT_EQ(finish_program(&p, 10000), 0);
    png_picture shot;
    std::string error;
    ASSERT_TRUE(read_png(dir + "/keyshow-0002.png", &shot, &error)) << error;
    EXPECT_EQ(shot.width, 320);
    EXPECT_EQ(shot.height, 200);
    EXPECT_EQ(shot.palette.size(), 256u);
    EXPECT_EQ(std::count(shot.indexes.begin(), shot.indexes.end(), 0), 64000);
    remove_dir(dir);
}

// The search goes on one character after each hit, so overlapping ones count too: "aa" is found
// twice in "aaa".
size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// The status of a run that lost frames it was asked for (README).
constexpr int frames_lost_status = 4;

// The capture folder is made when missing; one that cannot be made, and captures that
// cannot be written, are each reported once, the latter counted at exit; either fails
// the run.
TEST_F(HostWindow, CaptureFolderIsMadeAndFailuresAreReportedOnce) {
    const std::string dir = make_temp_dir("host-capture");
    ASSERT_FALSE(dir.empty());
    std::string err;
    program_result r =
        run_program(PAGESHOW, {"--display", "window", "--capture-window", dir + "/new/folder"},
                    window_env(), &err);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir + "/new/folder/window-00000.png")) << err;
    EXPECT_EQ(count_of(err, "not written"), 0u) << err;

    std::ofstream(dir + "/file") << "a file, not a folder";
    r = run_program(PAGESHOW, {"--display", "window", "--capture-window", dir + "/file/out"},
                    window_env(), &err);
    EXPECT_EQ(r.status, frames_lost_status);
    EXPECT_EQ(count_of(err, "cannot create " + dir + "/file/out: "), 1u) << err;
    EXPECT_EQ(count_of(err, "cannot create"), 1u) << err;

    // Four pages are shown one after the other: at least four captures, the first two
    // of which meet a folder in the way.
    const std::string shots = dir + "/shots";
    std::filesystem::create_directories(shots + "/window-00000.png");
    std::filesystem::create_directories(shots + "/window-00001.png");
    r = run_program(PAGESHOW, {"--display", "window", "--capture-window", shots}, window_env(),
                    &err);
    EXPECT_EQ(r.status, frames_lost_status);
    EXPECT_EQ(count_of(err, "refusing to write " + shots + "/window-00000.png: it is a folder"), 1u)
        << err;
    EXPECT_EQ(count_of(err, "refusing to write"), 1u) << err;
    EXPECT_EQ(count_of(err, "\n2 frames not written to " + shots + "\n"), 1u) << err;
    EXPECT_TRUE(std::filesystem::is_regular_file(shots + "/window-00002.png")) << err;
    remove_dir(dir);
}

}  // namespace
