// CArray: the framework's growable array template, with its member names,
// its growth rule (a grow-by set by SetSize, otherwise count/8 clamped to
// 4..1024) and its archive form (WriteCount, then the elements).
// Out-of-range indexes raise CInvalidArgException.
#pragma once

#include "platform/framework/Archive.h"
#include "platform/framework/Exception.h"
#include "platform/framework/Object.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace framework_detail {

// Const and non-const pointees both count. std::is_base_of_v needs the pointed-to class to be
// complete, so a forward declaration of it is not enough where such an array is serialized.
template <class T>
constexpr bool IsObjectPointer = std::is_pointer_v<T> &&
                                 std::is_base_of_v<CObject, std::remove_cv_t<std::remove_pointer_t<T>>>;

// Fewest bytes one stored element takes, to check counts before sizing.
template <class T>
constexpr ULONGLONG MinStoredSize()
{
    if constexpr (IsObjectPointer<T>)
        return 2;  // at least a tag word
    else if constexpr (std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>)
        return sizeof(T);
    else
        return 1;
}

} // namespace framework_detail

// Stores or loads nCount elements. Plain data goes as raw little-endian
// bytes (the framework's default); CObject pointers as objects; other types
// through their archive operators.
template <class TYPE>
void SerializeElements(CArchive& ar, TYPE* pElements, INT_PTR nCount)
{
    // This also covers the null pointer GetData returns for an empty array.
    if (nCount <= 0)
        return;
    // The order of the branches matters: pointers are trivially copyable too, so testing for plain
    // data first would write raw addresses to the archive.
    if constexpr (framework_detail::IsObjectPointer<TYPE>) {
        for (INT_PTR i = 0; i < nCount; ++i) {
            if (ar.IsStoring())
                ar << static_cast<const CObject*>(pElements[i]);
            else
                ar >> pElements[i];
        }
    } else if constexpr (std::is_pointer_v<TYPE>) {
        // Reached only with a count above zero, because of the early return.
        AfxThrowNotSupportedException();  // pointer values have no stored form
    } else if constexpr (std::is_trivially_copyable_v<TYPE>) {
        // Read and Write take a UINT length, so large blocks go in steps of at most 0x40000000
        // bytes. For 0xA0000000 bytes the loop makes two full steps and a last one of 0x20000000.
        const ULONGLONG nBytes = ULONGLONG(nCount) * sizeof(TYPE);
        BYTE* p = reinterpret_cast<BYTE*>(pElements);
        for (ULONGLONG done = 0; done < nBytes;) {
            const UINT chunk = UINT(std::min<ULONGLONG>(nBytes - done, 0x40000000u));
            if (ar.IsStoring())
                ar.Write(p + done, chunk);
            else
                ar.Read(p + done, chunk);
            done += chunk;
        }
    } else {
        for (INT_PTR i = 0; i < nCount; ++i) {
            if (ar.IsStoring())
                ar << pElements[i];
            else
                ar >> pElements[i];
        }
    }
}

// Elements live in a std::vector and are held by value. An array of object pointers does not own
// the objects: removing an element or destroying the array deletes none of them.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;
    CArray(const CArray&) = default;
    CArray& operator=(const CArray&) = default;
    ~CArray() override = default;

    INT_PTR GetSize() const { return INT_PTR(m_data.size()); }
    INT_PTR GetCount() const { return INT_PTR(m_data.size()); }
    bool IsEmpty() const { return m_data.empty(); }
    INT_PTR GetUpperBound() const { return INT_PTR(m_data.size()) - 1; }

    // New elements are value-initialised (plain data becomes zero).
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1)
    {
        if (nNewSize < 0)
            AfxThrowInvalidArgException();
        // A negative value keeps the step set earlier; 0 is stored and makes Reserve compute the
        // step from the size.
        if (nGrowBy >= 0)
            m_nGrowBy = nGrowBy;
        // Reserving first makes the capacity follow the growth rule here instead of the vector's
        // own. Shrinking keeps the capacity until FreeExtra or RemoveAll.
        Reserve(size_t(nNewSize));
        m_data.resize(size_t(nNewSize));
    }
    void FreeExtra() { m_data.shrink_to_fit(); }
    void RemoveAll() { m_data.clear(); m_data.shrink_to_fit(); }

    const TYPE& GetAt(INT_PTR nIndex) const { return m_data[Checked(nIndex)]; }
    TYPE& GetAt(INT_PTR nIndex) { return m_data[Checked(nIndex)]; }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_data[Checked(nIndex)] = newElement; }
    const TYPE& ElementAt(INT_PTR nIndex) const { return m_data[Checked(nIndex)]; }
    TYPE& ElementAt(INT_PTR nIndex) { return m_data[Checked(nIndex)]; }
    const TYPE& operator[](INT_PTR nIndex) const { return m_data[Checked(nIndex)]; }
    TYPE& operator[](INT_PTR nIndex) { return m_data[Checked(nIndex)]; }
    // The pointer is valid only until a call that reallocates, such as Add or SetSize.
    const TYPE* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
    TYPE* GetData() { return m_data.empty() ? nullptr : m_data.data(); }

    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement)
    {
        if (nIndex < 0)
            AfxThrowInvalidArgException();
        TYPE copy(newElement);  // the argument may live in this array
        // Writing index 5 of a 3-element array resizes it to 6; elements 3 and 4 are
        // value-initialised.
        if (size_t(nIndex) >= m_data.size())
            SetSize(nIndex + 1);
        m_data[size_t(nIndex)] = std::move(copy);
    }
    INT_PTR Add(ARG_TYPE newElement)
    {
        // Reserve may reallocate, which would leave a reference into this array dangling, as in
        // a.Add(a[0]).
        TYPE copy(newElement);
        Reserve(m_data.size() + 1);
        m_data.push_back(std::move(copy));
        return GetUpperBound();
    }
    // Returns the index of the first appended element.
    INT_PTR Append(const CArray& src)
    {
        const INT_PTR nOldSize = GetSize();
        // The copy makes appending an array to itself work: three elements become six and 3 is
        // returned.
        std::vector<TYPE> copy(src.m_data);
        Reserve(m_data.size() + copy.size());
        m_data.insert(m_data.end(), copy.begin(), copy.end());
        return nOldSize;
    }
    void Copy(const CArray& src)
    {
        // Only the elements are copied; this array keeps its own grow-by step, unlike with
        // operator=.
        if (&src != this)
            m_data = src.m_data;
    }

    // Inserting past the end grows the array first, as the framework does.
    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1)
    {
        if (nIndex < 0 || nCount < 0)
            AfxThrowInvalidArgException();
        if (nCount == 0)
            return;
        TYPE copy(newElement);
        // With 3 elements, inserting one at index 5 first resizes to 5, then inserts, giving 6.
        if (size_t(nIndex) > m_data.size())
            SetSize(nIndex);
        Reserve(m_data.size() + size_t(nCount));
        m_data.insert(m_data.begin() + nIndex, size_t(nCount), copy);
    }
    void InsertAt(INT_PTR nStartIndex, const CArray* pNewArray)
    {
        if (nStartIndex < 0 || !pNewArray)
            AfxThrowInvalidArgException();
        std::vector<TYPE> copy(pNewArray->m_data);
        if (size_t(nStartIndex) > m_data.size())
            SetSize(nStartIndex);
        Reserve(m_data.size() + copy.size());
        m_data.insert(m_data.begin() + nStartIndex, copy.begin(), copy.end());
    }
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1)
    {
        // Subtracting nCount from the size avoids the overflow that nIndex + nCount could have.
        // With 5 elements, index 3 and count 2 pass (3 > 3 is false), while count 3 throws (3 >
        // 2).
        if (nIndex < 0 || nCount < 0 || nIndex > GetSize() - nCount)
            AfxThrowInvalidArgException();
        m_data.erase(m_data.begin() + nIndex, m_data.begin() + nIndex + nCount);
    }

    void Serialize(CArchive& ar) override
    {
        CObject::Serialize(ar);
        if (ar.IsStoring()) {
            ar.WriteCount(DWORD_PTR(m_data.size()));
        } else {
            const DWORD_PTR nCount = ar.ReadCount();
            // This must come before SetSize, so that a corrupt count cannot cause a huge
            // allocation. A count of 1000 doubles needs 8000 bytes left in the archive, otherwise
            // endOfFile is thrown and the array keeps its old contents.
            ar.EnsureAvailable(nCount, framework_detail::MinStoredSize<TYPE>());
            SetSize(INT_PTR(nCount));
        }
        SerializeElements<TYPE>(ar, GetData(), GetSize());
    }

    // Iteration bypasses Checked, and growing the array during a loop can invalidate the
    // iterators.
    auto begin() { return m_data.begin(); }
    auto end() { return m_data.end(); }
    auto begin() const { return m_data.begin(); }
    auto end() const { return m_data.end(); }

protected:
    size_t Checked(INT_PTR nIndex) const
    {
        if (nIndex < 0 || size_t(nIndex) >= m_data.size())
            AfxThrowInvalidArgException();
        return size_t(nIndex);
    }
    void Reserve(size_t nNewSize)
    {
        if (nNewSize <= m_data.capacity())
            return;
        // With 100 elements and a full capacity of 100, Add asks for 101; 100 / 8 gives a step of
        // 12, so 112 are reserved. Ten elements give 1, raised to 4. A request beyond the step
        // wins: SetSize(500) reserves 500.
        size_t nGrowBy = m_nGrowBy > 0 ? size_t(m_nGrowBy) : std::clamp<size_t>(m_data.size() / 8, 4, 1024);
        m_data.reserve(std::max(nNewSize, m_data.capacity() + nGrowBy));
    }

    std::vector<TYPE> m_data;
    // Zero or less selects the computed step.
    INT_PTR m_nGrowBy = -1;
};
