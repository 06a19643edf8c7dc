// CExportAnimationDialog: the optimizer's Animation page for animated
// documents. It lists the frames, shows the chosen one in the optimizer's
// selected pane as the export would write it, plays the animation there,
// and edits what the animated GIF keeps: each frame's delay and disposal
// and the document's loop setting.
#pragma once

#include <QTimer>
#include <QWidget>

#include "platform/framework/WinTypes.h"
#include "platform/imagingkit/KitBitmapList.h"

class CCrestollDoc;
class CExportOptionsDialog;
class QComboBox;
class QLineEdit;
class QToolButton;
class QTreeWidget;
struct ExportOptions;

class CExportAnimationDialog : public QWidget {
public:
    enum : UINT {
        ID_PREVIOUS = 1168,
        ID_NEXT = 1169,
        ID_FIRST = 1172,
        ID_LAST = 1173,
        ID_PLAY = 1171,
        ID_STOP = 1170,
        ID_LOOP_COUNT = 1177,
        ID_LOOP_ENDLESS = 537,
    };
    // Playback ticks; a frame lasts its delay / 10 + 1 of them.
    static constexpr int kTickMs = 10;
    static constexpr int kMaxDelay = 999999;
    static constexpr int kMaxLoop = 999;

    CExportAnimationDialog(CExportOptionsDialog* sheet, CCrestollDoc* document, ExportOptions* record);
    ~CExportAnimationDialog() override;

    // The page becomes the shown one: frames built, tree filled, the first
    // frame shown.
    bool OnSetActive();
    // Another pane's record; the frames follow its options when shown.
    void SetRecord(ExportOptions* record);
    void BuildFrameBitmaps();
    void FillTree();
    // Nothing is shown for an index outside the frame list.
    void ShowFrame(int index);
    int GetCurrentFrame() const { return m_nCurrent; }
    int GetBitmapCount() const { return m_bitmaps.Count(); }
    const KitBitmap* GetFrameBitmap(int index) const;

    void OnCommand(UINT id);
    void OnPlay();
    void OnStop();
    // One playback tick (the timer's whole work).
    void OnPlayTick();
    bool IsPlaying() const { return m_bPlaying; }

    void OnDelayEdited();
    void OnLoopEdited();
    void OnDisposalChosen(int index);
    void SetFixedLoop(bool fixed);

    QTreeWidget* GetTree() const { return m_pTree; }
    QLineEdit* GetDelayEdit() const { return m_pDelay; }
    QLineEdit* GetLoopEdit() const { return m_pLoop; }
    QComboBox* GetDisposalCombo() const { return m_pDisposal; }
    QToolButton* GetButton(UINT id) const;

private:
    void ShowFrameInfo();
    void EnableTransport(bool enable);

    CExportOptionsDialog* m_pSheet;
    CCrestollDoc* m_pDocument;
    ExportOptions* m_pRecord;
    KitBitmapList m_bitmaps;
    int m_nCurrent = 0;
    bool m_bPlaying = false;
    int m_nLoopLimit = -1;
    int m_nLoopsDone = 0;
    int m_nTicksLeft = 0;
    bool m_bLoading = false;
    QTreeWidget* m_pTree = nullptr;
    QToolButton* m_pButtons[8] = {};
    QLineEdit* m_pLoop = nullptr;
    QLineEdit* m_pDelay = nullptr;
    QComboBox* m_pDisposal = nullptr;
    QTimer m_timer;
};
