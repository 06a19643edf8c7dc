// CLightingDialog: the lights of the lighting effect. The add button waits
// for a click on the preview and puts a light there; the sliders and the
// type buttons edit the selected light, which is picked and dragged by its
// handles in the preview.
#pragma once

#include "effects/ui/SliderEditPair.h"

class ImageLightingFilter;
class QRadioButton;
class QToolButton;

class CLightingDialog : public CSliderEditPairDialog {
public:
    explicit CLightingDialog(QWidget* parent = nullptr);

    ImageLightingFilter* GetLightingFilter() const;
    bool IsAddingLight() const { return m_bAdding; }
    // The controls show the selected light.
    void ShowSelectedLight();
    // Add and delete buttons.
    void OnAddLight();
    void OnDeleteLight();
    // The click that ends adding a light, at a global screen position.
    void OnAddClick(QPoint globalPosition);

protected:
    void OnSliderScroll(SliderRow& row, int code, int position) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void EnableControls(bool enable);

    QToolButton* m_pAdd = nullptr;
    QToolButton* m_pDelete = nullptr;
    QRadioButton* m_pSpot = nullptr;
    QRadioButton* m_pCandle = nullptr;
    bool m_bAdding = false;
};
