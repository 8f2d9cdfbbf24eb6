// The option parser: every option in both spellings, bad values and unknown arguments.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "host/internal/options.h"

using namespace hvr;

namespace {

// Turns command lines into a config and a list of messages, and checks both. The parsing tests
// hand their arguments to parse, which builds an argv, runs parse_host_options and returns the two
// results together in a new parsed, so nothing carries over from one parse to the next. A refused
// argument shows up twice: as a message with exact wording, and as a field that still has its
// earlier value. The key script tests also write files to the test directory before they parse,
// and the last two tests check the text of host_usage without parsing.
struct parsed {
    host_config config;
    std::vector<std::string> messages;
};

// Puts a program name in front, since the parser expects argv[0] to be one, and takes args by
// value so that this does not touch the caller's list. The pointers in argv point into the strings
// of args, so args must not change once the loop has begun. No null pointer closes argv; argc
// alone tells where it ends.
parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "prog");
    std::vector<const char*> argv;
    for (const std::string& a : args) {
        argv.push_back(a.c_str());
    }
    parsed p;
    p.messages = parse_host_options(static_cast<int>(argv.size()), argv.data(), &p.config);
    return p;
}

// The default values are written out here as numbers. The test of bad values compares with a
// default host_config instead, so it would not notice a changed default; this one does.
TEST(HostOptions, NoArgumentsKeepDefaults) {
    const parsed p = parse({});
    EXPECT_TRUE(p.messages.empty());
    EXPECT_EQ(p.config.display, display_choice::automatic);
    EXPECT_EQ(p.config.scale, 3);
    EXPECT_EQ(p.config.every, 1);
    EXPECT_FALSE(p.config.fullscreen);
    EXPECT_TRUE(p.config.snapshots_dir.empty());
    EXPECT_TRUE(p.config.keys.empty());
    EXPECT_DOUBLE_EQ(p.config.time_scale, 1.0);
}

// Each option gets a value that differs from its default, so a field that was not written cannot
// pass. The same list is parsed twice, first as two arguments (--scale 2) and then as one
// (--scale=2). The --glasses option is left to its own test below.
TEST(HostOptions, EveryOptionInBothSpellings) {
    for (bool inline_value : {false, true}) {
        auto opt = [&](const std::string& name, const std::string& value) {
            return inline_value ? std::vector<std::string>{name + "=" + value}
                                : std::vector<std::string>{name, value};
        };
        std::vector<std::string> args;
        for (auto part :
             {opt("--display", "headless"), opt("--scale", "2"), opt("--snapshots", "out/dir"),
              opt("--every", "5"), opt("--keys", "xXtq"), opt("--font", "f.psf"),
              opt("--tracker", "sweep"), opt("--glove", "sim"), opt("--serial", "/dev/ttyS0"),
              opt("--time-scale", "2.5"), opt("--capture-window", "cap"),
              opt("--data", "/usr/share/handview-vr")}) {
            args.insert(args.end(), part.begin(), part.end());
        }
        // These three are switches and look the same in both rounds. They stand together at the
        // end, so --version is seen only if --help does not stop the parser.
        args.push_back("--fullscreen");
        args.push_back("--help");
        args.push_back("--version");
        const parsed p = parse(args);
        SCOPED_TRACE(inline_value ? "inline" : "separate");
        EXPECT_TRUE(p.messages.empty());
        EXPECT_EQ(p.config.display, display_choice::headless);
        EXPECT_EQ(p.config.scale, 2);
        EXPECT_EQ(p.config.snapshots_dir, "out/dir");
        EXPECT_EQ(p.config.every, 5);
        EXPECT_EQ(p.config.keys, "xXtq");
        EXPECT_EQ(p.config.font_file, "f.psf");
        EXPECT_EQ(p.config.tracker, "sweep");
        EXPECT_EQ(p.config.glove, "sim");
        EXPECT_EQ(p.config.serial, "/dev/ttyS0");
        EXPECT_DOUBLE_EQ(p.config.time_scale, 2.5);
        EXPECT_EQ(p.config.capture_dir, "cap");
        EXPECT_EQ(p.config.data_dir, "/usr/share/handview-vr");
        EXPECT_TRUE(p.config.fullscreen);
        EXPECT_TRUE(p.config.help);
        EXPECT_TRUE(p.config.version);
    }
}

TEST(HostOptions, DisplayChoices) {
    const struct {
        const char* value;
        display_choice expected;
    } cases[] = {{"auto", display_choice::automatic},
                 {"window", display_choice::window},
                 {"headless", display_choice::headless}};
    for (const auto& c : cases) {
        // The first --display moves the field off its default. Without it the auto case would pass
        // even if the value were ignored, because automatic is also what an untouched config
        // holds. It shows too that the last of two settings wins.
        const parsed p = parse({"--display", "window", "--display", c.value});
        EXPECT_TRUE(p.messages.empty()) << c.value;
        EXPECT_EQ(p.config.display, c.expected) << c.value;
    }
}

TEST(HostOptions, GlassesModes) {
    EXPECT_EQ(parse({}).config.glasses, glasses_mode::off);
    const struct {
        const char* value;
        glasses_mode expected;
    } cases[] = {{"off", glasses_mode::off},
                 {"anaglyph", glasses_mode::anaglyph},
                 {"side-by-side", glasses_mode::side_by_side},
                 {"cross", glasses_mode::cross}};
    for (const auto& c : cases) {
        // Starts from cross for the same reason: off is the default, so it has to be seen
        // replacing something. The two spellings are mixed here, and the later one still wins.
        const parsed p = parse({"--glasses", "cross", "--glasses=" + std::string(c.value)});
        EXPECT_TRUE(p.messages.empty()) << c.value;
        EXPECT_EQ(p.config.glasses, c.expected) << c.value;
    }
    // Names must match exactly, including case and hyphens. An empty value gets the same message
    // as a wrong word, with nothing between the space and the colon, and not the "empty value"
    // message that the free-text options give. The anaglyph set before it has to survive.
    for (const char* bad : {"on", "Anaglyph", "side_by_side", ""}) {
        const parsed p = parse({"--glasses", "anaglyph", "--glasses", bad});
        ASSERT_EQ(p.messages.size(), 1u) << bad;
        EXPECT_EQ(p.messages[0], "ignoring --glasses " + std::string(bad) +
                                     ": expected off, anaglyph, side-by-side or cross");
        EXPECT_EQ(p.config.glasses, glasses_mode::anaglyph) << bad;
    }
}

// One bad argument per case, giving exactly one message. The numbers sit just outside their limits
// (0 and 17 for 1 to 16) or fail in another way: 2x has a valid start but a leftover letter, and
// the twenty nines do not fit in 64 bits yet must be reported, not wrapped into range. A nan
// compares false with both limits, so a check that only asks "too small or too large" would let it
// in. An option at the end of the line has no value to take, and its message names the one it
// lacks.
TEST(HostOptions, BadValuesAreReportedAndIgnored) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--display", "tv"}, "ignoring --display tv: expected auto, window or headless"},
        {{"--scale", "0"}, "ignoring --scale 0: expected a whole number from 1 to 16"},
        {{"--scale", "17"}, "ignoring --scale 17: expected a whole number from 1 to 16"},
        {{"--scale", "2x"}, "ignoring --scale 2x: expected a whole number from 1 to 16"},
        {{"--scale="}, "ignoring --scale : expected a whole number from 1 to 16"},
        {{"--every", "-1"}, "ignoring --every -1: expected a whole number from 1 to 1000000"},
        {{"--every", "99999999999999999999"},
         "ignoring --every 99999999999999999999: expected a whole number from 1 to 1000000"},
        {{"--time-scale", "0"}, "ignoring --time-scale 0: expected a number from 0.001 to 1000"},
        {{"--time-scale", "nan"},
         "ignoring --time-scale nan: expected a number from 0.001 to 1000"},
        {{"--time-scale", "inf"},
         "ignoring --time-scale inf: expected a number from 0.001 to 1000"},
        {{"--scale"}, "ignoring --scale: missing value N"},
        {{"--keys"}, "ignoring --keys: missing value SCRIPT"},
        {{"--fullscreen=yes"}, "ignoring --fullscreen=yes: --fullscreen takes no value"},
    };
    for (const auto& c : cases) {
        const parsed p = parse(c.args);
        // Has to be an ASSERT: with no message, the next line would read past the end of an empty
        // vector.
        ASSERT_EQ(p.messages.size(), 1u) << c.message;
        EXPECT_EQ(p.messages[0], c.message);
        const host_config defaults;
        EXPECT_EQ(p.config.display, defaults.display) << c.message;
        EXPECT_EQ(p.config.scale, defaults.scale) << c.message;
        EXPECT_EQ(p.config.every, defaults.every) << c.message;
        EXPECT_EQ(p.config.time_scale, defaults.time_scale) << c.message;
        EXPECT_EQ(p.config.keys, defaults.keys) << c.message;
        // A missing script value is an ordinary message; keys_error is kept for script files that
        // cannot be taken.
        EXPECT_TRUE(p.config.keys_error.empty()) << c.message;
        EXPECT_EQ(p.config.fullscreen, defaults.fullscreen) << c.message;
    }
}

// An empty value is one message and leaves what was set before; the next argument is
// still an option of its own, never taken as the value.
TEST(HostOptions, EmptyTextValuesAreReportedAndKeepTheEarlierValue) {
    // A pointer to member lets one loop check a different string field for each row. The
    // value_name is the word the message must end with, for example "ignoring --font: empty value
    // FILE".
    const struct {
        const char* name;
        const char* value_name;
        std::string host_config::*field;
    } cases[] = {
        {"--snapshots", "DIR", &host_config::snapshots_dir},
        {"--keys", "SCRIPT", &host_config::keys},
        {"--font", "FILE", &host_config::font_file},
        {"--tracker", "SOURCE", &host_config::tracker},
        {"--glove", "LINK", &host_config::glove},
        {"--serial", "PATH", &host_config::serial},
        {"--capture-window", "DIR", &host_config::capture_dir},
        {"--data", "DIR", &host_config::data_dir},
    };
    for (const auto& c : cases) {
        const std::string name = c.name;
        for (const std::vector<std::string>& empty :
             {std::vector<std::string>{name, ""}, std::vector<std::string>{name + "="}}) {
            // For --font the two lines are --font before --font "" --scale 5 and --font before
            // --font= --scale 5. The scale of 5 at the end proves that the empty value used up its
            // own place and no more: had the parser gone on to look for a value, it would have
            // swallowed --scale and reported 5 as unknown.
            std::vector<std::string> args = {name, "before"};
            args.insert(args.end(), empty.begin(), empty.end());
            args.insert(args.end(), {"--scale", "5"});
            const parsed p = parse(args);
            SCOPED_TRACE(args[2]);
            ASSERT_EQ(p.messages.size(), 1u);
            EXPECT_EQ(p.messages[0], "ignoring " + name + ": empty value " + c.value_name);
            EXPECT_EQ(p.config.*c.field, "before");
            EXPECT_EQ(p.config.scale, 5);
        }
    }
}

// Unknown arguments are reported in the order given and quoted whole, so --bogus=1 keeps its value
// and the empty argument leaves a message that ends in a space. The parser does not guess that
// --bogus has a value: -x after it gets a message of its own. The valid --scale between them still
// counts.
TEST(HostOptions, UnknownArgumentsAreReportedAndSkipped) {
    const parsed p = parse({"hand.fig", "--scale", "4", "--bogus", "-x", "--bogus=1", ""});
    const std::vector<std::string> expected = {
        "ignoring unknown argument hand.fig", "ignoring unknown argument --bogus",
        "ignoring unknown argument -x", "ignoring unknown argument --bogus=1",
        "ignoring unknown argument "};
    EXPECT_EQ(p.messages, expected);
    EXPECT_EQ(p.config.scale, 4);
}

TEST(HostOptions, KeyScriptFromFile) {
    const std::string path = testing::TempDir() + "host_keys_script.txt";
    {
        std::ofstream out(path);
        // The text must arrive unchanged, line break and braces included; the parser does not
        // interpret the key names. The block around the stream closes it, so that the text is in
        // the file before parse reads it.
        out << "ab{Enter}\n{wait 10}q";
    }
    const parsed p = parse({"--keys", "@" + path});
    EXPECT_TRUE(p.messages.empty());
    EXPECT_EQ(p.config.keys, "ab{Enter}\n{wait 10}q");
    std::remove(path.c_str());
}

// A key script file is read whole up to 4 MiB. A missing file, a directory, a file past
// the limit and an endless device are no message to print and go on from, but the error
// that ends the program (host_read_key_script); a later --keys takes its place.
TEST(HostOptions, KeyScriptFilesThatCannotBeTaken) {
    const std::string dir = testing::TempDir();
    const std::string at_limit = dir + "host_keys_at_limit.txt";
    const std::string past_limit = dir + "host_keys_past_limit.txt";
    // 4 << 20 is 4194304 bytes. One file has exactly that many and must be taken whole; the other
    // has one byte more and must be refused.
    const size_t limit = size_t{4} << 20;
    {
        std::ofstream(at_limit, std::ios::binary) << std::string(limit, 'a');
        std::ofstream(past_limit, std::ios::binary) << std::string(limit + 1, 'a');
    }
    const parsed taken = parse({"--keys", "@" + at_limit});
    EXPECT_TRUE(taken.messages.empty());
    EXPECT_TRUE(taken.config.keys_error.empty());
    EXPECT_EQ(taken.config.keys.size(), limit);

    const struct {
        std::string path;
        const char* why;
    } cases[] = {
        {"/nonexistent/script", "cannot read the script file"},
        {dir, "cannot read the script file"},
        {dir + ".", "cannot read the script file"},
        {past_limit, "the script file is larger than 4 MiB"},
        {"/dev/zero", "the script file is larger than 4 MiB"},
    };
    for (const auto& c : cases) {
        // The x set first must stay in keys when the file fails, with the failure in keys_error
        // and not in the messages. For /dev/zero this returns only if the reader gives up once it
        // is past the limit, as that device never reaches an end.
        const parsed p = parse({"--keys", "x", "--keys", "@" + c.path});
        EXPECT_TRUE(p.messages.empty()) << c.path;
        EXPECT_EQ(p.config.keys_error, "--keys @" + c.path + ": " + c.why);
        EXPECT_EQ(p.config.keys, "x") << c.path;
        // The opposite order: a usable --keys after the failed one has to clear the error as well
        // as set the keys, or the program would still end over a script that is no longer wanted.
        const parsed later = parse({"--keys", "@" + c.path, "--keys=q"});
        EXPECT_TRUE(later.config.keys_error.empty()) << c.path;
        EXPECT_EQ(later.config.keys, "q") << c.path;
    }
    std::remove(at_limit.c_str());
    std::remove(past_limit.c_str());
}

// Looks for each name anywhere in the text, so the order and layout of the list are free to
// change. The --capture-window option is parsed but not asked for here.
TEST(HostOptions, UsageListsEveryOption) {
    const std::string usage = host_usage("handview");
    EXPECT_EQ(usage.rfind("usage: handview [options]", 0), 0u);
    for (const char* name : {"--display", "--scale", "--fullscreen", "--snapshots", "--every",
                             "--keys", "--font", "--tracker", "--glove", "--serial", "--glasses",
                             "--time-scale", "--data", "--help", "--version"}) {
        EXPECT_NE(usage.find(name), std::string::npos) << name;
    }
}

// A program's own text comes between the usage line and the shared options, ended by a
// newline whether or not it brings one; without one the usage goes straight to them.
TEST(HostOptions, UsageCarriesTheProgramsOwnText) {
    struct usage_case {
        const char* help;
        const char* expected_start;
    };
    const usage_case cases[] = {
        {"Shows a hand.\n  q  quit\n",
         "usage: hv [options]\n\nShows a hand.\n  q  quit\n\nOptions"},
        {"Shows a hand.", "usage: hv [options]\n\nShows a hand.\n\nOptions"},
        {nullptr, "usage: hv [options]\n\nOptions"},
        {"", "usage: hv [options]\n\nOptions"},
    };
    for (const usage_case& c : cases) {
        const std::string usage = host_usage("hv", c.help);
        // rfind with position 0 can match only at the start, so it serves as "starts with". The
        // first two cases must both end in one blank line before Options, whether or not the help
        // brings its own newline.
        EXPECT_EQ(usage.rfind(c.expected_start, 0), 0u) << (c.help ? c.help : "nullptr") << usage;
        EXPECT_NE(usage.find("--display"), std::string::npos);
    }
}

}  // namespace
