// Texts of the tool-bar and fly-out commands: "status prompt\ntool tip" (a
// text without a line break serves as both).
#include "platform/resources/CommandIds.h"
#include "platform/resources/ResourceStringTable.h"

namespace {

#define LASSO_PROMPT                                                                                        \
    "Drag out region, Ctrl-drag to constrain; +Shift to add, +Alt to subtract; after selecting, press Ctrl " \
    "to move, Ctrl+Alt to duplicate\n"
#define SHAPE_PROMPT "Drag out shape, Ctrl-drag to constrain; adjust and double-click\n"

const StringEntry kStrings[] = {
    // Standard bar
    {ID_FILE_NEW, "Create a new document\nNew"},
    {ID_FILE_OPEN, "Open a document or picture\nOpen"},
    {ID_FILE_SAVE, "Save the active document\nSave"},
    {ID_FILE_PRINT, "Print the active document\nPrint"},
    {ID_EDIT_COPY, "Copy the selection to the Clipboard\nCopy"},
    {ID_EDIT_PASTE_NEW_IMAGE, "Paste the Clipboard's contents\nPaste"},
    {ID_EDIT_UNDO, "Undo the last action\nUndo"},
    {ID_EDIT_REDO, "Redo the last undone action\nRedo"},
    {ID_HELP_CONTEXT, "Click a bar or window to see its help\nHelp"},
    // Tools bar (the tools' own buttons: tools/ToolTable.cpp)
    {ID_IMAGE_MAP_TOOLS, "Image Map Tools"},
    {ID_TOOL_COLOURS, "\nForeground and Background Colors"},
    {ID_TOOL_SWAP, "\nSwap Colors"},
    // Selection fly-out
    {186, LASSO_PROMPT "Rectangle"},
    {187, LASSO_PROMPT "Ellipse"},
    {182, LASSO_PROMPT "Freehand"},
    {183, LASSO_PROMPT "Polygon"},
    // Text fly-out
    {351, "Click with tool to add editable text; click existing text with I-beam cursor to edit\nText Tool"},
    {352, "Click with tool to define text-shaped selection region\nText Selection Tool"},
    // Fill fly-out
    {521, "\nFlood Fill"},
    {522, "\nGradient Fill"},
    // Image-map fly-out
    {340, "Image Map Selection"},
    {341, "Image Map Rectangle"},
    {359, "Image Map Circle"},
    {342, "Image Map Polygon"},
    // Shape fly-out, in the shape library's order
    {446, SHAPE_PROMPT "Rectangle"},
    {447, SHAPE_PROMPT "Ellipse"},
    {328, SHAPE_PROMPT "Star"},
    {329, SHAPE_PROMPT "Donut"},
    {343, SHAPE_PROMPT "Polygon"},
    {344, SHAPE_PROMPT "Arrow"},
    {345, SHAPE_PROMPT "Double Arrow"},
    {346, SHAPE_PROMPT "Chevron"},
    {174, SHAPE_PROMPT "Moon"},
    {175, SHAPE_PROMPT "Tear"},
    {176, SHAPE_PROMPT "Badge"},
    {177, SHAPE_PROMPT "Heart"},
    {178, SHAPE_PROMPT "Spiral"},
    {179, SHAPE_PROMPT "Petal"},
    {180, SHAPE_PROMPT "ZigZag"},
    {181, SHAPE_PROMPT "Wave"},
    {546, SHAPE_PROMPT "Grill"},
    {547, SHAPE_PROMPT "Speech"},
    {548, SHAPE_PROMPT "Thought"},
    {549, SHAPE_PROMPT "Corner"},
    // Shape-selection fly-out
    {61310, "Cornered Rectangle"},
    {61291, "Pie"},
    {61292, "Star"},
    {61293, "Donut"},
    {61294, "Polygon"},
    {61295, "Arrow"},
    {61296, "Double Arrow"},
    {61297, "Chevron"},
    {61298, "Moon"},
    {61299, "Tear"},
    {61300, "Badge"},
    {61301, "Heart"},
    {61302, "Spiral"},
    {61303, "Petal"},
    {61304, "Zig Zag"},
    {61305, "Wave"},
    {61306, "Grill"},
    {61307, "Speech"},
    {61308, "Thought"},
    {61309, "Corner"},
};

#undef LASSO_PROMPT
#undef SHAPE_PROMPT

const ResourceStringRegistration kRegistration(kStrings, "shell");

}  // namespace
