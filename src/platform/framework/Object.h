// CObject and its run-time class records: class names, schemas, creation by
// name for loading, and kind tests. Every library registers its classes with
// static objects; the framework is one shared library, so there is one class
// registry per process.
#pragma once

#include "platform/framework/WinTypes.h"

#include <concepts>
#include <vector>

class CArchive;
class CObject;

// Marks a schema whose older versions the class reads itself; the loaded
// schema is then handed over through CArchive::GetObjectSchema.
#define VERSIONABLE_SCHEMA (0x80000000u)

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;                      // 0xFFFF: not serializable
    CObject* (*m_pfnCreateObject)();     // null: not creatable
    CRuntimeClass* (*m_pfnGetBaseClass)(); // null only for CObject

    CObject* CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
    CRuntimeClass* GetBaseClass() const { return m_pfnGetBaseClass ? m_pfnGetBaseClass() : nullptr; }
    bool IsSerializable() const { return m_wSchema != 0xFFFF; }

    // Class record in an archive: WORD schema, WORD name length, name bytes.
    void Store(CArchive& ar) const;
    // Reads a class record; null when the name is unknown or too long.
    static CRuntimeClass* Load(CArchive& ar, UINT* pwSchemaNum);

    // Registered class by name; null when none.
    static CRuntimeClass* FromName(const char* lpszClassName);
    // Every registered class (for diagnostics and tests).
    static std::vector<CRuntimeClass*> GetRegisteredClasses();
};

// Registers a class for the lifetime of the library that defines it.
struct AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
    ~AFX_CLASSINIT();
    AFX_CLASSINIT(const AFX_CLASSINIT&) = delete;
    AFX_CLASSINIT& operator=(const AFX_CLASSINIT&) = delete;
    CRuntimeClass* m_pClass;
};

class CObject {
public:
    virtual ~CObject() = default;

    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual void Serialize(CArchive& ar);
    // Debug consistency check; never used for input checks.
    virtual void AssertValid() const {}

    bool IsKindOf(const CRuntimeClass* pClass) const;
    bool IsSerializable() const;

    static CRuntimeClass classCObject;
    static CRuntimeClass* GetThisClass();

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

#define DECLARE_DYNAMIC(class_name)                        \
public:                                                    \
    static CRuntimeClass class##class_name;                \
    static CRuntimeClass* GetThisClass();                  \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                        \
    CRuntimeClass class_name::class##class_name = {#class_name, int(sizeof(class class_name)),      \
                                                   UINT(wSchema), pfnNew,                          \
                                                   &base_class_name::GetThisClass};                 \
    CRuntimeClass* class_name::GetThisClass() { return &class_name::class##class_name; }            \
    CRuntimeClass* class_name::GetRuntimeClass() const { return &class_name::class##class_name; }   \
    static const AFX_CLASSINIT _init_##class_name(&class_name::class##class_name);

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                   \
    CObject* class_name::CreateObject() { return new class_name; }         \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)             \
    CObject* class_name::CreateObject() { return new class_name; }         \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject)

// Checked downcast: null when the object is not of the class.
template <class T>
    requires std::derived_from<T, CObject>
T* DYNAMIC_DOWNCAST_T(CObject* pObject)
{
    return (pObject && pObject->IsKindOf(T::GetThisClass())) ? static_cast<T*>(pObject) : nullptr;
}
#define DYNAMIC_DOWNCAST(class_name, object) DYNAMIC_DOWNCAST_T<class_name>(object)
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))
