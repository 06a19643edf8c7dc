// CAnimationDialog: the Frames tab. It holds the frame strip, the frame and
// transport buttons, the delay and loop-count edits and the total time, and
// plays the active animation in its own views on a 50 ms timer. The buttons
// become the frame commands (ID_FRAME_NEW and the others) that the frames
// controller handles; the tab itself runs Play and Stop, the timer's tick
// and the two edits.
//
// A frame stays max(1, delay / 50) ticks. The tick counter and threshold are
// process-wide and survive between playbacks, so the first step after Play
// uses what the last playback left.
#pragma once

#include <QTimer>

#include "platform/framework/String.h"
#include "platform/ui/TUIDialog.h"
#include "platform/resources/CommandIds.h"

class CCrestollDoc;
class CPreviewList;
class QLabel;
class QLineEdit;
class TUIFlatButton;

class CAnimationDialog : public TUIDialog {
public:
    enum : UINT { IDD = 307 };
    enum : int {
        IDC_FRAME_LIST = 117,
        IDC_LIST_PLACEHOLDER = 1174,
        IDC_NEW = 1007,
        IDC_DELETE = 1175,
        IDC_FIRST = 1172,
        IDC_PREVIOUS = 1168,
        IDC_NEXT = 1169,
        IDC_LAST = 1173,
        IDC_PLAY = 1171,
        IDC_STOP = 1170,
        IDC_EFFECTS = 1182,
        IDC_FIXED_LOOP = 1177,
        IDC_ENDLESS_LOOP = 537,
        IDC_DELAY = 1337,
        IDC_LOOP_COUNT = 1088,
        IDC_TOTAL_TIME = 1201,
    };
    // Asked by the strip: the active document's current frame index.
    enum : UINT { WM_GET_CURRENT_FRAME = 0x81C5 };
    static constexpr int kTickMs = 50;
    static constexpr int kMaxDelay = 999999;
    static constexpr int kMaxLoopCount = 999;

    explicit CAnimationDialog(QWidget* pParent = nullptr);
    ~CAnimationDialog() override;

    // The main frame's Frames tab, or null.
    static CAnimationDialog* GetFramesTab();
    // Stops the Frames tab's timer, when there is a tab (the views call it
    // when they are deactivated or closed).
    static void StopFramesTabTimer();

    CPreviewList* GetList() const { return m_pList; }
    TUIFlatButton* GetButton(int nID) const;
    QLineEdit* GetDelayEdit() const { return m_pDelay; }
    QLineEdit* GetLoopCountEdit() const { return m_pLoopCount; }
    QLabel* GetTotalTimeText() const { return m_pTotalTime; }

    // The 50 ms playback timer (commands 128 and 129).
    void StartTimer();
    void StopTimer();
    bool IsTimerRunning() const { return m_timer.isActive(); }
    // One 50 ms step (the timer's work; tests call it directly).
    void OnTimerTick();
    static int GetTickCounter();
    static int GetTickThreshold();
    static void ResetTickState();
    int GetCompletedLoops() const { return m_nLoops; }

    // Play and Stop as the buttons run them.
    void OnPlay();
    void OnStop();

    // Delay edit and total time of the active document.
    void UpdateFrameInfo();

    // The two edits as the user changes them.
    void OnDelayEdited(const QString& text);
    void OnLoopCountEdited(const QString& text);

    // Captions in the strip, and the look of their button.
    bool AreCaptionsShown() const { return m_bCaptions; }
    void SetCaptionsShown(bool bShow);

    // "1m : 12.500s".
    static CString FormatTotalTime(int totalMs);
    // The edit's number as the C library reads it ("12ab" is 12, "abc" 0),
    // clamped to lo..hi.
    static int ParseClamped(const QString& text, int lo, int hi);

    // Room for the strip with captions and both rows of controls.
    QSize sizeHint() const override { return QSize(440, 190); }

protected:
    BOOL OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout(int cx, int cy);
    void SendToFrame(UINT nID);
    // Text the program writes is not an edit by the user.
    void SetEditText(QLineEdit* edit, const QString& text);
    TUIFlatButton* AddButton(int nID, const QIcon& icon, const char* caption, const char* tip);

    CPreviewList* m_pList = nullptr;
    QWidget* m_pListPlaceholder = nullptr;
    QLineEdit* m_pDelay = nullptr;
    QLineEdit* m_pLoopCount = nullptr;
    QLabel* m_pTotalTime = nullptr;
    std::vector<TUIFlatButton*> m_buttons;
    QTimer m_timer;
    // The tool to give back at Stop; 0 before the first Play.
    int m_nPreviousTool = 0;
    int m_nLoops = 0;
    bool m_bCaptions = true;
};
