// CFilterCt: the plug-in filter commands. The Image menu's placeholder
// "&Plugin Filters" becomes the plug-in manager's category menus the first
// time its commands are updated; each command runs its plug-in on the
// current layer (or the mask being edited) within the selection, as one
// undo step.
#pragma once

#include <vector>

#include "platform/framework/String.h"

#include "platform/framework/Point.h"
#include "platform/framework/Rect.h"
#include "platform/framework/WinTypes.h"
#include "tools/BaseCt.h"
#include "platform/resources/CommandIds.h"

class CPluginFilter;
class QMenu;

class CFilterCt : public CBaseCt {
    DECLARE_DYNAMIC(CFilterCt)
public:
    explicit CFilterCt(TUIBroadcast* pFrame);

    // Runs a record on the active document; 0 when it was applied.
    int RunFilter(CPluginFilter& filter, const char* stepName = "Filter");
    // Replaces the placeholder by the category menus; false while there is
    // none (already replaced, or no menu holds it).
    bool BuildPluginMenu();

    // The selection mask for a bitmap of the layer: 0 where the selection
    // holds the pixel (at its document position), 0xFF elsewhere, and the
    // selection's bounds in bitmap pixels. False for an empty selection.
    static bool BuildSelectionMask(const CCrestollDoc* doc, CPoint layerOrigin, int width, int height,
                                   std::vector<BYTE>& mask, CRect& rect);

    // The distort filters' names in their plug-in's order (empty when the
    // plug-in is not bound).
    static std::vector<CString> DistortFilterNames();

private:
    void OnPlugin(UINT nID);
    void OnDistort(UINT nID);
    void OnUpdatePlugin(CCmdUI* pCmdUI);
    // The module names the file whose process crashed or hung.
    void Report(int result, bool masked, const CString& module) const;

    std::vector<BYTE> m_mask;
};

// The Image menu holding the placeholder or the plug-in menus.
QMenu* FindPluginMenuOwner(QWidget* frame, QAction** placeholder);
