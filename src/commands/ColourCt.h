// CColourCt: carries the Color tab's choices to the rest of the program.
// When the tab reports a change of its colours (108) both go into the
// preferences, where the painting and fill tools take them; a click on the
// tab's colour-mode button (136) offers the four colour models in a pop-up
// menu, only "Grayscale" while the active document edits a layer mask.
#pragma once

#include <QPointer>

#include <memory>

#include "tools/BaseCt.h"

class CColourPropertiesDlg;
class CMainFrame;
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

private:
    void OnColourChanged();
    void OnSetColourMode();

    QPointer<CColourPropertiesDlg> m_pTab;
    QPointer<QMenu> m_pMenu;
};
