// Object lists, threaded through the objects' next fields.
#include <new>

#include "objects/objects.h"

namespace hvr {

// Keeps objects in a singly linked list whose links are the objects' own next fields, so an object
// can be in one list at a time and adding needs no allocation. Adding at the front makes a walk
// meet the newest object first.
OBJLIST* new_objlist() {
    return new (std::nothrow) OBJLIST{};
}

void add_to_objlist(OBJLIST* list, OBJECT* obj) {
    obj->next = list->first;
    list->first = obj;
}

void remove_from_objlist(OBJLIST* list, OBJECT* obj) {
    if (list->first == obj) {
        list->first = obj->next;
        obj->next = nullptr;
        return;
    }
    for (OBJECT* o = list->first; o != nullptr; o = o->next) {
        if (o->next == obj) {
            o->next = obj->next;
            obj->next = nullptr;
            return;
        }
    }
}

void del_objlist(OBJLIST* list) {
    if (list == nullptr) {
        return;
    }
    // Removing the first object takes the short branch of remove_from_objlist, so emptying the
    // list needs no searching.
    while (list->first != nullptr) {
        remove_from_objlist(list, list->first);
    }
    delete list;
}

OBJECT* first_in_objlist(const OBJLIST* list) {
    return list->first;
}

OBJECT* next_in_objlist(const OBJLIST*, const OBJECT* obj) {
    return obj->next;
}

OBJECT* prev_in_objlist(const OBJLIST* list, const OBJECT* obj) {
    for (OBJECT* o = list->first; o != nullptr; o = o->next) {
        if (o->next == obj) {
            return o;
        }
    }
    return nullptr;
}

int is_first_in_objlist(const OBJLIST* list, const OBJECT* obj) {
    return list->first == obj ? 1 : 0;
}

int is_last_in_objlist(const OBJLIST*, const OBJECT* obj) {
    // An object in no list also gives 1, since its next is null.
    return obj->next == nullptr ? 1 : 0;
}

}  // namespace hvr
