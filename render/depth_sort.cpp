// The depth sort: a partition-exchange sort whose steps decide the order of equal keys.
#include "render/depth_sort.h"

void sort_range(SORT_ENTRY* list, int lo, int hi) {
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
            sort_range(list, lo, j - 1);
        }
        if (!(j + 1 < hi)) {
            return;
        }
        lo = j + 1;
    }
}
