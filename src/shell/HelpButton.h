// The plain Help button of dialogs; what it does is its dialog's business.
#pragma once

#include <QPushButton>

class CHelpButton : public QPushButton {
public:
    using QPushButton::QPushButton;
};
