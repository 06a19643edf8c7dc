// The document view's rulers: a horizontal one along the top, a vertical
// one along the left and a 20 x 20 corner box where they meet. They show
// the image's extent in white, graduated in the measurement unit at the
// view's zoom, with a marker that follows the mouse, and tell their owner
// of mouse activity.
#pragma once

#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "platform/framework/WinTypes.h"

class CDrawTile;
class CLtGeneral;
class CRuler;

// Mouse activity on the rulers, as their owner hears it.
class CRulerOwner {
public:
    virtual ~CRulerOwner() = default;
    // Kept for the slot; the rulers never call it.
    virtual void OnRulerReserved(CRuler* ruler, UINT flags, int x, int y);
    virtual void OnRulerMouseMove(CRuler* ruler, UINT flags, int x, int y);
    virtual void OnCornerLButtonDown(CRuler* ruler, UINT flags, int x, int y);
    virtual void OnRulerLButtonDown(CRuler* ruler, UINT flags, int x, int y);
    virtual void OnCornerLButtonDblClk(CRuler* ruler, UINT flags, int x, int y);
    virtual void OnRulerLButtonDblClk(CRuler* ruler, UINT flags, int x, int y);
};

class CRuler : public QWidget {
public:
    enum Orientation : int { kHorizontal = 0, kVertical = 1 };
    static constexpr int kThickness = 20;

    // A graduation: label step in units, subdivisions per step, and how
    // many times the subdivisions are halved again.
    struct Graduation {
        int step = 0;
        int subdivisions = 0;
        int halvings = 0;
    };

    explicit CRuler(int orientation, QWidget* parent = nullptr);

    int GetOrientation() const { return m_nOrientation; }

    // The view's image-to-screen and screen-to-image transforms reduced to
    // this ruler's axis; true when they changed (the ruler repaints).
    bool SetTransforms(const CLtGeneral& imageToScreen, const CLtGeneral& screenToImage);
    bool SetUnit(int unit);
    bool SetResolution(int dotsPerInch);
    void SetTileModel(CDrawTile* model);
    void SetOwner(CRulerOwner* owner) { m_pOwner = owner; }
    // Moves the mouse marker to a point on the screen.
    void TrackCursor(const QPoint& globalPoint);

    int GetUnit() const { return m_nUnit; }
    int GetResolution() const { return m_nResolution; }
    double GetScale() const { return m_dScale; }
    double GetOffset() const { return m_dOffset; }
    int GetMarker() const { return m_nMarker; }

    // Screen pixels per unit at this ruler's unit, resolution and zoom; 0
    // when the unit has no size (no ticks then).
    double PixelsPerUnit() const;
    // The graduation for p pixels a unit in the unit's row of the step
    // table; false when the unit has no row or p is not positive.
    static bool ChooseGraduation(int unit, double p, Graduation* out);
    // Tick lengths of the levels below the labels, coarse to fine (the
    // finest is always 2): level 0 is the subdivisions.
    static int FineTickLength(int level, int levels);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Along the ruler: screen position of an image coordinate and back.
    double ToScreen(double image) const { return m_dScale * image + m_dOffset; }
    QRect MarkerRect(int position) const;
    QRect BandRect(int from, int to) const;
    void DrawTick(class QPainter& p, int position, int length) const;

    int m_nOrientation;
    double m_dScale = 1;
    double m_dOffset = 0;
    double m_dInverseScale = 1;
    double m_dInverseOffset = 0;
    CDrawTile* m_pTileModel = nullptr;
    int m_nMarker = -100;
    int m_nUnit = 14;
    int m_nResolution = -1;
    CRulerOwner* m_pOwner = nullptr;
    QFont m_font;
};

// The corner box; it owns the two rulers, which are its siblings.
class CRulerBar : public QWidget {
public:
    static constexpr int kCornerSize = 20;
    enum : UINT { WM_RELOAD_PICTURE = 32768 };

    explicit CRulerBar(UINT pictureId = 0);
    ~CRulerBar() override;

    // Corner box with the id, horizontal ruler id + 1, vertical id + 2,
    // all children of the parent, then laid out.
    BOOL Create(QWidget* parent, UINT nID);
    void Layout();
    void Show(BOOL show);
    BOOL IsShown() const { return m_bShown; }

    void SetUnits(int horizontal, int vertical);
    void SetResolution(int dotsPerInch);
    void SetTileModel(CDrawTile* model);
    void SetOwner(CRulerOwner* owner);
    void SetTransforms(const CLtGeneral& imageToScreen, const CLtGeneral& screenToImage);
    void TrackCursor(const QPoint& globalPoint);
    void SetCornerOffsets(int x, int y)
    {
        m_nCornerX = x;
        m_nCornerY = y;
    }

    CRuler* GetRuler(int orientation) const { return orientation == 0 ? m_pHorizontal : m_pVertical; }
    QPoint GetCornerOffsets() const { return QPoint(m_nCornerX, m_nCornerY); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void LoadPicture();

    QPointer<CRuler> m_pHorizontal;
    QPointer<CRuler> m_pVertical;
    int m_nCornerX = 0;
    int m_nCornerY = 0;
    BOOL m_bShown = TRUE;
    CRulerOwner* m_pOwner = nullptr;
    UINT m_nPictureId;
    QPixmap m_picture;
};
