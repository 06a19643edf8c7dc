// CLayer: one layer of a picture. A named, positioned 32-bit bitmap with an
// opacity, a blend mode, four flag bits, an optional 8-bit mask of the same
// size, layer effects with one rendered bitmap each, and a link group.
//
// Invariants: the image, when present, is width x height; the mask, when
// present, has the same size and the same layer-relative coordinates;
// effects and effect layers always have the same count. The drawing
// contexts map document coordinates onto the bitmaps by a translation of
// minus the layer position.
#pragma once

#include <memory>
#include <vector>

#include "platform/framework/Object.h"
#include "platform/framework/Point.h"
#include "platform/framework/Rect.h"
#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"
#include "raster/LockedBitmap.h"

class CArchive;
class CLtGeneral;
class CSelection;
class ImageInsertFilter;
class LockedLTB;
class RasterContext;

// Layers own their effects through this deleter, so that their users need
// no more than a declaration of the effect classes.
struct CEffectDeleter {
    void operator()(ImageInsertFilter* effect) const;
};
using CEffectPtr = std::unique_ptr<ImageInsertFilter, CEffectDeleter>;

class CLayer : public CObject {
    DECLARE_SERIAL(CLayer)
public:
    static constexpr int nSchema = 14;

    // Flag bit numbers (SetFlag, GetFlag).
    static constexpr int kFlagVisible = 0;
    static constexpr int kFlagProtectTransparency = 1;
    static constexpr int kFlagLinked = 2;
    static constexpr int kFlagTransparent = 3;
    static constexpr DWORD kKnownFlags = 0xF;

    // Planes of ReplaceBitmap and GetContentBounds.
    static constexpr int kPlaneImage = 0;
    static constexpr int kPlaneMask = 1;

    // Kinds of CreateMask.
    static constexpr int kMaskRevealAll = 0;
    static constexpr int kMaskHideAll = 1;
    static constexpr int kMaskRevealSelection = 2;
    static constexpr int kMaskHideSelection = 3;

    static constexpr int kNoLinkId = -1;
    static constexpr int kNoId = -1;

    CLayer();
    // A default layer made a deep copy of other (CLayer::Copy).
    CLayer(const CLayer& other);
    CLayer& operator=(const CLayer&) = delete;
    ~CLayer() override;

    // --- Virtual operations, in their fixed order.
    // Makes this layer a deep copy of other: properties, bitmaps, effects and
    // effect layers; the link id and the document id stay; both drawing
    // contexts are dropped.
    virtual void Copy(const CLayer& other);
    // Bytes of image and mask (undo accounting).
    virtual int GetMemorySize() const;
    // With resample: the image (and mask) are resampled to newSize. Without:
    // a canvas change; the old pixels are copied from (srcX, srcY) of the old
    // bitmap to (dstX, dstY) of the new one, an opaque layer's new area takes
    // colour. False when a bitmap cannot be made; the layer is then unchanged.
    virtual bool Resize(CSize newSize, bool resample, int dstX, int dstY, int srcX, int srcY, COLORREF colour);
    // True when the document point lies in the layer rectangle.
    virtual bool HitTest(CPoint point) const;
    // Maps the image through a general transform (nearest pixel).
    virtual void Transform(const CLtGeneral& transform);
    // Keeps only the part inside rect; rect's corner becomes the new origin.
    virtual void CropTo(const CRect& rect);
    virtual bool IsTextLayer() const { return false; }

    void Serialize(CArchive& ar) override;

    // --- Properties.
    const CString& GetName() const { return m_strName; }
    void SetName(const CString& name) { m_strName = name; }
    int GetBlendMode() const { return m_nBlendMode; }
    void SetBlendMode(int mode) { m_nBlendMode = mode; }
    int GetOpacity() const { return m_nOpacity; }
    void SetOpacity(int percent) { m_nOpacity = percent; }
    CPoint GetPosition() const { return CPoint(m_nX, m_nY); }
    int GetX() const { return m_nX; }
    int GetY() const { return m_nY; }
    // Sets the position and re-aims both drawing contexts.
    void SetPosition(CPoint point);
    CSize GetSize() const { return CSize(m_nWidth, m_nHeight); }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

    DWORD GetFlags() const { return m_dwFlags; }
    void SetFlag(int bit, bool on);
    bool GetFlag(int bit) const { return bit >= 0 && bit < 32 && (m_dwFlags >> bit) & 1u; }
    bool IsVisible() const { return GetFlag(kFlagVisible); }
    void SetVisible(bool on) { SetFlag(kFlagVisible, on); }
    bool IsProtectTransparency() const { return GetFlag(kFlagProtectTransparency); }
    bool IsLinked() const { return GetFlag(kFlagLinked); }
    bool IsTransparent() const { return GetFlag(kFlagTransparent); }

    bool IsMaskEnabled() const { return m_bMaskEnabled != 0; }
    void SetMaskEnabled(bool on) { m_bMaskEnabled = on ? 1 : 0; }

    // Link groups. NewLinkId gives the layer the counter's value and
    // advances the counter.
    int GetLinkId() const { return m_nLinkId; }
    void SetLinkId(int id) { m_nLinkId = id; }
    int NewLinkId();
    // The process-wide counter (tests set it).
    static int GetLinkIdCounter();
    static void SetLinkIdCounter(int value);

    // The stable id the document gives the layer when it enters its list;
    // frames and hints name layers by it. Not stored, not copied.
    int GetId() const { return m_nId; }
    void SetId(int id) { m_nId = id; }

    // --- Bitmaps.
    LockedLTB* GetImage() const { return m_pImage.get(); }
    LockedLTB* GetMask() const { return m_pMask.get(); }
    bool HasMask() const { return m_pMask != nullptr; }

    // A new white image, fully transparent or (transparent false) opaque.
    // False, and no image, when it cannot be made.
    bool CreateBitmap(int width, int height, bool transparent);
    // Takes over a 32-bit bitmap; the size comes from it.
    bool AttachBitmap(std::unique_ptr<LockedLTB> bitmap, bool transparent);
    bool LoadFromFile(LPCTSTR path);
    // Pixels of the colour (a palette index when 0x01000000 is set) become
    // transparent, every other pixel opaque.
    void MakeColourTransparent(COLORREF colour);
    // Swaps the image (plane 0) or the mask (plane 1) and returns the old
    // one; any other plane returns null and changes nothing.
    std::unique_ptr<LockedLTB> ReplaceBitmap(std::unique_ptr<LockedLTB> bitmap, int plane);
    // A copy (CloneLayer) with no image and no mask but this layer's size;
    // the bitmaps and drawing contexts of this layer are left alone.
    std::unique_ptr<CLayer> CloneWithoutBitmaps();
    // The plane's drawing context, made on first use; null without a bitmap.
    RasterContext* GetImageContext();
    RasterContext* GetMaskContext();
    void DrawImage(LockedPaintTarget* dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                   int srcHeight);
    void DrawMask(LockedPaintTarget* dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                  int srcHeight);
    // The image pixel under a document point, 0xAABBGGRR; 0 outside.
    uint32_t GetPixel(CPoint point) const;

    // --- Geometry.
    CRect GetRect(bool withEffects = false) const;
    // Content bounds of a plane in document coordinates; empty for a
    // missing plane.
    CRect GetContentBounds(int plane, bool withEffects) const;

    // --- Painting.
    void FillSelection(const CSelection* selection, COLORREF colour, int percent);
    void FillMask(const CSelection* selection, int value);
    void ClearToBackground(int originX, int originY, COLORREF colour);
    void FillChecker(int originX, int originY, COLORREF colour1, COLORREF colour2, int cell);
    // Copies the source image's rectangle at document (sx, sy) to document
    // (x, y) of this layer, clipped to both.
    void CopyRectFrom(int x, int y, int width, int height, const CLayer* source, int sx, int sy);

    // --- Mask.
    bool CreateMask(int kind, const CSelection* selection);
    void DeleteMask();
    void MergeMask();

    // --- Effects.
    int GetEffectCount() const { return int(m_effects.size()); }
    ImageInsertFilter* GetEffect(int index) const;
    CLayer* GetEffectLayer(int index) const;
    // Takes ownership; the new effect layer is transparent, of the effect's
    // extent of the layer rectangle, and empty until RenderEffects.
    void AddEffect(CEffectPtr effect);
    ImageInsertFilter* FindEffect(const CString& name) const;
    // Removes every effect of that name with its effect layer. With destroy
    // the effects are deleted and null returned; else the last removed one
    // is handed back.
    CEffectPtr RemoveEffect(const CString& name, bool destroy);
    void RemoveAllEffects();
    // Renders every effect from the current pixels.
    void RenderEffects();

    // --- Compositing: this layer is the destination; rectangles are in
    // document coordinates. No overlap does nothing.
    void Composite(CLayer* source, bool blend);
    void CompositeThroughSelection(CLayer* source, const CSelection* selection, bool withEffects);
    // transform maps this layer's document coordinates to the source's.
    void CompositeTransformed(CLayer* source, const CLtGeneral& transform);
    void CompositeRegion(int x, int y, CLayer* source, int width, int height, bool blend);
    void CompositeEffect(int index, CLayer* source, bool blend);

protected:
    // Drops both drawing contexts (after a bitmap or position change).
    void DeleteContexts();
    // Sets the size fields without touching the bitmaps (subclasses that
    // rebuild their pixels).
    void SetSizeFields(int width, int height)
    {
        m_nWidth = width;
        m_nHeight = height;
    }

private:
    // Composites with the overlap further limited to limit (document), when
    // given.
    void CompositeLimited(CLayer* source, bool blend, const CRect* limit);
    void CompositeEffectLimited(int index, CLayer* source, bool blend, const CRect* limit);
    void CompositeEffectTransformed(int index, CLayer* source, const CLtGeneral& transform);

    CString m_strName;
    int m_nBlendMode = 0;
    int m_nX = 0;
    int m_nY = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nOpacity = 100;
    DWORD m_dwFlags = 1u << kFlagVisible;
    std::unique_ptr<LockedLTB> m_pImage;
    std::unique_ptr<RasterContext> m_pImageContext;
    int m_bMaskEnabled = 0;
    std::unique_ptr<LockedLTB> m_pMask;
    std::unique_ptr<RasterContext> m_pMaskContext;
    std::vector<CEffectPtr> m_effects;
    std::vector<std::unique_ptr<CLayer>> m_effectLayers;
    int m_nLinkId = kNoLinkId;
    int m_nId = kNoId;
};

// A new layer of the source's own class (a text layer stays a text layer),
// made a copy of it.
std::unique_ptr<CLayer> CloneLayer(const CLayer& source);
