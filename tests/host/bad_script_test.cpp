// A key script that cannot be read, does not parse or makes too many steps ends every
// program at once with status 2 and one line on standard error, headless as in a window,
// whether it comes as --keys TEXT or --keys @FILE; a script at the bound is taken.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/host/run_program.h"

namespace {

std::string repeated(const std::string& part, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) {
        text += part;
    }
    return text;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// 1048 counts of 1000 and one of 576: 2^20 steps, the most a script may make.
const std::string at_bound = repeated("{a 1000}", 1048) + "{a 576}";
const std::string too_many =
    "more than 1048576 steps (keys, pauses and pointer steps; {Name N} is N) at position ";

struct fixture {
    std::string dir = make_temp_dir("host-bad-keys");
    std::string file(const char* name, const std::string& text) const {
        write_file(dir + "/" + name, text);
        return dir + "/" + name;
    }
    ~fixture() { remove_dir(dir); }
};

TEST(HostBadKeyScripts, EndEveryProgramAtOnceWithStatus2) {
    fixture f;
    ASSERT_FALSE(f.dir.empty());
    const std::string past_size = f.file("past-size.txt", std::string((size_t{4} << 20) + 1, 'a'));
    const std::string bad = f.file("bad.txt", "q\n{Nope}");
    const std::string over = f.file("over.txt", at_bound + "\nq");
    const std::string missing = f.dir + "/missing.txt";
    const struct {
        std::string keys;
        std::string line;  // all that is printed on standard error
    } cases[] = {
        {"{mouse 99999 -5}{wait 2000}q",
         "--keys: bad pointer step {mouse 99999 -5}: expected {mouse X Y}, X and Y 0 to 4095 at "
         "position 0"},
        {at_bound + "q", "--keys: " + too_many + std::to_string(at_bound.size())},
        {repeated("{Left 1000}", 2000), "--keys: " + too_many + std::to_string(1048 * 11)},
        {"@" + missing, "--keys @" + missing + ": cannot read the script file"},
        {"@" + f.dir, "--keys @" + f.dir + ": cannot read the script file"},
        {"@" + past_size, "--keys @" + past_size + ": the script file is larger than 4 MiB"},
        {"@" + bad, "--keys: unknown key {Nope} at position 2"},
        {"@" + over, "--keys: " + too_many + std::to_string(at_bound.size() + 1)},
    };
    const std::vector<std::string> programs = {KEYECHO, HANDVIEW, GLOVEVIEW, GLOVETRACK, GLOVEDUMP};
    for (const std::string& program : programs) {
        for (const auto& c : cases) {
            SCOPED_TRACE(program + " " + c.line);
            const std::string err = f.dir + "/err.txt";
            running_program p =
                start_program(program, {"--display", "headless", "--keys", c.keys}, {}, err);
            ASSERT_GT(p.pid, 0);
            std::string out;
            EXPECT_FALSE(read_line(&p, &out, 10000)) << "printed " << out;
            EXPECT_EQ(finish_program(&p, 10000), 2);
            EXPECT_EQ(read_file(err), c.line + "\n");
        }
    }
}

// At the bound, as text or as a file, the script is typed: Esc first ends keyecho.
TEST(HostBadKeyScripts, ScriptAtTheBoundIsTaken) {
    fixture f;
    ASSERT_FALSE(f.dir.empty());
    const std::string script = "{Esc}" + repeated("{a 1000}", 1048) + "{a 575}";
    for (const std::string& keys : {script, "@" + f.file("at-bound.txt", script)}) {
        SCOPED_TRACE(keys.substr(0, 40));
        std::string err;
        const program_result r =
            run_program(KEYECHO, {"--display", "headless", "--keys", keys}, {}, &err);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind("011B ", 0), 0u) << r.out;
        EXPECT_EQ(err, "");
    }
}

}  // namespace
