// Accessible names for controls that carry their text only as a tool tip,
// a status tip or a label beside them: a screen reader reads the name, not
// the description. Controls with a name of their own keep it.
#pragma once

#include <QString>

class QWidget;

// Whether a screen reader treats the widget as a control the user works
// (buttons, boxes, sliders, lists), which must have a name.
bool TUIIsNamedControl(const QWidget* widget);
// The name a control would be read with now; empty when it has none.
QString TUIAccessibleNameOf(QWidget* widget);
// Gives every control under root (root too) without a name one, from its
// tool tip, the label that names it, its status tip or its description.
void TUINameControls(QWidget* root);
