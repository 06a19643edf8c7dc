// A rational number with 64-bit intermediate arithmetic, used for the views'
// zoom factors. Results are reduced and fitted back into 32 bits.
#pragma once

#include <cstdint>

// Euclid's algorithm with the C remainder; the result takes the sign the
// remainders give it (Gcd64(6, -4) is 2, Gcd64(-1, 0) is -1).
int64_t Gcd64(int64_t a, int64_t b);

class CFraction {
public:
    CFraction() = default;
    CFraction(int32_t numerator, int32_t denominator) : m_nNumerator(numerator), m_nDenominator(denominator) {}

    // As given, not reduced.
    void Set(int32_t numerator, int32_t denominator)
    {
        m_nNumerator = numerator;
        m_nDenominator = denominator;
    }
    // Reduced, then both parts shifted right until they fit in 32 bits; a
    // denominator that reaches 0 gives the largest value of the sign.
    void SetFrom64(int64_t numerator, int64_t denominator);
    void Multiply(const CFraction& other);
    // Division by a zero numerator is a fatal report; this stays unchanged.
    void Divide(const CFraction& other);
    // -1, 0 or 1: the sign of this minus other for positive denominators.
    int Compare(const CFraction& other) const;

    int32_t GetNumerator() const { return m_nNumerator; }
    int32_t GetDenominator() const { return m_nDenominator; }

    bool operator==(const CFraction& other) const = default;

    int32_t m_nNumerator = 0;
    int32_t m_nDenominator = 1;
};
