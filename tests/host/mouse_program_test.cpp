// The PC's mouse in a headless run: the driver answers the reset when the key script
// points, and the script's pointer steps are the mouse that host_pickmenu picks an object
// and chooses a menu entry with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/host/run_program.h"

namespace {

// Runs host_pickmenu headless; what it printed, and its exit status in *status. A program
// still running after 20 s is killed (status -1).
std::string run_pickmenu(const std::vector<std::string>& extra, int* status) {
    std::vector<std::string> args = {"--display", "headless"};
    args.insert(args.end(), extra.begin(), extra.end());
    running_program p = start_program(PICKMENU, args);
    std::string out;
    std::string line;
    while (read_line(&p, &line, 20000)) {
        out += line + "\n";
    }
    *status = finish_program(&p, 5000);
    return out;
}

// A click on the grey between the squares, one on the right square, then in the menu
// (items on rows 88..95, 96..103, 104..111) a press on "Red" released on "Blue": the
// release decides. The waits keep each button down until the program has seen it and
// give it time to put up the menu.
const char* const pick_script =
    "{mouse 160 20}{button left down}{wait 100}{button left up}{wait 300}"
    "{mouse 250 100}{button left down}{wait 100}{button left up}{wait 500}"
    "{mouse 160 90}{button left down}{wait 100}{mouse 160 106}{button left up}";

TEST(HostMouse, ScriptedClicksPickAnObjectAndChooseAMenuEntry) {
    const struct {
        const char* label;
        std::vector<std::string> options;
    } cases[] = {
        {"alone", {"--keys", pick_script}},
        {"beside the mouse glove and tracker",
         {"--keys", pick_script, "--glove", "mouse", "--tracker", "mouse"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        int status = 0;
        const std::string out = run_pickmenu(c.options, &status);
        EXPECT_EQ(out,
                  "mouse FFFF\n"
                  "ready\n"
                  "nothing at 160 20\n"
                  "picked right at 250 100\n"
                  "chose Blue\n");
        EXPECT_EQ(status, 0);
    }
}

// A headless run has a mouse when its key script points; a run typed by keys alone, or
// not scripted, has none, so a program that tests for one goes on with its keys.
TEST(HostMouse, TheDriverAnswersWhenTheScriptPoints) {
    const struct {
        std::vector<std::string> options;
        const char* out;
    } cases[] = {
        {{}, "mouse 0000\nno mouse\n"},
        {{"--keys", "q"}, "mouse 0000\nno mouse\n"},
        {{"--keys", "q", "--glove", "mouse", "--tracker", "mouse"}, "mouse 0000\nno mouse\n"},
        {{"--keys", "{mouse 1 1}q"}, "mouse FFFF\nready\nquit\n"},
        {{"--keys", "{wait 10}q{wheel 1}"}, "mouse FFFF\nready\nquit\n"},
    };
    for (const auto& c : cases) {
        const std::string keys = c.options.size() > 1 ? c.options[1] : "";
        int status = 0;
        EXPECT_EQ(run_pickmenu(c.options, &status), c.out) << keys;
        EXPECT_EQ(status, 0) << keys;
    }
}

}  // namespace
