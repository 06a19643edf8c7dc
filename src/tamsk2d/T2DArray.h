// The framework's growable array, held as a value type by the geometry
// library's point arrays: element storage, count, capacity and grow step.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>


// Elements are moved, copied and cleared as raw bytes, so TYPE must be trivially copyable,
// default-constructible and valid when all its bytes are zero; a type that owns memory, such as
// std::string, would break. The count never exceeds the capacity, and the storage pointer is null
// exactly when the capacity is 0. Element access does not check the index, and pointers or
// references to elements end when the storage is replaced.
template <class TYPE>
class T2DArray {
public:
    T2DArray() = default;
    // The grow step is not copied; the new array starts with 0, the automatic step.
    T2DArray(const T2DArray& other) { Copy(other); }
    T2DArray& operator=(const T2DArray& other)
    {
        if (this != &other)
            Copy(other);
        return *this;
    }
    ~T2DArray() = default;

    int GetSize() const { return m_nSize; }
    int GetCount() const { return m_nSize; }
    bool IsEmpty() const { return m_nSize == 0; }
    // Gives -1 for an empty array.
    int GetUpperBound() const { return m_nSize - 1; }
    int GetCapacity() const { return m_nMaxSize; }

    TYPE* GetData() { return m_pData.get(); }
    const TYPE* GetData() const { return m_pData.get(); }
    TYPE& operator[](int i) { return m_pData[i]; }
    const TYPE& operator[](int i) const { return m_pData[i]; }
    TYPE& ElementAt(int i) { return m_pData[i]; }
    TYPE GetAt(int i) const { return m_pData[i]; }
    void SetAt(int i, const TYPE& v) { m_pData[i] = v; }

    // Grows the storage by the grow step, or, when that is 0, by count / 8
    // clamped to 4..1024, and at least to newSize. New elements are zero.
    // growBy < 0 keeps the current grow step.
    void SetSize(int newSize, int growBy = -1)
    {
        if (growBy >= 0)
            m_nGrowBy = growBy;
        // Zero or a negative size frees the storage but leaves the grow step in force.
        if (newSize <= 0) {
            m_pData.reset();
            m_nSize = m_nMaxSize = 0;
            return;
        }
        if (!m_pData) {
            // The first allocation uses only an explicit step: with step 0, SetSize(3) gives
            // capacity 3; with step 16 it gives 16.
            const int alloc = std::max(newSize, m_nGrowBy);
            m_pData = std::make_unique<TYPE[]>(alloc);
            std::memset(static_cast<void*>(m_pData.get()), 0, sizeof(TYPE) * static_cast<size_t>(alloc));
            m_nMaxSize = alloc;
        } else if (newSize > m_nMaxSize) {
            int grow = m_nGrowBy;
            if (grow == 0)
                grow = std::clamp(m_nSize / 8, 4, 1024);
            const int64_t wanted = static_cast<int64_t>(m_nMaxSize) + grow;
            // The larger of the two wins. With 100 elements, capacity 100 and step 0, the step is
            // 100 / 8 = 12: SetSize(101) gives capacity 112, SetSize(200) gives 200.
            const int newMax = newSize < wanted ? static_cast<int>(wanted) : newSize;
            auto data = std::make_unique<TYPE[]>(newMax);
            std::memset(static_cast<void*>(data.get()), 0, sizeof(TYPE) * static_cast<size_t>(newMax));
            std::memcpy(static_cast<void*>(data.get()), m_pData.get(), sizeof(TYPE) * static_cast<size_t>(m_nSize));
            m_pData = std::move(data);
            m_nMaxSize = newMax;
        } else if (newSize > m_nSize) {
            // Slots past the count can hold old values, since RemoveAt and TruncateTo lower the
            // count without clearing, so they are zeroed before being used again.
            std::memset(static_cast<void*>(m_pData.get() + m_nSize), 0,
                        sizeof(TYPE) * static_cast<size_t>(newSize - m_nSize));
        }
        m_nSize = newSize;
    }

    void RemoveAll() { SetSize(0); }

    void FreeExtra()
    {
        if (m_nSize == m_nMaxSize)
            return;
        if (m_nSize == 0) {
            m_pData.reset();
            m_nMaxSize = 0;
            return;
        }
        // Trims the capacity to the count by moving to a new block, so earlier element pointers
        // end here.
        auto data = std::make_unique<TYPE[]>(m_nSize);
        std::memcpy(static_cast<void*>(data.get()), m_pData.get(), sizeof(TYPE) * static_cast<size_t>(m_nSize));
        m_pData = std::move(data);
        m_nMaxSize = m_nSize;
    }

    int Add(const TYPE& v)
    {
        const int i = m_nSize;
        // v may live in this array: copy it before the storage moves.
        const TYPE copy = v;
        SetSize(i + 1);
        m_pData[i] = copy;
        return i;
    }

    // Appends n elements from src (which may point into this array).
    void AppendData(const TYPE* src, int n)
    {
        if (n <= 0 || src == nullptr)
            return;
        const int old = m_nSize;
        // Growing may replace the block src points into, so its offset is kept and applied to the
        // new block.
        if (src >= m_pData.get() && src < m_pData.get() + m_nSize) {
            const auto offset = src - m_pData.get();
            SetSize(old + n);
            std::memmove(static_cast<void*>(m_pData.get() + old), m_pData.get() + offset, sizeof(TYPE) * static_cast<size_t>(n));
        } else {
            SetSize(old + n);
            std::memcpy(static_cast<void*>(m_pData.get() + old), src, sizeof(TYPE) * static_cast<size_t>(n));
        }
    }

    // Returns the index where the added elements begin: 3 appended to 5 returns 5 and leaves 8.
    int Append(const T2DArray& other)
    {
        const int old = m_nSize;
        AppendData(other.GetData(), other.GetSize());
        return old;
    }

    void Copy(const T2DArray& other)
    {
        if (this == &other)
            return;
        // A large enough block is reused, so the capacity can stay above the copied count; an
        // empty source frees it.
        SetSize(other.m_nSize);
        if (m_nSize > 0)
            std::memcpy(static_cast<void*>(m_pData.get()), other.m_pData.get(), sizeof(TYPE) * static_cast<size_t>(m_nSize));
    }

    void InsertAt(int index, const TYPE& v, int count = 1)
    {
        if (count <= 0 || index < 0)
            return;
        const TYPE copy = v;
        const int old = m_nSize;
        // Inserting past the end leaves a zeroed gap: index 5, count 2 on 3 elements gives 7, with
        // 3 and 4 zero.
        if (index >= old) {
            SetSize(index + count);
        } else {
            SetSize(old + count);
            // Source and target overlap when the tail is longer than the shift, so memmove is
            // needed.
            std::memmove(static_cast<void*>(m_pData.get() + index + count), m_pData.get() + index,
                         sizeof(TYPE) * static_cast<size_t>(old - index));
        }
        for (int i = 0; i < count; ++i)
            m_pData[index + i] = copy;
    }

    void RemoveAt(int index, int count = 1)
    {
        if (index < 0 || count <= 0 || index >= m_nSize)
            return;
        // Cuts the request to what exists: RemoveAt(4, 5) on 6 elements removes 2. The capacity
        // stays as it was until FreeExtra.
        count = std::min(count, m_nSize - index);
        std::memmove(static_cast<void*>(m_pData.get() + index), m_pData.get() + index + count,
                     sizeof(TYPE) * static_cast<size_t>(m_nSize - index - count));
        m_nSize -= count;
    }

protected:
    // Sets the count without touching the storage (count <= capacity).
    void TruncateTo(int n) { m_nSize = std::clamp(n, 0, m_nMaxSize); }

private:
    std::unique_ptr<TYPE[]> m_pData;
    int m_nSize = 0;
    int m_nMaxSize = 0;
    int m_nGrowBy = 0;
};
