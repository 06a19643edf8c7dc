// Texts of the Layers pane and its commands.
#include "platform/resources/ResourceStringTable.h"

namespace {
// Each text is paired with an explicit id; the ids have gaps, so an entry's position means
// nothing.
const StringEntry kStrings[] = {
    {112, "Click name to work on layer; drag up/down to reposition layer; right-click for other options"},
    {113, "Hide/Show Layer"},
    {115, "Protect Transparency"},
    {116, "Link/Unlink Layer"},
    {431, "Click button down to show layer; up to hide it"},
    {434, "Click button down to lock the layers transparency"},
    {436, "Click button down to link layer with the currently active layer"},
};
// Must stay below kStrings, since objects in one source file are initialised in order of
// definition.
const ResourceStringRegistration kRegistration(kStrings, "layers");
}  // namespace
