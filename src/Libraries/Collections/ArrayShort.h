// A serialisable array of SHORT values (element version 0). New elements are zeroed.
#pragma once

#include "Libraries/Collections/KArray.h"
#include "platform/framework/WinTypes.h"

// Both kinds of assignment go through Copy, which replaces the old contents and does nothing when
// source and target are the same array. The copy constructor delegates, so each kind of source is
// loaded by one constructor.
class CArrayShort : public CKArrayB<SHORT> {
    DECLARE_SERIAL(CArrayShort)
public:
    CArrayShort();
    explicit CArrayShort(int count);
    CArrayShort(const CKArrayB<SHORT>& other);
    CArrayShort(const CArrayShort& other) : CArrayShort(static_cast<const CKArrayB<SHORT>&>(other)) {}
    CArrayShort& operator=(const CKArrayB<SHORT>& other)
    {
        Copy(other);
        return *this;
    }
    CArrayShort& operator=(const CArrayShort& other)
    {
        Copy(other);
        return *this;
    }
};
