// TUIColourDialog: the colour picker every colour button opens. It starts
// on a colour and offers sixteen custom colours, which callers fill before
// and read back after it runs.
#pragma once

#include <functional>

#include <QColorDialog>

#include "platform/framework/WinTypes.h"

class TUIColourDialog : public QColorDialog {
public:
    static constexpr int kCustomColours = 16;

    explicit TUIColourDialog(COLORREF initial = 0, QWidget* parent = nullptr);

    // Sets every custom slot to white; the next colour added goes first.
    void ClearCustomColours();
    // Puts the colour in the next free custom slot; once all sixteen are
    // filled further colours are left out.
    void AddCustomColour(COLORREF colour);
    COLORREF GetCustomColour(int index) const;
    COLORREF GetColor() const;

    // Runs the dialog modally (IDOK or IDCANCEL); tests answer through the
    // runner instead.
    INT_PTR DoModal();
    using Runner = std::function<INT_PTR(TUIColourDialog&)>;
    static Runner SetRunner(Runner runner);

private:
    int m_nNextCustom = 0;
};
