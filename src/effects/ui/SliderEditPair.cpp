#include "effects/ui/SliderEditPair.h"

#include <algorithm>

#include <QLineEdit>

#include "shell/SliderCtrlEx.h"

CSliderEditPairDialog::CSliderEditPairDialog(UINT nIDTemplate, std::unique_ptr<ImageFilter> filter, Caret caret)
    : CFilterDialog(nIDTemplate, std::move(filter)), m_caret(caret)
{
}

void CSliderEditPairDialog::OnEditChanged(SliderRow& row)
{
    QLineEdit* edit = row.edit;
    const QString text = edit->text();
    // A lone sign is a number being typed: rewriting it as 0 would make
    // negative values impossible to type.
    if (text.isEmpty() || text == QStringLiteral("-") || text == QStringLiteral("+"))
        return;
    const int value = std::clamp(FilterAtoi(text), row.editMin, row.editMax);
    const bool selected = edit->hasSelectedText();
    const int start = selected ? edit->selectionStart() : edit->cursorPosition();
    const int end = selected ? edit->selectionEnd() : edit->cursorPosition();
    const QString shown = row.typedText ? row.typedText(value) : QString::number(value);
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
    if (row.slider)
        row.slider->SetPosAndRedraw(std::clamp(value, row.sliderMin, row.sliderMax));
    if (row.store)
        row.store(value);
    OnValueChanged(row);
    RestartPreviewTimer(row.timerMs);
}
