// A serialisable array of LONG values (element version 0). New elements are zeroed.
#pragma once

#include "Libraries/Collections/KArray.h"
#include "platform/framework/WinTypes.h"

class CArrayLong : public CKArrayB<LONG> {
    DECLARE_SERIAL(CArrayLong)
public:
    CArrayLong();
    explicit CArrayLong(int count);
    CArrayLong(const CKArrayB<LONG>& other);
    CArrayLong(const CArrayLong& other) : CArrayLong(static_cast<const CKArrayB<LONG>&>(other)) {}
    CArrayLong& operator=(const CKArrayB<LONG>& other)
    {
        Copy(other);
        return *this;
    }
    CArrayLong& operator=(const CArrayLong& other)
    {
        Copy(other);
        return *this;
    }
};
