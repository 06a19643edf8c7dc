// The program's command ids: menu items, tool-bar buttons and the context
// menus' items, one name each. The string table keys a command's prompt and
// tool tip by the same number, and the tool-bar pictures are filed under it,
// so a number never changes once given. Window messages that happen to lie
// in the same range are not commands and are named where they are sent.
#pragma once

#include "platform/framework/WinTypes.h"

// ---- File
inline constexpr UINT ID_FILE_NEW = 57600;
inline constexpr UINT ID_FILE_OPEN = 57601;
inline constexpr UINT ID_FILE_CLOSE = 57602;
inline constexpr UINT ID_FILE_SAVE = 57603;
inline constexpr UINT ID_FILE_SAVE_AS = 57604;
inline constexpr UINT ID_FILE_SAVE_ORIGINAL = 32974;
inline constexpr UINT ID_FILE_SAVE_ORIGINAL_AS = 32975;
inline constexpr UINT ID_FILE_EXPORT = 32782;
inline constexpr UINT ID_FILE_EXPORT_OPTIMIZER = 32976;
inline constexpr UINT ID_FILE_PREVIEW_IN_BROWSER = 32914;
inline constexpr UINT ID_FILE_PRINT = 57607;
inline constexpr UINT ID_FILE_PRINT_DIRECT = 57608;
inline constexpr UINT ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr UINT ID_FILE_SELECT_SOURCE = 32894;
inline constexpr UINT ID_FILE_ACQUIRE = 32895;
inline constexpr UINT ID_FILE_PREFERENCES = 32892;
inline constexpr UINT ID_APP_EXIT = 57665;

// ---- Edit
inline constexpr UINT ID_EDIT_UNDO = 57643;
inline constexpr UINT ID_EDIT_REDO = 57644;
inline constexpr UINT ID_EDIT_CUT = 57635;
inline constexpr UINT ID_EDIT_COPY = 57634;
inline constexpr UINT ID_EDIT_COPY_MERGED = 32911;
inline constexpr UINT ID_EDIT_PASTE_NEW_IMAGE = 32909;
inline constexpr UINT ID_EDIT_PASTE_NEW_LAYER = 32910;
inline constexpr UINT ID_EDIT_PASTE_INTO_SELECTION = 32912;
inline constexpr UINT ID_EDIT_CLEAR = 57632;
// "Edit Brush" of the tools' own menu: accepted, does nothing.
inline constexpr UINT ID_EDIT_BRUSH = 32877;

// ---- View
inline constexpr UINT ID_VIEW_NORMAL = 32816;
inline constexpr UINT ID_VIEW_ZOOM_IN_FIRST = 32786;  // 2:1, then one step each up to
inline constexpr UINT ID_VIEW_ZOOM_IN_LAST = 32800;   // 16:1
inline constexpr UINT ID_VIEW_ZOOM_OUT_FIRST = 32801; // 1:2, then one step each up to
inline constexpr UINT ID_VIEW_ZOOM_OUT_LAST = 32815;  // 1:16
inline constexpr UINT ID_VIEW_ZOOM_NEXT = 32830;
inline constexpr UINT ID_VIEW_ZOOM_PREVIOUS = 32831;
inline constexpr UINT ID_VIEW_ZOOM_FIT = 33004;
inline constexpr UINT ID_VIEW_RULERS = 32785;
inline constexpr UINT ID_VIEW_GRID = 32818;
inline constexpr UINT ID_VIEW_TOOL_PROPERTIES_TAB = 32958;
inline constexpr UINT ID_VIEW_BRUSH_TIP_TAB = 32960;
inline constexpr UINT ID_VIEW_LAYERS_TAB = 32957;
inline constexpr UINT ID_VIEW_COLOUR_TAB = 32959;
inline constexpr UINT ID_VIEW_NAVIGATOR_TAB = 32961;
inline constexpr UINT ID_VIEW_ANIMATION_TAB = 32992;
inline constexpr UINT ID_VIEW_STANDARD_BAR = 32980;
inline constexpr UINT ID_VIEW_TOOLS_BAR = 32979;

// ---- Image
inline constexpr UINT ID_IMAGE_SIZE = 32850;
inline constexpr UINT ID_IMAGE_CANVAS_SIZE = 32851;
inline constexpr UINT ID_IMAGE_ROTATE = 32778;
inline constexpr UINT ID_FLIP_H_IMAGE = 32986;
inline constexpr UINT ID_FLIP_H_LAYER = 32987;
inline constexpr UINT ID_FLIP_H_SELECTION = 32988;
inline constexpr UINT ID_FLIP_V_IMAGE = 32989;
inline constexpr UINT ID_FLIP_V_LAYER = 32990;
inline constexpr UINT ID_FLIP_V_SELECTION = 32991;
inline constexpr UINT ID_CROP_TO_SELECTION = 32963;
inline constexpr UINT ID_IMAGE_HISTOGRAM = 32849;

// ---- Effects (what each runs: commands/EffectTable.cpp)
inline constexpr UINT ID_EFFECT_BRIGHTNESS_CONTRAST = 32771;
inline constexpr UINT ID_EFFECT_HSL = 32772;
inline constexpr UINT ID_EFFECT_GAMMA = 32962;
inline constexpr UINT ID_EFFECT_THRESHOLD = 32775;
inline constexpr UINT ID_OP_NEGATIVE = 32774;
inline constexpr UINT ID_OP_EQUALIZE = 32773;
inline constexpr UINT ID_OP_STRETCH = 32929;
inline constexpr UINT ID_EFFECT_GRAYSCALE = 32977;
inline constexpr UINT ID_EFFECT_POSTERIZE = 32848;
inline constexpr UINT ID_EFFECT_REPLACE_COLOUR = 32883;
inline constexpr UINT ID_EFFECT_TWIRL = 32873;
inline constexpr UINT ID_EFFECT_RIPPLE = 32874;
inline constexpr UINT ID_EFFECT_WAVE = 32875;
inline constexpr UINT ID_EFFECT_PINCH_PUNCH = 32876;
inline constexpr UINT ID_EFFECT_BLUR = 32853;
inline constexpr UINT ID_EFFECT_GAUSSIAN = 32854;
inline constexpr UINT ID_EFFECT_SOFTEN = 32865;
inline constexpr UINT ID_EFFECT_SPECIAL_BLUR = 32884;
inline constexpr UINT ID_OP_ENHANCE_EDGES = 32856;
inline constexpr UINT ID_OP_FIND_HORIZONTAL = 32857;
inline constexpr UINT ID_OP_FIND_VERTICAL = 32858;
inline constexpr UINT ID_OP_FIND_ALL = 32859;
inline constexpr UINT ID_EFFECT_SHARPEN = 32864;
inline constexpr UINT ID_EFFECT_NOISE = 32861;
inline constexpr UINT ID_EFFECT_MEDIAN = 32863;
inline constexpr UINT ID_OP_DENOISE = 32862;  // no menu item
inline constexpr UINT ID_EFFECT_LIGHTING = 32886;
inline constexpr UINT ID_EFFECT_LENS_FLARE = 32913;
inline constexpr UINT ID_EFFECT_DIFFUSE_GLOW = 32887;
inline constexpr UINT ID_EFFECT_SOLARIZE = 32868;
inline constexpr UINT ID_EFFECT_EMBOSS = 32870;
inline constexpr UINT ID_EFFECT_MOSAIC = 32872;
inline constexpr UINT ID_EFFECT_CUSTOM = 32889;
inline constexpr UINT ID_EFFECT_RED_EYE = 32978;

// ---- Layers
inline constexpr UINT ID_LAYER_NEW = 32832;
inline constexpr UINT ID_LAYER_DUPLICATE = 32833;
inline constexpr UINT ID_LAYER_DELETE = 32834;
inline constexpr UINT ID_LAYER_PROPERTIES = 32835;
inline constexpr UINT ID_LAYER_BEVEL = 32896;
inline constexpr UINT ID_LAYER_DROP_SHADOW = 32891;
inline constexpr UINT ID_MASK_REVEAL_ALL = 32935;
inline constexpr UINT ID_MASK_HIDE_ALL = 32936;
inline constexpr UINT ID_MASK_REVEAL_SELECTION = 32937;
inline constexpr UINT ID_MASK_HIDE_SELECTION = 32938;
inline constexpr UINT ID_MASK_DELETE = 32939;
inline constexpr UINT ID_MASK_MERGE = 32994;
inline constexpr UINT ID_MASK_EDIT = 32940;
inline constexpr UINT ID_MASK_VIEW = 32941;
inline constexpr UINT ID_MASK_DISABLE = 32942;
inline constexpr UINT ID_LAYER_MERGE_DOWN = 32918;
inline constexpr UINT ID_LAYER_MERGE_VISIBLE = 32881;
inline constexpr UINT ID_LAYER_MERGE_ALL = 32882;
inline constexpr UINT ID_LAYER_TO_TOP = 32899;
inline constexpr UINT ID_LAYER_TO_BOTTOM = 32900;
inline constexpr UINT ID_LAYER_UP = 32901;
inline constexpr UINT ID_LAYER_DOWN = 32902;

// ---- Select
inline constexpr UINT ID_SELECT_ALL = 32779;
inline constexpr UINT ID_SELECT_NONE = 32780;
inline constexpr UINT ID_SELECT_INVERT = 32781;
inline constexpr UINT ID_SELECT_CONTRACT = 32783;
inline constexpr UINT ID_SELECT_EXPAND = 32784;
inline constexpr UINT ID_SELECT_FEATHER = 32817;
inline constexpr UINT ID_SELECT_GROW = 32931;
inline constexpr UINT ID_SELECT_SIMILAR = 32879;
inline constexpr UINT ID_SELECT_MARQUEE = 32878;

// ---- Help
inline constexpr UINT ID_HELP_CONTENTS = 57666;
inline constexpr UINT ID_HELP_INDEX = 57667;
inline constexpr UINT ID_HELP_EFFECTS_GALLERY = 32982;
inline constexpr UINT ID_HELP_CONTEXT = 32933;  // the Standard bar's help button
inline constexpr UINT ID_APP_ABOUT = 57664;

// ---- Tools (what each is: tools/ToolTable.cpp)
inline constexpr UINT ID_TOOL_ZOOM = 32823;
inline constexpr UINT ID_TOOL_PAN = 32822;
inline constexpr UINT ID_TOOL_CROP = 32888;
inline constexpr UINT ID_TOOL_MOVE = 32837;
inline constexpr UINT ID_TOOL_DEFORM = 32972;
inline constexpr UINT ID_TOOL_LASSO = 32838;
inline constexpr UINT ID_TOOL_FLEX_SHAPE = 32897;  // the adjustable selection shapes
inline constexpr UINT ID_TOOL_MAGIC_WAND = 32825;
inline constexpr UINT ID_TOOL_DROPPER = 32826;
inline constexpr UINT ID_TOOL_PAINTBRUSH = 32824;
inline constexpr UINT ID_TOOL_CLONE = 32829;
inline constexpr UINT ID_TOOL_SMUDGE = 32819;
inline constexpr UINT ID_TOOL_ERASER = 32836;
inline constexpr UINT ID_TOOL_AIRBRUSH = 32828;
inline constexpr UINT ID_TOOL_FLOODFILL = 32827;
// The fill button shares the Flood Fill tool's id and stands for whichever
// fill tool was chosen last.
inline constexpr UINT ID_TOOL_FILL = ID_TOOL_FLOODFILL;
inline constexpr UINT ID_TOOL_GRADIENTFILL = 32995;
inline constexpr UINT ID_TOOL_TEXT = 32821;
inline constexpr UINT ID_TOOL_SHAPE = 269;
inline constexpr UINT ID_TOOL_LINE = 32908;
inline constexpr UINT ID_TOOL_SLICE = 32915;
inline constexpr UINT ID_IMAGE_MAP_TOOLS = 32925;  // the image-map fly-out's button
inline constexpr UINT ID_TOOL_IMAGE_MAP_SELECT = 32926;
inline constexpr UINT ID_TOOL_IMAGE_MAP_RECT = 32927;
inline constexpr UINT ID_TOOL_IMAGE_MAP_CIRCLE = 32964;
inline constexpr UINT ID_TOOL_IMAGE_MAP_POLYGON = 32928;
inline constexpr UINT ID_TOOL_COLOURS = 32916;  // the colour button: opens the Color tab
inline constexpr UINT ID_TOOL_SWAP = 32917;     // swaps the two colours

// ---- The image map's hot-spot menu
inline constexpr UINT ID_HOTSPOT_PROPERTIES = 32965;
inline constexpr UINT ID_HOTSPOT_DELETE = 32966;
inline constexpr UINT ID_HOTSPOT_BRING_TO_FRONT = 32967;
inline constexpr UINT ID_HOTSPOT_SEND_TO_BACK = 32968;
inline constexpr UINT ID_HOTSPOT_FORWARD_ONE = 32969;
inline constexpr UINT ID_HOTSPOT_BACK_ONE = 32970;

// ---- The Color tab's model menu
inline constexpr UINT ID_COLOUR_RGB = 32943;
inline constexpr UINT ID_COLOUR_CMYK = 32944;
inline constexpr UINT ID_COLOUR_HSL = 32945;
inline constexpr UINT ID_COLOUR_GRAYSCALE = 32946;

// ---- The layer and frame lists' context menu
inline constexpr UINT ID_LISTCTRLEX_SELECTALL = 32919;
inline constexpr UINT ID_LISTCTRLEX_DELETE = 32920;
inline constexpr UINT ID_LISTCTRLEX_NEW = 32921;
inline constexpr UINT ID_LISTCTRLEX_PROPERTIES = 32923;
inline constexpr UINT ID_LISTCTRLEX_PROMOTE = 32997;
inline constexpr UINT ID_LISTCTRLEX_RENDERTEXT = 32998;

// ---- The export preview's buttons
inline constexpr UINT ID_EXPORT_ZOOM_IN = 32842;
inline constexpr UINT ID_EXPORT_ZOOM_OUT = 32843;
inline constexpr UINT ID_EXPORT_ONE_PANE = 32845;
inline constexpr UINT ID_EXPORT_TWO_PANES = 32846;
inline constexpr UINT ID_EXPORT_FOUR_PANES = 32847;

// ---- The Frames tab's buttons
inline constexpr UINT ID_FRAME_NEW = 121;
inline constexpr UINT ID_FRAME_DELETE = 122;
inline constexpr UINT ID_FRAME_NEXT = 123;
inline constexpr UINT ID_FRAME_PREVIOUS = 124;
inline constexpr UINT ID_FRAME_FIRST = 125;
inline constexpr UINT ID_FRAME_LAST = 127;
inline constexpr UINT ID_FRAME_PLAY = 128;
inline constexpr UINT ID_FRAME_STOP = 129;
inline constexpr UINT ID_FRAME_CAPTIONS = 134;

// ---- Posted at start-up
inline constexpr UINT ID_ONLINE_RESOURCES = 33000;
inline constexpr UINT ID_STARTUP_LAST = 33002;  // no handler: it has no effect
inline constexpr UINT ID_UPDATE_CHECK = 33003;

// ---- Ranges handed out as the program runs
inline constexpr UINT ID_PLUGIN_FIRST = 40000;  // the plug-in filters, in the plug-in manager's order
inline constexpr UINT ID_PLUGIN_LAST = 40999;
inline constexpr UINT ID_WEBSITE_FIRST = 41000;  // the Help menu's web sites
inline constexpr UINT ID_WEBSITE_LAST = 42000;
inline constexpr UINT ID_DISTORT_FIRST = 43000;  // the distort filters, by the ids their plug-in enumerates
inline constexpr UINT ID_DISTORT_LAST = 43099;

// Accepted by the main frame and ignored.
inline constexpr UINT ID_FRAME_IGNORED = 32922;
