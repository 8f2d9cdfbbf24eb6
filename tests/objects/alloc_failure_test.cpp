// Exhausted memory: this test program replaces the global allocation functions so that a
// chosen allocation fails, and counts live blocks to show that a failed creation leaves
// nothing allocated behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "objects/objects.h"

using namespace hvr;

namespace {

// Replaces the global allocation operators with versions that can fail on demand and that count
// live blocks. A test records the count, arms the countdown, makes one call and disarms it, then
// checks that a failed call returned null and left the count as it was. Both variables are shared
// with every allocation in the program, including those of the test framework, so the countdown
// must be armed only around the call under test.
int fail_countdown = -1;  // the allocation that fails: 0 = the next one; -1 = none
long live_blocks = 0;

void* allocate(std::size_t size) {
    if (fail_countdown == 0) {
        // Disarming here makes the failure happen once, so cleanup and later allocations work
        // normally.
        fail_countdown = -1;
        return nullptr;
    }
    if (fail_countdown > 0) {
        fail_countdown--;
    }
    // operator new must return a non-null pointer even for size zero, which malloc(0) does not
    // promise.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p != nullptr) {
        live_blocks++;
    }
    return p;
}

void release(void* p) {
    // Deleting null is legal and was never counted, so it must not lower the count.
    if (p != nullptr) {
        live_blocks--;
        std::free(p);
    }
}

void* allocate_or_throw(std::size_t size) {
    void* p = allocate(size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate_or_throw(size);
}
void* operator new[](std::size_t size) {
    return allocate_or_throw(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    release(p);
}

namespace {

// new_obj makes four allocations: record, name, vertices, polygons.
TEST(AllocationFailure, NewObjReleasesWhatItHadObtained) {
    // Values 0 to 3 fail each of the four allocations in turn, and 4 lets them all succeed.
    for (int k = 0; k <= 4; k++) {
        const long before = live_blocks;
        fail_countdown = k;
        OBJECT* obj = new_obj(4, 3, "cube");
        // With k = 4 the four successes have brought the countdown to 0, so without this reset the
        // next allocation anywhere would fail.
        fail_countdown = -1;
        if (k < 4) {
            EXPECT_EQ(obj, nullptr) << "allocation " << k << " failed";
            EXPECT_EQ(live_blocks, before) << "allocation " << k << " failed";
        } else {
            ASSERT_NE(obj, nullptr);
            EXPECT_EQ(live_blocks, before + 4);
            delete_obj(obj);
            EXPECT_EQ(live_blocks, before);
        }
    }
}

TEST(AllocationFailure, AddPolyLeavesTheObjectUnchanged) {
    OBJECT* obj = new_obj(3, 2, "tri");
    ASSERT_NE(obj, nullptr);
    add_vertex(obj, 0, 0, 0);
    const long before = live_blocks;
    fail_countdown = 0;
    EXPECT_EQ(add_poly(obj, 7, 3), nullptr);
    fail_countdown = -1;
    EXPECT_EQ(obj->npolygons, 0);
    EXPECT_EQ(obj->polygons[0].points, nullptr);
    EXPECT_EQ(live_blocks, before);
    POLY* poly = add_poly(obj, 7, 3);
    ASSERT_NE(poly, nullptr);
    // The retry gets slot 0, so the failed attempt did not use up a polygon.
    EXPECT_EQ(poly, &obj->polygons[0]);
    EXPECT_EQ(obj->npolygons, 1);
    delete_obj(obj);
}

TEST(AllocationFailure, NewObjlist) {
    const long before = live_blocks;
    fail_countdown = 0;
    EXPECT_EQ(new_objlist(), nullptr);
    fail_countdown = -1;
    EXPECT_EQ(live_blocks, before);
}

}  // namespace
