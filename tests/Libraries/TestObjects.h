// Small serializable objects for the object-form tests.
#pragma once

#include <stdexcept>

#include "platform/framework/Archive.h"
#include "platform/framework/Object.h"

// Schema 1: one 32-bit number.
class CTestSettingsV1 : public CObject {
    DECLARE_SERIAL(CTestSettingsV1)
public:
    int m_nValue = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_nValue;
        else
            ar >> m_nValue;
    }
};

// The same class after its schema became 2, not versionable.
class CTestSettingsV2 : public CTestSettingsV1 {
    DECLARE_SERIAL(CTestSettingsV2)
};

// Schema 2, versionable: reads schema 1 too.
class CTestVersioned : public CObject {
    DECLARE_SERIAL(CTestVersioned)
public:
    int m_nValue = 0;
    int m_nExtra = -1;
    UINT m_nLoadedSchema = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << m_nValue << m_nExtra;
        } else {
            m_nLoadedSchema = ar.GetObjectSchema();
            ar >> m_nValue;
            if (m_nLoadedSchema >= 2)
                ar >> m_nExtra;
        }
    }
};

// Fails half way through storing.
class CTestFailing : public CObject {
    DECLARE_SERIAL(CTestFailing)
public:
    void Serialize(CArchive& ar) override
    {
        ar << 1;
        AfxThrowArchiveException(CArchiveException::genericException);
    }
};
