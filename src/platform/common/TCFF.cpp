/*
 * Carries one number in either direction, as the archive's mode decides, always through a LONG so
 * that what is stored does not depend on the C++ type.
 */
#include "platform/common/TCFF.h"

#include "platform/framework/Archive.h"

namespace TCFF {

int SerializeSchema(CArchive& ar, int& schema)
{
    if (ar.IsStoring()) {
        ar << LONG(schema);
    } else {
        LONG stored = 0;
        ar >> stored;
        schema = stored;
    }
    return schema;
}

void SerializeAsBool(CArchive& ar, bool& flag)
{
    if (ar.IsStoring()) {
        ar << LONG(flag ? 1 : 0);
    } else {
        LONG stored = 0;
        ar >> stored;
        flag = stored != 0;
    }
}

void SerializeAsBool(CArchive& ar, BOOL& flag)
{
    // When loading, b's starting value is overwritten; a stored 5 ends as TRUE.
    bool b = flag != 0;
    SerializeAsBool(ar, b);
    flag = b ? TRUE : FALSE;
}

}  // namespace TCFF
