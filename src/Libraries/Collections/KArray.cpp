/*
 * Keeps a counted run of fixed-size elements in one heap block and moves them as raw bytes.
 * Insertions and appends first set aside a source that lies inside the block, then secure
 * capacity, then write, and raise the count last. Capacity requests end in SetAllocSize, which
 * reports an impossible size and leaves the block as it was, so callers compare the capacity again
 * before writing. A negative size throws through RaiseAssert, while a bad index goes to FatalTrace
 * and the operation is dropped.
 */
#include "Libraries/Collections/KArray.h"

#include "Libraries/General/AssertException.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

IMPLEMENT_DYNAMIC(CKArrayG, CObject)

namespace {

const char kSource[] = "Collections\\Array";

// A copy of a source block that lies inside the array's own block, taken
// before the block is reallocated or its elements move.
class SourceGuard {
public:
    // Appending an array's own first element to a full array shows the need: growing may move the
    // block and leave the source pointer dangling. An empty array without a block has begin 0 and
    // skips the test.
    SourceGuard(const CKArrayG& array, const void* source, size_t bytes)
    {
        uintptr_t begin = reinterpret_cast<uintptr_t>(array.GetData());
        uintptr_t end = begin + size_t(array.GetAllocSize()) * size_t(array.GetElementSize());
        uintptr_t p = reinterpret_cast<uintptr_t>(source);
        m_source = source;
        if (begin && p >= begin && p < end) {
            const char* from = static_cast<const char*>(source);
            m_copy.assign(from, from + bytes);
            m_source = m_copy.data();
        }
    }
    const void* Get() const { return m_source; }

private:
    std::vector<char> m_copy;
    const void* m_source;
};

}  // namespace

CKArrayG::CKArrayG(int elementSize) : m_nElementSize(elementSize)
{
    if (elementSize <= 0)
        RaiseAssert(kSource, __LINE__);
}

CKArrayG::~CKArrayG()
{
    // In a base destructor the virtual call reaches this class's empty ReleaseElements, not an
    // override, so a derived class with something to release has to do it in its own destructor.
    if (m_nCount > 0)
        ReleaseElements(m_pData, m_nCount);
    std::free(m_pData);
}

void CKArrayG::ReleaseElements(void*, int) {}

void CKArrayG::MoveElements(void* destination, const void* source, int n)
{
    std::memmove(destination, source, size_t(n) * size_t(m_nElementSize));
}

void CKArrayG::ZeroElements(void* first, int n)
{
    std::memset(first, 0, size_t(n) * size_t(m_nElementSize));
}

void CKArrayG::ReportBounds(UINT format, int index, int n)
{
    FatalTrace(LoadResStringShared(format), GetRuntimeClassName(this), index, n, m_nCount);
}

void CKArrayG::SetAllocSize(int n)
{
    // Raising n to the count keeps live elements from being cut off and also absorbs negative
    // requests: SetAllocSize(0) with 5 elements trims the block to 5.
    if (n < m_nCount)
        n = m_nCount;
    if (n == m_nAlloc)
        return;
    if (n < 0 || n >= GetMaxCount()) {
        FatalTrace(LoadResStringShared(IDS_ARRAY_SET_ALLOC_SIZE), GetRuntimeClassName(this), n, GetMaxCount());
        return;
    }
    if (n > 0) {
        // A failed realloc leaves the old block valid, and m_pData is replaced only after the
        // check, so the exception leaves the array intact.
        void* block = std::realloc(m_pData, size_t(n) * size_t(m_nElementSize));
        if (!block)
            AfxThrowMemoryException();
        m_pData = block;
    } else {
        std::free(m_pData);
        m_pData = nullptr;
    }
    m_nAlloc = n;
}

void CKArrayG::Grow(int n)
{
    if (n > 0) {
        // Grow(100) asks for 100 + 12 + 10 = 122 elements. The sum is 64-bit so that it cannot
        // overflow, and a margin that would reach the limit is dropped in favour of the exact n.
        long long wanted = (long long)n + (n >> 3) + 10;
        if (wanted < GetMaxCount())
            n = int(wanted);
    }
    SetAllocSize(n);
}

bool CKArrayG::EnsureRoom(long long n)
{
    long long needed = (long long)m_nCount + n;
    if (needed <= m_nAlloc)
        return true;
    // The clamped value is at or above GetMaxCount for every element size, so SetAllocSize refuses
    // it instead of seeing a wrapped number.
    Grow(needed > 0x7fffffff ? 0x7fffffff : int(needed));
    return needed <= m_nAlloc;
}

void CKArrayG::SetSize(int n)
{
    if (n < 0)
        RaiseAssert(kSource, __LINE__);
    if (n > m_nAlloc) {
        SetAllocSize(n);
        if (n > m_nAlloc)
            return;  // refused by the fatal report
    }
    if (n > m_nCount)
        ZeroElements(ElementPtr(m_nCount), n - m_nCount);
    else if (n < m_nCount)
        ReleaseElements(ElementPtr(n), m_nCount - n);
    m_nCount = n;
}

void CKArrayG::RemoveAll()
{
    SetSize(0);
    SetAllocSize(0);
}

void CKArrayG::Copy(const CKArrayG& other)
{
    if (&other == this)
        return;
    if (other.m_nElementSize != m_nElementSize)
        RaiseAssert(kSource, __LINE__);
    // The old block is freed first, so the new capacity follows from the source alone: 100
    // elements give 122. An empty source leaves no block at all.
    RemoveAll();
    InsertArrayAt(0, other.m_pData, other.m_nCount);
}

void CKArrayG::InsertArrayAt(int index, const void* source, int n)
{
    if (index < 0 || index > m_nCount || n < 0) {
        ReportBounds(IDS_ARRAY_INSERT_ARRAY_AT, index, n);
        return;
    }
    if (n == 0)
        return;
    SourceGuard guard(*this, source, size_t(n) * size_t(m_nElementSize));
    if (!EnsureRoom(n))
        return;
    // Inserting 2 elements at index 1 of 4 moves three elements from slot 1 to slot 3. The ranges
    // overlap, hence memmove, and the shift could overwrite the source, hence the guard.
    std::memmove(ElementPtr(index + n), ElementPtr(index), size_t(m_nCount - index) * size_t(m_nElementSize));
    MoveElements(ElementPtr(index), guard.Get(), n);
    m_nCount += n;
}

void CKArrayG::InsertAt(int index, const void* element, int n)
{
    if (index < 0 || index > m_nCount || n < 0) {
        ReportBounds(IDS_ARRAY_INSERT_AT, index, n);
        return;
    }
    if (n == 0)
        return;
    SourceGuard guard(*this, element, size_t(m_nElementSize));
    if (!EnsureRoom(n))
        return;
    std::memmove(ElementPtr(index + n), ElementPtr(index), size_t(m_nCount - index) * size_t(m_nElementSize));
    for (int i = 0; i < n; ++i)
        MoveElements(ElementPtr(index + i), guard.Get(), 1);
    m_nCount += n;
}

void CKArrayG::RemoveAt(int index, int n)
{
    // Subtracting n from the count cannot overflow, whereas index + n could for large arguments.
    if (n < 0 || index < 0 || index > m_nCount - n) {
        ReportBounds(IDS_ARRAY_REMOVE_AT, index, n);
        return;
    }
    if (n == 0)
        return;
    ReleaseElements(ElementPtr(index), n);
    // With the count lowered first, m_nCount - index is the number of elements behind the gap:
    // RemoveAt(1, 2) on 5 elements leaves 3 and moves 2 down from slot 3. The capacity stays.
    m_nCount -= n;
    std::memmove(ElementPtr(index), ElementPtr(index + n), size_t(m_nCount - index) * size_t(m_nElementSize));
}

void CKArrayG::Add(const void* element)
{
    SourceGuard guard(*this, element, size_t(m_nElementSize));
    if (m_nCount == m_nAlloc) {
        Grow(m_nCount + 1);
        if (m_nCount == m_nAlloc)
            return;  // refused by the fatal report
    }
    MoveElements(ElementPtr(m_nCount), guard.Get(), 1);
    ++m_nCount;
}

void CKArrayG::Sort(ElementCompare compare)
{
    if (m_nCount < 2)
        return;
    // The slot past the last element is the temporary.
    if (m_nAlloc == m_nCount)
        SetAllocSize(m_nCount + 1);
    // Used only when SetAllocSize was refused and no free slot exists, so sorting still works at
    // the capacity limit.
    std::vector<char> spare;
    void* temp;
    if (m_nAlloc > m_nCount) {
        temp = ElementPtr(m_nCount);
    } else {
        spare.resize(size_t(m_nElementSize));
        temp = spare.data();
    }
    const size_t size = size_t(m_nElementSize);
    for (int i = 1; i < m_nCount; ++i) {
        void* element = ElementPtr(i);
        if (compare(element, ElementPtr(i - 1)) >= 0)
            continue;
        int j = i - 1;
        // Stopping at the first element that is not greater keeps equal ones in order. For 1 3 5 2
        // the last element walks back to j = 1, slots 1 and 2 move up by one, and 2 lands in slot
        // 1.
        while (j > 0 && compare(element, ElementPtr(j - 1)) < 0)
            --j;
        MoveElements(temp, element, 1);
        std::memmove(ElementPtr(j + 1), ElementPtr(j), size_t(i - j) * size);
        MoveElements(ElementPtr(j), temp, 1);
    }
}

void CKArrayG::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Arrays without an element version have no stored form.
        if (m_nElementVersion < 0)
            RaiseAssert(kSource, __LINE__);
        // The sign tells the two forms apart: version 3 with 5 elements is stored as -3, 5, data,
        // while version 0 starts directly with the count.
        if (m_nElementVersion != 0)
            ar << LONG(-m_nElementVersion);
        ar << LONG(m_nCount);
        ar.Write(m_pData, UINT(size_t(m_nCount) * size_t(m_nElementSize)));
        return;
    }

    LONG first = 0;
    ar >> first;
    LONG count = first;
    if (first < 0) {
        ar >> count;
        // Widening before the negation avoids overflow for the smallest LONG. A version mismatch
        // is accepted when the count is 0, as there are no elements to misread.
        int version = int(DWORD(-(long long)first) & 0x7fffffffu);
        if (version != m_nElementVersion && count != 0)
            AfxThrowArchiveException(CArchiveException::badSchema);
    }
    // A damaged count must neither trip the fatal report nor allocate more
    // than the archive can fill.
    if (count < 0 || count >= GetMaxCount())
        ar.ThrowException(CArchiveException::genericException);
    ar.EnsureAvailable(ULONGLONG(count), ULONGLONG(m_nElementSize));
    SetSize(count);
    // The count is below GetMaxCount here, so the byte total stays under 0x7fffffff and the UINT
    // product cannot wrap.
    ar.Read(m_pData, UINT(count) * UINT(m_nElementSize));
}

void CKArrayG::AssertValid() const
{
    if (m_nElementSize <= 0)
        RaiseAssert(kSource, __LINE__);
    if (m_nAlloc < 0 || m_nAlloc >= GetMaxCount())
        RaiseAssert(kSource, __LINE__);
    if (m_nCount < 0 || m_nCount > m_nAlloc)
        RaiseAssert(kSource, __LINE__);
}

int CompareLongs(const void* a, const void* b)
{
    // Comparing instead of subtracting gives the right sign even for values such as -2000000000
    // and 2000000000, whose difference does not fit in 32 bits.
    LONG x = *static_cast<const LONG*>(a);
    LONG y = *static_cast<const LONG*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}
