// The document model's texts.
#include "platform/resources/ResourceStringTable.h"

namespace {
// Each text is paired with its resource number. The %s in 219 and the %d in 247 are format
// placeholders, so rewording must keep them.
const StringEntry kStrings[] = {
    {119, "Flipping..."},
    {120, "Rotating..."},
    {121, "Resizing..."},
    {215, "Graphic filter not found"},
    {216, "Error converting file"},
    {219, "File \"\"%s\"\" does not exist"},
    {246, "Background"},
    {247, "Layer %d"},
    {437, "Error saving file"},
    {438,
     "This document contains features that cannot be saved in its original format.\nWould you like to save the "
     "document in native format also?"},
    {478, "Edit Image Map"},
    {481, "Edit Image Slice"},
    {523, "Saving Original"},
    {540, "Importing Kodak PhotoCD Image"},
    {557, "Loading document"},
    {558, "Storing document"},
    {57646, "Preferences"},
};
// Constructing this object at program start registers the table, so it must stay although no code
// here refers to it.
const ResourceStringRegistration kRegistration(kStrings, "document");
}  // namespace
