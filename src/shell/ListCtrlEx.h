// The layer list: one 24-pixel row per item, item 0 at the bottom, with
// clickable state icons at the left, small state icons at the right, a
// selection, drag-to-reorder with an insertion marker and auto-scrolling,
// a context menu and a hover popup with a thumbnail of the layer.
//
// The list never changes the document: every user action becomes a
// WM_NOTIFY to the parent (wParam the control id, lParam an NMLISTCTRLEX)
// and the pane's controller answers by rebuilding or updating the list.
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIImageList.h"
#include "platform/resources/CommandIds.h"

class CLayer;
class QMenu;
class QScrollBar;
class CListCtrlEx;

// One row. Notification copies carry the state before the change.
struct ListItem {
    virtual ~ListItem() = default;

    CString text;
    DWORD dwOn = 0;        // bit i: left icon i shows its on image
    DWORD dwDim = 0;       // bit i: left icon i half-blended
    DWORD dwDisabled = 0;  // bit i: left icon i half-blended, no frame, off image
    DWORD dwRight = 0;     // bit i: right-hand icon i shows its on image
    BYTE bSelected = 0;
    int nIndex = 0;        // notification copies only
    int nReference = 0;    // the frames strip's reference value
    bool bInactive = false;  // name in the face colour; clicks on it do nothing
};

enum : UINT {
    LCXN_SELECT = 0,
    LCXN_MOVE = 1,
    LCXN_TOGGLEICON = 2,
    LCXN_HOVER = 3,
    LCXN_DELETE = 4,
    LCXN_NEW = 5,
    LCXN_SELECTALL = 6,
    LCXN_PROPERTIES = 7,
    LCXN_DBLCLK = 8,
    LCXN_CONTEXTMENU = 9,
    LCXN_PROMOTE = 16,
    LCXN_RENDERTEXT = 17,
};

struct NMLISTCTRLEX {
    NMHDR hdr;
    ListItem item;    // the item as it was; its nIndex is the item (a move's source)
    ListItem target;  // only nIndex: the item, or a move's target position
    QMenu* pMenu = nullptr;  // LCXN_CONTEXTMENU: the menu about to open
};

// The list's context menu: "&New...", "&Delete", "P&romote to Layer",
// "Render Text Layer", separator, "&Select All", separator,
// "&Properties..."; each action carries its command id.
QMenu* CreateListCtrlExMenu(QWidget* parent);

// The hover popup: a caption band and the layer's picture.
class CListCtrlExPreviewWnd : public QWidget {
public:
    CListCtrlExPreviewWnd();

    void SetOwnerList(CListCtrlEx* pList) { m_pOwner = pList; }
    void SetCaption(const CString& text);
    const CString& GetCaption() const { return m_strCaption; }
    // A copy of the picture is kept; a null image shows none.
    void SetPicture(const QImage& picture);
    const QImage& GetPicture() const { return m_picture; }
    // Shows the popup and tracks the mouse until it moves away from where.
    void ShowAt(QPoint globalPos);
    void HidePopup();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    CString m_strCaption;
    QImage m_picture;
    CListCtrlEx* m_pOwner = nullptr;
    QPoint m_ptShown;
};

class CListCtrlEx : public QWidget {
public:
    explicit CListCtrlEx(QWidget* parent = nullptr);
    ~CListCtrlEx() override;

    virtual BOOL Create(DWORD dwStyle, const RECT& rect, QWidget* pParent, UINT nID);
    virtual void SetIconColumns(int n);
    virtual void SetStateIcons(int n);
    virtual ListItem* AddItem(int nPos, const CString& text, DWORD dwOn = 0, DWORD dwRight = 0, DWORD dwDim = 0,
                              DWORD dwDisabled = 0);
    virtual void SetItem(int nIndex, const CString& text, DWORD dwOn, DWORD dwRight, DWORD dwDim = 0,
                         DWORD dwDisabled = 0);
    virtual void DeleteItem(int nIndex);
    virtual void Select(int nIndex, BOOL bExclusive = TRUE, BOOL bSilent = FALSE);
    virtual void MarkItem(int nIndex, BOOL bClearOthers);
    virtual int GetFirstSelectedIndex() const;
    virtual int GetSelectedCount() const;
    virtual void MoveItem(int nFrom, int nTo);
    virtual void DeleteAll();
    virtual void SetNoRedraw(BOOL bNoRedraw);
    virtual BOOL IsSelected(int nIndex) const;
    virtual void DrawItemAt(QPainter* pDC, int nIndex);
    virtual void DrawItem(QPainter* pDC, int nIndex, const QRect& rect);
    virtual void ScrollBy(int dy);
    virtual int ItemFromPoint(int x, int y) const;
    virtual int ColumnFromPoint(int x, int y) const;
    virtual void MakeDragImage(int nIndex);
    virtual void DrawDropMarker(int x, int y, BOOL bShow);
    virtual void EnsureVisible(int nIndex);

    // Every item in index order; callers test IsSelected.
    ListItem* GetFirstSelected();
    ListItem* GetNextSelected();
    void RefreshSelected();
    // Null for an index out of range.
    ListItem* GetItem(int nIndex) const;
    int GetItemCount() const { return int(m_items.size()); }
    // Takes the layer (replacing and deleting the previous one) and gives its
    // picture to the popup.
    void SetPreviewLayer(CLayer* pLayer);
    CLayer* GetPreviewLayer() const { return m_pPreviewLayer.get(); }
    CListCtrlExPreviewWnd* GetPreviewWnd() const { return m_pPopup.get(); }
    void SetNoPopup(bool bNoPopup) { m_bNoPopup = bNoPopup; }

    int GetIconColumns() const { return m_nIconColumns; }
    int GetScrollOffset() const { return m_nScroll; }
    int GetDropTarget() const { return m_nDropTarget; }
    bool IsDragging() const { return m_bDragging; }
    bool IsTimerRunning(int nIDEvent) const;
    QScrollBar* GetScrollBar() const { return m_pScrollBar; }
    // The area the items are drawn in (the window less its scroll bar).
    QRect GetClientRect() const;

    // Timers: 0 drag start (300 ms), 1 and 2 auto-scroll (10 ms), 3 hover
    // (400 ms).
    virtual void OnTimer(int nIDEvent);
    // A context-menu command coming back to the list.
    virtual void OnMenuCommand(UINT nID);

    QSize sizeHint() const override { return QSize(160, 120); }

protected:
    CListCtrlEx(Qt::Orientation scrollOrientation, QWidget* parent);

    // Sends WM_NOTIFY; pItem (may be null) is copied with its index.
    LRESULT Notify(UINT nCode, const ListItem* pItem, int nItemIndex, int nTarget, QMenu* pMenu = nullptr,
                   bool bZeroId = false);
    void InsertItem(int nPos, std::unique_ptr<ListItem> pItem);
    void RemoveItemAt(int nIndex);
    void StopTimers();
    void StartTimer(int nIDEvent);
    void StopTimer(int nIDEvent);
    void EndDragState();
    void UpdateScrollRange();
    void ShowContextMenu(QPoint globalPos, bool bFramesStrip);
    void RedrawRow(int nIndex);
    QColor SysColour(int nIndex) const;
    void HidePopup();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

    int m_nIconColumns = 0;
    int m_nRightIcons = 0;
    std::vector<std::unique_ptr<ListItem>> m_items;
    TUIImageList m_icons;
    QImage m_dragImage;
    int m_nScroll = 0;
    bool m_bDragging = false;
    bool m_bDragArmed = false;
    int m_nDragSource = -1;
    int m_cxColumn = 24;
    int m_cyRow = 24;
    QPoint m_ptHotspot;
    int m_nDropTarget = -1;
    bool m_bAutoScrolling = false;
    std::unique_ptr<CListCtrlExPreviewWnd> m_pPopup;
    bool m_bPopupShown = false;
    int m_nHoverItem = -1;
    bool m_bNoRedraw = false;
    bool m_bNoPopup = false;
    int m_nIteration = 0;
    std::unique_ptr<CLayer> m_pPreviewLayer;

    QScrollBar* m_pScrollBar = nullptr;
    QTimer m_timers[4];
    QPoint m_ptMouse;        // last mouse position in the list
    QPoint m_ptDragImage;    // where the drag image is drawn
    bool m_bDragImageShown = false;
    QImage m_backing;        // the last painted picture (kept while no redraw is set)
    bool m_bZeroCommandWParam = false;  // the frames strip's menu notifications
};
