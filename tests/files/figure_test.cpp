// Figure files: statements and their patterns, limits, names, slots, loading objects with
// their settings and colour maps, errors, nesting, and writing and reading trees back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "files/files.h"
#include "math/tables.h"
#include "tests/files/stream_helpers.h"

using namespace hvr;

namespace {

// Angles are degrees in 16.16 fixed point, so 1.5 degrees is 98304.
constexpr int32_t DEG = 65536;

// Gives each test its own object list and fourteen segment slots, hooked into the reader through
// its global setters. Trees that a test reads are kept in roots_ and deleted at the end, so tests
// can drop their pointers freely.
class Figure : public ::testing::Test {
  protected:
    void SetUp() override {
        fill_sine();
        list_ = new_objlist();
        set_readseg_objlist(list_);
        for (SEGMENT*& s : slots_) {
            s = nullptr;
        }
        set_readseg_seglist(slots_, 14);
        // Both error codes are globals that outlive a test, and readseg does not reset its own, so
        // an error left by an earlier test would show up here.
        readseg_err = 0;
        load_err = 0;
    }
    void TearDown() override {
        // The reader is unhooked before the list is deleted and before the slots go away with the
        // fixture, so it is not left holding pointers to either.
        set_readseg_objlist(nullptr);
        set_readseg_seglist(nullptr, 0);
        del_objlist(list_);
        // delete_obj is handed over as the function that deletes the objects attached to the
        // segments.
        for (SEGMENT* s : roots_) {
            delete_segment(s, delete_obj);
        }
    }
    // Reads the text as one whole stream with no parent and records the top segment for TearDown,
    // so the caller must not delete the result. The stream can be closed at once, since the tests
    // work on the finished tree.
    SEGMENT* read(const std::string& text) {
        FILE* f = stream_of(text);
        SEGMENT* s = readseg(f, nullptr);
        std::fclose(f);
        roots_.push_back(s);
        return s;
    }
    // Counts by walking the list, so a test can tell whether a load added an object or a failed
    // load left one behind.
    int listed() const {
        int n = 0;
        for (OBJECT* o = first_in_objlist(list_); o != nullptr; o = next_in_objlist(list_, o)) {
            n++;
        }
        return n;
    }
    OBJLIST* list_{nullptr};
    SEGMENT* slots_[14]{};
    // Top segments to delete in TearDown. A segment placed under a recorded parent must not be
    // added as well, or it would be deleted twice.
    std::vector<SEGMENT*> roots_;
};

// Place and angles of a segment in one value, with the angles in 16.16 degrees. The defaulted
// comparison covers all six numbers, so a test also notices a change in a coordinate it did not
// mean to touch.
struct Position {
    int32_t x, y, z, rx, ry, rz;
    bool operator==(const Position&) const = default;
};

Position position_of(const SEGMENT* s) {
    Position p{};
    seg_getposition(s, &p.x, &p.y, &p.z, &p.rx, &p.ry, &p.rz);
    return p;
}

// Counts direct children and does not go down into them.
int child_count(const SEGMENT* s) {
    int n = 0;
    for (const SEGMENT* c = child_segment(s); c != nullptr; c = sibling_segment(c)) {
        n++;
    }
    return n;
}

TEST_F(Figure, PlacementStatements) {
    struct Case {
        const char* text;
        Position expect;
    };
    // Values are taken from the left until one is missing or does not fit the pattern. In "pos = 5
    // ,6,7" the blank before the comma ends the scan, so x becomes 5 while y and z keep 8 and 9.
    // Numbers too large for 32 bits stop at the ends of the range.
    const Case cases[] = {
        {"pos = 1,2,3;", {1, 2, 3, 0, 0, 0}},
        {"pos=-1,-2,-3;", {-1, -2, -3, 0, 0, 0}},
        {"  \n\tpos = 10, 20, 30;", {10, 20, 30, 0, 0, 0}},
        {"pos = 7,8,9; Pos = 1,2,3;", {7, 8, 9, 0, 0, 0}},  // upper case: no values
        {"pos = 7,8,9; pos = 5;", {5, 8, 9, 0, 0, 0}},      // undelivered values are kept
        {"pos = 7,8,9; pos = 5 ,6,7;", {5, 8, 9, 0, 0, 0}},
        {"position = 4,4,4;", {7, 7, 7, 0, 0, 0}},  // keyword by its first letters
        {"pos = 99999999999,-99999999999,0;", {INT32_MAX, INT32_MIN, 0, 0, 0, 0}},
        {"rot = 90,0,-45.5;", {0, 0, 0, 5898240, 0, -2981888}},
        {"rot = 1.5, 2.25, -0.5;", {0, 0, 0, 98304, 147456, -32768}},
        {"rot = 10,20,30; ROT = 1,2,3;", {0, 0, 0, 10 * DEG, 20 * DEG, 30 * DEG}},
        {"rot = 10,20,30; rot = 5;", {0, 0, 0, 5 * DEG, 20 * DEG, 30 * DEG}},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        // The segment is first put at 7,7,7 because a fresh one stands at 0,0,0. The expected
        // 7,7,7 then shows that the longer word neither delivers its 4,4,4 nor resets the place to
        // zero.
        if (text.rfind("position", 0) == 0) {
            text = "pos = 7,7,7;" + text;
        }
        EXPECT_EQ(position_of(read(text)), c.expect) << c.text;
    }
}

TEST_F(Figure, UpperCasePosIsStillAPlacementThatClamps) {
    // Recognized as pos, it delivers no values, but the segment is placed again and so
    // clamped by the limit set after the first placement.
    SEGMENT* s = read("pos = 7,8,9; maxx = 5; Pos = 1,2,3;");
    EXPECT_EQ(position_of(s), (Position{5, 8, 9, 0, 0, 0}));
}

TEST_F(Figure, LimitStatements) {
    struct Case {
        const char* text;
        uint16_t mask;
        int index;
        int32_t value;
    };
    // Limits on x, y and z are whole numbers, so 12.7 is cut to 12, while angle limits keep their
    // fraction: -12.5 degrees is -12.5 * 65536 = -819200. A mask of 0 marks a statement that must
    // set no limit, and its index and value are then not looked at.
    const Case cases[] = {
        {"minrx = 30;", LIMIT_MINRX, LIM_MINRX, 1966080},
        {"maxz = 12.7;", LIMIT_MAXZ, LIM_MAXZ, 12},
        {"minx = -5;", LIMIT_MINX, LIM_MINX, -5},
        {"maxx=+5;", LIMIT_MAXX, LIM_MAXX, 5},
        {"MINY = 3;", LIMIT_MINY, LIM_MINY, 3},  // any letter case
        {"MaxY =  -3 units;", LIMIT_MAXY, LIM_MAXY, -3},
        {"minz = 0;", LIMIT_MINZ, LIM_MINZ, 0},
        {"maxrx = -12.5;", LIMIT_MAXRX, LIM_MAXRX, -819200},
        {"MinRy = 45;", LIMIT_MINRY, LIM_MINRY, 45 * DEG},
        {"maxry = 0.5;", LIMIT_MAXRY, LIM_MAXRY, 32768},
        {"minrz = -90;", LIMIT_MINRZ, LIM_MINRZ, -90 * DEG},
        {"maxRZ = 90;", LIMIT_MAXRZ, LIM_MAXRZ, 90 * DEG},
        {"minxyz = 8;", LIMIT_MINX, LIM_MINX, 8},  // only the fourth character counts
        {"maxx = 99999999999;", LIMIT_MAXX, LIM_MAXX, INT32_MAX},
        {"min x = 5;", 0, 0, 0},  // blank before the axis: ignored
        {"minx 5;", 0, 0, 0},     // no '='
        {"minq = 5;", 0, 0, 0},
        {"minr = 5;", 0, 0, 0},
        {"minrq = 5;", 0, 0, 0},
        {"min;", 0, 0, 0},
        {"minimum = 5;", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SEGMENT* s = read(c.text);
        int32_t values[SEG_LIMIT_COUNT]{};
        // The whole mask is compared, so a statement that sets a second limit by mistake fails
        // too.
        EXPECT_EQ(get_seg_limits(s, values), c.mask) << c.text;
        if (c.mask != 0) {
            EXPECT_EQ(values[c.index], c.value) << c.text;
        }
    }
}

TEST_F(Figure, StatementOrderDecidesWhatIsClamped) {
    struct Case {
        const char* text;
        Position expect;
    };
    // A limit acts on placements that come after it and does not move a segment already placed. So
    // x stays 50 when maxx = 10 follows the pos, but becomes 10 when it comes first. The last case
    // does the same at the lower end, where -30 degrees is raised to -10.
    const Case cases[] = {
        {"pos = 50,0,0; maxx = 10;", {50, 0, 0, 0, 0, 0}},
        {"maxx = 10; pos = 50,0,0;", {10, 0, 0, 0, 0, 0}},
        {"rot = 0,0,80; maxrz = 45;", {0, 0, 0, 0, 0, 80 * DEG}},
        {"maxrz = 45; rot = 0,0,80;", {0, 0, 0, 0, 0, 45 * DEG}},
        {"minrx = -10; maxrx = 90; rot = -30,0,0;", {0, 0, 0, -10 * DEG, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(position_of(read(c.text)), c.expect) << c.text;
    }
}

TEST_F(Figure, NameStatements) {
    struct Case {
        const char* text;
        const char* expect;
        int16_t err;
    };
    // Blanks before the name are skipped, but those between the name and the ';' belong to it, and
    // so does a line feed. A statement without '=' sets the error and leaves an earlier name
    // alone. An empty name is still a name: "name = ;" gives an empty string, not a null pointer.
    const Case cases[] = {
        {"name = thumb;", "thumb", 0},
        {"name = thumb\n;", "thumb\n", 0},  // the ';' on the next line
        {"NAME=Index;", "Index", 0},
        {"name =   two words  ;", "two words  ", 0},
        {"name = a = b;", "a = b", 0},
        {"name = ;", "", 0},
        {"name = first; name = second;", "second", 0},
        {"name = kept; name kept too;", "kept", FIG_ERR_NAME},
        {"name thumb;", nullptr, FIG_ERR_NAME},
    };
    for (const Case& c : cases) {
        // The reader keeps an old error, so without this a case that expects 0 would see the error
        // of the case before it.
        readseg_err = 0;
        SEGMENT* s = read(c.text);
        if (c.expect == nullptr) {
            EXPECT_EQ(seg_getname(s), nullptr) << c.text;
        } else {
            ASSERT_NE(seg_getname(s), nullptr) << c.text;
            EXPECT_STREQ(seg_getname(s), c.expect) << c.text;
        }
        EXPECT_EQ(readseg_err, c.err) << c.text;
    }
}

TEST_F(Figure, SegnumFillsOnlySlotsInRange) {
    struct Case {
        const char* text;
        int slot;  // -1: no slot filled
    };
    // 4294967299 is 2^32 + 3. Cut to 32 bits it would become 3 and fill a valid slot, so the case
    // checks that the number is refused instead. 13 and 14 lie on either side of the upper bound
    // of the fourteen slots.
    const Case cases[] = {
        {"segnum = 3;", 3},   {"segnum=0;", 0},
        {"segnum = 13;", 13}, {"segnum = 14;", -1},
        {"segnum = -1;", -1}, {"SEGNUM = 3;", -1},
        {"segnum = x;", -1},  {"segnum = 4294967299;", -1},
    };
    for (const Case& c : cases) {
        // Slots keep their segments from one read to the next, so they are emptied to show what
        // this case alone fills.
        for (SEGMENT*& s : slots_) {
            s = nullptr;
        }
        SEGMENT* seg = read(c.text);
        for (int i = 0; i < 14; i++) {
            // All fourteen slots are compared, so a segment stored in the wrong slot is found as
            // well as one that is not stored.
            EXPECT_EQ(slots_[i], i == c.slot ? seg : nullptr) << c.text << " slot " << i;
        }
    }
    // Without slots the statement does nothing.
    set_readseg_seglist(nullptr, 0);
    // The last case above filled no slot, so slots_[3] is still null here and a write through the
    // old pointer would be seen.
    read("segnum = 3;");
    EXPECT_EQ(slots_[3], nullptr);
}

// One plgfile statement and what must come of it: the settings recorded with the segment, the
// sorting of the object, and the place of its first vertex, which shows that scale and shift
// really reached the geometry.
struct Loaded {
    const char* text;
    bool has_rep;
    int16_t err;
    const char* file;  // load information, none if not recorded
    float scale[3];
    int32_t shift[3];
    uint16_t sort;
    int32_t first_vertex[3];
};

TEST_F(Figure, PlgfileStatementsLoadWithTheirSettings) {
    // The first vertex of the cube is -10,-10,-10 and is scaled before it is shifted: scale 0.5
    // with shift 1,2 gives -5+1, -5+2 and -5+0, that is -4,-3,-5. Since that shift lacks its third
    // number, the scan ends there and the sort 9 behind it is not used. In the same way shift or
    // sort without the parts before them leaves the defaults.
    const Loaded cases[] = {
        {"plgfile = cube.plg;", true, 0, "cube.plg", {1, 1, 1}, {0, 0, 0}, 0, {-10, -10, -10}},
        {"plgfile=cube.plg;", true, 0, "cube.plg", {1, 1, 1}, {0, 0, 0}, 0, {-10, -10, -10}},
        {"plgfile = cube.plg scale 2, 3, 4;",
         true,
         0,
         "cube.plg",
         {2, 3, 4},
         {0, 0, 0},
         0,
         {-20, -30, -40}},
        {"plgfile = cube.plg scale 2 ,3,4;",
         true,
         0,
         "cube.plg",
         {2, 1, 1},
         {0, 0, 0},
         0,
         {-20, -10, -10}},
        {"plgfile = cube.plg scale 1,1,1 shift 100,-200,5 sort 2;",
         true,
         0,
         "cube.plg",
         {1, 1, 1},
         {100, -200, 5},
         2,
         {90, -210, -5}},
        {"plgfile = cube.plg scale 0.5,0.5,0.5 shift 1,2 sort 9;",
         true,
         0,
         "cube.plg",
         {0.5f, 0.5f, 0.5f},
         {1, 2, 0},
         0,
         {-4, -3, -5}},
        {"plgfile = cube.plg map missing.map;",
         true,
         0,
         "cube.plg",
         {1, 1, 1},
         {0, 0, 0},
         0,
         {-10, -10, -10}},  // parts are left off from the right only: no map is read
        {"plgfile = cube.plg shift 1,2,3;",
         true,
         0,
         "cube.plg",
         {1, 1, 1},
         {0, 0, 0},
         0,
         {-10, -10, -10}},
        {"\n  plgfile = cube.plg sort 768;",
         true,
         0,
         "cube.plg",
         {1, 1, 1},
         {0, 0, 0},
         0,
         {-10, -10, -10}},
        {"plgfile = cube.plg scale 1,1,1 shift 0,0,0 sort 768 map ten.map;",
         true,
         0,
         "cube.plg",
         {1, 1, 1},
         {0, 0, 0},
         768,
         {-10, -10, -10}},
    };
    for (const Loaded& c : cases) {
        readseg_err = 0;
        // Objects of earlier cases stay listed until TearDown, so the check is for one more
        // object, not for a count of one.
        const int before = listed();
        SEGMENT* s = read(c.text);
        EXPECT_EQ(readseg_err, c.err) << c.text;
        OBJECT* o = seg_getrep(s);
        // Stops the test when there is no object, because the lines below read its vertices
        // directly.
        ASSERT_EQ(o != nullptr, c.has_rep) << c.text;
        EXPECT_EQ(get_object_owner(o), s);
        // The newest object is expected at the head of the list.
        EXPECT_EQ(first_in_objlist(list_), o);
        EXPECT_EQ(listed(), before + 1);
        EXPECT_EQ(get_object_sorting(o), c.sort) << c.text;
        EXPECT_EQ(o->vertices[0].ox, c.first_vertex[0]) << c.text;
        EXPECT_EQ(o->vertices[0].oy, c.first_vertex[1]) << c.text;
        EXPECT_EQ(o->vertices[0].oz, c.first_vertex[2]) << c.text;
        float sc[3];
        int32_t sh[3];
        const char* file = seg_get_load_info(s, &sc[0], &sc[1], &sc[2], &sh[0], &sh[1], &sh[2]);
        ASSERT_NE(file, nullptr);
        EXPECT_STREQ(file, c.file);
        for (int k = 0; k < 3; k++) {
            // Exact comparison of floats works here because the scales used, such as 0.5 and 2,
            // have exact binary forms.
            EXPECT_EQ(sc[k], c.scale[k]) << c.text;
            EXPECT_EQ(sh[k], c.shift[k]) << c.text;
        }
    }
}

TEST_F(Figure, PlgfileFailures) {
    // Names of exactly the greatest length and of one character more, for the object file and for
    // the map, test both sides of each length limit.
    const std::string long_plg(FIGURE_PLGNAME_MAX + 1, 'p');
    const std::string max_plg(FIGURE_PLGNAME_MAX, 'p');
    const std::string long_map(FIGURE_MAPNAME_MAX + 1, 'm');
    const std::string max_map(FIGURE_MAPNAME_MAX, 'm');
    struct Case {
        std::string text;
        int16_t err;
        const char* load_info;  // file name recorded, none if not
    };
    // The recorded load information tells how far a statement got. A refused name or a map that
    // cannot be read leaves none, while an object file that is missing or broken has its name
    // recorded although the segment gets no object. FIG_ERR_LOAD is for a file that was opened but
    // could not be read as an object, FIG_ERR_FILE for the others.
    const Case cases[] = {
        {"plgfile = ;", FIG_ERR_FILE, nullptr},
        {"plgfile;", FIG_ERR_FILE, nullptr},
        {"PLGFILE = cube.plg;", FIG_ERR_FILE, nullptr},  // upper case: no file name
        {"plgfile = missing.plg;", FIG_ERR_FILE, "missing.plg"},
        {"plgfile = cube.plg scale 1,1,1 shift 0,0,0 sort 0 map missing.map;", FIG_ERR_FILE,
         nullptr},
        {"plgfile = short_vertices.plg;", FIG_ERR_LOAD, "short_vertices.plg"},
        // Too long to be a name of this system: refused, never cut to a shorter name.
        {"plgfile = " + long_plg + ";", FIG_ERR_FILE, nullptr},
        {"plgfile = " + max_plg + ";", FIG_ERR_FILE, "pppp"},  // accepted, but not found
        {"plgfile = cube.plg scale 1,1,1 shift 0,0,0 sort 0 map " + long_map + ";", FIG_ERR_FILE,
         nullptr},
        {"plgfile = cube.plg scale 1,1,1 shift 0,0,0 sort 0 map " + max_map + ";", FIG_ERR_FILE,
         nullptr},
    };
    for (const Case& c : cases) {
        readseg_err = 0;
        SEGMENT* s = read(c.text);
        EXPECT_EQ(readseg_err, c.err) << c.text;
        EXPECT_EQ(seg_getrep(s), nullptr) << c.text;
        float sc[3];
        int32_t sh[3];
        const char* file = seg_get_load_info(s, &sc[0], &sc[1], &sc[2], &sh[0], &sh[1], &sh[2]);
        if (c.load_info == nullptr) {
            EXPECT_EQ(file, nullptr) << c.text;
        } else {
            ASSERT_NE(file, nullptr) << c.text;
            // Four characters are enough to tell the names apart, and they let "pppp" stand for
            // the name of greatest length.
            EXPECT_EQ(std::string(file).substr(0, 4), std::string(c.load_info).substr(0, 4));
        }
    }
    // No failed case may leave an object in the list, where it would have no segment to own it.
    EXPECT_EQ(listed(), 0);
    // The failed PLG load leaves its reason in load_err.
    read("plgfile = short_vertices.plg;");
    EXPECT_EQ(load_err, PLG_ERR_VERTEX_EOF);
}

TEST_F(Figure, ColourMapsRecolourMarkedPolygons) {
    // ten.map entry 5 is 0x14C0; 0x800A lies beyond its ten entries.
    SEGMENT* s = read("plgfile = mapped.plg scale 1,1,1 shift 0,0,0 sort 0 map ten.map;");
    ASSERT_NE(seg_getrep(s), nullptr);
    // The marked colour of polygon 0 picks entry 5 of the map. Polygon 1 asks for entry 10, but
    // ten entries end at index 9, so it just loses the mark and becomes 0x000A. Polygon 2 has no
    // mark and keeps its colour.
    EXPECT_EQ(seg_getrep(s)->polygons[0].color, 0x14C0);
    EXPECT_EQ(seg_getrep(s)->polygons[1].color, 0x000A);
    EXPECT_EQ(seg_getrep(s)->polygons[2].color, 0x1234);
    // A statement without a map hands the loader an empty map: marked colours lose the mark.
    s = read("plgfile = mapped.plg;");
    ASSERT_NE(seg_getrep(s), nullptr);
    // This also shows that the map of the statement before is not carried over, as 0x14C0 would
    // come out again.
    EXPECT_EQ(seg_getrep(s)->polygons[0].color, 0x0005);
    // three.map: three entries, the last line without a line feed.
    s = read("plgfile = mapped.plg scale 1,1,1 shift 0,0,0 sort 0 map three.map;");
    ASSERT_NE(seg_getrep(s), nullptr);
    // Three entries end at index 2, so entries 5 and 10 are both out of reach and both polygons
    // fall back to the number without its mark.
    EXPECT_EQ(seg_getrep(s)->polygons[0].color, 0x0005);
    EXPECT_EQ(seg_getrep(s)->polygons[1].color, 0x000A);
}

TEST_F(Figure, ErrorsAreKeptUntilReset) {
    read("plgfile = missing.plg;");
    EXPECT_EQ(readseg_err, FIG_ERR_FILE);
    // Both statements here succeed, yet the old error must survive them. A caller that wants to
    // know about one read has to clear readseg_err first.
    read("name = fine; plgfile = cube.plg;");
    EXPECT_EQ(readseg_err, FIG_ERR_FILE) << "readseg does not reset the error";
    // A later error replaces the kept one, so after several failures the code tells of the last.
    read("name;");
    EXPECT_EQ(readseg_err, FIG_ERR_NAME);
}

TEST_F(Figure, BracesBuildTheTreeAndActEvenInsideStatements) {
    // The closing words have no ';', so they never become a statement and the name stays "top".
    SEGMENT* top = read("name = top; { name = a; { name = a1; } } { name = b; } trailing words");
    EXPECT_STREQ(seg_getname(top), "top");
    ASSERT_EQ(child_count(top), 2);
    SEGMENT* b = child_segment(top);  // the last read is listed first
    SEGMENT* a = sibling_segment(b);
    EXPECT_STREQ(seg_getname(b), "b");
    EXPECT_STREQ(seg_getname(a), "a");
    // Guards the next line, which would otherwise ask for the name of a child that is not there.
    ASSERT_NE(child_segment(a), nullptr);
    EXPECT_STREQ(seg_getname(child_segment(a)), "a1");

    // A brace inside a statement opens the child; the statement goes on after it.
    SEGMENT* s = read("name = a{name = b;}c;");
    EXPECT_STREQ(seg_getname(s), "ac");
    ASSERT_NE(child_segment(s), nullptr);
    EXPECT_STREQ(seg_getname(child_segment(s)), "b");

    // A '}' at the top ends the read; the rest of the stream is not read.
    s = read("name = x; } name = y;");
    EXPECT_STREQ(seg_getname(s), "x");

    // A stream that ends inside segments closes them all.
    s = read("{ name = a; { name = b; pos = 1,2,3");
    ASSERT_EQ(child_count(s), 1);
    SEGMENT* inner = child_segment(child_segment(s));
    ASSERT_NE(inner, nullptr);
    EXPECT_STREQ(seg_getname(inner), "b");
    EXPECT_EQ(position_of(inner), (Position{0, 0, 0, 0, 0, 0})) << "unterminated statement";

    // Under a given parent the top segment becomes its first child.
    SEGMENT* parent = read("");
    FILE* f = stream_of("name = child;");
    SEGMENT* child = readseg(f, parent);
    std::fclose(f);
    EXPECT_EQ(child_segment(parent), child);
    EXPECT_EQ(parent_segment(child), parent);
}

TEST_F(Figure, LongStatementsAreCut) {
    SEGMENT* s = read("name = " + std::string(400, 'x') + ";");
    ASSERT_NE(seg_getname(s), nullptr);
    // The limit counts the whole statement. "name = " takes 7 characters of it, which leaves
    // FIGURE_STATEMENT_MAX - 7 for the name.
    EXPECT_EQ(std::string(seg_getname(s)), std::string(FIGURE_STATEMENT_MAX - 7, 'x'));
    // The dropped part does not leak into the next statement.
    s = read("name = " + std::string(400, 'x') + "; pos = 1,2,3;");
    EXPECT_EQ(position_of(s).x, 1);
}

// Follows the first child at each level, which gives the full depth here because the nesting tests
// build chains without siblings. A segment without children has depth 0.
int depth_of(const SEGMENT* s) {
    int d = 0;
    while (child_segment(s) != nullptr) {
        s = child_segment(s);
        d++;
    }
    return d;
}

TEST_F(Figure, NestingIsLimited) {
    struct Case {
        int braces;
        int depth;
        int16_t err;
    };
    // The first two cases lie on either side of the limit: a depth of FIGURE_MAX_DEPTH is
    // accepted, and one brace more is an error that adds no segment.
    const Case cases[] = {
        {FIGURE_MAX_DEPTH, FIGURE_MAX_DEPTH, 0},
        {FIGURE_MAX_DEPTH + 1, FIGURE_MAX_DEPTH, FIG_ERR_NESTING},
        {100000, FIGURE_MAX_DEPTH, FIG_ERR_NESTING},
    };
    for (const Case& c : cases) {
        readseg_err = 0;
        std::string text;
        for (int i = 0; i < c.braces; i++) {
            text += "{name = n;";
        }
        text += "name = deepest;";
        for (int i = 0; i < c.braces; i++) {
            text += "}";
        }
        // This name reaches the top segment only if the reader matched the skipped braces
        // correctly. Closing too soon would make a '}' end the read at the top before the name,
        // and closing too late would give the name to a child.
        text += "name = top;";
        SEGMENT* s = read(text);
        EXPECT_EQ(depth_of(s), c.depth) << c.braces;
        EXPECT_EQ(readseg_err, c.err) << c.braces;
        // The skipped part ends at its matching brace: what follows is read again.
        EXPECT_STREQ(seg_getname(s), "top") << c.braces;
    }
    // Unclosed braces thousands deep end with the stream.
    readseg_err = 0;
    // With no '}' at all, the end of the stream has to end both the skipping and the open
    // segments.
    SEGMENT* s = read(std::string(50000, '{'));
    EXPECT_EQ(depth_of(s), FIGURE_MAX_DEPTH);
    EXPECT_EQ(readseg_err, FIG_ERR_NESTING);
}

// ---- Writing -----------------------------------------------------------------------

TEST_F(Figure, WrittenFormOfASegment) {
    // An empty read gives a bare segment that TearDown will delete. The rest is set through calls,
    // so the test does not rest on the statements of the reader.
    SEGMENT* root = read("");
    seg_setname(root, "palm");
    abs_move_segment(root, 1, -2, 3);
    // -45 * DEG / 2 is -22.5 degrees, written below as -22.500000.
    abs_rot_segment(root, 90 * DEG, -45 * DEG / 2, 0);
    int32_t lim[SEG_LIMIT_COUNT]{};
    lim[LIM_MINY] = -5;
    lim[LIM_MAXRZ] = 30 * DEG;
    // The mask decides which limits are written. The other entries of lim are 0 but do not appear
    // in the text.
    set_seg_limits(root, lim, LIMIT_MINY | LIMIT_MAXRZ);
    SEGMENT* child = new_seg(root);
    abs_move_segment(child, 0, 100, 0);
    // The child gets load information but no object. Its plgfile statement is still written, with
    // sort 0.
    seg_set_load_info(child, "finger.plg", 2, 1, 0.5f, 0, 10, -10);

    FILE* f = std::tmpfile();
    // The last argument is the depth to indent from: 1 puts one tab before this segment and two
    // before its child.
    EXPECT_EQ(writeseg(f, root, 1), 0);
    const std::string text = text_of(f);
    std::fclose(f);
    EXPECT_EQ(text,
              "\t{\n"
              "\tname = palm;\n"
              "\tpos = 1,-2,3;\n"
              "\trot = 90.000000,-22.500000,0.000000;\n"
              "\tminy = -5;\n"
              "\tmaxrz = 30.000000;\n"
              "\t\t{\n"
              "\t\tpos = 0,100,0;\n"
              "\t\trot = 0.000000,0.000000,0.000000;\n"
              "\t\tplgfile = finger.plg scale 2.000000,1.000000,0.500000 shift 0,10,-10 sort 0;\n"
              "\t\t}\n"
              "\t}\n");
}

TEST_F(Figure, WriteFigureAddsSlotsAndMap) {
    SEGMENT* root = read("name = hand; plgfile = cube.plg scale 1,1,1 shift 0,0,0 sort 2;");
    SEGMENT* child = new_seg(root);
    // The place of a segment in this array is the number written in its segnum statement: 0 for
    // the child and 2 for the root. The empty slot 1 produces nothing.
    SEGMENT* slots[3] = {child, nullptr, root};
    // The map name is added to plgfile statements. The child has no load information, so the name
    // appears once in the text.
    FIGURE_EXTRAS extras{slots, 3, "skin.map"};
    FILE* f = std::tmpfile();
    write_figure(f, root, 0, &extras);
    const std::string text = text_of(f);
    std::fclose(f);
    EXPECT_EQ(text,
              "{\nname = hand;\nsegnum = 2;\npos = 0,0,0;\nrot = 0.000000,0.000000,0.000000;\n"
              "plgfile = cube.plg scale 1.000000,1.000000,1.000000 shift 0,0,0 sort 2 map "
              "skin.map;\n"
              "\t{\n\tsegnum = 0;\n\tpos = 0,0,0;\n\trot = 0.000000,0.000000,0.000000;\n\t}\n"
              "}\n");
}

// Compares a written tree with the tree read back: the reader lists children in reverse.
void expect_same_tree(const SEGMENT* w, const SEGMENT* r) {
    ASSERT_NE(r, nullptr);
    const char* wn = seg_getname(w);
    const char* rn = seg_getname(r);
    // Having no name and having an empty name are different states, so the null pointers are
    // compared before the strings.
    EXPECT_EQ(wn == nullptr, rn == nullptr);
    if (wn != nullptr && rn != nullptr) {
        EXPECT_STREQ(wn, rn);
    }
    EXPECT_EQ(position_of(w), position_of(r)) << (wn ? wn : "");
    // Both arrays start at zero, so entries for limits that are not set compare equal.
    int32_t wl[SEG_LIMIT_COUNT]{}, rl[SEG_LIMIT_COUNT]{};
    EXPECT_EQ(get_seg_limits(w, wl), get_seg_limits(r, rl));
    for (int k = 0; k < SEG_LIMIT_COUNT; k++) {
        EXPECT_EQ(wl[k], rl[k]) << k;
    }
    float ws[3], rs[3];
    int32_t wt[3], rt[3];
    const char* wf = seg_get_load_info(w, &ws[0], &ws[1], &ws[2], &wt[0], &wt[1], &wt[2]);
    const char* rf = seg_get_load_info(r, &rs[0], &rs[1], &rs[2], &rt[0], &rt[1], &rt[2]);
    ASSERT_EQ(wf == nullptr, rf == nullptr);
    if (wf != nullptr) {
        EXPECT_STREQ(wf, rf);
        for (int k = 0; k < 3; k++) {
            EXPECT_EQ(ws[k], rs[k]);
            EXPECT_EQ(wt[k], rt[k]);
        }
        // A segment with load information must have got its object again. The written segment
        // needs an object too, because the sortings of both are compared next.
        ASSERT_NE(seg_getrep(r), nullptr);
        EXPECT_EQ(get_object_sorting(seg_getrep(r)), get_object_sorting(seg_getrep(w)));
    }
    std::vector<const SEGMENT*> wc, rc;
    for (const SEGMENT* c = child_segment(w); c != nullptr; c = sibling_segment(c)) {
        wc.push_back(c);
    }
    for (const SEGMENT* c = child_segment(r); c != nullptr; c = sibling_segment(c)) {
        // Inserting at the front turns the order of the read tree around. If w lists right, left,
        // they are written so, the reader lists left, right, and rc becomes right, left again.
        rc.insert(rc.begin(), c);
    }
    // The loop below uses one index for both lists, so unequal lengths must stop it here.
    ASSERT_EQ(wc.size(), rc.size());
    for (size_t i = 0; i < wc.size(); i++) {
        expect_same_tree(wc[i], rc[i]);
    }
}

TEST_F(Figure, TreesWrittenAndReadBackAreTheSame) {
    SEGMENT* root = read("name = root;");
    seg_setname(new_seg(root), "left");
    seg_setname(new_seg(root), "right");

    // Without load information no plgfile statement is written.
    FILE* f = std::tmpfile();
    writeseg(f, root, 0);
    EXPECT_EQ(text_of(f).find("plgfile"), std::string::npos);
    // The stream was just read through for the search, so it has to go back to its start before
    // the reader gets it.
    std::rewind(f);
    SEGMENT* top = readseg(f, nullptr);
    std::fclose(f);
    roots_.push_back(top);
    // readseg takes the stream as the content of a new top segment, so the written '{' already
    // opens a child. The tree that was written is therefore one level down.
    EXPECT_EQ(seg_getname(top), nullptr) << "the extra top-level segment has no statements";
    ASSERT_EQ(child_count(top), 1);
    SEGMENT* back = child_segment(top);
    ASSERT_EQ(child_count(back), 2);
    // Written right, left; read back in the opposite order of the file.
    EXPECT_STREQ(seg_getname(child_segment(back)), "left");
    EXPECT_STREQ(seg_getname(sibling_segment(child_segment(back))), "right");
    expect_same_tree(root, back);

    // A full tree: positions, angles, every limit, load information with objects.
    SEGMENT* hand = read(
        "name = Hand Root; pos = -100,200,-300; rot = 12.5,-45,180;"
        "minx = -1; maxx = 1; miny = -2; maxy = 2; minz = -3; maxz = 3;"
        "minrx = -10.5; maxrx = 10.5; minry = -20.25; maxry = 20.25; minrz = -30; maxrz = 30;"
        "plgfile = cube.plg scale 2,0.5,1.25 shift 10,-20,30 sort 258;"
        "{ name = f1; pos = 0,500,0; rot = 0,0,-15; maxrx = 90;"
        "  { name = f1b; pos = 0,300,0; plgfile = cube.plg; } }"
        "{ pos = 300,400,0; { } { name = deep; { name = deeper; } } }");
    f = std::tmpfile();
    writeseg(f, hand, 0);
    std::rewind(f);
    top = readseg(f, nullptr);
    std::fclose(f);
    roots_.push_back(top);
    ASSERT_EQ(child_count(top), 1);
    expect_same_tree(hand, child_segment(top));
}

}  // namespace
