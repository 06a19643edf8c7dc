/*
 * Rewrites the edit box's text and then puts the caret or selection back as the dialog's Caret
 * mode asks.
 */
#include "effects/ui/SliderEditPair.h"

#include <algorithm>

#include <QLineEdit>

CSliderEditPairDialog::CSliderEditPairDialog(UINT nIDTemplate, std::unique_ptr<ImageFilter> filter, Caret caret)
    : CFilterDialog(nIDTemplate, std::move(filter)), m_caret(caret)
{
}

void CSliderEditPairDialog::RewriteTyped(SliderRow& row, const QString& shown)
{
    QLineEdit* edit = row.edit;
    // Read before setText, which drops the selection. Positions are capped at the new length: with
    // characters 1 to 4 of 12.75 selected, rewriting to 13 selects from 1 to 2.
    const bool selected = edit->hasSelectedText();
    const int start = selected ? edit->selectionStart() : edit->cursorPosition();
    const int end = selected ? edit->selectionEnd() : edit->cursorPosition();
    edit->setText(shown);
    const int length = int(shown.size());
    switch (m_caret) {
    case Caret::AtEnd: break;
    case Caret::SelectionEnd:
        edit->setCursorPosition(std::min(end, length));
        edit->repaint();
        break;
    case Caret::Selection:
        if (selected)
            edit->setSelection(std::min(start, length), std::min(end, length) - std::min(start, length));
        else
            edit->setCursorPosition(std::min(end, length));
        break;
    }
}
