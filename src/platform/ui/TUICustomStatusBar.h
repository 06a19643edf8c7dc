// The status bar: panes by id, each with a text, a width and optional
// colours (pane 0 stretches and shows messages), and a progress pane that
// replaces pane 0 while a long operation runs: a text beside a progress bar.
// Panes whose id has an update-UI handler are refreshed at idle (SetText
// changes the pane's text, Enable shows or blanks it).
#pragma once

#include <QStatusBar>

#include <vector>

#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"

class QLabel;
class QProgressBar;
class TUICmdRouter;
class TUIMDIFrameWnd;

// Pane styles.
enum : UINT {
    SBPS_NORMAL = 0x0000,
    SBPS_NOBORDERS = 0x0100,
    SBPS_POPOUT = 0x0200,
    SBPS_DISABLED = 0x04000000,
    SBPS_STRETCH = 0x08000000,
};

// The frame's status bar id.
constexpr UINT AFX_IDW_STATUS_BAR = 59393;

class TUICustomStatusBar : public QStatusBar {
public:
    explicit TUICustomStatusBar(QWidget* parent = nullptr);

    // Installs the bar as the frame's status bar.
    BOOL Create(TUIMDIFrameWnd* pParent, DWORD dwStyle = 0, UINT nID = AFX_IDW_STATUS_BAR);
    // One pane per id (0 allowed: a plain text pane); the first stretches.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    int GetCount() const { return int(m_panes.size()); }
    int CommandToIndex(UINT nID) const;
    UINT GetItemID(int nIndex) const;

    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
    BOOL SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate = TRUE);
    CString GetPaneText(int nIndex) const;
    // The extended pane information: background and text colours.
    void SetPaneColours(int nIndex, COLORREF crBack, COLORREF crText);
    QLabel* GetPaneWidget(int nIndex) const;
    void SetMinHeight(int cyHeight);

    // The progress pane. Creating it when it exists only resets its range,
    // step and position.
    BOOL CreateProgressCtrl(LPCTSTR lpszText, int nLower, int nUpper, int nStep, DWORD dwStyle,
                            COLORREF crBar, int nValue);
    BOOL IsProgressActive() const;
    void SetProgressText(LPCTSTR lpszText);
    void SetProgressPos(int nPos);
    int GetProgressPos() const;
    void GetProgressRange(int& nLower, int& nUpper) const;
    void StepProgress();
    // Removes the progress pane; FALSE when there was none.
    BOOL EndProgress();
    QProgressBar* GetProgressCtrl() const { return m_pProgress; }

    void OnUpdateCmdUI(TUICmdRouter* pTarget, BOOL bDisableIfNoHndler);

private:
    struct Pane {
        UINT nID = 0;
        UINT nStyle = 0;
        int cxWidth = 0;
        QLabel* label = nullptr;
    };

    std::vector<Pane> m_panes;
    QWidget* m_pProgressPane = nullptr;
    QLabel* m_pProgressText = nullptr;
    QProgressBar* m_pProgress = nullptr;
    int m_nStep = 10;
};
