/*
 * Registers the serializable test classes with their schema numbers; only CTestVersioned is
 * versionable.
 */
#include "TestObjects.h"

IMPLEMENT_SERIAL(CTestSettingsV1, CObject, 1)
IMPLEMENT_SERIAL(CTestSettingsV2, CTestSettingsV1, 2)
IMPLEMENT_SERIAL(CTestVersioned, CObject, VERSIONABLE_SCHEMA | 2)
IMPLEMENT_SERIAL(CTestFailing, CObject, 1)
