// The parameter panes of the two layer effects. They preview live in the
// document view: each preview puts a copy of the effect into the current
// layer (or takes it out while "Apply" is off), and the Bevel and Drop
// Shadow commands decide on OK what the layer keeps.
#pragma once

#include "effects/ui/FilterDialog.h"

class ImageInsertFilter;
class TUIPopupAngleCtrl;
class QFrame;

class CBevelDialog : public CFilterDialog {
public:
    CBevelDialog();

    // The state of the "Apply" check.
    void SetApplyEffect(bool on);
    int GetApplyState() override;
    void SetFilter(std::unique_ptr<ImageFilter> filter);

    TUIPopupAngleCtrl* GetAngleCtrl() const { return m_pAngle; }
    // Opens the colour picker for colour button 1000 (highlight) or 1001
    // (shadow) and takes its colour on OK.
    void OnColourButton(int id);

protected:
    CBevelDialog(UINT nIDTemplate, std::unique_ptr<ImageFilter> filter, const QString& applyText);
    bool event(QEvent* event) override;
    void OnValueChanged(SliderRow& row) override;
    // The effect's colours behind buttons 1000 and 1001.
    virtual COLORREF GetColour(int id) const;
    virtual void SetColour(int id, COLORREF colour);
    void AddColourButton(int id, int swatchId, const QString& label);
    // Shows the effect's values in the controls (after SetFilter too).
    virtual void ShowValues();
    ImageInsertFilter* Effect() const;

private:
    void Build(bool withHighlight);
    void ShowAngle();

    TUIPopupAngleCtrl* m_pAngle = nullptr;
    SliderRow* m_pAngleRow = nullptr;
    bool m_bApply = true;
};

class CDropShadowDialog : public CBevelDialog {
public:
    CDropShadowDialog();

protected:
    COLORREF GetColour(int id) const override;
    void SetColour(int id, COLORREF colour) override;
};
