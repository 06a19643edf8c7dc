// One application of a plug-in filter to a layer or its mask: the entry (or
// a distort filter by name), rectangle, mask, mode and the stored copy of
// the plug-in's parameters.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "effects/core/AdobePlugin.h"
#include "platform/framework/Object.h"
#include "platform/framework/Rect.h"
#include "platform/framework/String.h"

class CArchive;
class LockedBitmap;

// The distort-filter plug-in's three functions, filled by the program at
// start-up; empty, no distort filter is found.
struct DistortFilterBinding {
    int (*getFirst)(CString* name, int* id) = nullptr;
    int (*getNext)(CString* name, int* id) = nullptr;
    int (*go)(BITMAPINFOHEADER* dib, int id) = nullptr;
};
void SetDistortFilterBinding(const DistortFilterBinding& binding);
const DistortFilterBinding& GetDistortFilterBinding();

class CPluginParams : public CObject {
    DECLARE_SERIAL(CPluginParams)
public:
    enum { nSchema = 10, nVersion = 13 };

    CPluginParams();
    // Copies the record image and the data value; handles are never shared.
    CPluginParams(const CPluginParams& other);
    CPluginParams& operator=(const CPluginParams&) = delete;
    ~CPluginParams() override;

    void Serialize(CArchive& ar) override;

    uint8_t* GetRecordImage() { return m_record; }
    Handle GetParametersHandle() const { return m_parameters; }
    void SetParametersHandle(Handle h) { m_parameters = h; }
    uint32_t GetDataHandle() const { return m_dataHandle; }
    void SetDataHandle(uint32_t value) { m_dataHandle = value; }
    const std::vector<uint8_t>& GetParameterBytes() const { return m_parameterBytes; }
    const std::vector<uint8_t>& GetDataBytes() const { return m_dataBytes; }

private:
    uint8_t m_record[kFilterRecordImageSize];
    uint32_t m_dataHandle = 0;
    // The live handles behind the stored record (the image has no pointers).
    Handle m_parameters = nullptr;
    Handle m_data = nullptr;
    std::vector<uint8_t> m_parameterBytes;
    std::vector<uint8_t> m_dataBytes;
};

class CPluginFilter : public CObject {
    DECLARE_SERIAL(CPluginFilter)
public:
    enum { nSchema = 10, nVersion = 13 };

    CPluginFilter() = default;
    explicit CPluginFilter(CAdobePlugin* entry);
    ~CPluginFilter() override;
    CPluginFilter(const CPluginFilter&) = delete;
    CPluginFilter& operator=(const CPluginFilter& other);

    void SetFilterRect(const CRect& rect) { m_rect = rect; }
    void SetMask(const BYTE* mask) { m_mask = mask; }
    bool SupportsGreyscale() const;
    bool SupportsRGB() const;
    void SetImageMode(int mode);
    void SetBackgroundColour(COLORREF colour);
    void SetName(const CString& name) { m_name = name; }
    void SetRepeat(bool repeat) { m_repeat = repeat ? 1 : 0; }

    // 0 applied; 1 not run; otherwise the plug-in's code (negative errors).
    int Apply(LockedBitmap* surface);
    // The same, with the result handed to `commit` instead of copied back
    // (the surface is untouched until then, so the caller may record it as
    // it takes the result).
    using Commit = std::function<void(LockedBitmap* surface, const BITMAPINFOHEADER* result)>;
    int Apply(LockedBitmap* surface, const Commit& commit);
    int FindDistortFilterId() const;
    void Serialize(CArchive& ar) override;

    static void CopyToDib(const LockedBitmap* surface, BITMAPINFOHEADER* dib);
    static void CopyFromDib(LockedBitmap* surface, const BITMAPINFOHEADER* dib);

    CAdobePlugin* GetEntry() const { return m_entry; }
    const CString& GetCategory() const { return m_category; }
    const CString& GetName() const { return m_name; }
    CPluginParams* GetParams() const { return m_params; }
    void SetParams(CPluginParams* params);

private:
    CAdobePlugin* m_entry = nullptr;
    CString m_category;
    CString m_name;
    int m_repeat = 0;
    CPluginParams* m_params = nullptr;
    CRect m_rect{0, 0, 0, 0};
    const BYTE* m_mask = nullptr;
};
