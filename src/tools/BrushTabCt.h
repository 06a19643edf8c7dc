// CBrushTabCt: the Brush Tip tab's commands. A right click in the gallery
// shows the menu "New Brush...", "Brush Options...", "Delete", "Define";
// they make a round tip, change the selected tip, take the selected tip out
// of the gallery, or make a tip from the selected pixels of the active
// picture. At idle the gallery shows the current brush tool's tip.
#pragma once

#include <functional>
#include <memory>

#include <QPoint>
#include <QPointer>

#include "platform/ui/TUIDialog.h"
#include "tools/BaseCt.h"

class CBrushGallery;
class CCmdUI;
class QAction;
class QMenu;

class CBrushTabCt : public CBaseCt {
    DECLARE_DYNAMIC(CBrushTabCt)
public:
    enum : UINT {
        IDD_BRUSH_TAB = 262,
        IDC_GALLERY = 114,
        ID_NEW_BRUSH = 130,
        ID_BRUSH_OPTIONS = 118,
        ID_DELETE_BRUSH = 119,
        ID_DEFINE_BRUSH = 120,
    };
    // The largest selection, in either direction, Define makes a tip of.
    static constexpr int kMaxDefineSize = 1000;
    // Define's tips lay a stamp every 25 pixels.
    static constexpr int kDefinedSpacing = 25;
    // Cells made for new round tips, as the tab makes them.
    static constexpr int kCellSize = 30;

    // Observes the Brush Tip tab dialog (may be null).
    explicit CBrushTabCt(TUIDialog* pBrushTab);
    ~CBrushTabCt() override;

    QMenu* GetMenu() const { return m_pMenu.get(); }
    CBrushGallery* GetGallery() const;

    // The menu at a screen point; returns the chosen action or null. Tests
    // put their own in place; the previous runner is returned.
    using MenuRunner = std::function<QAction*(QMenu& menu, QPoint screen)>;
    static MenuRunner SetMenuRunner(MenuRunner runner);

    void OnGalleryRightClick(bool onCell);
    void OnNewBrush();
    void OnBrushOptions();
    void OnDeleteBrush();
    void OnDefineBrush();
    void OnUpdateGallery(CCmdUI* pCmdUI);

private:
    bool FromTab() const;
    QAction* FindAction(UINT nID) const;

    QPointer<TUIDialog> m_pTab;
    std::unique_ptr<QMenu> m_pMenu;
};
