// CFrameCt: the frame commands and the Frames tab of an animation document:
// new, delete, next, previous, first and last frame, play and stop, frame
// captions, fixed or endless looping, the frame strip's notifications and
// the animation options dialog. As documents change it shows the Frames tab
// for animations only, shows or hides the File menu's Export items with the
// GIF setting, and keeps the strip's items and thumbnails in step with the
// frames.
#pragma once

#include <functional>
#include <memory>

#include "platform/framework/Rect.h"
#include "tools/BaseCt.h"
#include "platform/resources/CommandIds.h"

class CAnimationDialog;
class CAnimationOptions;
class CCrestollDoc;
class CFrame;
class CLayer;
class CPreviewList;
class TUIDialog;
class QMenu;
struct NMHDR;

class CFrameCt : public CBaseCt {
    DECLARE_DYNAMIC(CFrameCt)
public:
    enum : UINT {
        ID_FIXED_LOOP = 1177,
        ID_ENDLESS_LOOP = 537,
    };

    // Observes the main frame, the Frames tab and the Layers tab (any may
    // be null).
    CFrameCt(TUIBroadcast* pFrame, TUIDialog* pFramesTab, TUIDialog* pLayersTab);
    ~CFrameCt() override;

    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;

    // The Animation Effects dialog, run by the Frames tab's Effects button;
    // nothing happens until one is installed.
    static void SetAnimationEffectsRunner(std::function<void()> runner);
    // Runs the animation options dialog; tests put a runner of their own here.
    using OptionsRunner = std::function<INT_PTR(CAnimationOptions&)>;
    static OptionsRunner& AnimationOptionsRunner();

    // The commands, callable directly.
    void OnNewFrame();
    void OnDeleteFrames();
    void OnNextFrame();
    void OnPreviousFrame();
    void OnFirstFrame();
    void OnLastFrame();
    void OnPlay();
    void OnStop();
    // Stops playback and runs the Animation Effects dialog on the selected
    // frames (tests replace it with SetAnimationEffectsRunner).
    void OnAnimationEffects();
    void OnToggleCaptions();
    void OnFixedLoop();
    void OnEndlessLoop();
    // A thumbnail picked in the strip.
    void SelectThumbnail(int index);
    // A thumbnail dragged from one index to another.
    void MoveFrame(int from, int to);
    void OnProperties();
    void OnStripContextMenu(QMenu* menu);

    // The thumbnail of a frame for a cell of that picture area: the canvas
    // fitted keeping its aspect ratio (at least 1 x 1) over a checkerboard,
    // with the frame's layers where its entries put them. The document is
    // left as it was.
    static std::unique_ptr<CLayer> RenderThumbnail(CCrestollDoc* doc, CFrame* frame, CSize cell);
    static CSize ThumbnailSize(CSize canvas, CSize cell);

private:
    CAnimationDialog* GetTab() const;
    CPreviewList* GetList() const;
    void GoToFrame(int target, bool apply, bool ensureVisible);
    int SelectedOrCurrent(CCrestollDoc* doc) const;
    void AfterFrameStep();
    void RebuildItems(CCrestollDoc* doc);
    void RenderThumbnails(CCrestollDoc* doc, CObject* hintObject);
    void ShowExportItems(bool show);
    void OnListNotify(NMHDR* pNMHDR, LRESULT* pResult);

    TUIDialog* m_pFramesTab = nullptr;
    TUIDialog* m_pLayersTab = nullptr;
};
