// PLG object files: comments and empty lines, header, vertex and polygon lines, load
// settings, colour mapping, every load_err code, the writer and round trips.
#include <gtest/gtest.h>

#include <string>

#include "files/files.h"
#include "math/fixed.h"
#include "tests/files/stream_helpers.h"

using namespace hvr;

namespace {

// Feeds small PLG texts and two fixture files to load_plg and compares the resulting objects, or
// load_err, with expected values. Most texts go through load, which turns them into a temporary
// stream and hands the object to keep; tests that open their own stream call keep directly. Kept
// objects are deleted in TearDown, so a test may stop at a failed assertion without leaking them.
// Scale, offset, depth sort and colour map are global and outlast a load, so SetUp resets them
// before each test. The writer is checked both by its exact text and by loading its output again.
class Plg : public ::testing::Test {
  protected:
    void SetUp() override {
        set_loadplg_scale(1, 1, 1);
        set_loadplg_offset(0, 0, 0);
        set_loadplg_depthsort(0);
        set_loadplg_colormap(nullptr, 0);
        load_err = 0;
    }
    void TearDown() override {
        for (OBJECT* o : objects_) {
            delete_obj(o);
        }
    }
    // Loads one object from text (kept for deletion); none on failure.
    OBJECT* load(const std::string& text) {
        FILE* f = stream_of(text);
        OBJECT* o = load_plg(f);
        std::fclose(f);
        keep(o);
        return o;
    }
    // Passes a null pointer through without storing it, so it can wrap a load that is expected to
    // fail.
    OBJECT* keep(OBJECT* o) {
        if (o != nullptr) {
            objects_.push_back(o);
        }
        return o;
    }
    std::vector<OBJECT*> objects_;
};

// Three vertex lines that follow a header announcing three vertices; each test adds its own header
// and polygon lines.
const char* const triangle_tail = "0 0 0\n100 0 0\n0 100 0\n";

TEST_F(Plg, StripCommentCutsAtTheFirstLineFeedHashOrStar) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Whichever of the three characters comes first wins, and it is removed too. Blanks before it
    // stay, so "a * b # c" becomes "a " with its trailing space.
    const Case cases[] = {
        {"cube 8 6\n", "cube 8 6"},
        {"cube 8 6 # comment", "cube 8 6 "},
        {"a * b # c", "a "},
        {"a # b * c", "a "},
        {"# all comment", ""},
        {"* all comment", ""},
        {"\n# after the line feed", ""},
        {"no comment", "no comment"},
        {"   ", "   "},
        {"", ""},
    };
    for (const Case& c : cases) {
        // strip_comment shortens the text in place, so each literal is copied to a writable buffer
        // first.
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s", c.in);
        strip_comment(buf);
        EXPECT_STREQ(buf, c.out) << c.in;
    }
}

TEST_F(Plg, CommentsAndEmptyLinesBeforeTheHeaderAreSkipped) {
    FILE* f = std::fopen("cube.plg", "r");
    ASSERT_NE(f, nullptr);
    OBJECT* o = keep(load_plg(f));
    std::fclose(f);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(load_err, PLG_OK);
    EXPECT_STREQ(o->name, "cube");
    EXPECT_EQ(o->nvertices, 8);
    EXPECT_EQ(o->npolygons, 6);
    // Hexadecimal, decimal and octal forms of the same colour word.
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(o->polygons[i].color, 0x11FF) << i;
    }
    // Every face of the cube is seen from outside: its normal points away from the centre.
    for (int i = 0; i < o->npolygons; i++) {
        const POLY& p = o->polygons[i];
        // The cube's centre is the origin; the face's centre lies on its diagonal 0-2.
        const int64_t c[3] = {p.points[0]->ox + p.points[2]->ox, p.points[0]->oy + p.points[2]->oy,
                              p.points[0]->oz + p.points[2]->oz};
        // The sum of two opposite corners is twice the face's centre, which leaves the sign of the
        // dot product unchanged. The 64-bit factors keep the products of fixed-point normals and
        // coordinates from overflowing.
        const int64_t dot =
            p.obj_normal[0] * c[0] + p.obj_normal[1] * c[1] + p.obj_normal[2] * c[2];
        EXPECT_GT(dot, 0) << "face " << i;
    }
}

TEST_F(Plg, LeadingEmptyAndCommentLinesInText) {
    // A line holding just a carriage return and line feed counts as empty and is skipped. A line
    // of spaces does not: it is taken as a header and fails with PLG_ERR_HEADER.
    const char* prefixes[] = {"", "\n\n", "# c\n", "* c\n", "\r\n# c\r\n\n"};
    for (const char* prefix : prefixes) {
        OBJECT* o = load(std::string(prefix) + "tri 3 1\n" + triangle_tail + "0x1123 3 0 1 2\n");
        ASSERT_NE(o, nullptr) << prefix;
        EXPECT_STREQ(o->name, "tri");
    }
}

TEST_F(Plg, HeaderWithATrailingCommentGivesTheCounts) {
    // The eight vertices coincide and the six polygons are alike, since the test looks only at the
    // name and counts. They must still be present, or the load would end early with an error.
    std::string text = "cube 8 6 # a comment\n";
    for (int i = 0; i < 8; i++) {
        text += "0 0 0\n";
    }
    for (int i = 0; i < 6; i++) {
        text += "0x1100 3 0 1 2\n";
    }
    OBJECT* o = load(text);
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(o->name, "cube");
    EXPECT_EQ(o->nvertices, 8);
    EXPECT_EQ(o->npolygons, 6);
}

TEST_F(Plg, VertexCoordinatesAreScaledTruncatedAndShifted) {
    struct Case {
        float scale[3];
        int32_t shift[3];
        const char* line;
        Vertex expect;
    };
    // Scaling comes first, then truncation toward zero, then the shift. With scale 2, 10.9 becomes
    // 21.8 and then 21, where truncating first would give 20. In the fourth case -25 * 2 - 2 is
    // -52, and 0.5 * 3 is cut to 1 before -3 makes it -2.
    const Case cases[] = {
        {{1, 1, 1}, {0, 0, 0}, "10.9 -10.9 0", {10, -10, 0}},
        {{2, 2, 2}, {0, 0, 0}, "10.9 -10.9 0", {21, -21, 0}},
        {{1, 1, 1}, {100, 0, 0}, "10.9 -10.9 0", {110, -10, 0}},
        {{1, 2, 3}, {-1, -2, -3}, "1e2\t-2.5E1   0.5", {99, -52, -2}},
        {{1, 1, 1}, {INT32_MAX, 0, 0}, "1 0 0", {INT32_MIN, 0, 0}},           // the shift wraps
        {{1, 1, 1}, {0, 0, 0}, "1e30 -1e30 nan", {INT32_MAX, INT32_MIN, 0}},  // saturated
        {{0.5f, 1, 1}, {0, 0, 0}, "3 4 5 extra words", {1, 4, 5}},
    };
    for (const Case& c : cases) {
        set_loadplg_scale(c.scale[0], c.scale[1], c.scale[2]);
        set_loadplg_offset(c.shift[0], c.shift[1], c.shift[2]);
        // The single one-corner polygon is there because an object with no polygons is refused.
        OBJECT* o = load(std::string("v 1 1\n") + c.line + "\n0x1100 1 0\n");
        ASSERT_NE(o, nullptr) << c.line;
        EXPECT_EQ(world_vertices(o)[0], c.expect) << c.line;
        EXPECT_EQ(o->vertices[0].ox, c.expect.x) << "object copy";
    }
}

TEST_F(Plg, LoadSettingsLastUntilTheyAreSetAgain) {
    set_loadplg_scale(2, 2, 2);
    set_loadplg_offset(1, 1, 1);
    const std::string text = "v 1 1\n10 20 30\n0x1100 1 0\n";
    for (int i = 0; i < 3; i++) {
        OBJECT* o = load(text);
        ASSERT_NE(o, nullptr);
        // 10 * 2 + 1 is 21 on each pass, so the settings neither wear off after a load nor build
        // up over several.
        EXPECT_EQ(world_vertices(o)[0], (Vertex{21, 41, 61})) << "load " << i;
    }
    set_loadplg_scale(1, 1, 1);
    OBJECT* o = load(text);
    ASSERT_NE(o, nullptr);
    // Setting the scale leaves the offset alone: 10 * 1 + 1 is 11.
    EXPECT_EQ(world_vertices(o)[0], (Vertex{11, 21, 31}));
}

TEST_F(Plg, PolygonLinesGiveColourAndCornersAndIgnoreTheRest) {
    struct Case {
        const char* line;
        Polygon expect;
    };
    // The second field says how many corners are read, and what follows them is not examined. In
    // the first case 7 and 8 would be invalid vertex numbers for a triangle, yet the line loads.
    const Case cases[] = {
        {"0x1123 3 0 1 2 7 8", {0x1123, {0, 1, 2}}},
        {"010 3 2 1 0", {8, {2, 1, 0}}},          // octal
        {"4387\t3\t0\t1\t2", {4387, {0, 1, 2}}},  // decimal, tabs
        {"0X1abc 2 1 2", {0x1ABC, {1, 2}}},
        {"0x12345 1 0", {0x2345, {0}}},  // low 16 bits
        {"junk 1 0", {0, {0}}},          // not a number: 0
        {"0x1100 3 0 1 2 # comment 5", {0x1100, {0, 1, 2}}},
        {"  0x1100   1   2  ", {0x1100, {2}}},
    };
    for (const Case& c : cases) {
        OBJECT* o = load(std::string("t 3 1\n") + triangle_tail + c.line + "\n");
        ASSERT_NE(o, nullptr) << c.line;
        EXPECT_EQ(polygons_of(o)[0], c.expect) << c.line;
    }
}

TEST_F(Plg, MarkedColoursAreLookedUpInTheColourMap) {
    uint16_t map[10];
    for (int i = 0; i < 10; i++) {
        // Each entry contains its own index, so the colour found shows which entry was used.
        map[i] = static_cast<uint16_t>(0x1400 + i);
    }
    struct Case {
        bool with_map;
        const char* color;
        uint16_t expect;
    };
    // Bit 15 marks a colour as an index into the map. 0x8005 picks entry 5, and 0x8009 picks the
    // last of the ten. 0x800A is one past the end, so it only loses the mark and becomes 0x000A.
    // Without a map the mark stays in the colour word.
    const Case cases[] = {
        {true, "0x8005", 0x1405},  {true, "0x800A", 0x000A},  {true, "0x8000", 0x1400},
        {true, "0x8009", 0x1409},  {true, "0x1234", 0x1234},  {false, "0x8005", 0x8005},
        {false, "0x800A", 0x800A}, {false, "0x1234", 0x1234},
    };
    for (const Case& c : cases) {
        set_loadplg_colormap(c.with_map ? map : nullptr, c.with_map ? 10 : 0);
        OBJECT* o = load(std::string("t 3 1\n") + triangle_tail + c.color + " 3 0 1 2\n");
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->polygons[0].color, c.expect) << c.color << " map " << c.with_map;
    }
}

TEST_F(Plg, EveryFailureHasItsCode) {
    const std::string tri = triangle_tail;
    struct Case {
        const char* what;
        std::string text;
        int16_t err;
    };
    // Some numbers would look valid if they were narrowed before the check. 65539 is 65536 + 3 and
    // would pass as 3 in 16 bits, which is why that text has the three vertices to match.
    // 4294967298 is 2 to the power 32 plus 2 and would pass as vertex 2 in 32 bits.
    const Case cases[] = {
        {"header with a name and one count", "tri 3\n" + tri + "0x1100 3 0 1 2\n", PLG_ERR_HEADER},
        {"header of one name", "tri\n", PLG_ERR_HEADER},
        {"header of blanks", "   \n", PLG_ERR_HEADER},
        {"no vertices", "tri 0 1\n", PLG_ERR_CREATE},
        {"no polygons", "tri 3 0\n" + tri, PLG_ERR_CREATE},
        {"count not a number", "tri three 1\n", PLG_ERR_CREATE},
        {"negative count", "tri -3 1\n", PLG_ERR_CREATE},
        {"too many vertices", "tri 1928 1\n", PLG_ERR_CREATE},
        {"count beyond 16 bits", "tri 65539 1\n" + tri + "0x1100 1 0\n", PLG_ERR_CREATE},
        {"ends after 3 of 8 vertex lines", "cube 8 6\n" + tri, PLG_ERR_VERTEX_EOF},
        {"vertex line with two numbers", "tri 3 1\n0 0\n", PLG_ERR_VERTEX},
        {"vertex line of blanks", "tri 3 1\n    \n", PLG_ERR_VERTEX},
        {"vertex line of words", "tri 3 1\nx y z\n", PLG_ERR_VERTEX},
        {"ends before the polygons", "tri 3 2\n" + tri + "0x1100 3 0 1 2\n", PLG_ERR_POLY_EOF},
        {"polygon line with only a colour", "tri 3 1\n" + tri + "0x1100\n", PLG_ERR_NO_COUNT},
        {"polygon line of blanks", "tri 3 1\n" + tri + "   \n", PLG_ERR_NO_COUNT},
        {"count 4 with three vertices", "tri 3 1\n" + tri + "0x1100 4 0 1 2\n", PLG_ERR_POLY},
        {"count 0", "tri 3 1\n" + tri + "0x1100 0\n", PLG_ERR_POLY},
        {"negative corner count", "tri 3 1\n" + tri + "0x1100 -2 0 1\n", PLG_ERR_POLY},
        {"huge corner count", "tri 3 1\n" + tri + "0x1100 99999999999 0 1\n", PLG_ERR_POLY},
        {"vertex number = nverts", "tri 3 1\n" + tri + "0x1100 3 0 1 3\n", PLG_ERR_BAD_VERTEX},
        {"negative vertex number", "tri 3 1\n" + tri + "0x1100 3 0 -1 2\n", PLG_ERR_BAD_VERTEX},
        {"vertex number far out", "tri 3 1\n" + tri + "0x1100 3 0 1 4294967298\n",
         PLG_ERR_BAD_VERTEX},
    };
    for (const Case& c : cases) {
        // 42 is none of the expected codes, so a failure that left load_err alone would be
        // noticed.
        load_err = 42;
        EXPECT_EQ(load(c.text), nullptr) << c.what;
        EXPECT_EQ(load_err, c.err) << c.what;
    }
}

TEST_F(Plg, ShortFileFixtureEndsInsideTheVertices) {
    FILE* f = std::fopen("short_vertices.plg", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(keep(load_plg(f)), nullptr);
    std::fclose(f);
    EXPECT_EQ(load_err, PLG_ERR_VERTEX_EOF);
}

TEST_F(Plg, EndOfStreamBeforeAHeaderKeepsTheLastCode) {
    for (const char* text : {"", "\n\n", "# only a comment\n"}) {
        // A null result has two meanings: a failure sets load_err, while the end of the stream
        // leaves it as it was. A caller that wants to tell them apart must therefore set load_err
        // before the call.
        load_err = -5;
        EXPECT_EQ(load(text), nullptr);
        EXPECT_EQ(load_err, -5) << text;
    }
}

TEST_F(Plg, ObjectsFollowOneAnotherInOneStream) {
    const std::string one = std::string("one 3 1\n") + triangle_tail + "0x1101 3 0 1 2\n";
    const std::string two = std::string("\n# next\ntwo 3 1\n") + triangle_tail + "0x1102 3 2 1 0\n";
    FILE* f = stream_of(one + two);
    // Each load stops after the last polygon line its header announced, so the next call goes on
    // from there and skips the blank and comment lines in between.
    OBJECT* a = keep(load_plg(f));
    OBJECT* b = keep(load_plg(f));
    // Set just before the third call, which finds nothing more to read and must leave the value
    // standing.
    load_err = 7;
    OBJECT* c = keep(load_plg(f));
    std::fclose(f);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(a->name, "one");
    EXPECT_STREQ(b->name, "two");
    EXPECT_EQ(b->polygons[0].color, 0x1102);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(load_err, 7);
}

TEST_F(Plg, LongNamesAndFieldsStayInsideTheirBuffers) {
    const std::string long_name(150, 'n');
    OBJECT* o = load(long_name + " 3 1\n" + triangle_tail + "0x1100 3 0 1 2\n");
    ASSERT_NE(o, nullptr);
    // A name that is too long is cut to PLG_NAME_MAX characters, and the load still succeeds.
    EXPECT_EQ(std::string(o->name), std::string(PLG_NAME_MAX, 'n'));

    // A count field of 120 characters is still read as a number: here 3.
    o = load("tri " + std::string(119, '0') + "3 1\n" + triangle_tail + "0x1100 3 0 1 2\n");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->nvertices, 3);

    // A line longer than the line buffer is read as several lines: the tail of the long
    // comment-free line becomes the next vertex line.
    const std::string wide = "1 2 3" + std::string(PLG_LINE_MAX - 5, ' ') + "4 5 6\n";
    o = load("two 2 1\n" + wide + "0x1100 2 0 1\n");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(world_vertices(o)[1], (Vertex{4, 5, 6}));
}

TEST_F(Plg, LoadedObjectsGetTheDepthSortSettingAndDerivedGeometry) {
    set_loadplg_depthsort(SORT_AVERAGE);
    OBJECT* o = load("sq 4 1\n0 0 0\n0 100 0\n100 100 0\n100 0 0\n0x1100 4 0 1 2 3\n");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->sorting, SORT_AVERAGE);
    // This corner order must give a normal along +z, although the right-hand cross product of the
    // first two edges points to -z. Reversing the corners would turn the normal round.
    EXPECT_EQ(o->polygons[0].obj_normal[2], FIXED_ONE);
    // From the square's centre at (50, 50) a corner is the square root of 5000 away, about 70.7,
    // which is cut to 70.
    EXPECT_EQ(o->radius, 70);
}

TEST_F(Plg, SavedLinesHaveTheWrittenForm) {
    OBJECT* o = keep(new_obj(7, 2, "thing"));
    for (int i = 0; i < 7; i++) {
        add_vertex(o, i, -i, 1000 * i);
    }
    // The written colour lacks the mark in bit 15, so 0x81A3 comes out as 0x01A3. The second
    // polygon's 0x000F shows that four hexadecimal digits are written even for small values.
    POLY* p = add_poly(o, 0x81A3, 3);
    for (int v : {4, 5, 6}) {
        add_point(o, p, static_cast<int16_t>(v));
    }
    p = add_poly(o, 0x000F, 1);
    add_point(o, p, 0);
    o->vertices[6].x = -77;  // the world copy is what is written
    FILE* f = std::tmpfile();
    EXPECT_EQ(save_plg(o, f), 0);
    // text_of flushes and rewinds the stream itself, so the position left by save_plg does not
    // matter.
    const std::string text = text_of(f);
    std::fclose(f);
    EXPECT_EQ(text,
              "thing 7 2\n0 0 0\n1 -1 1000\n2 -2 2000\n3 -3 3000\n4 -4 4000\n5 -5 5000\n"
              "-77 -6 6000\n0x01A3 3 4 5 6\n0x000F 1 0\n");
}

TEST_F(Plg, SavingAndLoadingGivesTheSameObject) {
    FILE* in = std::fopen("cube.plg", "r");
    ASSERT_NE(in, nullptr);
    OBJECT* cube = keep(load_plg(in));
    std::fclose(in);
    ASSERT_NE(cube, nullptr);
    // Place it in the world, mark one colour, and save the placed shape.
    MATRIX m;
    identity(m);
    // Row 3 of the matrix holds the translation. It changes the world coordinates, which are the
    // ones save_plg writes, so the loaded copy has the placed position as its own shape.
    m[3][0] = 500;
    m[3][1] = -300;
    apply_matrix(cube, m);
    cube->polygons[2].color |= 0x8000;
    FILE* f = std::tmpfile();
    save_plg(cube, f);
    // A stream used for writing must be repositioned before it is read, and the load has to begin
    // at the header.
    std::rewind(f);
    OBJECT* back = keep(load_plg(f));
    std::fclose(f);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->name, "cube");
    EXPECT_EQ(world_vertices(back), world_vertices(cube));
    std::vector<Polygon> expect = polygons_of(cube);
    for (Polygon& p : expect) {
        // Saving drops the mark set above, so it is cleared from the expected colours too. The
        // other colours have no bit 15 and pass through unchanged.
        p.color &= 0x7FFF;
    }
    EXPECT_EQ(polygons_of(back), expect);
}

}  // namespace
