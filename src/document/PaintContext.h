// Drawing contexts: what one paint pass hands to the drawing code beneath
// the view (document composite, snap grid): the document-to-device
// transform, the area being updated in document coordinates and the device
// context. A screen paint builds one on its stack; nothing here is stored.
#pragma once

#include "Libraries/Geometry/LtGeneral.h"
#include "platform/framework/Object.h"
#include "platform/framework/Rect.h"

class CDC;

class CPaintContext : public CObject {
    DECLARE_DYNAMIC(CPaintContext)
public:
    CPaintContext() = default;
    CPaintContext(const CLtBase& transform, const RECT& update, CDC* pDC);
    ~CPaintContext() override = default;

    // Document coordinates to device pixels.
    const CLtGeneral& GetTransform() const { return m_transform; }
    void SetTransform(const CLtBase& transform) { m_transform.Set(transform); }
    // The area being painted, in document coordinates.
    const CRect& GetUpdateRect() const { return m_rcUpdate; }
    void SetUpdateRect(const RECT& rect) { m_rcUpdate = rect; }
    CDC* GetDC() const { return m_pDC; }
    void SetDC(CDC* pDC) { m_pDC = pDC; }

    // What kind of output this pass draws (the kDraw bits of CDrawContext);
    // a plain paint context is a screen paint.
    virtual int GetFlags() const { return 0; }

protected:
    CLtGeneral m_transform;
    CRect m_rcUpdate;
    CDC* m_pDC = nullptr;
};

class CDrawContext : public CPaintContext {
    DECLARE_DYNAMIC(CDrawContext)
public:
    // Output that shows the picture alone: guides, grids and tool feedback
    // stay off it.
    static constexpr int kDrawPrinting = 0x1;    // a printed page or its preview
    static constexpr int kDrawOffscreen = 0x4;   // a rendering for export or a thumbnail

    CDrawContext() = default;
    CDrawContext(const CLtBase& transform, const RECT& update, CDC* pDC, int flags = 0);

    int GetFlags() const override { return m_nFlags; }
    void SetFlags(int flags) { m_nFlags = flags; }

private:
    int m_nFlags = 0;  // 0 for a screen paint
};
