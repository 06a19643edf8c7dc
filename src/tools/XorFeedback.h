// The tools' rubber bands: a one-pixel blue pen in the not-XOR line mode
// with a hollow brush on the active view's shared DC, so that drawing the
// same figure twice erases it. Nothing is drawn without a view.
#pragma once

#include "platform/gdi/DC.h"
#include "platform/gdi/GdiConstants.h"
#include "platform/gdi/GdiObjects.h"
#include "tools/BaseMt.h"

class CXorFeedbackDC {
public:
    // COLORREF 0x00FF0000 is pure blue.
    static constexpr COLORREF kColour = 0xFF0000;

    CXorFeedbackDC() : m_pen(PS_SOLID, 1, kColour)
    {
        m_pDC = CBaseMt::GetViewDC();
        if (!m_pDC)
            return;
        m_nSaved = m_pDC->SaveDC();
        m_pDC->SelectObject(&m_pen);
        m_pDC->SelectStockObject(NULL_BRUSH);
        m_pDC->SetROP2(R2_NOTXORPEN);
    }
    ~CXorFeedbackDC()
    {
        if (!m_pDC)
            return;
        m_pDC->RestoreDC(m_nSaved);
        CBaseMt::ReleaseViewDC();
    }
    CXorFeedbackDC(const CXorFeedbackDC&) = delete;
    CXorFeedbackDC& operator=(const CXorFeedbackDC&) = delete;

    CDC* operator->() const { return m_pDC; }
    CDC* Get() const { return m_pDC; }
    explicit operator bool() const { return m_pDC != nullptr; }

private:
    CPen m_pen;
    CDC* m_pDC = nullptr;
    int m_nSaved = 0;
};
