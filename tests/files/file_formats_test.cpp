// The worked examples of docs/file-formats.md: every code block marked with a file name
// is taken out of the page, written as that file and read with the toolkit's readers,
// so that the page cannot say something the readers do not do.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "files/files.h"
#include "math/fixed.h"
#include "math/tables.h"

using namespace hvr;

namespace {

namespace fs = std::filesystem;

// The blocks of the page whose opening fence names a file: ```plg pyramid.plg
std::map<std::string, std::string> example_files() {
    // Without the variable the page is looked for from the current directory. If it cannot be
    // opened the map stays empty, and the tests then fail for lack of their files.
    const char* source = std::getenv("PROJECT_SOURCE");
    std::ifstream page(fs::path(source != nullptr ? source : ".") / "docs" / "file-formats.md");
    std::map<std::string, std::string> files;
    std::string line;
    std::string name;
    std::string text;
    bool in_block = false;
    while (std::getline(page, line)) {
        // A fence closes the open block or, outside one, opens a new one. A block is stored at its
        // closing fence, so one left open at the end of the page is lost, and a later block with
        // the same name replaces the earlier.
        if (line.rfind("```", 0) == 0) {
            if (in_block) {
                if (!name.empty()) {
                    files[name] = text;
                }
                in_block = false;
                continue;
            }
            in_block = true;
            std::istringstream info(line.substr(3));
            std::string kind;
            // A fence may give a kind and no name. The read into name then fails and leaves the
            // string as it was, so without clearing it the block would be stored under the name of
            // the one before.
            name.clear();
            info >> kind >> name;
            text.clear();
            continue;
        }
        if (in_block) {
            // getline removes the line feed, so it is put back. The files made from the blocks
            // thus end with one.
            text += line + "\n";
        }
    }
    return files;
}

// Colour and corners of one polygon, with room for the four corners the examples need.
struct PolyInfo {
    uint16_t color;
    int16_t n;
    int16_t v[4];
};

PolyInfo poly_of(const OBJECT* obj, int16_t i) {
    PolyInfo p{};
    get_poly_info(obj, i, &p.color, &p.n, p.v, 4);
    return p;
}

// Writes the examples of the page into a directory of their own and makes it the current one, so
// tests and figure files can open them by bare name.
class FileFormats : public ::testing::Test {
  protected:
    void SetUp() override {
        fill_sine();
        // This must come before the change of directory below, as the page may be found by a path
        // relative to the old one.
        files_ = example_files();
        // The process number keeps test processes that run at the same time out of each other's
        // files.
        dir_ = fs::temp_directory_path() / ("file_formats_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        for (const auto& [name, text] : files_) {
            std::ofstream(dir_ / name) << text;
        }
        old_dir_ = fs::current_path();
        fs::current_path(dir_);
        // The loader settings are globals that last between loads, so they are set to plain values
        // before and after a test.
        set_loadplg_scale(1, 1, 1);
        set_loadplg_offset(0, 0, 0);
        set_loadplg_depthsort(0);
        set_loadplg_colormap(nullptr, 0);
        load_err = 0;
        readseg_err = 0;
    }
    void TearDown() override {
        // The process steps out of the directory before it is removed, and later tests again start
        // from the place where they can find the page.
        fs::current_path(old_dir_);
        fs::remove_all(dir_);
        set_loadplg_scale(1, 1, 1);
        set_loadplg_offset(0, 0, 0);
        set_loadplg_depthsort(0);
        // The map test passes an array local to its body, which is gone by now, so the loader is
        // set back to no map.
        set_loadplg_colormap(nullptr, 0);
    }
    std::map<std::string, std::string> files_;
    fs::path dir_;
    fs::path old_dir_;
};

// The page still holds every example these tests read, and no example they do not.
TEST_F(FileFormats, EveryExampleIsChecked) {
    std::string names;
    for (const auto& entry : files_) {
        // std::map goes through its names in sorted order, so the joined string does not depend on
        // the order of the blocks in the page.
        names += entry.first + " ";
    }
    EXPECT_EQ(names,
              "arm.fig arm.map broken.plg ghost.fig part.plg pyramid.plg short.plg two.plg ");
}

TEST_F(FileFormats, PyramidIsReadWithItsCommentsCut) {
    FILE* in = std::fopen("pyramid.plg", "r");
    ASSERT_NE(in, nullptr);
    OBJECT* obj = load_plg(in);
    std::fclose(in);
    ASSERT_NE(obj, nullptr) << "load_err " << load_err;
    EXPECT_EQ(load_err, PLG_OK);
    int16_t nv = 0;
    int16_t np = 0;
    char name[100];
    // The size passed is one less than the buffer, which leaves a byte for the end of the string.
    get_obj_info(obj, &nv, &np, name, 99);
    EXPECT_STREQ(name, "pyramid");
    EXPECT_EQ(nv, 5);
    EXPECT_EQ(np, 5);
    // Starting from -1 shows that the zeros expected for x and z were really delivered.
    int32_t x = -1, y = -1, z = -1;
    get_vertex_info(obj, 4, &x, &y, &z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 300);
    EXPECT_EQ(z, 0);
    const PolyInfo base = poly_of(obj, 0);
    EXPECT_EQ(base.color, 0x11FF);
    ASSERT_EQ(base.n, 4);
    EXPECT_EQ(base.v[0], 0);
    EXPECT_EQ(base.v[1], 3);
    EXPECT_EQ(base.v[2], 2);
    EXPECT_EQ(base.v[3], 1);
    EXPECT_EQ(poly_of(obj, 1).color, 0x12FF);
    EXPECT_EQ(poly_of(obj, 4).color, 0x1194);
    delete_obj(obj);
}

TEST_F(FileFormats, TwoObjectsThenTheEndLeavesLoadErr) {
    FILE* in = std::fopen("two.plg", "r");
    ASSERT_NE(in, nullptr);
    OBJECT* left = load_plg(in);
    OBJECT* right = load_plg(in);
    // A value that no load has set. It has to be still there after the third call, so a caller
    // tells the end of the file from a broken object by clearing load_err first and looking at it
    // after a null result.
    load_err = 77;
    OBJECT* none = load_plg(in);
    std::fclose(in);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(load_err, 77);
    char name[100];
    int16_t nv = 0, np = 0;
    // The name shows that the second call went on in the stream where the first one stopped.
    get_obj_info(right, &nv, &np, name, 99);
    EXPECT_STREQ(name, "right");
    EXPECT_EQ(poly_of(left, 0).color, 0x0A8F);
    EXPECT_EQ(poly_of(right, 0).color, 0x0E8F);
    delete_obj(left);
    delete_obj(right);
}

TEST_F(FileFormats, BrokenFilesGiveTheDocumentedErrors) {
    const struct {
        const char* file;
        int16_t err;
    } cases[] = {{"broken.plg", PLG_ERR_BAD_VERTEX}, {"short.plg", PLG_ERR_POLY_EOF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        FILE* in = std::fopen(c.file, "r");
        ASSERT_NE(in, nullptr);
        load_err = 0;
        EXPECT_EQ(load_plg(in), nullptr);
        std::fclose(in);
        EXPECT_EQ(load_err, c.err);
    }
}

TEST_F(FileFormats, MapEntriesAndTheMappedBar) {
    uint16_t map[COLORMAP_MAX]{};
    FILE* mf = std::fopen("arm.map", "r");
    ASSERT_NE(mf, nullptr);
    const int n = read_colormap(mf, map, COLORMAP_MAX);
    std::fclose(mf);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(map[0], 0x18FF);
    EXPECT_EQ(map[1], 0x1AFF);
    EXPECT_EQ(map[2], 0x2EFF);

    // The map has to be in place before load_plg, because the colours are replaced while the
    // object is loaded.
    set_loadplg_colormap(map, static_cast<int16_t>(n));
    FILE* in = std::fopen("part.plg", "r");
    ASSERT_NE(in, nullptr);
    OBJECT* bar = load_plg(in);
    std::fclose(in);
    ASSERT_NE(bar, nullptr) << "load_err " << load_err;
    // The first five colours are entries of the three-line map, with entries 0 and 2 used twice.
    // The last, 5, is not in the map.
    const uint16_t expected[6] = {0x2EFF, 0x2EFF, 0x18FF, 0x18FF, 0x1AFF, 5};
    for (int16_t i = 0; i < 6; ++i) {
        EXPECT_EQ(poly_of(bar, i).color, expected[i]) << "polygon " << i;
    }
    delete_obj(bar);
}

TEST_F(FileFormats, ArmFigure) {
    OBJLIST* world = new_objlist();
    SEGMENT* slots[3] = {};
    set_readseg_objlist(world);
    set_readseg_seglist(slots, 3);
    FILE* in = std::fopen("arm.fig", "r");
    ASSERT_NE(in, nullptr);
    SEGMENT* root = readseg(in, nullptr);
    std::fclose(in);
    // The reader is unhooked as soon as the figure is read, so it does not keep pointers to the
    // local slots and the list deleted below.
    set_readseg_objlist(nullptr);
    set_readseg_seglist(nullptr, 0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(readseg_err, 0);

    SEGMENT* upper = child_segment(root);
    ASSERT_NE(upper, nullptr);
    // The upper arm must be the sole child of the root, with the forearm below it and not beside
    // it.
    EXPECT_EQ(sibling_segment(upper), nullptr);
    SEGMENT* fore = child_segment(upper);
    ASSERT_NE(fore, nullptr);
    EXPECT_STREQ(seg_getname(upper), "upper");
    EXPECT_STREQ(seg_getname(fore), "fore");
    EXPECT_EQ(slots[1], upper);
    EXPECT_EQ(slots[2], fore);

    int32_t x, y, z, rx, ry, rz;
    seg_getposition(upper, &x, &y, &z, &rx, &ry, &rz);
    EXPECT_EQ(rz, 30 * ANGLE_ONE_DEGREE);
    seg_getposition(fore, &x, &y, &z, &rx, &ry, &rz);
    EXPECT_EQ(y, 400);
    EXPECT_EQ(rx, 120 * ANGLE_ONE_DEGREE);  // 150 clamped to the limit before it

    OBJECT* upper_bar = seg_getrep(upper);
    OBJECT* fore_bar = seg_getrep(fore);
    ASSERT_NE(upper_bar, nullptr);
    ASSERT_NE(fore_bar, nullptr);
    EXPECT_EQ(get_object_sorting(upper_bar), 0x0300);
    // 0x18FF is the first entry of arm.map, so the figure's own map statement has reached the
    // loader.
    EXPECT_EQ(poly_of(upper_bar, 2).color, 0x18FF);
    int32_t vx = 0, vy = 0, vz = 0;
    get_vertex_info(fore_bar, 7, &vx, &vy, &vz);
    EXPECT_EQ(vy, 300);  // scale 1,0.75,1
    int listed = 0;
    for (OBJECT* o = first_in_objlist(world); o != nullptr; o = next_in_objlist(world, o)) {
        listed++;
    }
    EXPECT_EQ(listed, 2);
    // The list goes first, while its objects still exist. They are deleted after it, together with
    // the segments that carry them.
    del_objlist(world);
    delete_segment(root, delete_obj);
}

TEST_F(FileFormats, GhostFigureGoesOnWithoutItsFile) {
    FILE* in = std::fopen("ghost.fig", "r");
    ASSERT_NE(in, nullptr);
    SEGMENT* root = readseg(in, nullptr);
    std::fclose(in);
    ASSERT_NE(root, nullptr);
    // The missing object file is reported through readseg_err while readseg still returns the
    // tree. A caller that checks just the returned pointer would miss it.
    EXPECT_EQ(readseg_err, FIG_ERR_FILE);
    SEGMENT* ghost = child_segment(root);
    ASSERT_NE(ghost, nullptr);
    EXPECT_STREQ(seg_getname(ghost), "ghost");
    EXPECT_EQ(seg_getrep(ghost), nullptr);
    int32_t x, y, z, rx, ry, rz;
    seg_getposition(ghost, &x, &y, &z, &rx, &ry, &rz);
    // The segment without an object is still named and placed, so the failed plgfile statement did
    // not cost it its other statements.
    EXPECT_EQ(y, 100);
    delete_segment(root, delete_obj);
}

}  // namespace
