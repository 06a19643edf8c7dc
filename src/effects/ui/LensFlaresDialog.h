// CLensFlaresDialog: lens type and brightness of a lens flare; the light
// centre is dragged in the preview.
#pragma once

#include "effects/ui/SliderEditPair.h"

class QRadioButton;

class CLensFlaresDialog : public CSliderEditPairDialog {
public:
    explicit CLensFlaresDialog(QWidget* parent = nullptr);

    QRadioButton* GetLensButton(int lensType) const;

private:
    QRadioButton* m_pLens[3] = {};
};
