#include "Libraries/Collections/KPtrArray.h"

#include "Libraries/General/AssertException.h"

void PtrArrayInsertionSort(void** block, int count, int (*compare)(const void* a, const void* b))
{
    for (int i = 1; i < count; ++i) {
        void* element = block[i];
        if (compare(element, block[i - 1]) >= 0)
            continue;
        int j = i - 1;
        while (j > 0 && compare(element, block[j - 1]) < 0)
            --j;
        for (int k = i; k > j; --k)
            block[k] = block[k - 1];
        block[j] = element;
    }
}

int PtrArrayIndexOf(void* const* block, int count, const void* pointer)
{
    for (int i = 0; i < count; ++i) {
        if (block[i] == pointer)
            return i;
    }
    return -1;
}

namespace KPtrArrayDetail {

void CheckLoadedCount(CArchive& ar, long count)
{
    // Every element the caller reads takes at least one byte, so a count
    // beyond what is left is damage, not a reason to allocate.
    if (count < 0)
        ar.ThrowException(CArchiveException::genericException);
    ar.EnsureAvailable(ULONGLONG(count));
}

void BadRange(int line)
{
    RaiseAssert("Collections\\Array", line);
}

}  // namespace KPtrArrayDetail
