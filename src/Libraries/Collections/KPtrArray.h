// Typed arrays of pointers to objects that the array owns, and two helpers
// for plain blocks of pointers.
#pragma once

#include "platform/framework/Archive.h"
#include "platform/framework/PtrArray.h"

// Stable insertion sort of a block of pointers; the comparator receives the
// two pointers themselves.
void PtrArrayInsertionSort(void** block, int count, int (*compare)(const void* a, const void* b));
// Index of the first entry equal to pointer, -1 when absent.
int PtrArrayIndexOf(void* const* block, int count, const void* pointer);

namespace KPtrArrayDetail {
// Throws CArchiveException for a stored count that cannot be right.
void CheckLoadedCount(CArchive& ar, long count);
[[noreturn]] void BadRange(int line);
}  // namespace KPtrArrayDetail

// The array owns its elements: DeleteRange deletes them through their
// virtual destructor, and the array's destructor deletes those still in it.
// RemoveAt, RemoveAll and SetSize let go of pointers without deleting.
template <class T>
class CKPtrArray : public CPtrArray {
public:
    CKPtrArray() = default;
    ~CKPtrArray() override { DeleteRange(0, int(GetSize())); }

    CKPtrArray(const CKPtrArray&) = delete;
    CKPtrArray& operator=(const CKPtrArray&) = delete;

    T* GetAt(INT_PTR index) const { return static_cast<T*>(CPtrArray::GetAt(index)); }
    T* operator[](INT_PTR index) const { return GetAt(index); }
    T** GetData() { return reinterpret_cast<T**>(CPtrArray::GetData()); }
    T* const* GetData() const { return reinterpret_cast<T* const*>(CPtrArray::GetData()); }

    // Deletes the n objects from index, last first (null entries skipped),
    // and closes the gap; returns n.
    int DeleteRange(int index, int n)
    {
        if (index < 0 || n < 0 || (long long)index + n > GetSize())
            KPtrArrayDetail::BadRange(__LINE__);
        for (int i = index + n - 1; i >= index; --i) {
            T* element = GetAt(i);
            // Cleared first so that a destructor that looks at the array
            // never sees a deleted object.
            SetAt(i, nullptr);
            delete element;
        }
        if (n > 0)
            RemoveAt(index, n);
        return n;
    }

    // The count part of the array's archive form. Loading first empties the
    // array (deleting the elements when asked to), then sizes it to the
    // stored count with null entries that the caller fills.
    void SerializeCount(CArchive& ar, BOOL bDelete)
    {
        if (ar.IsStoring()) {
            ar << LONG(GetSize());
            return;
        }
        if (bDelete)
            DeleteRange(0, int(GetSize()));
        else
            SetSize(0);
        LONG count = 0;
        ar >> count;
        KPtrArrayDetail::CheckLoadedCount(ar, count);
        SetSize(count, 0);
    }
};
