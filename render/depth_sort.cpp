// The depth sort: a partition-exchange sort whose steps decide the order of equal keys.
//
// The steps are those of the plain form (pivot the first entry; scan up past larger keys,
// down past smaller ones, exchange, repeat; put the pivot in place; sort the left part,
// then go on with the right), done with pointers and fewer tests:
//  - the upward scan needs its end test only in the first scan of a partition, and only
//    in a range that ends where the list ends. After an exchange, the entry put at the
//    lower scan's place has a key no larger than the pivot and stops every later upward
//    scan. A left part is followed by its parent's pivot, a right part by what followed
//    its parent, in both cases a key no larger than any in the part.
//  - the downward scan stops on the pivot itself at the range's first entry.
//  - two entries: the plain steps exchange them exactly when the second key is not
//    smaller than the first.
#include "render/internal/depth_sort.h"

#include <cstring>

namespace hvr::detail {

namespace {

// Exchanges two entries as whole 16-byte blocks.
inline void exchange(SORT_ENTRY* a, SORT_ENTRY* b) {
    unsigned char t[sizeof(SORT_ENTRY)];
    std::memcpy(t, a, sizeof t);
    std::memmove(a, b, sizeof t);  // a and b may be the same entry
    std::memcpy(b, t, sizeof t);
}

// lo..hi inclusive; at_end when hi is the last entry of the list.
template <bool at_end>
void sort_part(SORT_ENTRY* lo, SORT_ENTRY* hi) {
    while (lo < hi) {
        if (hi - lo == 1) {
            if (hi->key >= lo->key) {
                exchange(lo, hi);
            }
            return;
        }
        const int32_t pivot = lo->key;
        SORT_ENTRY* i = lo + 1;
        SORT_ENTRY* j = hi + 1;
        if constexpr (at_end) {
            while (i <= hi && i->key > pivot) {
                ++i;
            }
        } else {
            while (i->key > pivot) {
                ++i;
            }
        }
        for (;;) {
            --j;
            while (j->key < pivot) {
                --j;
            }
            if (i >= j) {
                break;
            }
            exchange(i, j);
            ++i;
            while (i->key > pivot) {
                ++i;
            }
        }
        exchange(lo, j);
        if (j > lo + 1) {
            sort_part<false>(lo, j - 1);
        }
        if (j + 1 >= hi) {
            return;
        }
        lo = j + 1;
    }
}

}  // namespace

void sort_range(SORT_ENTRY* list, int lo, int hi) {
    if (lo < hi) {
        sort_part<true>(list + lo, list + hi);
    }
}

}  // namespace hvr::detail
