// Texts of the start-up wizard and the scanner source dialog.
#include "platform/resources/ResourceStringTable.h"

namespace {
const StringEntry kStrings[] = {
    {379, "Cannot locate samples."},
    {380, "No sample files present"},
    {381, "Lumarbo 6.0 CD"},
    {382, "CD-ROM drive is not ready or contains the wrong CD.\nPlease insert the %1 and press Retry."},
    {567, "There are no TWAIN devices available."},
    {61266, "&OK"},
    {61267, "&Cancel"},
};
const ResourceStringRegistration kRegistration(kStrings, "startupwizard");
}  // namespace
