// Texts of the effect core.
#include "platform/resources/ResourceStringTable.h"

namespace {
const StringEntry kStrings[] = {
    {61233, "Bevel Filter"},
    {61237, "Drop Shadow Filter"},
};
const ResourceStringRegistration kRegistration(kStrings, sizeof(kStrings) / sizeof(kStrings[0]), "effects");
}  // namespace
