// Growable arrays of fixed-size plain elements in one malloc block, with a
// growth margin of their own, bounds errors reported through the fatal
// report, a binary archive form with an optional element version and a
// stable in-place insertion sort.
#pragma once

#include "platform/framework/Archive.h"
#include "platform/framework/Object.h"

#include <cstddef>

typedef int (*ElementCompare)(const void* a, const void* b);

class CKArrayG : public CObject {
    DECLARE_DYNAMIC(CKArrayG)
public:
    explicit CKArrayG(int elementSize);
    ~CKArrayG() override;

    CKArrayG(const CKArrayG&) = delete;
    CKArrayG& operator=(const CKArrayG&) = delete;

    int GetSize() const { return m_nCount; }
    int GetCount() const { return m_nCount; }
    int GetAllocSize() const { return m_nAlloc; }
    int GetElementSize() const { return m_nElementSize; }
    int GetElementVersion() const { return m_nElementVersion; }
    void SetElementVersion(int version) { m_nElementVersion = version; }
    void* GetData() const { return m_pData; }
    void* ElementPtr(int index) const { return static_cast<char*>(m_pData) + size_t(index) * size_t(m_nElementSize); }
    // The largest count the block may never reach: 0x7fffffff / element size.
    int GetMaxCount() const { return 0x7fffffff / m_nElementSize; }

    // Exact capacity when growing; new elements go through ZeroElements,
    // removed ones through ReleaseElements. A negative size is an assertion.
    void SetSize(int n);
    // Capacity max(n, count); a capacity at or beyond GetMaxCount is a fatal
    // report and changes nothing.
    void SetAllocSize(int n);
    // Reserves room for n elements with a margin of n/8 + 10.
    void Grow(int n);
    void RemoveAll();
    void Copy(const CKArrayG& other);
    // Inserts n elements copied from source before index (index = count
    // appends). The source may lie inside this array.
    void InsertArrayAt(int index, const void* source, int n);
    // Inserts n copies of one element at index.
    void InsertAt(int index, const void* element, int n = 1);
    void RemoveAt(int index, int n = 1);
    void Add(const void* element);
    // Stable: equal elements keep their order.
    void Sort(ElementCompare compare);

    void Serialize(CArchive& ar) override;
    void AssertValid() const override;

protected:
    // Elements are plain data: the hooks see raw element blocks.
    virtual void ReleaseElements(void* first, int n);
    virtual void MoveElements(void* destination, const void* source, int n);
    virtual void ZeroElements(void* first, int n);

    void* m_pData = nullptr;
    int m_nCount = 0;
    int m_nAlloc = 0;
    int m_nElementSize;
    int m_nElementVersion = -1;

private:
    // Makes room for count + n elements; false when the report was answered
    // with Retry or Ignore and there is still no room.
    bool EnsureRoom(long long n);
    void ReportBounds(UINT format, int index, int n);
};

// -1, 0 or 1 for two 32-bit integers.
int CompareLongs(const void* a, const void* b);

// The typed form: only fixes the element size. T must be plain data.
template <class T>
class CKArrayB : public CKArrayG {
public:
    CKArrayB() : CKArrayG(int(sizeof(T))) {}

    T* GetData() const { return static_cast<T*>(m_pData); }
    // Unchecked, as the index operator of a plain block.
    T& operator[](int index) { return GetData()[index]; }
    const T& operator[](int index) const { return GetData()[index]; }
    T& ElementAt(int index) { return GetData()[index]; }
    T GetAt(int index) const { return GetData()[index]; }
    void SetAt(int index, const T& value) { GetData()[index] = value; }

    void Add(const T& value) { CKArrayG::Add(&value); }
    void InsertAt(int index, const T& value, int n = 1) { CKArrayG::InsertAt(index, &value, n); }
    void InsertArrayAt(int index, const T* source, int n) { CKArrayG::InsertArrayAt(index, source, n); }
    using CKArrayG::Add;
    using CKArrayG::InsertAt;
    using CKArrayG::InsertArrayAt;

    T* begin() { return GetData(); }
    T* end() { return GetData() + m_nCount; }
    const T* begin() const { return GetData(); }
    const T* end() const { return GetData() + m_nCount; }
};
