// Texts of the application shell.
#include "platform/resources/ResourceStringTable.h"

namespace {
// Each entry pairs a numeric id with its text. Adjacent literals join into one string, and a
// doubled backslash stands for one.
const StringEntry kStrings[] = {
    {184, "Standard"},
    {202, "Directories"},
    {226, "None"},
    {227, "Default"},
    {228, "PluginRootDir"},
    {229, "Plugins"},
    {307, "Unable to Preview in Browser"},
    {336, "MainWindow"},
    {476, "(MASK)"},
    {545, "Your computer's display properties are set to 256 colors or less.\nLumarbo requires that your display be "
          "set to 16-bit color or higher.\nUse Windows Control Panel\\Display to alter your display properties and "
          "then restart Lumarbo."},
    {559, "Printing document"},
    {560, "Tool Properties"},
    {561, "Color"},
    {562, "Brush Tip"},
    {563, "Layer Manager"},
    {564, "Navigator"},
    {565, "Animation"},
    {61263, "Help\\Websites"},
};
// Defined after the table because objects in one source file are initialised in order of
// definition, so the constructor receives finished entries.
const ResourceStringRegistration kRegistration(kStrings, "shell");
}  // namespace
