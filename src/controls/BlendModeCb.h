// The blend-mode drop-down list every option bar shares: the 17 blend
// modes in menu order (not the engine's numbering), created in place of a
// placeholder control of the bar.
#pragma once

#include <QComboBox>
#include <QFont>

#include "platform/framework/WinTypes.h"

class CBlendModeCb : public QComboBox {
public:
    static constexpr int kModes = 17;

    explicit CBlendModeCb(QWidget* parent = nullptr);

    // Finds the placeholder with the id among the dialog's descendants,
    // hides it and takes its place, id and parent's font, filled and at
    // position 0. 0 when there is no placeholder.
    BOOL CreateInPlace(QWidget* pDialog, int nID);

    // The code at the combo's selection; 0 (Normal) without a valid one.
    static int GetBlendMode(const QComboBox* pCombo);
    // Selects the code's position; an unknown code changes nothing.
    static void SetBlendMode(QComboBox* pCombo, int nMode);

    // List position to blend-mode code, and the texts in list order.
    static int CodeAt(int nPosition);
    static const char* TextAt(int nPosition);
};

// The font a window uses for its text.
QFont GetWndFont(const QWidget* pWnd);
