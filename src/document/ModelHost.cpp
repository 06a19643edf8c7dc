/*
 * Keeps the installed hosts as a list linked through m_pBelow, with g_pTop at its head. A call
 * enters at the top host; the base versions here pass it down until an override answers or the
 * list ends, where the quiet answer is given. The destructor unlinks the host, so the list keeps
 * no pointer to a destroyed one.
 */
#include "document/ModelHost.h"

#include "document/OleServerItem.h"

namespace {

CModelHost* g_pTop = nullptr;

}  // namespace

CModelHost::~CModelHost() { Uninstall(); }

CCrestollDoc* CModelHost::GetActiveDocument() { return m_pBelow ? m_pBelow->GetActiveDocument() : nullptr; }

bool CModelHost::AskSaveAsPath(CCrestollDoc& doc, CString& path)
{
    return m_pBelow && m_pBelow->AskSaveAsPath(doc, path);
}

int CModelHost::RunNewImageDialog(CNewImageValues& values)
{
    // Without a dialog the preset values stand, as if accepted.
    return m_pBelow ? m_pBelow->RunNewImageDialog(values) : 1;
}

bool CModelHost::RunTextDialog(CTextDialogData& data) { return m_pBelow && m_pBelow->RunTextDialog(data); }

bool CModelHost::PutOnClipboard(std::vector<ClipboardFormatData> formats)
{
    return m_pBelow && m_pBelow->PutOnClipboard(std::move(formats));
}

void CModelHost::SetProgressText(const char* text)
{
    if (m_pBelow)
        m_pBelow->SetProgressText(text);
}

void CModelHost::SendProgress(WPARAM step, LPARAM total)
{
    if (m_pBelow)
        m_pBelow->SendProgress(step, total);
}

void CModelHost::EndProgress()
{
    if (m_pBelow)
        m_pBelow->EndProgress();
}

void CModelHost::Install()
{
    if (m_bInstalled)
        return;
    m_pBelow = g_pTop;
    g_pTop = this;
    m_bInstalled = true;
}

void CModelHost::Uninstall()
{
    if (!m_bInstalled)
        return;
    if (g_pTop == this) {
        g_pTop = m_pBelow;
    } else {
        // Finds the host directly above and points it past this one, so hosts need not be removed
        // in reverse order.
        for (CModelHost* h = g_pTop; h; h = h->m_pBelow)
            if (h->m_pBelow == this) {
                h->m_pBelow = m_pBelow;
                break;
            }
    }
    m_pBelow = nullptr;
    m_bInstalled = false;
}

CModelHost& GetModelHost()
{
    // Not put on the list here, so its m_pBelow is null and its services give the quiet answers.
    static CModelHost quiet;
    return g_pTop ? *g_pTop : quiet;
}
