// The slider paired with a numeric edit box that the effect dialogs share.
// A slider click or release previews at once and the edit shows the
// position; typing is held to the range and previews 500 ms after the last
// keystroke, and the edit is rewritten as a whole number once typing ends.
// An empty box (or a lone sign) changes nothing.
// Dialogs differ only in what the rewrite does to the caret.
#pragma once

#include "effects/ui/FilterDialog.h"

class CSliderEditPairDialog : public CFilterDialog {
public:
    enum class Caret {
        AtEnd,         // the rewritten text leaves the caret after it
        SelectionEnd,  // back where the selection before it ended
        Selection,     // the whole selection comes back
    };

    CSliderEditPairDialog(UINT nIDTemplate, std::unique_ptr<ImageFilter> filter, Caret caret = Caret::AtEnd);

protected:
    void RewriteTyped(SliderRow& row, const QString& shown) override;

private:
    Caret m_caret;
};
