#include "document/UpdateHints.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CDocumentRect, CObject)
IMPLEMENT_DYNAMIC(CHintBool, CObject)
IMPLEMENT_DYNAMIC(CDocumentIdList, CObject)
IMPLEMENT_DYNAMIC(CDocumentLayer, CDocumentIdList)
IMPLEMENT_DYNAMIC(CDocumentFrame, CDocumentIdList)

bool CDocumentIdList::Contains(int id) const
{
    return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
}

int CDocumentIdList::GetFirst()
{
    m_nIndex = 0;
    return m_ids.empty() ? kNone : m_ids.front();
}

int CDocumentIdList::GetNext()
{
    // The cursor stops one past the end so repeated calls stay at kNone.
    if (m_nIndex < GetCount())
        ++m_nIndex;
    return m_nIndex < GetCount() ? m_ids[size_t(m_nIndex)] : kNone;
}
