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
//    smaller than the first; three: the outcomes of their comparisons, worked through
//    once, say where each goes.
//  - a range of one key: every scan stops at once, so its length alone fixes its order,
//    taken from a table made at compile time. Looked for only in lists with many equal
//    neighbours (boxes, rows of a ground), where it pays.
//  - long lists in order or in the reverse order: the scans run over a copy of the keys,
//    many keys to a comparison.
#include "render/internal/depth_sort.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

namespace hvr::detail {

namespace {

// Exchanges two entries as whole 16-byte blocks.
inline void exchange(SORT_ENTRY* a, SORT_ENTRY* b) {
    unsigned char t[sizeof(SORT_ENTRY)];
    std::memcpy(t, a, sizeof t);
    std::memmove(a, b, sizeof t);  // a and b may be the same entry
    std::memcpy(b, t, sizeof t);
}

// Ranges of equal keys up to this long are put in their order in one pass; shorter ones
// than equal_min are sorted as fast by the steps themselves.
constexpr int equal_max = 64;
constexpr int equal_min = 8;

// The order the steps give a range of equal keys, whatever the keys are: every scan stops
// at once, so the range's length alone fixes it. Entry t of the sorted range of m entries
// is entry at[m][t] of the unsorted one.
struct equal_orders {
    uint8_t at[equal_max + 1][equal_max];
};

constexpr void order_equal(uint8_t* o, int lo, int hi) {
    while (lo < hi) {
        int i = lo + 1;
        int j = hi;
        while (i < j) {
            std::swap(o[i], o[j]);
            ++i;
            --j;
        }
        std::swap(o[lo], o[j]);
        if (j > lo + 1) {
            order_equal(o, lo, j - 1);
        }
        if (j + 1 >= hi) {
            return;
        }
        lo = j + 1;
    }
}

constexpr equal_orders make_equal_orders() {
    equal_orders t{};
    for (int m = 0; m <= equal_max; ++m) {
        for (int q = 0; q < m; ++q) {
            t.at[m][q] = static_cast<uint8_t>(q);
        }
        order_equal(t.at[m], 0, m - 1);
    }
    return t;
}

constexpr equal_orders equal_order = make_equal_orders();

// Puts the m entries from lo, all of one key, in the order the steps would give them.
inline void put_equal(SORT_ENTRY* lo, int m) {
    // Raw bytes: an array of entries would be cleared first.
    alignas(SORT_ENTRY) unsigned char t[equal_max * sizeof(SORT_ENTRY)];
    std::memcpy(t, lo, static_cast<size_t>(m) * sizeof(SORT_ENTRY));
    const uint8_t* const o = equal_order.at[m];
    for (int q = 0; q < m; ++q) {
        std::memcpy(static_cast<void*>(lo + q), t + o[q] * sizeof(SORT_ENTRY), sizeof(SORT_ENTRY));
    }
}

// Three entries, as the steps would leave them: the outcomes of their comparisons, worked
// through once.
inline void sort_three(SORT_ENTRY* e) {
    const int32_t a = e[0].key;
    const int32_t b = e[1].key;
    const int32_t c = e[2].key;
    if (b > a) {
        if (c >= a) {
            exchange(e, e + 2);
            if (b >= c) {
                exchange(e, e + 1);
            }
        } else {
            exchange(e, e + 1);
        }
    } else if (c >= a) {
        unsigned char t[sizeof(SORT_ENTRY)];
        std::memcpy(t, e + 2, sizeof t);
        std::memcpy(static_cast<void*>(e + 2), e + 1, sizeof t);
        std::memcpy(static_cast<void*>(e + 1), e, sizeof t);
        std::memcpy(static_cast<void*>(e), t, sizeof t);
    } else if (b == a) {
        exchange(e, e + 1);
    } else if (c >= b) {
        exchange(e + 1, e + 2);
    }
}

// g++ copies each scan's loop test ahead of its loop: the first test of a scan then runs
// on a second pointer, copied back after every exchange, three instructions more per
// exchange than the scans as single loops. Not copied here; nor are the loops padded to
// an alignment, the padding being run each time a scan is entered from above (the upward
// scan after an exchange, written so that the exchange falls into it).
#if defined(__GNUC__) && !defined(__clang__)
#define SCANS_AS_SINGLE_LOOPS __attribute__((optimize("no-tree-ch", "align-loops=1")))
#else
#define SCANS_AS_SINGLE_LOOPS
#endif

// lo..hi inclusive; at_end when hi is the last entry of the list. runs: the list has long
// runs of equal keys (a list in order), worth looking for; in other lists the look costs
// more than it saves.
template <bool at_end, bool runs = false>
SCANS_AS_SINGLE_LOOPS void sort_part(SORT_ENTRY* lo, SORT_ENTRY* hi) {
    while (lo < hi) {
        // Ranges of more than three entries, the commonest, pass one test.
        if (hi - lo <= 2) {
            if (hi - lo == 2) {
                sort_three(lo);
            } else if (hi->key >= lo->key) {
                exchange(lo, hi);
            }
            return;
        }
        const int32_t pivot = lo->key;
        if (runs && hi->key == pivot && hi - lo >= equal_min - 1 && hi - lo < equal_max) {
            // The last entry, changed for the look, stops it.
            hi->key = ~pivot;
            const SORT_ENTRY* q = lo + 1;
            while (q->key == pivot) {
                ++q;
            }
            hi->key = pivot;
            if (q == hi) {
                put_equal(lo, static_cast<int>(hi - lo) + 1);
                return;
            }
        }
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
            do {
                ++i;
            } while (i->key > pivot);
        }
        exchange(lo, j);
        // The shortest left parts are sorted here without a call.
        if (j - lo > 3) {
            sort_part<false, runs>(lo, j - 1);
        } else if (j - lo == 3) {
            sort_three(lo);
        } else if (j - lo == 2) {
            if (lo[1].key >= lo->key) {
                exchange(lo, lo + 1);
            }
        }
        if (j + 1 >= hi) {
            return;
        }
        lo = j + 1;
    }
}

using four_keys = int32_t __attribute__((vector_size(16)));

// A comparison of four keys as its two 64-bit halves, all ones where it held.
struct four_results {
    uint64_t low;   // keys 0 and 1
    uint64_t high;  // keys 2 and 3
};

inline four_results compare_results(four_keys c) {
    four_results r;
    std::memcpy(&r.low, &c, sizeof r.low);
    std::memcpy(&r.high, reinterpret_cast<const char*>(&c) + sizeof r.low, sizeof r.high);
    return r;
}

inline four_keys load_keys(const int32_t* k) {
    four_keys v;
    std::memcpy(&v, k, sizeof v);
    return v;
}

// Whether all four lanes of a comparison held.
inline bool all_held(four_keys c) {
    const four_results r = compare_results(c);
    return (r.low & r.high) == ~uint64_t{0};
}

// The first lane, from the lowest up, where a comparison did not hold (there is one).
inline int first_failed(four_keys c) {
    const four_results r = compare_results(c);
    return ~r.low != 0 ? std::countr_zero(~r.low) >> 5 : 2 + (std::countr_zero(~r.high) >> 5);
}

// The last lane, from the highest down, where a comparison did not hold (there is one).
inline int last_failed(four_keys c) {
    const four_results r = compare_results(c);
    return ~r.high != 0 ? 2 + ((63 - std::countl_zero(~r.high)) >> 5)
                        : (63 - std::countl_zero(~r.low)) >> 5;
}

// The keys are looked at this many at a time.
constexpr int scan_width = 32;

// The first index from i up whose key is not larger than p, scan_width keys at a time, the
// comparisons joined before they are looked at. A key at or below index n stops it (k[n]
// is the smallest key there is); the scan_width - 1 keys after k[n] may be read.
[[gnu::always_inline]] inline int up_to(const int32_t* k, int i, int32_t p) {
    if (k[i] <= p) {
        return i;
    }
    const four_keys pv = {p, p, p, p};
    for (++i;; i += scan_width) {
        four_keys held = load_keys(k + i) > pv;
#pragma GCC unroll 8
        for (int g = 4; g < scan_width; g += 4) {
            held &= load_keys(k + i + g) > pv;
        }
        if (!all_held(held)) {
            // Compared again four at a time: cheaper than keeping the comparisons.
            for (;; i += 4) {
                const four_keys c = load_keys(k + i) > pv;
                if (!all_held(c)) {
                    return i + first_failed(c);
                }
            }
        }
    }
}

// The first index from j down whose key is not smaller than p, scan_width keys at a time.
// The range's first entry (the pivot) stops it; the scan_width - 1 keys below may be read.
[[gnu::always_inline]] inline int down_to(const int32_t* k, int j, int32_t p) {
    if (k[j] >= p) {
        return j;
    }
    const four_keys pv = {p, p, p, p};
    for (--j;; j -= scan_width) {
        four_keys held = load_keys(k + j - 3) < pv;
#pragma GCC unroll 8
        for (int g = 4; g < scan_width; g += 4) {
            held &= load_keys(k + j - 3 - g) < pv;
        }
        if (!all_held(held)) {
            for (;; j -= 4) {
                const four_keys c = load_keys(k + j - 3) < pv;
                if (!all_held(c)) {
                    return j - 3 + last_failed(c);
                }
            }
        }
    }
}

// Ranges up to this long go to the steps on the entries alone; longer ones, whose scans
// are long, to the steps on a copy of their keys.
constexpr int keyed_range = 96;
// Room for the copied keys of a list of up to keyed_capacity entries, with the keys a scan
// may read below the first and from the one past the last.
constexpr int keyed_capacity = 4096;
int32_t key_copy[keyed_capacity + 2 * scan_width - 1];

// The same steps on entries e[lo..hi] whose keys k mirrors, exchanging both, for the
// ranges longer than keyed_range; the shorter parts are sorted on the entries alone, the
// entries holding their own keys. last: the list's last index.
void sort_keyed(int32_t* k, SORT_ENTRY* e, int lo, int hi, int last) {
    while (lo < hi) {
        if (hi - lo < keyed_range) {
            if (hi == last) {
                sort_part<true, true>(e + lo, e + hi);
            } else {
                sort_part<false, true>(e + lo, e + hi);
            }
            return;
        }
        const int32_t pivot = k[lo];
        int i = up_to(k, lo + 1, pivot);
        int j = hi + 1;
        for (;;) {
            j = down_to(k, j - 1, pivot);
            if (i >= j) {
                break;
            }
            std::swap(k[i], k[j]);
            exchange(e + i, e + j);
            i = up_to(k, i + 1, pivot);
        }
        std::swap(k[lo], k[j]);
        exchange(e + lo, e + j);
        if (j > lo + 1) {
            sort_keyed(k, e, lo, j - 1, last);
        }
        if (j + 1 >= hi) {
            return;
        }
        lo = j + 1;
    }
}

}  // namespace

void sort_range(SORT_ENTRY* list, int lo, int hi) {
    const int n = hi - lo + 1;
    if (n <= keyed_range || n > keyed_capacity) {
        if (lo < hi) {
            sort_part<true>(list + lo, list + hi);
        }
        return;
    }
    // The long scans, and with them the gain of the copied keys, come with lists that are
    // in order already, or in the reverse order (a ground seen row after row): there each
    // partition takes off only the keys equal to its pivot. Either sort gives the same
    // order, so the choice is one of speed alone.
    SORT_ENTRY* const e = list + lo;
    int rises = 0;
    int falls = 0;
    // Some 64 keys spread over the list, each against the one before it, tell. They also
    // tell lists with many long runs of equal keys (boxes, rows of a ground), where looking
    // for ranges of one key pays.
    const int step = n / 64 + 1;
    for (int i = step; i < n; i += step) {
        rises += e[i].key > e[i - step].key ? 1 : 0;
        falls += e[i].key < e[i - step].key ? 1 : 0;
    }
    if (8 * std::min(rises, falls) > std::max(rises, falls)) {
        const int samples = (n - 1) / step;
        if (8 * (samples - rises - falls) > samples) {
            sort_part<true, true>(list + lo, list + hi);
        } else {
            sort_part<true>(list + lo, list + hi);
        }
        return;
    }
    int32_t* const k = key_copy + scan_width - 1;
#pragma GCC unroll 4
    for (int i = 0; i < n; ++i) {
        k[i] = e[i].key;
    }
    for (int i = 1; i < scan_width; ++i) {
        k[-i] = INT32_MAX;
    }
    for (int i = 0; i < scan_width; ++i) {
        k[n + i] = INT32_MIN;
    }
    sort_keyed(k, e, 0, n - 1, n - 1);
}

}  // namespace hvr::detail
