// CColourCt: carries the Color tab's choices to the rest of the program.
// When the tab reports a change of its colours (108) both go into the
// preferences, where the painting and fill tools take them; a click on the
// tab's colour-mode button (136) offers the four colour models in a pop-up
// menu, only "Grayscale" while the active document edits a layer mask.
// The Tools bar's colour button (ID_TOOL_COLOURS) shows both colours and opens the
// Color tab; the button beside it (ID_TOOL_SWAP) swaps them.
#pragma once

#include <QPixmap>

#include <QPointer>

#include <memory>

#include "tools/BaseCt.h"
#include "platform/resources/CommandIds.h"

class CCmdUI;
class CColourPropertiesDlg;
class CMainFrame;
class TUIMDIFrameWnd;
class QMenu;

class CColourCt : public CBaseCt {
    DECLARE_DYNAMIC(CColourCt)
public:
    enum : UINT { ID_COLOUR_CHANGED = 108, ID_SET_COLOUR_MODE = 136 };

    CColourCt(CColourPropertiesDlg* pColourTab, CMainFrame* pFrame);
    ~CColourCt() override;

    // The mode menu: "RGB", "CMYK", "HSL", "Grayscale" with their commands,
    // the first three disabled while a mask is edited.
    std::unique_ptr<QMenu> CreateModeMenu() const;
    // The menu on screen, or null.
    QMenu* GetModeMenu() const { return m_pMenu; }

    // The colour button's picture: the foreground square over the
    // background one, as tool boxes show them.
    static QPixmap PaintColours(COLORREF fore, COLORREF back, int side);

private:
    void OnColourChanged();
    void OnSetColourMode();
    void OnShowColourTab();
    void OnSwapColours();
    void OnUpdateColours(CCmdUI* pCmdUI);

    QPointer<CColourPropertiesDlg> m_pTab;
    QPointer<TUIMDIFrameWnd> m_pFrame;
    // The colours the button shows now (none yet: -1).
    long long m_nShownFore = -1;
    long long m_nShownBack = -1;
    QPointer<QMenu> m_pMenu;
};
