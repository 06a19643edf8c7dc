// Texts of the picture classes and fonts.
#include "Libraries/WindowsObjects/PictureStrings.h"

#include "platform/resources/ResourceStringTable.h"

namespace {

const StringEntry kStrings[] = {
    {IDS_DEFAULT_FONT_FACE, "Arial"},
    {IDS_PNG_FILE_TYPE, "Portable Network Graphics"},
    {IDS_PNG_FILTER, "-,-,PNG,5,5,R"},
};
const ResourceStringRegistration kRegistration(kStrings, "WindowsObjects");

}  // namespace
