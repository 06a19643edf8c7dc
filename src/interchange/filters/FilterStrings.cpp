// The texts of the filter registry and the export format names.
#include "platform/resources/ResourceStringTable.h"

namespace {

// The table stands above kRegistration because objects in one file are initialised in order of
// definition.
const StringEntry kStrings[] = {
    {215, "Graphic filter not found"},
    {216, "Error converting file"},
    {219, "File \"\"%s\"\" does not exist"},
    {373, "Animated GIF"},
    {449, "BMP"},
    {450, "GIF"},
    {451, "JPG"},
    {452, "PNG"},
    {453, "TIF"},
    {454, "TGA"},
    {455, "FPX"},
    {456, "PCX"},
    {459, "WMF"},
    {460, "IMG"},
    {461, "RAS"},
    {462, "WPG"},
    {463, "MAC"},
    {464, "MSP"},
    {465, "PCT"},
    {466, "PSD"},
    {467, "EPS"},
};

// Constructing this object hands the table over, so nothing in this file needs an explicit call.
const ResourceStringRegistration kRegistration(kStrings, "filters");

}  // namespace
