// Texts of the error reports, array messages and shared-library settings.
#include "Libraries/General/AssertException.h"
#include "platform/resources/ResourceStringTable.h"

namespace {

// The texts with % conversions are printf formats: the order and types of the conversions must
// match the arguments of the code that reports with them.
const StringEntry kStrings[] = {
    {IDS_UNKNOWN, "Unknown"},
    {IDS_ASSERT_AT, "Assertion failed at %s, %d"},
    {IDS_ASSERT, "Assertion failed"},
    {IDS_SHARED_DLL_DIR_VALUE, "Shared32DllDir"},
    {IDS_SHARED_DLL_FOLDER, "TamskDll"},
    {IDS_ARRAY_SET_ALLOC_SIZE, "%s: SetAllocSize %d (%d)"},
    {IDS_ARRAY_INSERT_ARRAY_AT, "%s: InsertArrayAt %d,%d (%d)"},
    {IDS_ARRAY_INSERT_AT, "%s: InsertAt %d,%d (%d)"},
    {IDS_ARRAY_REMOVE_AT, "%s: RemoveAt %d,%d (%d)"},
    {IDS_FRACTION_DIVIDE_BY_ZERO, "CFraction: divide by zero"},
};
// Stays below kStrings, which it takes as its argument.
const ResourceStringRegistration kRegistration(kStrings, "Libraries");

}  // namespace
