// CLassoMt: the standard selection tools. One tool draws a rectangle, an
// ellipse, a freehand trail or a polygon (clicked vertex by vertex, closed
// by a double-click) and combines it with the document's selection: a
// replace, or with Shift an addition, with Alt a subtraction; a feather
// radius softens the result. Outline moves and right-click deselect come
// from CBaseSelectionMt.
#pragma once

#include <vector>

#include "Libraries/General/Configurable.h"
#include "tools/BaseSelectionMt.h"
#include "platform/resources/CommandIds.h"

class CLassoMt : public CBaseSelectionMt, public CConfigurable {
    DECLARE_DYNAMIC(CLassoMt)
public:
    enum : int { SHAPE_RECTANGLE = 0, SHAPE_ELLIPSE = 1, SHAPE_FREEHAND = 2, SHAPE_POLYGON = 3 };
    static constexpr int kMaxFeather = 250;
    static constexpr int kOversampling = 8;
    static constexpr int kEllipsePoints = 1000;

    CLassoMt();
    ~CLassoMt() override;

    int GetFeather() const { return m_nFeather; }
    void SetFeather(int feather);
    BOOL GetAntiAlias() const { return m_bAntiAlias; }
    void SetAntiAlias(BOOL on) { m_bAntiAlias = on ? TRUE : FALSE; }
    int GetShape() const { return m_nShape; }
    // A polygon being clicked in is cancelled first (selection untouched).
    void SetShape(int shape);
    BOOL IsPolygonOpen() const { return m_bPolygonOpen; }
    const std::vector<CPoint>& GetVertices() const { return m_vertices; }

    BOOL HoldsGrabBetweenClicks() const override { return m_bPolygonOpen; }

    // --- CConfigurable
    const char* GetSectionName() const override;
    void SaveSection(const char* section) override;
    void LoadSection(const char* section) override;

    // --- CBaseMt
    void ToggleFeedback() override;
    BOOL GetToolCursor(QCursor* cursor) override;
    BOOL GetPositionText(CString& text) override;
    void OnToolMouseMove(UINT flags, int x, int y) override;
    void OnToolButtonUp(UINT flags, int x, int y) override;
    void OnToolLButtonDblClk(UINT flags, int x, int y) override;

protected:
    void OnDragStart() override;
    void OnDragUpdate(UINT keyFlags) override;
    void OnDragEnd(UINT keyFlags) override;
    void OnAfterDrag() override;

private:
    bool IsBoxShape() const { return m_nShape == SHAPE_RECTANGLE || m_nShape == SHAPE_ELLIPSE; }
    // The pointer (client) in image pixels, clamped into the document.
    static CPoint ClampedImagePoint(CPoint client);
    // Client-pixel drawing of the vertices as one open polyline.
    void DrawTrail() const;
    void DrawSegment(CPoint fromImage, CPoint toClient) const;
    void EraseBand();
    // Builds the selection from the vertices (scaled by divisor) and
    // combines it with the code of the drag mode.
    void BuildFromVertices(int divisor, int scale);
    // Ends an open polygon without touching the selection.
    void AbandonPolygon();

    int m_nFeather = 0;
    BOOL m_bAntiAlias = TRUE;
    int m_nOversampling = kOversampling;
    int m_nShape = SHAPE_RECTANGLE;
    BOOL m_bPolygonOpen = FALSE;
    CPoint m_ptAnchor{0, 0};
    CPoint m_ptCurrentImage{0, 0};
    CRect m_rcArea;
    std::vector<CPoint> m_vertices;
    // The polygon's rubber band: drawn from the last vertex to this client
    // point while m_bBandDrawn.
    CPoint m_ptBandEnd{0, 0};
    bool m_bBandDrawn = false;
};
