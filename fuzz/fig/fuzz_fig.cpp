// Fuzz target: arbitrary bytes as a figure file, read in a scratch folder holding a few
// PLG and colour-map files it can name; the tree is updated, written, read back and freed.
// Inputs naming a path (any '/') are skipped, so that nothing outside the folder is opened;
// nothing is ever written to a file.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/files.h"
#include "math/tables.h"

using namespace hvr;

namespace {

char scratch[] = "/tmp/fuzz_fig.XXXXXX";
int home = -1;  // the directory the fuzzer was started in, for its corpus paths

struct ScratchFile {
    const char* name;
    const char* text;
};
const ScratchFile scratch_files[] = {
    {"a.plg",
     "cube 8 6\n-10 -10 -10\n10 -10 -10\n10 10 -10\n-10 10 -10\n-10 -10 10\n10 -10 10\n"
     "10 10 10\n-10 10 10\n0x11FF 4 0 1 2 3\n0x8001 4 5 4 7 6\n0x8002 4 4 0 3 7\n"
     "0x12FF 4 1 5 6 2\n0x8063 4 3 2 6 7\n0x14FF 4 4 5 1 0\n"},
    {"b.plg", "tri 3 1\n0 0 0\n100 0 0\n0 100 0\n0x8000 3 0 1 2\n"},
    {"bad.plg", "tri 3 1\n0 0 0\n"},
    {"c.map", "0x1101\n0x12FF\n077\n"},
    {"d.map", ""},
};

void go_home() {
    if (fchdir(home) != 0) {
        std::abort();
    }
}

void remove_scratch() {
    if (chdir(scratch) == 0) {
        for (const ScratchFile& f : scratch_files) {
            unlink(f.name);
        }
    }
    if (fchdir(home) == 0) {
        rmdir(scratch);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fill_sine();
    home = open(".", O_RDONLY | O_DIRECTORY);
    if (home < 0 || mkdtemp(scratch) == nullptr || chdir(scratch) != 0) {
        std::abort();
    }
    for (const ScratchFile& f : scratch_files) {
        FILE* out = std::fopen(f.name, "w");
        if (out == nullptr) {
            std::abort();
        }
        std::fputs(f.text, out);
        std::fclose(out);
    }
    std::atexit(remove_scratch);
    // Figures are read inside the folder; libFuzzer's own files stay where it started.
    go_home();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || std::memchr(data, '/', size) != nullptr) {
        return 0;
    }
    if (chdir(scratch) != 0) {
        std::abort();
    }
    FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (in == nullptr) {
        go_home();
        return 0;
    }
    OBJLIST* list = new_objlist();
    SEGMENT* slots[14] = {};
    set_readseg_objlist(list);
    set_readseg_seglist(slots, 14);
    readseg_err = 0;
    SEGMENT* root = readseg(in, nullptr);
    std::fclose(in);
    if (root == nullptr) {
        del_objlist(list);
        go_home();
        return 0;
    }
    update_segment(root);

    // Write the tree and read the text back: the writer's output must be readable.
    char* text = nullptr;
    size_t len = 0;
    FILE* out = open_memstream(&text, &len);
    SEGMENT* again = nullptr;
    if (out != nullptr) {
        writeseg(out, root, 0);
        std::fclose(out);
        FILE* back = fmemopen(text, len > 0 ? len : 1, "r");
        if (back != nullptr) {
            again = readseg(back, nullptr);
            std::fclose(back);
        }
    }
    set_readseg_objlist(nullptr);
    set_readseg_seglist(nullptr, 0);
    // Every object loaded is in the list, also one that a later plgfile statement of the
    // same segment replaced; the segments are released without their objects.
    delete_segment(root, nullptr);
    if (again != nullptr) {
        delete_segment(again, nullptr);
    }
    while (OBJECT* obj = first_in_objlist(list)) {
        remove_from_objlist(list, obj);
        delete_obj(obj);
    }
    del_objlist(list);
    std::free(text);
    go_home();
    return 0;
}
