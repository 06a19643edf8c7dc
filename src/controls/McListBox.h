// Multi-column list boxes of equal cells: each cell a cached picture with an
// optional caption under it. CMcGalleryLb fetches each cell's picture on
// demand from a picture provider (the Photo CD browser's disc access).
#pragma once

#include <QImage>
#include <QListWidget>

#include <memory>
#include <vector>

#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"

class CDIBitmap;
class QPainter;

// What owner drawing hands the caption operations.
struct MCDRAWITEM {
    int itemID = -1;
    BOOL bSelected = FALSE;
    QRect rcItem;
};

class CMcListBox : public QListWidget {
public:
    explicit CMcListBox(QWidget* parent = nullptr);
    ~CMcListBox() override;

    // Cells for the given visible rows and columns of the window's size
    // (columns <= 0: as many square-ish cells as fit).
    void SetGrid(int nRows, int nColumns);
    void SetItemSize(int cx, int cy);
    // Shrinks the window to whole cells.
    void FitWindow();
    void ResetContent();
    int AddItem();
    // -1 for the current selection; empty when out of range.
    CString GetCaption(int nIndex) const;
    void SetCaption(int nIndex, const CString& text);
    void SetShowCaptions(bool bShow) { m_bShowCaptions = bShow; }
    // The client-edge border (2 pixels each side).
    void SetClientEdge(bool bEdge);
    bool HasClientEdge() const { return m_bClientEdge; }
    int GetItemWidth() const { return m_nItemWidth; }
    int GetItemHeight() const { return m_nItemHeight; }
    int GetScrollBarHeight() const;
    int GetCount() const { return count(); }
    // The cached picture of an item, null until drawn.
    const QImage* GetCachedBitmap(int nIndex) const;

    // Owner drawing of one cell.
    void DrawItem(QPainter* pDC, int nIndex, const QRect& rect, bool bSelected);

    virtual void DrawImage(QPainter* pDC, const QRect& rect, int nIndex);
    // Draws the cell's picture at (0, 0) of the rectangle; FALSE when the
    // picture is not to be had yet (the cell is then drawn again next time
    // rather than kept).
    virtual BOOL DrawThumbnail(QPainter* pDC, const QRect& rect, int nIndex);
    virtual void DrawCaption(QPainter* pDC, const QRect& rect, int nIndex, const MCDRAWITEM* pDIS);
    virtual int GetCaptionHeight(QPainter* pDC, const MCDRAWITEM* pDIS) const;

protected:
    QSize CachedWindowSize();
    int Border() const { return m_bClientEdge ? 4 : 0; }

    bool m_bShowCaptions = false;
    int m_nItemWidth = -1;
    int m_nItemHeight = -1;
    int m_cxWindow = -1;
    int m_cyWindow = -1;
    std::vector<CString> m_captions;
    std::vector<QImage> m_bitmaps;  // per item, null until drawn
    bool m_bClientEdge = true;
};

// The gallery's picture source. Items are numbered from 1; the image handle
// is a global-memory block holding a packed DIB, released by the provider.
class CMcPictureProvider {
public:
    virtual ~CMcPictureProvider() = default;
    virtual int GetItemCount(void* pContext) = 0;
    virtual BOOL SelectItem(void* pContext, int nItem) = 0;
    virtual HANDLE GetSelectedImage(void* pContext) = 0;
    virtual void ReleaseImage(void* pContext, HANDLE hImage) = 0;
};

class CMcGalleryLb : public CMcListBox {
public:
    // The provider stays the caller's.
    CMcGalleryLb(CMcPictureProvider* pProvider, void* pContext, QWidget* parent = nullptr);
    ~CMcGalleryLb() override;

    // Appends n empty items.
    void SetItemCount(int n);
    // The item's picture, fetched once it can be had; null for a bad index
    // or a picture that could not be read (asked again next time).
    CDIBitmap* GetPicture(int nIndex);

    BOOL DrawThumbnail(QPainter* pDC, const QRect& rect, int nIndex) override;

private:
    CMcPictureProvider* m_pProvider;
    void* m_pContext;
    std::vector<std::unique_ptr<CDIBitmap>> m_pictures;
};
