// CAnimateMoveLayer: the Animation Effects dialog. The user picks an effect,
// sets its start and end parameters in the effect's own pane, sees both
// ends side by side and an animated preview between them, and chooses how
// many in-between frames to make. OK hands the two effects to the frame
// generator (CAnimationEffectRenderer).
#pragma once

#include <memory>

#include <QTimer>

#include "effects/ui/FilterDialog.h"
#include "controls/HintEnableDialog.h"

class CCrestollDoc;
class CImagePreviewWnd;
class CLayer;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStackedLayout;
class QToolButton;
class QTreeWidget;

class CAnimateMoveLayer : public CHintEnableDialog {
public:
    enum Side { kStart = 0, kEnd = 1 };

    // first and last: the frames selected in the Frames tab, -1 when unset.
    CAnimateMoveLayer(CCrestollDoc* document, int firstFrame, int lastFrame, QWidget* parent = nullptr);
    ~CAnimateMoveLayer() override;

    INT_PTR DoModal() override;
    // False when the current layer is not shown in the current frame (the
    // dialog then tells the user and ends with Cancel).
    bool IsRefused() const { return m_bRefused; }

    void SelectEffect(int index);
    int GetSelectedEffect() const { return m_nEffect; }
    void SetSide(Side side);
    Side GetSide() const { return m_side; }
    int GetEffectCount() const { return m_startPanes.GetSize(); }
    CFilterDialog* GetPane(Side side, int index) const;

    // Animated preview; the tick is the timer's whole work.
    void OnPlay();
    void OnStop();
    void OnPlayTick();
    bool IsPlaying() const { return m_bPlaying; }
    int GetPlayPosition() const { return m_nPosition; }
    int GetPlayStep() const { return m_nStep; }
    // The percentage the last animated-preview tick rendered.
    int GetLastRenderedPercent() const { return m_nLastPercent; }

    void OnZoomIn();
    void OnZoomOut();
    float GetZoom() const { return m_fZoom; }
    QString GetZoomText() const;

    void OnDelayChanged();
    // Re-renders the side being edited (a parameter changed).
    void OnParametersChanged();

    void OnOK() override;

    QLineEdit* GetFramesEdit() const { return m_pFrames; }
    QLineEdit* GetDelayEdit() const { return m_pDelay; }
    QCheckBox* GetCreateNewCheck() const { return m_pCreateNew; }
    QCheckBox* GetPingPongCheck() const { return m_pPingPong; }
    QTreeWidget* GetEffectTree() const { return m_pTree; }
    CImagePreviewWnd* GetPreview(Side side) const { return m_pPreview[side]; }

protected:
    BOOL OnInitDialog() override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildPanes();
    void ShowPane();
    void RenderSide(Side side);
    void RenderInterpolated(int percent);
    void ShowActiveFrame();
    Side SideOf(const CImagePreviewWnd* window) const;
    LRESULT OnPreviewMouse(UINT message, const PreviewMouseRecord* record);

    CCrestollDoc* m_pDocument;
    int m_nFirst;
    int m_nLast;
    bool m_bRefused = false;
    CFilterDialogArray m_startPanes;
    CFilterDialogArray m_endPanes;
    int m_nEffect = -1;
    Side m_side = kStart;
    bool m_bPlaying = false;
    int m_nPosition = 0;
    int m_nStep = 0;
    int m_nLastPercent = -1;
    float m_fZoom = 1.0f;
    std::unique_ptr<CLayer> m_pBase;
    std::unique_ptr<CLayer> m_pRendered[2];
    CImagePreviewWnd* m_pPreview[2] = {};
    QTreeWidget* m_pTree = nullptr;
    QRadioButton* m_pStart = nullptr;
    QRadioButton* m_pEnd = nullptr;
    QLineEdit* m_pFrames = nullptr;
    QLineEdit* m_pDelay = nullptr;
    QCheckBox* m_pCreateNew = nullptr;
    QCheckBox* m_pPingPong = nullptr;
    QToolButton* m_pPlay = nullptr;
    QToolButton* m_pStop = nullptr;
    QToolButton* m_pZoomIn = nullptr;
    QToolButton* m_pZoomOut = nullptr;
    QLabel* m_pZoomText = nullptr;
    QStackedLayout* m_pPanelArea = nullptr;
    QTimer m_timer;
};

// Runs the dialog for the document's current layer over the frames first to
// last of the Frames tab (-1 when none are selected); IDOK when frames were
// made. The frame current before comes back afterwards.
INT_PTR RunAnimationEffectsDialog(CCrestollDoc* document, int firstFrame, int lastFrame, QWidget* parent = nullptr);
