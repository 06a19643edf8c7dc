// CLeadToolsDialog: the parameters of one imaging-kit effect. The slider's
// label and range follow the effect type; emboss adds a direction picker
// and noise a channel list.
#pragma once

#include "effects/ui/SliderEditPair.h"

class QComboBox;
class QLabel;
class TUIDirectionCtrl;

class CLeadToolsDialog : public CSliderEditPairDialog {
public:
    explicit CLeadToolsDialog(unsigned type, QWidget* parent = nullptr);

    TUIDirectionCtrl* GetDirectionPicker() const { return m_pDirection; }
    QComboBox* GetChannelList() const { return m_pChannels; }

protected:
    BOOL OnInitDialog() override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    unsigned m_nType;
    QLabel* m_pExtraLabel = nullptr;
    TUIDirectionCtrl* m_pDirection = nullptr;
    QComboBox* m_pChannels = nullptr;
};
