// One painting step of the Line, Shape and Gradient Fill tools on the
// current layer: the layer's (or its mask's) drawing context is given the
// fill, transparency, selection, blend mode and the layer's protect-
// transparency bit, and every setting is put back afterwards. The selection
// is moved into layer coordinates for the step, because the context applies
// it to the layer's pixels; a layer away from (0, 0) would otherwise be
// painted beside the selection.
#pragma once

#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "raster/Affine2D.h"
#include "raster/RasterContext.h"
#include "raster/Selection.h"

class PaintSession {
public:
    PaintSession(CCrestollDoc* doc, CLayer* layer, const WinRXFill* fill, const WinRXTrans* trans, int blendMode)
        : m_pLayer(layer), m_pSelection(doc->GetSelection())
    {
        m_pContext = doc->IsEditingMask() ? layer->GetMaskContext() : layer->GetImageContext();
        if (!m_pContext)
            return;
        if (m_pSelection && !m_pSelection->IsEmpty()) {
            m_ptSelection = m_pSelection->GetOrigin();
            m_pSelection->SetOrigin(CPoint(m_ptSelection.x - layer->GetX(), m_ptSelection.y - layer->GetY()));
            m_bMovedSelection = true;
        }
        m_savedFill = m_pContext->fill;
        m_savedTrans = m_pContext->transparency;
        m_savedSelection = m_pContext->selection;
        m_savedKeepAlpha = m_pContext->keepAlpha;
        m_savedOversampling = m_pContext->oversampling;
        m_savedMatrix = m_pContext->GetDeviceMatrix();
        m_savedFlags = m_pContext->GetFlags();
        m_savedClip = m_pContext->clipList;
        m_pContext->fill = fill;
        m_pContext->transparency = trans;
        m_pContext->selection = m_pSelection;
        m_pContext->SetFlags(RasterContext::kFlagBlend, true);
        m_pContext->keepAlpha = layer->IsProtectTransparency() ? 1 : 0;
        m_savedBlend = m_pContext->SetBlendMode(blendMode);
    }

    ~PaintSession()
    {
        if (!m_pContext)
            return;
        if (m_bAntiAliasSet)
            m_pContext->SetAntiAlias(m_savedAntiAlias);
        m_pContext->SetBlendMode(m_savedBlend);
        m_pContext->SetFlags(~0u, false);
        m_pContext->SetFlags(m_savedFlags, true);
        m_pContext->SetDeviceMatrix(m_savedMatrix);
        m_pContext->oversampling = m_savedOversampling;
        m_pContext->clipList = m_savedClip;
        m_pContext->keepAlpha = m_savedKeepAlpha;
        m_pContext->selection = m_savedSelection;
        m_pContext->transparency = m_savedTrans;
        m_pContext->fill = m_savedFill;
        if (m_bMovedSelection)
            m_pSelection->SetOrigin(m_ptSelection);
    }
    PaintSession(const PaintSession&) = delete;
    PaintSession& operator=(const PaintSession&) = delete;

    RasterContext* operator->() const { return m_pContext; }
    explicit operator bool() const { return m_pContext != nullptr; }

    void SetAntiAlias(bool on)
    {
        m_savedAntiAlias = m_pContext->SetAntiAlias(on ? 1 : 0);
        m_bAntiAliasSet = true;
    }
    // Logical coordinates in 1/scale pixels of the document.
    void ScaleLogical(int scale)
    {
        Affine2D s;
        s.SetScale(1.0f / float(scale), 1.0f / float(scale));
        Affine2D m;
        m.SetProduct(s, m_savedMatrix);
        m_pContext->SetDeviceMatrix(m);
    }

private:
    CLayer* m_pLayer;
    CSelection* m_pSelection;
    RasterContext* m_pContext = nullptr;
    bool m_bMovedSelection = false;
    CPoint m_ptSelection{0, 0};
    const WinRXFill* m_savedFill = nullptr;
    const WinRXTrans* m_savedTrans = nullptr;
    CSelection* m_savedSelection = nullptr;
    int32_t m_savedKeepAlpha = 0;
    int32_t m_savedOversampling = 8;
    Affine2D m_savedMatrix;
    uint32_t m_savedFlags = 0;
    std::vector<RasterRect> m_savedClip;
    int32_t m_savedBlend = 0;
    int32_t m_savedAntiAlias = 0;
    bool m_bAntiAliasSet = false;
};
