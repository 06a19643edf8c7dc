// CProgressCt: the progress message (32930) into the status bar's progress
// control. The first message after the control was removed creates it for
// that range with the stored text; later ones move its position until the
// main frame's EndProgress removes it.
#pragma once

#include "platform/framework/String.h"
#include "tools/BaseCt.h"

class CMainFrame;

class CProgressCt : public CBaseCt {
    DECLARE_DYNAMIC(CProgressCt)
public:
    CProgressCt();
    explicit CProgressCt(CMainFrame* pFrame);

    void SetProgress(int nPos, int nRange);

    // What the frame's SetProgressText and EndProgress tell it.
    void SetText(const char* text) { m_strText = text ? text : ""; }
    const CString& GetText() const { return m_strText; }
    void ClearShown() { m_bShown = false; }
    bool IsShown() const { return m_bShown; }

private:
    CMainFrame* m_pFrame = nullptr;
    bool m_bShown = false;
    CString m_strText;
};
