// CTextLayer: a layer whose pixels are rendered from editable text. The
// text's outline is built at eight times the pixel resolution ("outline
// units"), optionally mapped through a perspective deformation, and filled
// into the layer bitmap at one eighth.
#pragma once

#include <memory>

#include "document/Layer.h"
#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"

class CArchive;
class CDeformer;
class T2DOutline;

class CTextLayer : public CLayer {
    DECLARE_SERIAL(CTextLayer)
public:
    static constexpr int nSchema = 15;
    // Outline units per pixel.
    static constexpr int kOutlineScale = 8;
    // The stored size of the font description.
    static constexpr int kLogFontSize = 60;

    static constexpr int kAlignLeft = 0;
    static constexpr int kAlignCentre = 1;
    static constexpr int kAlignRight = 2;

    CTextLayer();
    ~CTextLayer() override;

    // --- CLayer.
    // A layer copy, then the text settings and a copy of the deformer.
    void Copy(const CLayer& other) override;
    // Inside the deformed text outline, not merely the layer rectangle.
    bool HitTest(CPoint point) const override;
    // Only moves the layer: the text stays whole.
    void CropTo(const CRect& rect) override;
    bool IsTextLayer() const override { return true; }
    // A canvas change of the layer bitmap (white fill).
    virtual bool Reframe(CSize size, bool resample, int x, int y);

    void Serialize(CArchive& ar) override;

    // --- Text.
    // Stores the values and renders the text again. With a deformation the
    // deformed corners are kept in the document, and the deformation is
    // rebuilt to map the new text onto them.
    void SetText(const CString& text, const LOGFONT& font, int pointSize, COLORREF colour, int alignment,
                 bool antiAlias);
    const CString& GetText() const { return m_strText; }
    const LOGFONT& GetLogFont() const { return m_font; }
    int GetPointSize() const { return m_nPointSize; }
    COLORREF GetColour() const { return m_crColour; }
    int GetAlignment() const { return m_nAlignment; }
    bool GetAntiAlias() const { return m_bAntiAlias != 0; }
    // The text trimmed, line feeds removed, carriage returns and tabs as
    // blanks, cut to 8 characters and followed by "...": the display name.
    void GetShortText(CString& text) const;

    // Runs the text dialog preset with this layer; on OK applies the result.
    bool EditText();

    // --- Outlines (outline units, layer-relative; owned by the caller).
    std::unique_ptr<T2DOutline> GetOutline() const;
    std::unique_ptr<T2DOutline> GetDeformedOutline() const;
    // The outline's box mapped through the deformation, in document pixels:
    // x values of P0..P3, then y values.
    void GetCornerPoints(double quad[8]) const;

    // --- Deformation.
    // A pure translation folds into the position; null removes the
    // deformation; anything else is copied. The layer then moves to (x, y)
    // in the active document (frames follow).
    void SetDeformer(const CDeformer* deformer, int x, int y, bool render);
    const CDeformer* GetDeformer() const { return m_pDeformer.get(); }
    std::unique_ptr<CDeformer> CopyDeformer() const;

    // Rebuilds the bitmap from the outline. False, and no image, when the
    // bitmap cannot be made.
    bool RenderText();

private:
    void MoveInActiveDocument(int x, int y);

    CString m_strText;
    LOGFONT m_font{};
    int m_nPointSize = 10;
    COLORREF m_crColour = 0;
    int m_nAlignment = kAlignLeft;
    int m_bAntiAlias = 1;
    std::unique_ptr<CDeformer> m_pDeformer;
};

// Runs the text dialog for a new text layer placed at point; null when the
// dialog is cancelled or the text is empty.
std::unique_ptr<CTextLayer> CreateTextLayer(CPoint point);
