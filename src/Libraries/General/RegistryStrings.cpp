// Texts of the registry keys, path names and settings interface.
#include "platform/resources/ResourceStringTable.h"

namespace {

const StringEntry kStrings[] = {
    {6049, "Misc"},
    {6053, "Directories"},
    {6096, "Software\\Tamsk\\Common"},
    {6097, "Software\\Tamsk\\"},
};
const ResourceStringRegistration kRegistration(kStrings, "Libraries");

}  // namespace
