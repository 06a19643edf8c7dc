// The frames strip: the list laid out as a horizontal strip of square
// thumbnails with captions, multiple selection, drag-to-reorder between
// cells and keys that step the current frame. The current frame is the
// parent's answer to message 33221.
#pragma once

#include "shell/ListCtrlEx.h"

enum : UINT {
    WM_PREVIEWLIST_GETCURRENT = 33221,
};

// A frame: the row record with the reference value it was added with.
struct PreviewListItem : ListItem {
    virtual PreviewListItem* Copy() const { return new PreviewListItem(*this); }
    // The picture fitted into the cell keeping its aspect ratio, and the
    // caption in the bottom 28 pixels.
    virtual void Draw(QPainter* pDC, const QRect& rect, const QImage* pPicture, bool bCaption,
                      const QPalette& palette) const;

    int nRef = 0;
};

class CPreviewList : public CListCtrlEx {
public:
    explicit CPreviewList(QWidget* parent = nullptr);
    ~CPreviewList() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, QWidget* pParent, UINT nID) override;
    void DeleteItem(int nIndex) override;
    // Exclusive: this cell alone ends selected; otherwise it toggles.
    void Select(int nIndex, BOOL bExclusive = TRUE, BOOL bSilent = FALSE) override;
    int GetFirstSelectedIndex() const override;
    void MoveItem(int nFrom, int nTo) override;
    void DeleteAll() override;
    void SetNoRedraw(BOOL bNoRedraw) override;
    void ScrollBy(int dCells) override;
    int ItemFromPoint(int x, int y) const override;
    void MakeDragImage(int nIndex) override;
    void DrawDropMarker(int x, int y, BOOL bShow) override;
    void EnsureVisible(int nIndex) override;
    void OnTimer(int nIDEvent) override;

    virtual PreviewListItem* AddItem(int nPos, const CString& caption, int nPictureRef);
    virtual void InvalidateItem(int nIndex);
    // Takes a copy of the picture, replacing the previous one.
    virtual void SetPicture(int nIndex, const QImage& picture);
    virtual void SelectRange(int a, int b);
    virtual BOOL HasSingleRun() const;
    // The selected run [first, end), both -1 unless there is a single run.
    virtual void GetSelectedRun(int& nFirst, int& nEnd) const;

    // Null for an index out of range or a frame without a picture.
    const QImage* GetPicture(int nIndex) const;
    // One cell's picture area: inset 5, less the caption band.
    QRect GetItemsRect() const;
    int GetCellSize() const { return m_nCell; }
    int GetScrollPos() const;
    void SetScrollPos(int nPos);
    void SetShowCaptions(bool bShow);

    QSize sizeHint() const override { return QSize(240, 80); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int CurrentFrame() const;
    void UpdateStripRange();

    int m_nCell = 1;
    std::vector<QImage> m_pictures;  // parallel to the items
    QPoint m_ptPress;
    bool m_bShowCaptions = true;
    bool m_bInRangeUpdate = false;
};
