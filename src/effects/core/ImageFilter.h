// ImageFilter: the base of every built-in image effect. An effect holds its
// parameters, knows its display name and help context, and runs over a
// rectangle of the current layer of a document, either as a preview (a new
// layer for display) or for real (the document's layer is changed).
//
// The effect does not own the document, the layer or its owner dialog.
#pragma once

#include <memory>

#include "platform/framework/Object.h"
#include "platform/framework/Point.h"
#include "platform/framework/Rect.h"
#include "platform/framework/String.h"

class CCrestollDoc;
class CLayer;
class LockedBitmap;
class CDC;
class CImagePreviewWnd;
class CSelection;
struct CFrameEntry;

// The value t percent of the way from start to end: start + (end - start) *
// t / 100 with the step truncated toward zero. Worked exactly in integers
// (t is split into an integer mantissa and a power of two), so t = 100 gives
// end and no in-between frame is nudged by single-precision rounding.
int InterpolateValue(int start, int end, float t);
// The same for a fractional parameter, worked in double precision so that
// t = 100 gives end exactly.
float InterpolateValue(float start, float end, float t);

// What an effect asks of the parameter dialog that owns it. The filter
// dialog implements it; effects driven without a dialog have none.
class ImageFilterOwner {
public:
    // State of the dialog's "apply" check (layer effects).
    virtual bool GetApplyEffect() const = 0;
    // The filter name used as the undo step's name.
    virtual CString GetFilterName() const = 0;
    // Where the image's top-left corner lies in the host's preview window,
    // and the preview's zoom.
    virtual void GetPreviewOrigin(CPoint& origin, float& zoom) const = 0;
    // Redraws the preview window at once (overlay handles moved).
    virtual void RedrawPreview() = 0;
    // Asks the host to run the preview again (parameters changed).
    virtual void RequestPreview() = 0;
    virtual void CapturePreviewMouse(CImagePreviewWnd* window) = 0;
    virtual void ReleasePreviewMouse() = 0;

protected:
    ~ImageFilterOwner() = default;
};

// Shows the wait cursor while an effect runs (when there is a GUI
// application); scoped, so every way out restores the cursor.
class ImageFilterWaitCursor {
public:
    ImageFilterWaitCursor();
    ~ImageFilterWaitCursor();
    ImageFilterWaitCursor(const ImageFilterWaitCursor&) = delete;
    ImageFilterWaitCursor& operator=(const ImageFilterWaitCursor&) = delete;

private:
    bool m_bShown = false;
};

class ImageFilter : public CObject {
    DECLARE_SERIAL(ImageFilter)
public:
    // Sent by an effect to its dialog when what the dialog shows of it
    // changed under the mouse (a light selected or moved, the flare's
    // centre dragged, the red-eye masks).
    static constexpr unsigned kOwnerUpdate = 32924;

    ImageFilter();
    ~ImageFilter() override;

    // --- Virtual operations, in their fixed order.

    // A new effect with the same parameters; null when the effect cannot be
    // cloned.
    std::unique_ptr<ImageFilter> Clone() const { return std::unique_ptr<ImageFilter>(CloneFilter()); }
    // A new effect whose parameters lie t percent (0 to 100) of the way from
    // this effect's to end's, with this effect's target, current-layer-only
    // flag and owner; null when the effect cannot be interpolated.
    virtual std::unique_ptr<ImageFilter> Interpolate(const ImageFilter* end, float t) const;
    virtual CString GetName() const;
    // True when the host records a pixel difference around the committing
    // apply.
    virtual bool NeedsUndoDiff() const;
    // True when an in-between animation frame needs a newly processed layer.
    virtual bool ModifiesPixels() const;
    virtual bool IsLivePreview() const;
    // Runs the effect over the rectangle (source-layer pixels) and returns
    // the new layer. Preview: the composite to display. Commit: the layer
    // now in the document (owned by the document; the returned object is a
    // separate copy owned by the caller).
    virtual std::unique_ptr<CLayer> Apply(int left, int top, int right, int bottom, bool commit);
    // The effect proper, in place on a 32-bit bitmap (B, G, R, A) or an
    // 8-bit mask, over the rectangle (clipped to the bitmap).
    virtual void Process(int left, int top, int right, int bottom, LockedBitmap* bitmap);
    // Writes the effect's result into an animation frame's layer entry.
    virtual void ApplyToFrameEntry(CFrameEntry* entry) const;
    virtual void ReadFromFrameEntry(const CFrameEntry* entry);
    // Handles over the preview; origin is the image's top-left corner in
    // the preview window.
    virtual void DrawOverlay(CDC* dc, int originX, int originY, float zoom);
    // 1 when the effect consumed the event (the preview then does not pan).
    virtual int OnPreviewMouseDown(CImagePreviewWnd* window, int x, int y, int originX, int originY, float zoom);
    virtual int OnPreviewMouseUp(CImagePreviewWnd* window, int x, int y, int originX, int originY, float zoom);
    virtual int OnPreviewMouseMove(CImagePreviewWnd* window, int x, int y, int originX, int originY, float zoom);

    // --- Non-virtual operations.

    void SetTarget(CCrestollDoc* document, CLayer* layer);
    void SetOwnerDialog(ImageFilterOwner* owner) { m_pOwner = owner; }
    ImageFilterOwner* GetOwnerDialog() const { return m_pOwner; }
    void SetCurrentLayerOnly(bool currentOnly) { m_bCurrentLayerOnly = currentOnly; }
    bool GetCurrentLayerOnly() const { return m_bCurrentLayerOnly; }
    CCrestollDoc* GetDocument() const { return m_pDocument; }
    CLayer* GetSourceLayer() const { return m_pSourceLayer; }
    int GetHelpContext() const { return m_nHelpContext; }
    // Same as ApplyToFrameEntry.
    void WriteFrameEntry(CFrameEntry* entry) const { ApplyToFrameEntry(entry); }

    // A canvas-sized transparent layer over a white and 0xCCCCCC checkerboard
    // of 8-pixel cells with the visible layers (or only the current layer,
    // without its effects) composited onto it.
    std::unique_ptr<CLayer> CompositeVisibleLayers() const;
    // The same, with `layer` standing in for the document's layer at index
    // and always shown; moved to (x, y) unless either is -1, and given the
    // opacity percent unless it is -1.
    std::unique_ptr<CLayer> CompositeForPreview(int index, CLayer* layer, int x, int y, int opacity) const;

    // Progress in the status bar through the document's progress service:
    // "Generating <name>" over 0..range.
    void ShowProgress(int range) const;
    static void SetProgress(int value);
    static void ProgressCallback(int value) { SetProgress(value); }
    static void EndProgress();

    // Preview window <-> source layer coordinates, in place.
    void WindowToImage(CPoint& point) const;
    void ImageToWindow(CPoint& point) const;

protected:
    // Runs Process over the rectangle cut to the bitmap, with the bitmap's
    // clip set to the whole bitmap; an empty cut does nothing.
    void ProcessClipped(int left, int top, int right, int bottom, LockedBitmap* bitmap);
    // In mask-editing mode: unselected mask bytes of work keep before's
    // values, partly selected ones are weighted by the coverage.
    static void MixMaskThroughSelection(CLayer* work, const CLayer* before, const CSelection* selection);
    // The image's bytes of work mixed once with before's by the coverage m:
    // before x (255 - m) / 255 + processed x m / 255, rounded, alpha alike.
    static void MixImageThroughSelection(CLayer* work, const CLayer* before, const CSelection* selection);
    // Slot behind Clone: a new effect owned by the caller, or null.
    virtual ImageFilter* CloneFilter() const;
    // Copies the target, owner and current-layer-only flag to another
    // effect (clones and interpolations carry them).
    void CopyTargetTo(ImageFilter& other) const;
    // Sets the display name from the string table.
    void SetNameFromString(unsigned id);

    CString m_strName;
    CCrestollDoc* m_pDocument = nullptr;
    bool m_bCurrentLayerOnly = false;
    CLayer* m_pSourceLayer = nullptr;
    ImageFilterOwner* m_pOwner = nullptr;
    bool m_bLive = false;
    int m_nHelpContext = 0;
};
