/*
 * Keeps the process-wide table of class records and answers questions about them. AFX_CLASSINIT
 * objects put records in and take them out as static objects come and go, and FromName and
 * GetRegisteredClasses read the table under the same mutex. Store writes a record's schema and
 * name; Load reads them back and resolves the name through FromName, so a class must be registered
 * before an archive naming it can be loaded.
 */
#include "platform/framework/Object.h"

#include "platform/framework/Archive.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

struct ClassRegistry {
    std::mutex mutex;
    std::map<std::string, CRuntimeClass*> byName;
};

// Built on first use, so libraries may register from their static
// initialisers in any order.
ClassRegistry& Registry()
{
    static ClassRegistry* registry = new ClassRegistry;  // outlives every library's statics
    return *registry;
}

} // namespace

CRuntimeClass CObject::classCObject = {"CObject", int(sizeof(CObject)), 0xFFFF, nullptr, nullptr};
static const AFX_CLASSINIT _init_CObject(&CObject::classCObject);

CRuntimeClass* CObject::GetThisClass()
{
    return &classCObject;
}

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

void CObject::Serialize(CArchive&)
{
}

bool CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

bool CObject::IsSerializable() const
{
    return GetRuntimeClass()->IsSerializable();
}

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

// Walks from this class towards CObject and compares record addresses, not names. A class counts
// as derived from itself, and a null base gives false.
bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    if (!pBaseClass)
        return false;
    for (const CRuntimeClass* p = this; p; p = p->GetBaseClass())
        if (p == pBaseClass)
            return true;
    return false;
}

void CRuntimeClass::Store(CArchive& ar) const
{
    const size_t nLen = std::strlen(m_lpszClassName);
    ar << WORD(m_wSchema) << WORD(nLen);
    ar.Write(m_lpszClassName, UINT(nLen));
}

CRuntimeClass* CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum)
{
    WORD wSchema = 0;
    WORD nLen = 0;
    ar >> wSchema >> nLen;
    // The schema is handed out before the name is checked, so the caller gets it even when the
    // result is null.
    if (pwSchemaNum)
        *pwSchemaNum = wSchema;
    // The framework keeps class names below 64 characters.
    if (nLen >= 64)
        return nullptr;
    char szClassName[64];
    ar.Read(szClassName, nLen);
    szClassName[nLen] = '\0';
    // A zero byte inside the name would cut it short and let it match another class, so such a
    // record is refused.
    if (std::strlen(szClassName) != nLen)
        return nullptr;
    return FromName(szClassName);
}

CRuntimeClass* CRuntimeClass::FromName(const char* lpszClassName)
{
    if (!lpszClassName)
        return nullptr;
    ClassRegistry& r = Registry();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(lpszClassName);
    return it == r.byName.end() ? nullptr : it->second;
}

std::vector<CRuntimeClass*> CRuntimeClass::GetRegisteredClasses()
{
    ClassRegistry& r = Registry();
    std::lock_guard lock(r.mutex);
    std::vector<CRuntimeClass*> classes;
    for (auto& [name, pClass] : r.byName)
        classes.push_back(pClass);
    return classes;
}

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass) : m_pClass(pNewClass)
{
    ClassRegistry& r = Registry();
    std::lock_guard lock(r.mutex);
    // The first registration of a name wins; a later duplicate is ignored.
    r.byName.emplace(pNewClass->m_lpszClassName, pNewClass);
}

AFX_CLASSINIT::~AFX_CLASSINIT()
{
    // A library being unloaded takes its classes with it.
    ClassRegistry& r = Registry();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(m_pClass->m_lpszClassName);
    // A duplicate that lost at registration finds another record under its name and must leave
    // that one in place.
    if (it != r.byName.end() && it->second == m_pClass)
        r.byName.erase(it);
}
