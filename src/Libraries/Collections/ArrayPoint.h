// A serialisable array of CPoint values (element version 0). New elements are left unset.
#pragma once

#include "Libraries/Collections/KArray.h"
#include "platform/framework/Point.h"

class CArrayPoint : public CKArrayB<CPoint> {
    DECLARE_SERIAL(CArrayPoint)
public:
    CArrayPoint();
    explicit CArrayPoint(int count);
    CArrayPoint(const CKArrayB<CPoint>& other);
    CArrayPoint(const CArrayPoint& other) : CArrayPoint(static_cast<const CKArrayB<CPoint>&>(other)) {}
    CArrayPoint& operator=(const CKArrayB<CPoint>& other)
    {
        Copy(other);
        return *this;
    }
    CArrayPoint& operator=(const CArrayPoint& other)
    {
        Copy(other);
        return *this;
    }
protected:
    // New points are left as they are: callers fill them at once.
    void ZeroElements(void* first, int n) override;
};
