#include "document/KPrintInfo.h"

IMPLEMENT_DYNAMIC(CKPrintInfo, CObject)

int CKPrintInfo::GetPageCount() const { return m_nTilesAcross * m_nTilesDown; }
