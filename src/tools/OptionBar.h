// What every tool option bar shares: rows of a label, controls and a unit
// text, the blend-mode list over its placeholder, and the rule that a
// control no controller serves is shown disabled.
#pragma once

#include <initializer_list>

#include "platform/framework/WinTypes.h"

class CBlendModeCb;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QWidget;
class TUIDialog;

namespace OptionBar {

// Control ids the bars share, so that one controller serves several bars.
enum : int {
    IDC_OPACITY = 1024,
    IDC_FADE = 1025,          // fade steps, or the gradient's end opacity
    IDC_BLEND_MODE = 1149,    // placeholder the blend-mode list replaces
    IDC_TOLERANCE = 1150,
    IDC_STYLUS_SIZE = 1152,
    IDC_STYLUS_OPACITY = 1153,
    IDC_USE_ALL_LAYERS = 1157,
    IDC_ALIGNED = 1158,
    IDC_ANTI_ALIASED = 1162,
    IDC_WEIGHT = 1163,
    IDC_ANTIALIAS = 1165,
    IDC_FEATHER = 1166,
    IDC_FILL_TYPE = 1322,
    IDC_START_OPACITY = 1323,
};

// The style bits every bar is built with.
constexpr UINT kBarStyle = 32;

// The main frame's factory of a bar. It is created as a modeless dialog
// is: initialised at once, so that controllers find the blend-mode list
// before the bar is first shown.
template <class Bar>
TUIDialog* CreateBar()
{
    auto* bar = new Bar();
    bar->InitDialog();
    return bar;
}

// One item of a row: a text (id 0) or a control of the given kind.
struct Item {
    enum Kind { Text, Edit, Check, Combo };
    Kind kind;
    int id;
    const char* text;
};
inline Item Text(const char* text) { return {Item::Text, 0, text}; }
inline Item Edit(int id) { return {Item::Edit, id, ""}; }
inline Item Check(int id, const char* text) { return {Item::Check, id, text}; }
inline Item Combo(int id) { return {Item::Combo, id, ""}; }

// Lays a bar out in rows, top to bottom, and registers each control with
// the bar under its id.
class Builder {
public:
    explicit Builder(TUIDialog* pBar);

    // A row under a label (null: the row spans the bar).
    void AddRow(const char* label, std::initializer_list<Item> items);
    // A row holding the placeholder the blend-mode list will replace.
    QWidget* AddBlendModePlaceholder();
    // A centred text filling the bar.
    void AddMessage(const char* text);

private:
    TUIDialog* m_pBar;
    QFormLayout* m_pForm;
};

// Puts the blend-mode list in the placeholder's place, in the bar's layout
// as well; FALSE when there is no placeholder.
BOOL CreateBlendModeCb(TUIDialog* pBar, CBlendModeCb& combo, QWidget* pPlaceholder);

// Gives every control of the bar an update-UI fallback: a control whose
// update no controller takes is enabled only when a controller handles its
// notification, so controls waiting for their controller show disabled.
void DisableUnservedControls(TUIDialog* pBar);

}  // namespace OptionBar
