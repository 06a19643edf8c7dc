// Texts of the tool-bar and fly-out commands: "status prompt\ntool tip" (a
// text without a line break serves as both).
#include "commands/BrushFillCt.h"
#include "commands/ImageMapCt.h"
#include "commands/SelectionToolCt.h"
#include "commands/TextCt.h"
#include "commands/ToolCt.h"
#include "platform/resources/CommandIds.h"
#include "platform/resources/ResourceStringTable.h"

namespace {

// Joined to the tool name by the compiler's concatenation of adjacent string literals, so it must
// stay a literal. The closing line break is what separates prompt from tip: LASSO_PROMPT "Ellipse"
// ends in "duplicate\nEllipse", giving the tip "Ellipse". Without the break the whole sentence
// would serve as the tip too.
#define LASSO_PROMPT                                                                                        \
    "Drag out region, Ctrl-drag to constrain; +Shift to add, +Alt to subtract; after selecting, press Ctrl " \
    "to move, Ctrl+Alt to duplicate\n"
// Works like the prompt above, for the twenty entries keyed by kShapeCommands; SHAPE_PROMPT "Star"
// gives the drag instruction as prompt and "Star" as tip.
#define SHAPE_PROMPT "Drag out shape, Ctrl-drag to constrain; adjust and double-click\n"

// A text that starts with a line break has an empty prompt and only a tip, as for ID_TOOL_SWAP.
// The shape entries pair names with positions in kShapeCommands, so a reordering there must be
// repeated here. The shape-selection entries have one id for the first shape and count on from
// ID_SHAPE_SECOND for the rest, so each offset is one less than the matching kShapeCommands index:
// "Moon" is index 8 there and ID_SHAPE_SECOND + 7 here. Their first two names differ from the
// shape fly-out's, and having no line break, they show the name as both prompt and tip.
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
    {CLassoCt::ID_SHAPE_RECTANGLE, LASSO_PROMPT "Rectangle"},
    {CLassoCt::ID_SHAPE_ELLIPSE, LASSO_PROMPT "Ellipse"},
    {CLassoCt::ID_SHAPE_FREEHAND, LASSO_PROMPT "Freehand"},
    {CLassoCt::ID_SHAPE_POLYGON, LASSO_PROMPT "Polygon"},
    // Text fly-out
    {CTextCt::ID_TEXT_TOOL, "Click with tool to add editable text; click existing text with I-beam cursor to edit\nText Tool"},
    {CTextCt::ID_TEXT_SELECTION_TOOL, "Click with tool to define text-shaped selection region\nText Selection Tool"},
    // Fill fly-out
    {CToolCt::ID_FLYOUT_FLOOD_FILL, "\nFlood Fill"},
    {CToolCt::ID_FLYOUT_GRADIENT_FILL, "\nGradient Fill"},
    // Image-map fly-out
    {CImageMapCt::ID_FLYOUT_SELECT, "Image Map Selection"},
    {CImageMapCt::ID_FLYOUT_RECT, "Image Map Rectangle"},
    {CImageMapCt::ID_FLYOUT_CIRCLE, "Image Map Circle"},
    {CImageMapCt::ID_FLYOUT_POLYGON, "Image Map Polygon"},
    // Shape fly-out, in the shape library's order
    {CShapeCt::kShapeCommands[0], SHAPE_PROMPT "Rectangle"},
    {CShapeCt::kShapeCommands[1], SHAPE_PROMPT "Ellipse"},
    {CShapeCt::kShapeCommands[2], SHAPE_PROMPT "Star"},
    {CShapeCt::kShapeCommands[3], SHAPE_PROMPT "Donut"},
    {CShapeCt::kShapeCommands[4], SHAPE_PROMPT "Polygon"},
    {CShapeCt::kShapeCommands[5], SHAPE_PROMPT "Arrow"},
    {CShapeCt::kShapeCommands[6], SHAPE_PROMPT "Double Arrow"},
    {CShapeCt::kShapeCommands[7], SHAPE_PROMPT "Chevron"},
    {CShapeCt::kShapeCommands[8], SHAPE_PROMPT "Moon"},
    {CShapeCt::kShapeCommands[9], SHAPE_PROMPT "Tear"},
    {CShapeCt::kShapeCommands[10], SHAPE_PROMPT "Badge"},
    {CShapeCt::kShapeCommands[11], SHAPE_PROMPT "Heart"},
    {CShapeCt::kShapeCommands[12], SHAPE_PROMPT "Spiral"},
    {CShapeCt::kShapeCommands[13], SHAPE_PROMPT "Petal"},
    {CShapeCt::kShapeCommands[14], SHAPE_PROMPT "ZigZag"},
    {CShapeCt::kShapeCommands[15], SHAPE_PROMPT "Wave"},
    {CShapeCt::kShapeCommands[16], SHAPE_PROMPT "Grill"},
    {CShapeCt::kShapeCommands[17], SHAPE_PROMPT "Speech"},
    {CShapeCt::kShapeCommands[18], SHAPE_PROMPT "Thought"},
    {CShapeCt::kShapeCommands[19], SHAPE_PROMPT "Corner"},
    // Shape-selection fly-out
    {CSelShapeCt::ID_SHAPE_FIRST, "Cornered Rectangle"},
    {CSelShapeCt::ID_SHAPE_SECOND, "Pie"},
    {CSelShapeCt::ID_SHAPE_SECOND + 1, "Star"},
    {CSelShapeCt::ID_SHAPE_SECOND + 2, "Donut"},
    {CSelShapeCt::ID_SHAPE_SECOND + 3, "Polygon"},
    {CSelShapeCt::ID_SHAPE_SECOND + 4, "Arrow"},
    {CSelShapeCt::ID_SHAPE_SECOND + 5, "Double Arrow"},
    {CSelShapeCt::ID_SHAPE_SECOND + 6, "Chevron"},
    {CSelShapeCt::ID_SHAPE_SECOND + 7, "Moon"},
    {CSelShapeCt::ID_SHAPE_SECOND + 8, "Tear"},
    {CSelShapeCt::ID_SHAPE_SECOND + 9, "Badge"},
    {CSelShapeCt::ID_SHAPE_SECOND + 10, "Heart"},
    {CSelShapeCt::ID_SHAPE_SECOND + 11, "Spiral"},
    {CSelShapeCt::ID_SHAPE_SECOND + 12, "Petal"},
    {CSelShapeCt::ID_SHAPE_SECOND + 13, "Zig Zag"},
    {CSelShapeCt::ID_SHAPE_SECOND + 14, "Wave"},
    {CSelShapeCt::ID_SHAPE_SECOND + 15, "Grill"},
    {CSelShapeCt::ID_SHAPE_SECOND + 16, "Speech"},
    {CSelShapeCt::ID_SHAPE_SECOND + 17, "Thought"},
    {CSelShapeCt::ID_SHAPE_SECOND + 18, "Corner"},
};

#undef LASSO_PROMPT
#undef SHAPE_PROMPT

// The constructor does the work: it is handed the table during static initialisation, and nothing
// here uses the object by name afterwards. It stands after kStrings because objects in one source
// file are initialised from top to bottom. The unnamed namespace keeps both names private to this
// file, so other string tables can use the same two names without a clash at link time.
const ResourceStringRegistration kRegistration(kStrings, "shell");

}  // namespace
