// A fraction of two signed 32-bit integers (zoom factors and the like).
#pragma once

#include <cstdint>

class TCFraction {
public:
    TCFraction() = default;
    TCFraction(int32_t numerator, int32_t denominator) : m_nNum(numerator), m_nDen(denominator) {}
    TCFraction(const TCFraction&) = default;
    TCFraction& operator=(const TCFraction&) = default;

    void Set(int32_t numerator, int32_t denominator)
    {
        m_nNum = numerator;
        m_nDen = denominator;
    }
    void Set(const TCFraction& other) { *this = other; }
    int32_t GetNumerator() const { return m_nNum; }
    int32_t GetDenominator() const { return m_nDen; }

    // The sign of this - other by value: -1, 0 or 1. Equal values compare
    // equal whatever their terms (1/2 and 2/4). A zero denominator counts as
    // the largest value of its numerator's sign.
    int Compare(const TCFraction& other) const;
    bool operator==(const TCFraction& other) const { return Compare(other) == 0; }
    bool operator!=(const TCFraction& other) const { return Compare(other) != 0; }
    bool operator<(const TCFraction& other) const { return Compare(other) < 0; }
    bool operator>(const TCFraction& other) const { return Compare(other) > 0; }

    // Products are formed in 64 bits, reduced by their common divisor and,
    // when still too large, scaled down until both terms fit in 31 bits.
    TCFraction& operator*=(const TCFraction& other);
    TCFraction& operator/=(const TCFraction& other);

private:
    void SetReduced(int64_t num, int64_t den);

    int32_t m_nNum = 1;
    int32_t m_nDen = 1;
};
