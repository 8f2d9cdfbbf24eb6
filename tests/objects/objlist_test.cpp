// Object lists: order, removal, neighbours and deletion.
#include <gtest/gtest.h>

#include <vector>

#include "objects/objects.h"

using namespace hvr;

namespace {

// Every test starts with an empty list, three loose objects and a stranger that is never added,
// then checks order and links after adding, removing or deleting. members() turns the list into a
// vector by walking from first_in_objlist through next_in_objlist, so a whole order can be
// compared at once. The list does not own its members: deleting it only unlinks them, and each
// object is deleted separately.
class ObjList : public ::testing::Test {
  protected:
    void SetUp() override {
        list = new_objlist();
        ASSERT_NE(list, nullptr);
        for (auto& o : objs) {
            o = new_obj(1, 1, "member");
            ASSERT_NE(o, nullptr);
        }
        stranger = new_obj(1, 1, "stranger");
        ASSERT_NE(stranger, nullptr);
    }
    void TearDown() override {
        // The list goes first, because del_objlist still clears the next field of its members and
        // must find them alive.
        del_objlist(list);
        for (auto* o : objs) {
            delete_obj(o);
        }
        delete_obj(stranger);
    }
    // Members in list order, from first.
    std::vector<OBJECT*> members() const {
        std::vector<OBJECT*> out;
        for (OBJECT* o = first_in_objlist(list); o != nullptr; o = next_in_objlist(list, o)) {
            out.push_back(o);
        }
        return out;
    }
    void add_all() {
        for (auto* o : objs) {
            add_to_objlist(list, o);  // each goes to the front: order c, b, a
        }
    }
    OBJLIST* list = nullptr;
    // Null at the start, so that delete_obj in TearDown has nothing to do for slots a failed SetUp
    // never reached.
    OBJECT* objs[3] = {};
    OBJECT* stranger = nullptr;
};

TEST_F(ObjList, NewListIsEmptyAndAddPutsAtTheFront) {
    EXPECT_EQ(first_in_objlist(list), nullptr);
    add_all();
    EXPECT_EQ(members(), (std::vector<OBJECT*>{objs[2], objs[1], objs[0]}));
}

TEST_F(ObjList, Remove) {
    struct Case {
        const char* what;
        std::vector<int> remove;  // indices into objs; 3 is the stranger
        std::vector<int> left;
    };
    // Indices follow list order, which begins as 2, 1, 0. Removing 1 leaves 2, 0; in the "twice"
    // row the second removal meets an object that is no longer a member and changes nothing.
    const Case cases[] = {
        {"first", {2}, {1, 0}}, {"middle", {1}, {2, 0}},
        {"last", {0}, {2, 1}},  {"not in the list", {3}, {2, 1, 0}},
        {"all", {2, 1, 0}, {}}, {"twice", {1, 1}, {2, 0}},
    };
    for (const auto& c : cases) {
        add_all();
        for (const int i : c.remove) {
            OBJECT* o = (i == 3) ? stranger : objs[i];
            remove_from_objlist(list, o);
            EXPECT_EQ(o->next, nullptr) << c.what;
        }
        std::vector<OBJECT*> want;
        for (const int i : c.left) {
            want.push_back(objs[i]);
        }
        EXPECT_EQ(members(), want) << c.what;
        // Empties the list so that add_all in the next row links objects that are in no list.
        while (first_in_objlist(list) != nullptr) {
            remove_from_objlist(list, first_in_objlist(list));
        }
    }
}

TEST_F(ObjList, RemovingTheOnlyObjectEmptiesTheList) {
    add_to_objlist(list, objs[0]);
    remove_from_objlist(list, objs[0]);
    EXPECT_EQ(first_in_objlist(list), nullptr);
    EXPECT_EQ(objs[0]->next, nullptr);
}

TEST_F(ObjList, NeighboursFirstAndLast) {
    add_all();  // c, b, a
    EXPECT_EQ(prev_in_objlist(list, objs[2]), nullptr);
    EXPECT_EQ(prev_in_objlist(list, objs[1]), objs[2]);
    EXPECT_EQ(prev_in_objlist(list, objs[0]), objs[1]);
    // Null is the answer both for the first member and for an object outside the list, so the
    // result alone does not tell them apart.
    EXPECT_EQ(prev_in_objlist(list, stranger), nullptr);
    EXPECT_EQ(next_in_objlist(list, objs[2]), objs[1]);
    EXPECT_EQ(next_in_objlist(list, objs[0]), nullptr);
    EXPECT_EQ(is_first_in_objlist(list, objs[2]), 1);
    EXPECT_EQ(is_first_in_objlist(list, objs[1]), 0);
    EXPECT_EQ(is_last_in_objlist(list, objs[0]), 1);
    EXPECT_EQ(is_last_in_objlist(list, objs[1]), 0);
}

TEST_F(ObjList, DeleteListUnlinksEveryMemberAndKeepsThem) {
    add_all();
    del_objlist(list);
    // TearDown deletes whatever list points to, so the deleted list has to be replaced here or it
    // would be released twice.
    list = new_objlist();
    ASSERT_NE(list, nullptr);
    for (auto* o : objs) {
        EXPECT_EQ(o->next, nullptr);
        EXPECT_STREQ(o->name, "member");  // still a valid object
    }
}

}  // namespace
