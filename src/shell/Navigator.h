// CNavigator: the navigator picture. It shows the whole picture fitted into
// its window with the active view's visible part as a red rectangle; a click
// outside the rectangle centres the view there and dragging scrolls it.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "Libraries/Geometry/LtGeneral.h"
#include "platform/framework/Rect.h"
#include "platform/framework/WinTypes.h"

class CCrestollDoc;
#include "shell/KScrollView.h"

class CNavigator : public QWidget {
public:
    explicit CNavigator(QWidget* parent = nullptr);
    ~CNavigator() override;

    // Takes the place, parent and id of the dialog's control with this id,
    // which is hidden; false when there is no such control.
    BOOL CreateInPlaceOf(QWidget* pDialog, int nID);

    // Binds the view and its document and works out the picture again;
    // hint flags with 0x100 (zoom or scroll) move only the rectangle.
    void SetView(CCrestollDoc* pDocument, CKScrollView* pView, DWORD dwHint);

    CCrestollDoc* GetDocument() const;
    CKScrollView* GetView() const { return m_pView.data(); }
    const CRect& GetViewRect() const { return m_rcView; }
    const CRect& GetPictureRect() const { return m_rcPicture; }
    const CLtGeneral& GetTransform() const { return m_transform; }
    const QImage& GetPicture() const { return m_picture; }
    bool IsDragging() const { return m_bDragging; }
    // How many times the picture was drawn again (benchmarks and tests).
    int GetRebuildCount() const { return m_nRebuilds; }

    void OnLButtonDown(QPoint point);
    void OnMouseMove(QPoint point);
    void OnLButtonUp();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Forget();
    void UpdateCursor();

    bool m_bDragging = false;
    CCrestollDoc* m_pDocument = nullptr;
    QPointer<CKScrollView> m_pView;
    QMetaObject::Connection m_viewGone;
    CLtGeneral m_transform;
    bool m_bTransform = false;
    CRect m_rcView{0, 0, 0, 0};
    QPoint m_ptLast;
    QImage m_picture;
    CRect m_rcPicture{0, 0, 0, 0};
    int m_nRebuilds = 0;
};
