// Texts of the measurement units.
#include "Libraries/General/Units.h"
#include "platform/resources/ResourceStringTable.h"

namespace {

// FindUnit compares typed units with these texts, abbreviations exactly and names in any case.
// Radians carry the degree sign because their table factor, 57.29577951308232, turns them into
// degrees for display: 1.5708 shows as 90.00.
const StringEntry kStrings[] = {
    {IDS_UNIT_CM, "cm"},
    {IDS_UNIT_CENTIMETERS, "centimeters"},
    {IDS_UNIT_I, "i"},
    {IDS_UNIT_IN, "in"},
    {IDS_UNIT_INCHES, "inches"},
    {IDS_UNIT_MM, "mm"},
    {IDS_UNIT_MILLIMETERS, "millimeters"},
    {IDS_UNIT_P, "p"},
    {IDS_UNIT_POINTS, "points"},
    {IDS_UNIT_PP, "pp"},
    {IDS_UNIT_PICAS, "picas"},
    {IDS_UNIT_D, "d"},
    {IDS_UNIT_DIDOTS, "didots"},
    {IDS_UNIT_CD, "cd"},
    {IDS_UNIT_CICEROS, "ciceros"},
    {IDS_UNIT_DEGREE_SIGN, "\u00B0"},
    {IDS_UNIT_DEGREES, "degrees"},
    {IDS_UNIT_RADIAN_SIGN, "\u00B0"},
    {IDS_UNIT_RADIANS, "radians"},
    {IDS_UNIT_PERCENT_SIGN, "%"},
    {IDS_UNIT_PERCENT, "percent"},
    {IDS_UNIT_INCHES_TENTHS, "inches-10ths"},
    {IDS_UNIT_QUOTE, "\""},
    {IDS_UNIT_PIX, "pix"},
    {IDS_UNIT_PIXELS, "pixels"},
};
// A file-scope object, so the table is handed over during static initialisation, without a call
// from elsewhere.
const ResourceStringRegistration kRegistration(kStrings, "Libraries");

}  // namespace
