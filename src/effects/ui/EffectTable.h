// The Effects menu, one row per command: what the menu is built from and
// what each command runs. A new effect is its filter and pane, its id in
// platform/resources/CommandIds.h and a row here.
#pragma once

#include <memory>
#include <span>

#include "platform/framework/WinTypes.h"

class CFilterDialog;

enum class EffectRun {
    Pane,       // its pane in the common filter host
    LivePane,   // the same, previewed on the layer itself: Cancel puts the pixels back
    Operation,  // a one-step image operation (the row's operation code)
    Soften,
    Grayscale,
};

// The one-step image operations.
enum ImageOperation : int {
    kOpNegative = 0,
    kOpEqualize = 1,
    kOpStretch = 2,
    kOpEnhanceEdges = 3,
    kOpFindHorizontal = 4,
    kOpFindVertical = 5,
    kOpFindAll = 6,
    kOpDenoise = 7,
};

struct EffectDescriptor {
    UINT id;
    // Its Effects sub-menu and item; a null menu for a command with no item.
    const char* menu;
    const char* text;
    EffectRun run;
    int operation;  // for EffectRun::Operation
    std::unique_ptr<CFilterDialog> (*pane)();  // for the pane kinds
    // Enabled only on a layer with pixels of its own (not a text layer).
    bool needsPixelLayer;
};

// Every effect, in the menu's order.
std::span<const EffectDescriptor> EffectTable();
// Null for an id that is no effect.
const EffectDescriptor* FindEffectDescriptor(UINT id);
