// CBaseImageMapMt: the base of the image-map tools. It draws the active
// document's hot spots in red, hit-tests them, keeps the hot spot being
// edited and opens the hot-spot context menu. The hot spot being edited
// belongs to the document it was picked in and is looked up in that
// document's list again before every use, so that a document switch, a
// closed window or an undo that replaced the list never leaves the tool
// editing a hot spot that is gone.
#pragma once

#include <vector>

#include "platform/framework/Point.h"
#include "platform/framework/Rect.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiConstants.h"
#include "platform/gdi/GdiObjects.h"
#include "tools/BaseMt.h"
#include "platform/resources/CommandIds.h"

class CCrestollDoc;
class CImageMap;
class CToolViewSite;
class CView;
class QMenu;
class QPoint;

// Hot spots are outlined in red on the active view, XOR-drawn so that a
// second drawing erases the first. Nothing is drawn without a view.
class CImageMapFeedbackDC {
public:
    static constexpr COLORREF kRed = 0x0000FF;

    CImageMapFeedbackDC();
    ~CImageMapFeedbackDC();
    CImageMapFeedbackDC(const CImageMapFeedbackDC&) = delete;
    CImageMapFeedbackDC& operator=(const CImageMapFeedbackDC&) = delete;

    CDC* operator->() const { return m_pDC; }
    CDC* Get() const { return m_pDC; }
    explicit operator bool() const { return m_pDC != nullptr; }

private:
    CPen m_pen;
    CDC* m_pDC = nullptr;
    int m_nSaved = 0;
};

class CBaseImageMapMt : public CBaseMt {
    DECLARE_DYNAMIC(CBaseImageMapMt)
public:
    enum : int {
        MODE_NEW = 2,
        MODE_OVER_HANDLE = 6,
        MODE_OVER_SHAPE = 15,
        MODE_OVER_POLYGON = 16,
        MODE_MOVE_SHAPE = 17,
        MODE_MOVE_POLYGON = 18,
        MODE_DRAG_HANDLE = 19,
    };
    enum : UINT {
        IDM_HOTSPOT = 371,
    };
    // A three-point polygon is hit within this many client pixels of its line.
    static constexpr int kLineHitDistance = 6;

    explicit CBaseImageMapMt(int commandId);
    ~CBaseImageMapMt() override = default;

    // The hot spot being edited, when it is still in the list of the active
    // document it was picked in; otherwise none.
    CImageMap* GetCurrentHotspot() const;
    // Removes the hot spot being edited in one "Delete Image Map" step.
    void DeleteCurrentHotspot();

    const CRect& GetEditedRect() const { return m_rcEdited; }
    int GetHotHandle() const { return m_nHotHandle; }

    // Whether the client point hits the hot spot shown through the site.
    static bool HitTest(const CImageMap& hotspot, CPoint client, const CToolViewSite& site);
    // The topmost hot spot of the active document under the client point.
    static CImageMap* HitHotspot(CPoint client);

    void ToggleFeedback() override;
    void DrawFeedback(CDC* dc) override;
    BOOL GetPositionText(CString& text) override;
    void OnToolRButtonDown(UINT flags, int x, int y) override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    void Deactivate() override;
    void OnViewGone(CView* view) override;

protected:
    void SetCurrentHotspot(CImageMap* hotspot);
    // Forgets the hot spot being edited without touching the rest.
    void ForgetHotspot();
    // An image rectangle in the active view's client pixels.
    static CRect ImageToClientRect(const RECT& image);
    // The client point in image pixels, clamped into the active document.
    static CPoint ClampedImagePoint(CPoint client);
    // The hot-spot menu (the first sub-menu of menu 371) at the pointer,
    // owned by the main frame; tests answer it without showing it.
    virtual void TrackContextMenu(QMenu& menu, const QPoint& globalPos);
    // Whether the position text shows the edited rectangle in this mode.
    virtual bool ShowsEditedRect(int mode) const;
    // Draws the hot spot being edited (the creation and select tools draw
    // more of their own after it).
    void DrawHotspots();

    CPoint m_ptAnchor{0, 0};
    CPoint m_ptCurrentImage{0, 0};
    CRect m_rcEdited{0, 0, 0, 0};
    CRect m_rcSaved{0, 0, 0, 0};
    CView* m_pDragView = nullptr;
    std::vector<CPoint> m_savedPoints;
    int m_nHotHandle = -1;

private:
    CImageMap* m_pHotspot = nullptr;
    CCrestollDoc* m_pHotspotDoc = nullptr;
};

// Polygon points for a tool to edit: a polygon's stored list is replaced
// as a whole (the closing copy of the first point included).
void SetHotspotPoints(CImageMap& hotspot, const std::vector<CPoint>& points);
std::vector<CPoint> GetHotspotPoints(const CImageMap& hotspot);
