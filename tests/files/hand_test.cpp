// The project's hand model in data/: it loads without errors, its tree, slots, limits and
// polygon count are as documented, every part is a closed shell seen from outside, it is a
// right hand of the intended size in the viewer's view, and the files are what the
// generator makes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "files/files.h"
#include "math/tables.h"

using namespace hvr;

namespace {

// Loads hand.fig and checks the segment tree, its objects and its slots against fixed
// expectations. The fixture reads the figure afresh for each of its tests and brings the tree up
// to date, so checks on world coordinates see placed parts. Tests reach the parts in two ways: by
// name through the tree, or through the object list that the reader fills. The last test does
// without the fixture and compares the files with fresh generator output. File names are relative,
// so the tests have to run in the directory that holds the model.
const char* const part_names[] = {"palm",   "thumb1",  "thumb2",  "thumb3",  "index1", "index2",
                                  "index3", "middle1", "middle2", "middle3", "ring1",  "ring2",
                                  "ring3",  "little1", "little2", "little3"};

class Hand : public ::testing::Test {
  protected:
    void SetUp() override {
        // The list and the slot array must be registered before readseg runs, because both are
        // filled as a side effect of reading. Clearing the two error codes lets a test attribute a
        // nonzero value to this load.
        fill_sine();
        list_ = new_objlist();
        set_readseg_objlist(list_);
        set_readseg_seglist(slots_, 14);
        readseg_err = 0;
        load_err = 0;
        FILE* f = std::fopen("hand.fig", "r");
        ASSERT_NE(f, nullptr) << "run from data/";
        top_ = readseg(f, nullptr);
        std::fclose(f);
        ASSERT_NE(top_, nullptr);
        // The tests measure world coordinates, so the tree is updated once here before a test body
        // runs.
        update_segment(top_);
    }
    void TearDown() override {
        set_readseg_objlist(nullptr);
        set_readseg_seglist(nullptr, 0);
        del_objlist(list_);
        // TearDown also runs when an assertion in SetUp has failed, and top_ is then still null.
        // The list is deleted first, while the objects it refers to still exist; the objects
        // themselves go with their segments through delete_obj.
        if (top_ != nullptr) {
            delete_segment(top_, delete_obj);
        }
    }
    SEGMENT* find(const char* name) { return find_segment_by_name(top_, name); }

    OBJLIST* list_{nullptr};
    SEGMENT* slots_[14]{};
    SEGMENT* top_{nullptr};
};

// Collects the names of the direct children in sibling order, so a comparison checks the order as
// well as the set. An unnamed child becomes an empty string, since a std::string must not be built
// from a null pointer.
std::vector<std::string> children(const SEGMENT* s) {
    std::vector<std::string> v;
    for (const SEGMENT* c = child_segment(s); c != nullptr; c = sibling_segment(c)) {
        v.push_back(seg_getname(c) != nullptr ? seg_getname(c) : "");
    }
    return v;
}

TEST_F(Hand, LoadsWithoutAnyError) {
    EXPECT_EQ(readseg_err, 0);
    EXPECT_EQ(load_err, 0);
    // Each PLG file on its own, with the load settings its statement gives (unit scale).
    set_loadplg_scale(1, 1, 1);
    // Load settings stay in force between loads, so whatever reading the figure left behind is
    // replaced before the parts are loaded singly. With no colour map, marked colours stay as
    // written.
    set_loadplg_offset(0, 0, 0);
    set_loadplg_colormap(nullptr, 0);
    for (const char* name : part_names) {
        const std::string file = std::string(name) + ".plg";
        FILE* f = std::fopen(file.c_str(), "r");
        ASSERT_NE(f, nullptr) << file;
        // A value that is not a success code: finding 0 afterwards proves that load_plg itself
        // stored it.
        load_err = 42;
        OBJECT* o = load_plg(f);
        std::fclose(f);
        EXPECT_EQ(load_err, 0) << file;
        ASSERT_NE(o, nullptr) << file;
        delete_obj(o);
    }
    FILE* m = std::fopen("hand.map", "r");
    ASSERT_NE(m, nullptr);
    uint16_t map[COLORMAP_MAX];
    // The return value is the number of entries read, so exactly two are expected although the
    // array has room for COLORMAP_MAX.
    EXPECT_EQ(read_colormap(m, map, COLORMAP_MAX), 2);
    std::fclose(m);
    EXPECT_EQ(map[0], 0x14FF);
    EXPECT_EQ(map[1], 0x13FF);
}

TEST_F(Hand, TreeAndSlotsAreAsDocumented) {
    EXPECT_EQ(seg_getname(top_), nullptr);
    EXPECT_EQ(seg_getrep(top_), nullptr);
    // A fatal check, because the next line takes the first child as the palm and the rest of the
    // test builds on it.
    ASSERT_EQ(children(top_), std::vector<std::string>{"palm"});
    SEGMENT* palm = child_segment(top_);
    EXPECT_EQ(children(palm),
              (std::vector<std::string>{"thumb1", "index1", "middle1", "ring1", "little1"}));
    for (const char* digit : {"thumb", "index", "middle", "ring", "little"}) {
        const std::string d = digit;
        EXPECT_EQ(children(find((d + "1").c_str())), std::vector<std::string>{d + "2"});
        EXPECT_EQ(children(find((d + "2").c_str())), std::vector<std::string>{d + "3"});
        EXPECT_TRUE(children(find((d + "3").c_str())).empty());
    }
    // The array index is the slot number. The hand has 16 parts but 14 slots: thumb3 and little3
    // have none.
    const char* slot_names[14] = {"thumb1", "thumb2",  "palm",    "index1",  "index2",
                                  "index3", "middle1", "middle2", "middle3", "ring1",
                                  "ring2",  "ring3",   "little1", "little2"};
    for (int i = 0; i < 14; i++) {
        ASSERT_NE(slots_[i], nullptr) << i;
        EXPECT_STREQ(seg_getname(slots_[i]), slot_names[i]) << i;
    }
    // Every segment carries its part, listed in the object list, owned by the segment.
    int listed = 0;
    for (OBJECT* o = first_in_objlist(list_); o != nullptr; o = next_in_objlist(list_, o)) {
        listed++;
    }
    EXPECT_EQ(listed, 16);
    for (const char* name : part_names) {
        SEGMENT* s = find(name);
        ASSERT_NE(s, nullptr) << name;
        ASSERT_NE(seg_getrep(s), nullptr) << name;
        // The link has to hold both ways: the segment names its object, and the object names that
        // segment as owner.
        EXPECT_EQ(get_object_owner(seg_getrep(s)), s);
    }
}

TEST_F(Hand, PolygonCountAndColours) {
    int polygons = 0;
    int nails = 0;
    for (OBJECT* o = first_in_objlist(list_); o != nullptr; o = next_in_objlist(list_, o)) {
        polygons += o->npolygons;
        for (int i = 0; i < o->npolygons; i++) {
            const uint16_t c = o->polygons[i].color;
            // Bits 12 and 13 hold the surface type: 0x14FF >> 12 is 1, and so is 0x13FF >> 12. The
            // low 12 bits tell skin from nail.
            EXPECT_EQ((c >> 12) & 3, 1) << "lit surface";
            EXPECT_TRUE(c == 0x14FF || c == 0x13FF) << std::hex << c;
            nails += c == 0x13FF;
        }
    }
    EXPECT_EQ(polygons, 482);
    EXPECT_GE(polygons, 200);
    EXPECT_LE(polygons, 600);
    // Two nail polygons for each of the five digits.
    EXPECT_EQ(nails, 5 * 2);
}

TEST_F(Hand, EveryPartIsAClosedShellSeenFromOutside) {
    for (OBJECT* o = first_in_objlist(list_); o != nullptr; o = next_in_objlist(list_, o)) {
        // Each edge is used once in each direction: closed, consistently ordered.
        std::map<std::pair<int, int>, int> edges;
        double c[3] = {0, 0, 0};
        for (int i = 0; i < o->nvertices; i++) {
            c[0] += o->vertices[i].ox;
            c[1] += o->vertices[i].oy;
            c[2] += o->vertices[i].oz;
        }
        for (double& v : c) {
            v /= o->nvertices;
        }
        for (int i = 0; i < o->npolygons; i++) {
            const POLY& p = o->polygons[i];
            ASSERT_GE(p.npoints, 3) << o->name;
            double fc[3] = {0, 0, 0};
            for (int k = 0; k < p.npoints; k++) {
                const int a = static_cast<int>(p.points[k] - o->vertices);
                const int b = static_cast<int>(p.points[(k + 1) % p.npoints] - o->vertices);
                edges[{a, b}]++;
                fc[0] += p.points[k]->ox;
                fc[1] += p.points[k]->oy;
                fc[2] += p.points[k]->oz;
            }
            // Dot product of the normal with the vector from the mean of the part's vertices to
            // the mean of the polygon's corners. It is positive when the normal points away from
            // the middle, which suits parts without deep hollows.
            double out = 0;
            for (int k = 0; k < 3; k++) {
                out += p.obj_normal[k] * (fc[k] / p.npoints - c[k]);
            }
            EXPECT_GT(out, 0) << o->name << " polygon " << i;
        }
        for (const auto& [e, n] : edges) {
            EXPECT_EQ(n, 1) << o->name << " edge " << e.first << "-" << e.second;
            EXPECT_EQ(edges.count({e.second, e.first}), 1u)
                << o->name << " open edge " << e.first << "-" << e.second;
        }
    }
}

TEST_F(Hand, RotationLimitsHoldTheRestPose) {
    for (const char* name : part_names) {
        SEGMENT* s = find(name);
        int32_t lim[SEG_LIMIT_COUNT];
        // 0xFC0 has bits 6 to 11 set, one for each angle limit. Bits 0 to 5 must be clear, so a
        // further limit in the figure would fail here.
        ASSERT_EQ(get_seg_limits(s, lim), 0xFC0) << name << ": all six angle limits only";
        const int32_t a[3] = {s->rx, s->ry, s->rz};
        for (int k = 0; k < 3; k++) {
            // Minimum and maximum alternate in the array, hence the step of two per axis.
            EXPECT_LE(lim[LIM_MINRX + 2 * k], a[k]) << name;
            EXPECT_GE(lim[LIM_MAXRX + 2 * k], a[k]) << name;
        }
        const std::string n = name;
        if (n != "palm") {
            // Angles carry 16 fraction bits, so 60 * 65536 stands for 60. The range about x must
            // include everything from 0 to 60.
            EXPECT_EQ(lim[LIM_MINRX] <= 0 && lim[LIM_MAXRX] >= 60 * 65536, true)
                << name << " bends toward the palm";
        }
    }
    // A finger cannot be bent backwards beyond its limit.
    SEGMENT* index2 = find("index2");
    abs_rot_segment(index2, -30 * 65536, 0, 0);
    // The request of -30 is clamped to the lower limit, which for this joint is 0, and not refused
    // or stored as given.
    EXPECT_EQ(index2->rx, 0);
}

struct Box {
    // The limits start inside out, so the first point added replaces both ends on each axis. A box
    // with no points stays inverted.
    double lo[3]{1e18, 1e18, 1e18};
    double hi[3]{-1e18, -1e18, -1e18};
    void add(double x, double y, double z) {
        const double v[3] = {x, y, z};
        for (int k = 0; k < 3; k++) {
            lo[k] = std::min(lo[k], v[k]);
            hi[k] = std::max(hi[k], v[k]);
        }
    }
};

Box world_box(const OBJLIST* list) {
    Box b;
    for (OBJECT* o = first_in_objlist(list); o != nullptr; o = next_in_objlist(list, o)) {
        for (int i = 0; i < o->nvertices; i++) {
            b.add(o->vertices[i].x, o->vertices[i].y, o->vertices[i].z);
        }
    }
    return b;
}

TEST_F(Hand, FillsMostOfTheViewersScreen) {
    const Box b = world_box(list_);
    EXPECT_NEAR(b.hi[1] - b.lo[1], 1600, 100);
    EXPECT_NEAR((b.hi[0] + b.lo[0]) / 2, 0, 60);
    EXPECT_NEAR((b.hi[1] + b.lo[1]) / 2, 0, 60);
    // The viewer's camera: eye (0, 0, -10000) along +z, zoom 9, aspect 0.8, 320 x 200.
    Box s;
    for (OBJECT* o = first_in_objlist(list_); o != nullptr; o = next_in_objlist(list_, o)) {
        for (int i = 0; i < o->nvertices; i++) {
            const double z = o->vertices[i].z + 10000.0;
            // Screen rows grow downward, hence the minus sign for y. At z = 0 a point with y = 800
            // lies 9 * 0.8 * 159 * 800 / 10000, about 92 rows, above row 99, so a hand 1600 high
            // covers about 183 of the 200 rows. The third coordinate is unused.
            s.add(159 + 9 * 159 * o->vertices[i].x / z, 99 - 9 * 0.8 * 159 * o->vertices[i].y / z,
                  0);
        }
    }
    EXPECT_GE(s.lo[0], 0);
    EXPECT_LE(s.hi[0], 319);
    EXPECT_GE(s.lo[1], 0);
    EXPECT_LE(s.hi[1], 199);
    EXPECT_GT(s.hi[1] - s.lo[1], 160) << "most of the screen's height";
}

TEST_F(Hand, IsARightHandSeenFromTheBack) {
    // Nails face the viewer (their normals point toward -z) ...
    for (const char* tip : {"index3", "middle3", "ring3", "little3"}) {
        const OBJECT* o = seg_getrep(find(tip));
        for (int i = 0; i < o->npolygons; i++) {
            if (o->polygons[i].color == 0x13FF) {
                EXPECT_LT(o->polygons[i].world_normal[2], 0) << tip;
            }
        }
    }
    // ... fingers point up, and the thumb is on the left: a right hand.
    int32_t x, y, z;
    object_bounds(seg_getrep(find("middle3")), &x, &y, &z);
    const int32_t tip_y = y;
    object_bounds(seg_getrep(find("palm")), &x, &y, &z);
    const int32_t palm_x = x;
    // Here y is the palm's value from the call just above, while tip_y kept the fingertip's before
    // the variables were reused.
    EXPECT_GT(tip_y, y + 600);
    object_bounds(seg_getrep(find("thumb3")), &x, &y, &z);
    EXPECT_LT(x, palm_x - 300);
    object_bounds(seg_getrep(find("little3")), &x, &y, &z);
    EXPECT_GT(x, palm_x + 100);
}

TEST_F(Hand, SlotTwoMovesTheHandUpAndDown) {
    const Box before = world_box(list_);
    rel_move_segment(slots_[2], 0, 50, 0);  // the f key
    update_segment(top_);
    const Box up = world_box(list_);
    EXPECT_NEAR(up.lo[1] - before.lo[1], 50, 1);
    EXPECT_NEAR(up.hi[1] - before.hi[1], 50, 1);
    rel_move_segment(slots_[2], 0, -100, 0);  // F twice
    update_segment(top_);
    // Moves add up: +50 and then -100 leave the palm 50 below its start, so the comparison is with
    // the first box and not with the raised one.
    EXPECT_NEAR(world_box(list_).hi[1] - before.hi[1], -50, 1);
}

// Reads in binary mode so that line endings count in the comparison. A file that cannot be opened
// gives an empty string.
std::string file_text(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(HandFiles, AreWhatTheGeneratorMakes) {
    const char* bin = std::getenv("PROJECT_BINARY");
    ASSERT_NE(bin, nullptr);
    // mkdtemp writes the unique name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/hand_test.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string cmd = std::string(bin) + "/tools/make_hand " + dir + " > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<std::string> files = {"hand.fig", "hand.map"};
    for (const char* name : part_names) {
        files.push_back(std::string(name) + ".plg");
    }
    for (const std::string& f : files) {
        const std::string made = file_text(std::string(dir) + "/" + f);
        // Two files that both failed to open would compare equal as empty strings, so emptiness is
        // ruled out first.
        EXPECT_FALSE(made.empty()) << f;
        EXPECT_EQ(made, file_text(f)) << f << " differs from a fresh tools/make_hand run";
        // rmdir removes only an empty directory, so each generated file is deleted after its
        // comparison.
        std::remove((std::string(dir) + "/" + f).c_str());
    }
    rmdir(dir);
}

}  // namespace
