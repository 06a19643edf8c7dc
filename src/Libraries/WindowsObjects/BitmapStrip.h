// CBitmapStrip: a bitmap of equal cells (tool images, button faces) drawn
// one cell at a time.
#pragma once

#include "platform/framework/WinTypes.h"

#include <QImage>

#include <memory>

class CBitmap;
class CDC;

class CBitmapStrip {
public:
    // Loads bitmap resource nIDBitmap (":/bitmaps/<id>.png" or ".bmp");
    // with bMapSysColours the standard button greys, black and white take
    // the current system colours.
    CBitmapStrip(UINT nIDBitmap, int nColumns, int nRows, BOOL bMapSysColours);
    // The same from an image in hand.
    CBitmapStrip(const QImage& image, int nColumns, int nRows, BOOL bMapSysColours);
    ~CBitmapStrip();
    CBitmapStrip(const CBitmapStrip&) = delete;
    CBitmapStrip& operator=(const CBitmapStrip&) = delete;

    bool IsLoaded() const;
    int GetColumns() const { return m_nColumns; }
    int GetRows() const { return m_nRows; }
    int GetCellWidth() const { return m_nCellWidth; }
    int GetCellHeight() const { return m_nCellHeight; }
    CBitmap* GetBitmap() const { return m_pBitmap.get(); }

    // With nRow -1, nColumn is a cell index counted along the rows.
    void DrawCell(CDC* pDC, int x, int y, DWORD dwRop, int nColumn, int nRow = -1) const;
    void DrawCellCentred(CDC* pDC, int x, int y, DWORD dwRop, int nColumn, int nRow = -1) const;

private:
    void Init(const QImage& image, int nColumns, int nRows, BOOL bMapSysColours);

    std::unique_ptr<CBitmap> m_pBitmap;
    int m_nColumns = 1;
    int m_nRows = 1;
    int m_nCellWidth = 0;
    int m_nCellHeight = 0;
};

// The button-face colours of a bitmap mapped to the system colours: black
// to button text, dark grey to shadow, light grey to face, white to
// highlight.
QImage MapSysColourImage(const QImage& image);
