/*
 * Moves single values between variables and an archive, with one function for both directions so
 * that the stored and loaded layouts stay together. The target of the pointer is read when storing
 * and overwritten when loading.
 */
#include "Libraries/Collections/SerializeHelpers.h"

#include "Libraries/General/AssertException.h"

void SerializeInt(CArchive& ar, int* value)
{
    if (ar.IsStoring()) {
        ar << LONG(*value);
    } else {
        LONG v = 0;
        ar >> v;
        *value = v;
    }
}

void SerializeDword(CArchive& ar, DWORD* value)
{
    if (ar.IsStoring())
        ar << *value;
    else
        ar >> *value;
}

void SerializeRect16(CArchive& ar, RECT* rect)
{
    static_assert(sizeof(RECT) == 16);
    if (ar.IsStoring()) {
        ar.Write(rect, sizeof(RECT));
    } else {
        ar.Read(rect, sizeof(RECT));
    }
}

void SerializeByte(CArchive& ar, int* value)
{
    if (ar.IsStoring()) {
        ar << BYTE(*value & 0xFF);
    } else {
        BYTE b = 0;
        ar >> b;
        *value = static_cast<signed char>(b);
    }
}

void SerializeVersionByte(CArchive& ar, int* version)
{
    if (ar.IsStoring()) {
        SerializeByte(ar, version);
        return;
    }
    // Reading the schema resets it; put it back for the caller.
    UINT schema = ar.GetObjectSchema();
    ar.SetObjectSchema(schema);
    int stored;
    bool valid;
    if (schema == 10 || schema == UINT(-1)) {
        SerializeByte(ar, &stored);
        // With a current version of 12, the bytes 10, 11 and 12 pass. Bytes from 0x80 up arrive
        // negative and fail the lower bound.
        valid = stored >= 10 && stored <= *version;
    } else {
        stored = int(schema);
        valid = schema <= 2;
    }
    // *version is assigned only after this check, so a rejected load leaves the caller's value
    // untouched.
    if (!valid)
        AfxThrowArchiveException(CArchiveException::badSchema, LoadResStringShared(IDS_UNKNOWN));
    *version = stored;
}
