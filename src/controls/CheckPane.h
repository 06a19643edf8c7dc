// A pane that paints its own content and can act as a check box or an
// automatic radio button: a 2-pixel frame shows the check. Radio panes
// uncheck the others of their group (the sibling panes from one marked
// group start to the next, SetGroupStart) and the arrow keys move the
// check round the group. Clicks and BM_SETCHECK notify the owner (or the
// parent) with WM_COMMAND; BM_GETCHECK, BM_GETSTATE and WM_GETDLGCODE are
// answered as private messages.
#pragma once

#include <QWidget>

#include "platform/framework/WinTypes.h"

class CGdiFile;
class QPainter;

enum : DWORD {
    CHECKPANE_SUNKEN = 0x1000,  // the pane's sunken-border style bit
};

enum : LRESULT {
    DLGC_WANTARROWS = 0x0001,
    DLGC_RADIOBUTTON = 0x0040,
    DLGC_STATIC = 0x0100,
    DLGC_BUTTON = 0x2000,
};

class CCheckPane : public QWidget {
public:
    explicit CCheckPane(QWidget* parent = nullptr);

    // Hides the placeholder control and takes its place, rectangle and id;
    // false when there is no such control.
    BOOL CreateInPlaceOf(QWidget* pDialog, int nID);
    // Paint through an off-screen picture.
    void SetData(BOOL bBuffered) { m_bBuffered = bBuffered; }
    void SetStyle(DWORD dwStyle) { m_dwStyle = dwStyle; update(); }
    DWORD GetStyle() const { return m_dwStyle; }
    // Marks the first window of a radio group (any sibling may carry it).
    static void SetGroupStart(QWidget* pWnd, bool bStart);
    static bool IsGroupStart(const QWidget* pWnd);
    void SetOwner(QWidget* pOwner) { m_pOwner = pOwner; }

    BOOL GetCheck() const { return m_bChecked; }
    BOOL IsCheckMode() const { return m_bCheckMode; }
    BOOL IsRadio() const { return m_bRadio; }
    LRESULT GetDlgCode() const;

    virtual void SetCheck(BOOL bCheck);
    virtual void SetCheckMode(BOOL bCheckMode);
    virtual void SetRadio(BOOL bRadio);
    virtual void RedrawFrame();
    virtual void Paint(QPainter* pDC);
    virtual QRect DrawBorder(QPainter* pDC, const QRect& rect);
    virtual QRect DrawCheckFrame(QPainter* pDC, const QRect& rect);
    virtual void DrawContent(QPainter* pDC, const QRect& rect);
    virtual void Notify(int nCode);

    QSize sizeHint() const override { return QSize(80, 60); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // The radio panes of this pane's group, in sibling order.
    std::vector<CCheckPane*> GroupPanes() const;
    void MoveCheck(int nStep);

    bool m_bCheckMode = false;
    bool m_bRadio = false;
    bool m_bChecked = false;
    bool m_bBuffered = true;
    DWORD m_dwStyle = 0;
    QWidget* m_pOwner = nullptr;
};

// A pane showing a picture, which stays its owner's.
class CGdiFilePane : public CCheckPane {
public:
    explicit CGdiFilePane(QWidget* parent = nullptr);

    void SetPicture(CGdiFile* pPicture) { m_pPicture = pPicture; update(); }
    CGdiFile* GetPicture() const { return m_pPicture; }

    void DrawContent(QPainter* pDC, const QRect& rect) override;

private:
    CGdiFile* m_pPicture = nullptr;
};
