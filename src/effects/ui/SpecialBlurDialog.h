// CSpecialBlurDialog: the special blur's pane: intensity, the blur type
// (shared by every special-blur pane) and, for motion, the direction dial.
#pragma once

#include "effects/ui/FilterDialog.h"

class QRadioButton;
class TUIPopupAngleCtrl;

class CSpecialBlurDialog : public CFilterDialog {
public:
    CSpecialBlurDialog();

    void OnShowPane() override;
    QRadioButton* GetTypeButton(int type) const;
    TUIPopupAngleCtrl* GetDial() const { return m_pDial; }
    // The dial was released at its current angle.
    void OnDialReleased();

protected:
    BOOL OnInitDialog() override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void OnBlurType(int type);
    void ShowTypeButtons();

    QRadioButton* m_pTypes[4] = {};
    TUIPopupAngleCtrl* m_pDial = nullptr;
};
