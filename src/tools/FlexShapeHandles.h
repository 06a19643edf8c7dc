// The parametric shape a tool lays out before it uses it (the Shape tool
// paints it, the shape selection selects it): the shape, the image
// rectangle it fills, the view it was drawn in, and its up to four handles.
// Each handle slides along a track 7 pixels outside one side of the shape's
// box, its place along the track that of its parameter's value in the
// parameter's range.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/framework/Rect.h"
#include "raster/PolygonRasterizer.h"
#include "tamsk2d/T2DOutline.h"

class CCrestollDoc;
class CDC;
class CString;
class QCursor;
class CSelection;
class CView;
class T2DFlexShape;
class T2DPolyPolygon;

namespace FlexShapeHandles {

constexpr int kTrackOffset = 7;
constexpr int kHitSize = 9;
constexpr int kKnobSize = 7;

// The image rectangle in the view's client pixels, normalised; the
// rectangle itself without the view.
CRect ClientRect(CView* view, const CRect& imageRect);
// Handle i's track ends, in client pixels, for the client box.
void Track(const CRect& client, int i, CPoint& a, CPoint& b);
// Handle i's point on its track; the track's start without a shape or when
// its parameter's bounds are equal.
CPoint Point(const CRect& client, const T2DFlexShape* shape, int i);
// The first of `count` handles whose 9 x 9 square holds the point, or -1.
int Hit(const CRect& client, const T2DFlexShape* shape, int count, CPoint point);
// A poly-polygon's points and counts as the raster engine takes them.
void OutlineArrays(const T2DPolyPolygon* poly, std::vector<RasterPoint>& points, std::vector<int32_t>& counts);
// The outline's poly-polygons as one selection each, combined in turn.
void CombineOutline(CSelection* target, const T2DOutline& outline, int code, bool antiAlias, int divisor, int width,
                    int height);

}  // namespace FlexShapeHandles

class CFlexShapeHandles {
public:
    // The tool's drag modes for the shape's parts.
    struct Modes {
        int newShape, overHandle, dragHandle, overShape, moveShape;
        // Whether the status text names the shape while the mouse rests on it.
        bool textOverShape;
    };

    explicit CFlexShapeHandles(const Modes& modes);
    ~CFlexShapeHandles();

    const T2DFlexShape* GetShape() const { return m_pShape.get(); }
    T2DFlexShape* GetShape() { return m_pShape.get(); }
    CView* GetShapeView() const { return m_pShapeView; }
    int GetHandleCount() const { return m_nHandleCount; }
    // Handle i's point and track ends in client pixels.
    CPoint GetHandlePoint(int i) const;
    void GetHandleTrack(int i, CPoint& a, CPoint& b) const;
    // The first handle whose 9 x 9 square holds the client point, or -1.
    int HitHandle(CPoint client) const;
    // The handle under the mouse or being dragged, or -1.
    int GetHotHandle() const { return m_nHotHandle; }

protected:
    // A new shape of the library's `kind` in `view`, an empty rectangle at
    // the image point, with at most `maxHandles` handles.
    void StartShape(CView* view, int kind, int maxHandles, CPoint image);
    // No shape, no view, no handles.
    void DropShape();
    CRect ClientShapeRect() const;
    // Whether the client point (at `image` in the picture) lies on the
    // shape: within its box and the tracks, and inside its outline.
    bool IsOverShape(CCrestollDoc* doc, CPoint client, CPoint image);
    // Handle i follows the pointer from dragStart to current along its
    // track, having started at handleStart; a track of no length or a
    // parameter with equal bounds keeps the value.
    void DragHandle(int i, CPoint handleStart, CPoint dragStart, CPoint current);
    // The shape's outline in client pixels, not-XOR'd into the feedback DC;
    // then, unless only the outline is wanted, the tracks with a tick across
    // each end and the knobs. Feedback pass 1 redraws the hot handle's knob
    // alone, unless the shape moves.
    void DrawShapeFeedback(CDC* dc, bool outlineOnly, int pass, bool moving);
    // The cursor over a handle (a cross) or the shape (four arrows) in a
    // drag mode of the shape; FALSE for another mode.
    BOOL GetShapeCursor(int mode, QCursor* cursor) const;
    // The status text in a drag mode of the shape: its name and image
    // rectangle, or the hot handle's hint; FALSE without a shape or for
    // another mode.
    BOOL GetShapeText(int mode, CString& text) const;
    // The shape lives in its view and goes with it.
    bool IsShapeView(CView* view) const { return view && view == m_pShapeView; }

    std::unique_ptr<T2DFlexShape> m_pShape;
    CView* m_pShapeView = nullptr;
    // The shape's rectangle in image coordinates.
    CRect m_rcShape;
    int m_nHandleCount = 0;
    int m_nHotHandle = -1;
    T2DOutline m_outline;

private:
    const Modes m_modes;
};
