#include "document/Layer.h"

#include "raster/LockedLTB.h"
#include "raster/RasterContext.h"

IMPLEMENT_SERIAL(CLayer, CObject, VERSIONABLE_SCHEMA | CLayer::nSchema)

namespace {
int g_linkIdCounter = 0;
}

void CEffectDeleter::operator()(ImageInsertFilter*) const {}

CLayer::CLayer() = default;

CLayer::CLayer(const CLayer& other) : CObject()
{
    Copy(other);
}

CLayer::~CLayer() = default;

void CLayer::Copy(const CLayer&) {}
int CLayer::GetMemorySize() const { return 0; }
bool CLayer::Resize(CSize, bool, int, int, int, int, COLORREF) { return false; }
bool CLayer::HitTest(CPoint point) const { return GetRect(false).PtInRect(point); }
void CLayer::Transform(const CLtGeneral&) {}
void CLayer::CropTo(const CRect&) {}
void CLayer::Serialize(CArchive&) {}
void CLayer::SetPosition(CPoint point) { m_nX = point.x; m_nY = point.y; }
void CLayer::SetFlag(int bit, bool on)
{
    if (bit < 0 || bit > 31)
        return;
    if (on)
        m_dwFlags |= 1u << bit;
    else
        m_dwFlags &= ~(1u << bit);
}
int CLayer::NewLinkId() { m_nLinkId = g_linkIdCounter++; return m_nLinkId; }
int CLayer::GetLinkIdCounter() { return g_linkIdCounter; }
void CLayer::SetLinkIdCounter(int value) { g_linkIdCounter = value; }
bool CLayer::CreateBitmap(int, int, bool) { return false; }
bool CLayer::AttachBitmap(std::unique_ptr<LockedLTB>, bool) { return false; }
bool CLayer::LoadFromFile(LPCTSTR) { return false; }
void CLayer::MakeColourTransparent(COLORREF) {}
std::unique_ptr<LockedLTB> CLayer::ReplaceBitmap(std::unique_ptr<LockedLTB>, int) { return nullptr; }
RasterContext* CLayer::GetImageContext() { return nullptr; }
RasterContext* CLayer::GetMaskContext() { return nullptr; }
void CLayer::DrawImage(LockedPaintTarget*, int, int, int, int, int, int, int, int) {}
void CLayer::DrawMask(LockedPaintTarget*, int, int, int, int, int, int, int, int) {}
uint32_t CLayer::GetPixel(CPoint) const { return 0; }
CRect CLayer::GetRect(bool) const { return CRect(m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight); }
CRect CLayer::GetContentBounds(int, bool) const { return CRect(); }
void CLayer::FillSelection(const CSelection*, COLORREF, int) {}
void CLayer::FillMask(const CSelection*, int) {}
void CLayer::ClearToBackground(int, int, COLORREF) {}
void CLayer::FillChecker(int, int, COLORREF, COLORREF, int) {}
void CLayer::CopyRectFrom(int, int, int, int, const CLayer*, int, int) {}
bool CLayer::CreateMask(int, const CSelection*) { return false; }
void CLayer::DeleteMask() {}
void CLayer::MergeMask() {}
ImageInsertFilter* CLayer::GetEffect(int) const { return nullptr; }
CLayer* CLayer::GetEffectLayer(int) const { return nullptr; }
void CLayer::AddEffect(CEffectPtr) {}
ImageInsertFilter* CLayer::FindEffect(const CString&) const { return nullptr; }
CEffectPtr CLayer::RemoveEffect(const CString&, bool) { return nullptr; }
void CLayer::RemoveAllEffects() {}
void CLayer::RenderEffects() {}
void CLayer::Composite(CLayer*, bool) {}
void CLayer::CompositeThroughSelection(CLayer*, const CSelection*, bool) {}
void CLayer::CompositeTransformed(CLayer*, const CLtGeneral&) {}
void CLayer::CompositeRegion(int, int, CLayer*, int, int, bool) {}
void CLayer::CompositeEffect(int, CLayer*, bool) {}
void CLayer::DeleteContexts() {}

std::unique_ptr<CLayer> CloneLayer(const CLayer& source)
{
    std::unique_ptr<CObject> object(source.GetRuntimeClass()->CreateObject());
    std::unique_ptr<CLayer> layer(dynamic_cast<CLayer*>(object.get()));
    if (!layer)
        return nullptr;
    object.release();
    layer->Copy(source);
    return layer;
}
