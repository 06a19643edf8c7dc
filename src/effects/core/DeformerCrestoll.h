// CDeformerCrestoll: the deformer's document jobs, as the deform tool and
// the image geometry operations hand them over: whole layers (with their
// masks), the selected part of a layer, the selection mask itself, and text
// layers, which keep the deformation and rebuild their pixels from it.
//
// Use: one set-up operation (SetQuadFor...), which fixes the matrices and
// the result origin (the document position of the deformed result's
// top-left corner), then job operations, then Run.
#pragma once

#include "effects/core/Deformer.h"

class CCrestollDoc;
class CLayer;
class CSelection;
class CTextLayer;

class CDeformerCrestollInfo : public CDeformerInfo {
public:
    CPoint m_origin;
    CCrestollDoc* m_pDocument = nullptr;
    CLayer* m_pLayer = nullptr;
    CTextLayer* m_pTextLayer = nullptr;
    CSelection* m_pSelection = nullptr;
    int m_nSelectionMode = 0;
    bool m_bUseContentBounds = false;
    bool m_bIncludeCanvas = false;
    bool m_bCombine = false;
};

class CDeformerCrestoll : public CDeformer {
public:
    // Selection modes of AddLayerSelectionJob.
    static constexpr int kSelectionMove = 0;
    static constexpr int kSelectionCopy = 1;

    CDeformerCrestoll() = default;

    // The layer image's rectangle (with useContentBounds only the part of
    // its clip that holds content) onto the quad in document coordinates;
    // the mask follows from the same rectangle. With includeCanvas the
    // result also covers the canvas. False without an image or for a failed
    // quad.
    bool SetQuadForLayer(CCrestollDoc* pDoc, CLayer* pLayer, const double quad[8], bool useContentBounds,
                         bool includeCanvas);
    void AddLayerJob(CCrestollDoc* pDoc, CLayer* pLayer, int quality, bool useContentBounds, bool includeCanvas);
    // The selection's bounds onto the quad. False for a missing or empty
    // selection or a failed quad.
    bool SetQuadForSelection(const CSelection* pSelection, const double quad[8]);
    // The selected part of the layer: moved (mode 0) or copied.
    void AddLayerSelectionJob(CCrestollDoc* pDoc, CLayer* pLayer, CSelection* pSelection, int selectionMode,
                              int quality);
    void AddSelectionJob(CCrestollDoc* pDoc, CSelection* pSelection, int quality);
    // The text outline's box onto the quad (document pixels). False for an
    // empty text or a failed quad.
    bool SetQuadForText(const CTextLayer* pText, const double quad[8]);
    // With combine, the layer's existing deformation is kept and this one
    // applied after it.
    void AddTextLayerJob(CTextLayer* pText, bool combine);

    CPoint GetResultOrigin() const { return m_origin; }
    void SetResultOrigin(CPoint origin) { m_origin = origin; }

    void LoadJobMatrices(const CDeformerInfo& job) override;
    void RunJob(CDeformerInfo& job, bool countOnly) override;

private:
    std::unique_ptr<CDeformerCrestollInfo> NewJob();
    // forward = forward x translation(-origin); the inverse follows.
    void MoveResultTo(CPoint origin);
    void RunLayerJob(CDeformerCrestollInfo& job, bool countOnly);
    void RunLayerSelectionJob(CDeformerCrestollInfo& job, bool countOnly);
    void RunSelectionJob(CDeformerCrestollInfo& job, bool countOnly);
    void RunTextJob(CDeformerCrestollInfo& job);

    CPoint m_origin{0, 0};
};
