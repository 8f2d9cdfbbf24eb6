// The depth sort: the same permutation as the plain partition-exchange sort below (kept
// here as the reference) for every input, ties included, and nothing outside the range
// touched.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "render/internal/depth_sort.h"

using namespace hvr;

namespace {

// The sort as first written, index by index: its steps define the order of equal keys.
void reference_sort(SORT_ENTRY* list, int lo, int hi) {
    while (lo < hi) {
        const int32_t pivot = list[lo].key;
        int i = lo;
        int j = hi + 1;
        for (;;) {
            do {
                ++i;
            } while (i <= hi && list[i].key > pivot);
            do {
                --j;
            } while (list[j].key < pivot);
            if (i < j) {
                const SORT_ENTRY t = list[i];
                list[i] = list[j];
                list[j] = t;
            } else {
                break;
            }
        }
        const SORT_ENTRY t = list[lo];
        list[lo] = list[j];
        list[j] = t;
        if (j - 1 > lo) {
            reference_sort(list, lo, j - 1);
        }
        if (!(j + 1 < hi)) {
            return;
        }
        lo = j + 1;
    }
}

constexpr int guard = 3;  // entries kept below the sorted range

// The list: guards holding the largest key, which a scan leaving the range downwards would
// stop on and carry in, then keys[] up to the very end of the storage, so that a read past
// the range's last entry is caught by the address sanitizer.
std::vector<SORT_ENTRY> entries_with_guards(const std::vector<int32_t>& keys,
                                            std::vector<int>& tags) {
    tags.resize(static_cast<size_t>(guard) + keys.size());
    std::vector<SORT_ENTRY> list(tags.size());
    for (size_t k = 0; k < list.size(); ++k) {
        list[k].ref = &tags[k];
        list[k].key = k < guard ? std::numeric_limits<int32_t>::max() : keys[k - guard];
        list[k].is_object = static_cast<uint8_t>(k % 2);
    }
    return list;
}

// Sorts keys by both sorts and reports the first position where they differ.
::testing::AssertionResult same_permutation(const std::vector<int32_t>& keys) {
    std::vector<int> tags;
    std::vector<SORT_ENTRY> want = entries_with_guards(keys, tags);
    std::vector<SORT_ENTRY> got = want;
    const int lo = guard;
    const int hi = guard + static_cast<int>(keys.size()) - 1;
    reference_sort(want.data(), lo, hi);
    detail::sort_range(got.data(), lo, hi);
    for (size_t k = 0; k < want.size(); ++k) {
        if (got[k].ref != want[k].ref || got[k].key != want[k].key ||
            got[k].is_object != want[k].is_object) {
            return ::testing::AssertionFailure()
                   << "n=" << keys.size() << ": entry " << static_cast<int>(k) - guard << " is tag "
                   << static_cast<const int*>(got[k].ref) - tags.data() << " (key " << got[k].key
                   << "), the reference has tag "
                   << static_cast<const int*>(want[k].ref) - tags.data() << " (key " << want[k].key
                   << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(DepthSort, EveryTiePatternOfUpToSevenEntries) {
    // All n^n key lists over n values cover every pattern of ties and order.
    for (int n = 0; n <= 7; ++n) {
        std::vector<int32_t> keys(static_cast<size_t>(n), 0);
        for (;;) {
            ASSERT_TRUE(same_permutation(keys));
            int d = 0;
            while (d < n && ++keys[static_cast<size_t>(d)] == n) {
                keys[static_cast<size_t>(d)] = 0;
                ++d;
            }
            if (d == n) {
                break;
            }
        }
    }
}

TEST(DepthSort, RandomListsWithManyTies) {
    struct Shape {
        const char* name;
        int32_t (*key)(std::mt19937& rng, int i, int n, int32_t range);
    };
    const Shape shapes[] = {
        {"random",
         [](std::mt19937& rng, int, int, int32_t range) {
             return static_cast<int32_t>(rng() % static_cast<uint32_t>(range));
         }},
        {"rising",
         [](std::mt19937& rng, int i, int n, int32_t range) {
             return static_cast<int32_t>(static_cast<int64_t>(i) * range / n +
                                         static_cast<int32_t>(rng() % 2));
         }},
        {"falling",
         [](std::mt19937& rng, int i, int n, int32_t range) {
             return static_cast<int32_t>(static_cast<int64_t>(n - i) * range / n +
                                         static_cast<int32_t>(rng() % 2));
         }},
        // Rings of a sphere: each ring's keys fall then rise again.
        {"rings",
         [](std::mt19937& rng, int i, int, int32_t range) {
             const int r = i % 16;
             return static_cast<int32_t>((r < 8 ? 8 - r : r - 7) * (range / 8 + 1) +
                                         static_cast<int32_t>(rng() % 3));
         }},
        // Faces of boxes: a few depths repeated in a short cycle.
        {"boxes",
         [](std::mt19937& rng, int i, int, int32_t range) {
             return static_cast<int32_t>((i % 3 == 2 ? 0 : range) +
                                         static_cast<int32_t>(rng() % 2));
         }},
    };
    const int32_t ranges[] = {1, 2, 3, 5, 12, 45, 1000, 1 << 30};
    std::mt19937 rng(16);
    for (const Shape& shape : shapes) {
        for (const int32_t range : ranges) {
            for (int n : {8, 9, 10, 13, 16, 17, 31, 64, 100, 348, 648, 1500}) {
                for (int rep = 0; rep < 4; ++rep) {
                    std::vector<int32_t> keys(static_cast<size_t>(n));
                    for (int i = 0; i < n; ++i) {
                        keys[static_cast<size_t>(i)] = shape.key(rng, i, n, range);
                    }
                    ASSERT_TRUE(same_permutation(keys)) << shape.name << ", range " << range;
                }
            }
        }
    }
}

TEST(DepthSort, ExtremeKeys) {
    const int32_t lo = std::numeric_limits<int32_t>::min();
    const int32_t hi = std::numeric_limits<int32_t>::max();
    std::mt19937 rng(7);
    for (int n : {2, 3, 5, 20, 200}) {
        std::vector<int32_t> keys(static_cast<size_t>(n));
        for (int rep = 0; rep < 20; ++rep) {
            for (int32_t& k : keys) {
                const uint32_t r = rng() % 4;
                k = r == 0 ? lo : r == 1 ? hi : r == 2 ? 0 : -1;
            }
            ASSERT_TRUE(same_permutation(keys));
        }
    }
}

// Lists in order or in the reverse order (a ground seen row after row gives them), with
// runs of equal keys, the extreme keys among them, and lengths on both sides of where the
// sort changes its way of scanning: the same permutation all the same.
TEST(DepthSort, OrderedListsWithRunsAndExtremeKeys) {
    const int32_t values[] = {std::numeric_limits<int32_t>::min(), -5, -1, 0, 3, 70000,
                              std::numeric_limits<int32_t>::max()};
    std::mt19937 rng(3);
    for (int n : {47, 48, 49, 50, 64, 95, 96, 97, 98, 200, 980, 4095, 4096, 4097}) {
        for (const bool falling : {false, true}) {
            for (const int run : {1, 3, 32, 500}) {
                std::vector<int32_t> keys(static_cast<size_t>(n));
                for (int i = 0; i < n; ++i) {
                    const int v = (i / run) * 7 / ((n + run - 1) / run);
                    keys[static_cast<size_t>(i)] = values[falling ? 6 - v : v];
                }
                // Now and then a key out of its place.
                if (n > 100) {
                    keys[rng() % static_cast<uint32_t>(n)] = values[rng() % 7];
                }
                ASSERT_TRUE(same_permutation(keys))
                    << "n " << n << (falling ? ", falling" : ", rising") << ", runs of " << run;
            }
        }
    }
}

// Ranges of one key are put in their order in one pass: lists of one key of every length
// up to past the longest such range, and lists made of runs of equal keys of every length,
// the runs' keys at random or in order (the sort looks for such ranges only in lists with
// many equal neighbours), give the same permutation all the same.
TEST(DepthSort, RunsOfEqualKeysOfEveryLength) {
    for (int n = 1; n <= 140; ++n) {
        ASSERT_TRUE(same_permutation(std::vector<int32_t>(static_cast<size_t>(n), 5)));
    }
    std::mt19937 rng(11);
    for (const int longest : {8, 33, 70}) {
        for (const int order : {0, 1, 2}) {  // run keys at random, rising, falling
            for (int n : {60, 97, 300, 1000}) {
                std::vector<int32_t> keys;
                int32_t run_key = 0;
                for (int run = 1; static_cast<int>(keys.size()) < n; ++run) {
                    run_key = order == 0   ? static_cast<int32_t>(rng() % 6)
                              : order == 1 ? run_key + 1 + static_cast<int32_t>(rng() % 2)
                                           : run_key - 1 - static_cast<int32_t>(rng() % 2);
                    const int length = 1 + run % longest;
                    for (int k = 0; k < length && static_cast<int>(keys.size()) < n; ++k) {
                        keys.push_back(run_key);
                    }
                }
                ASSERT_TRUE(same_permutation(keys))
                    << "runs up to " << longest << ", order " << order << ", n " << n;
            }
        }
    }
}

// The scans of ordered lists look at sixteen keys at a time: one key out of its place, at
// every position of the list, stops the first partition's upward scan (a rising list) or
// its downward scan (a falling one) in every lane of every group of sixteen.
TEST(DepthSort, OneKeyOutOfPlaceAtEveryPosition) {
    const int n = 150;
    for (const bool falling : {false, true}) {
        for (int at = 0; at < n; ++at) {
            for (const int32_t odd : {-1000, 0, 1, 1000}) {
                std::vector<int32_t> keys(static_cast<size_t>(n));
                for (int i = 0; i < n; ++i) {
                    keys[static_cast<size_t>(i)] = 10 * (falling ? n - i : i) + 5;
                }
                keys[static_cast<size_t>(at)] =
                    falling ? keys[static_cast<size_t>(n - 1)] - odd : keys[0] + odd;
                ASSERT_TRUE(same_permutation(keys))
                    << (falling ? "falling" : "rising") << ", key " << odd << " at " << at;
            }
        }
    }
}

}  // namespace
