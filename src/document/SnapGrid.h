// The snap grid a view can show over the picture: an origin and a spacing
// per axis in internal length units, a shown flag, a line style and a
// colour. When the view is zoomed out so far that the lines would crowd,
// the drawn step widens to whole display units or to 1, 2 or 5 times a
// power of ten, never closer than a tenth of a screen inch.
//
// Stored form (archive and the "Snap Grid" settings value): per slice the
// origin (32 bits) and the spacing (IEEE single, 4 bytes), horizontal then
// vertical, then the shown flag as one byte. Style and colour are not kept.
#pragma once

#include "Libraries/General/Configurable.h"
#include "platform/framework/Object.h"
#include "platform/framework/WinTypes.h"

class CArchive;
class CPaintContext;

// One axis of the grid.
class CSnapGridSlice : public CObject {
    DECLARE_SERIAL(CSnapGridSlice)
public:
    static constexpr int kHorizontal = 0;  // x positions, in the default unit
    static constexpr int kVertical = 1;    // y positions, in the second unit
    static constexpr int nSchema = 1;

    explicit CSnapGridSlice(int axis = kHorizontal);

    // 0.2 cm at 1440 units per inch when the default unit is centimetres,
    // else 1/8 inch.
    static float GetDefaultSpacing();

    int GetAxis() const { return m_nAxis; }
    int GetOrigin() const { return m_nOrigin; }
    void SetOrigin(int origin) { m_nOrigin = origin; }
    float GetSpacing() const { return m_fSpacing; }
    // A spacing that is not a finite positive number gives the default:
    // the grid could otherwise never step forward.
    void SetSpacing(float spacing);
    // Origin 0 and the default spacing.
    void Reset();

    // The grid lines that fall in start..end (document units) at the
    // context's zoom: the first position, how many lines (0 or less: none)
    // and the step between them.
    void ComputeLines(float& first, int& count, float& step, int start, int end,
                      const CPaintContext& context) const;
    // The step alone, for a minimum step of minStep document units.
    float ComputeStep(int minStep) const;

    void Serialize(CArchive& ar) override;

private:
    int m_nAxis;
    int m_nOrigin = 0;
    float m_fSpacing;
};

class CSnapGrid : public CObject, public CConfigurable {
    DECLARE_SERIAL(CSnapGrid)
public:
    static constexpr int nSchema = 1;
    // Style bits: either one draws lines (bit 0 solid, else dashed); with
    // neither, one dot per intersection.
    static constexpr int kStyleSolid = 0x1;
    static constexpr int kStyleDashed = 0x2;
    // More lines than this on one axis in one draw are never drawn: only a
    // degenerate view transform could ask for them.
    static constexpr int kMaxLinesPerAxis = 2048;

    CSnapGrid();

    CSnapGridSlice& GetHorizontal() { return m_horizontal; }
    const CSnapGridSlice& GetHorizontal() const { return m_horizontal; }
    CSnapGridSlice& GetVertical() { return m_vertical; }
    const CSnapGridSlice& GetVertical() const { return m_vertical; }

    BOOL IsShown() const { return m_bShown; }
    void SetShown(BOOL shown) { m_bShown = shown; }
    void SetSpacing(float horizontal, float vertical);
    int GetStyle() const { return m_nStyle; }
    void SetStyle(int style) { m_nStyle = style; }
    COLORREF GetColour() const { return m_crColour; }
    void SetColour(COLORREF colour) { m_crColour = colour; }

    // Draws the grid over the context's update rectangle; nothing while
    // hidden or on printed and off-screen output.
    void Draw(const CPaintContext& context) const;

    void Serialize(CArchive& ar) override;

    const char* GetSectionName() const override;
    void SaveSection(const char* section) override;
    // A missing or damaged value resets the grid (hidden) and is written
    // back at once.
    void LoadSection(const char* section) override;

private:
    CSnapGridSlice m_horizontal{CSnapGridSlice::kHorizontal};
    CSnapGridSlice m_vertical{CSnapGridSlice::kVertical};
    BOOL m_bShown = TRUE;
    int m_nStyle = 0;
    COLORREF m_crColour = 0x00FF0000;
};
