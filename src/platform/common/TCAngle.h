// An angle in hundredths of a degree. The value is kept exactly as given
// (36000, negative angles), since callers test for full turns by value.
#pragma once

class CArchive;

class TCAngle {
public:
    TCAngle() = default;
    TCAngle(int hundredths) : m_nAngle(hundredths) {}
    TCAngle(const TCAngle&) = default;
    virtual ~TCAngle() = default;

    TCAngle& operator=(const TCAngle&) = default;
    bool operator==(const TCAngle& other) const { return m_nAngle == other.m_nAngle; }
    bool operator!=(const TCAngle& other) const { return m_nAngle != other.m_nAngle; }
    TCAngle operator+(const TCAngle& other) const { return TCAngle(m_nAngle + other.m_nAngle); }
    TCAngle operator-(const TCAngle& other) const { return TCAngle(m_nAngle - other.m_nAngle); }
    TCAngle& operator+=(const TCAngle& other)
    {
        m_nAngle += other.m_nAngle;
        return *this;
    }

    void Set(int hundredths) { m_nAngle = hundredths; }
    int Get() const { return m_nAngle; }
    operator int() const { return m_nAngle; }

    // Rounds to the nearest hundredth, halves away from zero.
    void SetFromRadians(double radians);
    double GetAsRadians() const;
    // Exact at every multiple of 90 degrees, and symmetric around them.
    double Sin() const;
    double Cos() const;

    // Stored as one 32-bit integer.
    virtual void Serialize(CArchive& ar);

private:
    int m_nAngle = 0;
};
