/*
 * Holds what one paint pass needs; the device context is neither created nor freed here, so it
 * must outlive its use.
 */
#include "document/PaintContext.h"

IMPLEMENT_DYNAMIC(CPaintContext, CObject)
IMPLEMENT_DYNAMIC(CDrawContext, CPaintContext)

CPaintContext::CPaintContext(const CLtBase& transform, const RECT& update, CDC* pDC)
    : m_transform(transform), m_rcUpdate(update), m_pDC(pDC)
{
}

CDrawContext::CDrawContext(const CLtBase& transform, const RECT& update, CDC* pDC, int flags)
    : CPaintContext(transform, update, pDC), m_nFlags(flags)
{
}
