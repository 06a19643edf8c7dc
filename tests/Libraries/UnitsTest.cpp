/*
 * Checks parsing, lookup and formatting of values with measurement units. Lengths are held in base
 * units, 1440 to the inch here, and a unit's factor says how many of it make an inch, so parsing
 * divides by the factor and formatting multiplies. The factors, the default unit and the second
 * unit are shared global state, set up on first use from the locale and the screen. Each test
 * therefore starts from a reset and ends with one.
 */
#include <gtest/gtest.h>

#include "Libraries/General/Units.h"
#include "platform/framework/Rect.h"
#include "platform/resources/ResourceStringTable.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

const char kDegree[] = "\u00B0";

// Units set up as a view with 1440 units per inch on a 96-dpi screen would
// have them, with explicit default and second units.
class Units : public ::testing::Test {
protected:
    void SetUp() override { Set(kUnitInches, kUnitInches); }
    void TearDown() override { ResetUnitsForTests(); }

    // The reset must come first, because it drops the default and second units. Setting both
    // explicitly keeps the results independent of the machine's locale.
    static void Set(int defaultUnit, int secondUnit)
    {
        ResetUnitsForTests();
        SetScreenDotsPerInch(96);
        SetBaseResolution(1440);
        SetDefaultUnit(defaultUnit);
        SetSecondUnit(secondUnit);
    }

    static std::optional<double> Parse(const char* text, int code)
    {
        // An unlikely start value shows whether a failed parse wrote to the output.
        double value = -12345;
        if (!ParseUnitValue(value, text, code)) {
            EXPECT_EQ(value, -12345) << "a failed parse must leave the value alone: " << text;
            return std::nullopt;
        }
        return value;
    }

    static std::string Value(double value, int code, int precision = -1, int width = 0)
    {
        char buffer[64];
        char* end = FormatUnitValue(buffer, sizeof buffer, value, code, precision, width);
        // The returned pointer must stand on the terminator, so that a caller can append there.
        EXPECT_EQ(end, buffer + std::string(buffer).size());
        return buffer;
    }

    template <class... Args>
    static std::string Units_(const char* format, const Args&... args)
    {
        CString out;
        FormatUnits(out, format, args...);
        return out.GetString();
    }
};

TEST_F(Units, ParsesLengthsInAnyLengthUnit)
{
    // A unit in the text wins over the field's unit, which counts only when the text has none. For
    // example, "3 pix" in a centimeter field gives 3 * 1440 / 96 = 45 base units, and "72 p" is 72
    // points or one inch.
    struct Case {
        const char* text;
        int field;
        double expected;
    } cases[] = {
        {"2.54 cm", kUnitCentimeters, 1440.0},
        {"1 in", kUnitCentimeters, 1440.0},
        {"72 p", kUnitCentimeters, 1440.0},
        {"3 pix", kUnitCentimeters, 45.0},
        {"  +3.5in", kUnitMillimeters, 5040.0},
        {"2\"", kUnitPoints, 2880.0},
        {"1 i", kUnitPoints, 1440.0},
        {"6 pp", kUnitPixels, 1440.0},
        {"1 INCHES", kUnitPicas, 1440.0},
        {"25.4 millimeters", kUnitInches, 1440.0},
        {".5", kUnitInches, 720.0},           // the field's own unit
        {"-1 in", kUnitInches, -1440.0},
        {"-", kUnitInches, 0.0},              // a lone minus sign is zero
        {"0.5", kUnitDefault, 720.0},         // -2: the default unit, inches
        {"5 cm", kUnitBase, 5 * 1440 / 2.5399999618530273},
    };
    for (const Case& c : cases) {
        const auto value = Parse(c.text, c.field);
        ASSERT_TRUE(value) << c.text;
        EXPECT_NEAR(*value, c.expected, 1e-3) << c.text;
    }
}

TEST_F(Units, ParsesAnglesAndPercentagesOnlyInTheirOwnKind)
{
    // The result is in the field's own unit, so degrees typed into a radian field are converted.
    const auto halfPi = Parse((std::string("90") + kDegree).c_str(), kUnitRadians);
    ASSERT_TRUE(halfPi);
    EXPECT_NEAR(*halfPi, M_PI / 2, 1e-12);

    // A degree field holds hundredths of a degree, so 90 is stored as about 9000.
    const auto degrees = Parse("90", kUnitDegrees);
    ASSERT_TRUE(degrees);
    EXPECT_GT(*degrees, 9000.0);  // the single-precision factor leaves it just above
    EXPECT_NEAR(*degrees, 9000.0, 1e-3);

    // A fraction field stores 50% as 0.5, while a percent field stores it as 50.
    EXPECT_EQ(Parse("50%", kUnitFraction), 0.5);
    EXPECT_EQ(Parse("50 percent", kUnitPercent), 50.0);
    EXPECT_EQ(Parse("7", kUnitInteger), 7.0);
    // A unit of another kind is refused and not converted. Even radians are refused in a degree
    // field, although the opposite direction works.
    EXPECT_FALSE(Parse("50%", kUnitCentimeters));
    EXPECT_FALSE(Parse("2 cm", kUnitDegrees));
    EXPECT_FALSE(Parse("0.5 radians", kUnitDegrees));
}

TEST_F(Units, RefusesMalformedTextAndZeroFactors)
{
    // Text after the unit is an error here, and a lone plus sign is refused, unlike a lone minus
    // sign.
    for (const char* text : {"", "  ", "abc", "5 furlongs", "5 cm extra", "+", "+cm", "5 cmcmcmcmcmcmcmcmcmcmcmcm"})
        EXPECT_FALSE(Parse(text, kUnitCentimeters)) << text;
    EXPECT_FALSE(Parse("5", kUnitBase));   // its factor is 0: no division by it
    EXPECT_FALSE(Parse("5", 99));          // the unknown unit has factor 0 too
    EXPECT_FALSE(Parse(std::string(400, '9').c_str(), kUnitInches));  // not a finite value
    double value = 1;
    // Null text is a failed parse, not a crash.
    EXPECT_FALSE(ParseUnitValue(value, nullptr, kUnitInches));
}

TEST_F(Units, FindsRowsByAbbreviationThenName)
{
    // Case is ignored and whole words are compared, so "inches" finds row 1 and "inches-10ths" row
    // 14. Text after the first word does not matter to the lookup: "cm more" finds centimeters.
    // Row 19 is the unknown unit and comes back when nothing matches, so the returned reference
    // always has a row behind it.
    struct Case {
        const char* text;
        int row;
    } cases[] = {
        {"inches", 1}, {"INCHES", 1}, {"in", 1}, {"i", 16}, {"\"", 17}, {"p", 3}, {"points", 3},
        {"pp", 4}, {"%", 10}, {"PERCENT", 10}, {"inches-10ths", 14}, {"pix", 7}, {"cm more", 0},
        {"furlong", 19}, {"", 19},
    };
    for (const Case& c : cases)
        EXPECT_EQ(&FindUnit(c.text), &GetUnitRow(c.row)) << c.text;
    EXPECT_EQ(&FindUnit(kDegree), &GetUnitRow(8));
}

TEST_F(Units, InitialisesOnceFromLocaleAndScreen)
{
    ResetUnitsForTests();
    // This must be read before any call that initialises the units, since it shows the raw value
    // in the table.
    EXPECT_EQ(GetUnitRow(kUnitPixels).factor, 2.0);  // before the units are initialised
    EXPECT_EQ(GetUnitFactor(kUnitPixels), 96.0);      // no screen known
    EXPECT_EQ(GetBaseResolution(), 1440.0);
    // The pixel factor follows the screen even after the units are initialised. A resolution of 0
    // falls back to 96.
    SetScreenDotsPerInch(120);
    EXPECT_EQ(GetUnitFactor(kUnitPixels), 120.0);
    SetScreenDotsPerInch(0);
    EXPECT_EQ(GetUnitFactor(kUnitPixels), 96.0);

    EXPECT_EQ(GetUnitFactor(kUnitBase), 0.0);
    // Row 16 is the extra spelling "i" for inches. It can be found by its text, but its number is
    // not a valid unit code.
    EXPECT_EQ(GetUnitInfo(16).code, kUnitUnknown);
    EXPECT_EQ(GetUnitInfo(kUnitDefault).code, GetDefaultUnit());
    EXPECT_FALSE(IsLengthUnit(-1));
    EXPECT_TRUE(IsLengthUnit(kUnitInchesTenths));
}

TEST_F(Units, DefaultUnitFollowsTheLocalesMeasurementSystem)
{
    const char* saved = std::getenv("LC_ALL");
    // The text is copied because setenv may invalidate the pointer that getenv returned.
    const std::string savedValue = saved ? saved : "";
    struct Case {
        const char* locale;
        int unit;
    } cases[] = {{"de_DE.UTF-8", kUnitCentimeters}, {"en_US.UTF-8", kUnitInchesTenths}};
    for (const Case& c : cases) {
        setenv("LC_ALL", c.locale, 1);
        // The locale is looked at only while the units initialise, so the reset has to follow each
        // change of the variable.
        ResetUnitsForTests();
        EXPECT_EQ(GetDefaultUnit(), c.unit) << c.locale;
        EXPECT_EQ(GetSecondUnit(), c.unit) << c.locale;
    }
    // An unset variable must be unset again, as an empty value is not the same state.
    if (saved)
        setenv("LC_ALL", savedValue.c_str(), 1);
    else
        unsetenv("LC_ALL");

    // The country part decides and the encoding and modifier are ignored. A bare language such as
    // "de" names no country, so the system stays unknown.
    EXPECT_EQ(MeasurementSystemFromLocaleName("en_US.UTF-8"), kMeasurementUS);
    EXPECT_EQ(MeasurementSystemFromLocaleName("my_MM"), kMeasurementUS);
    EXPECT_EQ(MeasurementSystemFromLocaleName("en_GB.ISO-8859-1@euro"), kMeasurementMetric);
    EXPECT_EQ(MeasurementSystemFromLocaleName("C.UTF-8"), kMeasurementMetric);
    EXPECT_EQ(MeasurementSystemFromLocaleName("de"), kMeasurementUnknown);
    EXPECT_EQ(MeasurementSystemFromLocaleName(""), kMeasurementUnknown);
}

TEST_F(Units, RangesByUnit)
{
    // Maxima are in stored form: 35999 hundredths are 359.99 degrees, and radians stop at a full
    // turn. Lengths and unknown codes share 64000.
    struct Case {
        int code;
        double maximum;
    } cases[] = {{8, 35999}, {9, 6.283185307179586}, {10, 100}, {11, 1}, {12, 32000},
                 {13, 32000}, {0, 64000}, {7, 64000}, {-2, 64000}, {99, 64000}};
    for (const Case& c : cases) {
        // Both start at -1, which no case expects, so a value left unwritten fails.
        double minimum = -1, maximum = -1;
        GetUnitRange(minimum, maximum, c.code);
        EXPECT_EQ(minimum, 0);
        EXPECT_EQ(maximum, c.maximum) << c.code;
    }
}

TEST_F(Units, FormatsOneValueWithItsUnit)
{
    EXPECT_EQ(Value(1440, kUnitInches), "1.00in");               // 3 decimals, at most 2 by default
    EXPECT_EQ(Value(1440, kUnitInchesTenths), "1.00inches");
    // The width pads on the left, and the unit counts towards it.
    EXPECT_EQ(Value(720, kUnitInches, 5, 8), "   0.500in");      // a length shows at most its own decimals
    EXPECT_EQ(Value(-720, kUnitInches), "-0.50in");
    EXPECT_EQ(Value(1440, kUnitCentimeters), "2.54cm");          // the widened float factor still shows 2.54
    EXPECT_EQ(Value(1440, kUnitMillimeters, 0), "25mm");
    EXPECT_EQ(Value(1440, kUnitPixels), "96pix");
    EXPECT_EQ(Value(9000, kUnitDegrees), std::string("90.00") + kDegree);
    EXPECT_EQ(Value(9000, kUnitDegrees, 3), std::string("90.000") + kDegree);
    EXPECT_EQ(Value(0.5, kUnitFraction), "50%");
    EXPECT_EQ(Value(2.5, kUnitReal, -1, 6), "  2.50");
    EXPECT_EQ(Value(1440, kUnitBase), "0.00");                   // factor 0
    EXPECT_EQ(Value(1440, 99), "0");                             // the unknown unit
}

// A value with its unit is rounded to the decimals it shows.
TEST_F(Units, FormattedValuesRoundToTheirLastDecimal)
{
    // Rounding happens after the conversion to the shown unit: 1439.9 / 1440 is 0.99993, which
    // shows as 1.00 where cutting would give 0.99. A carry may add a digit, as 99.996 degrees
    // becomes 100.00.
    struct Case {
        double value;
        int code;
        int precision;
        std::string expected;
    } cases[] = {
        {1439.9, kUnitInches, -1, "1.00in"},
        {64000, kUnitCentimeters, -1, "112.89cm"},   // 112.8888...
        {566, kUnitCentimeters, -1, "1.00cm"},       // 0.998
        {-1439.9, kUnitInches, -1, "-1.00in"},
        {-7, kUnitInches, -1, "0.00in"},             // no minus on a zero shown
        {14.4, kUnitInches, -1, "0.01in"},           // exactly half a step rounds up
        {1439, kUnitMillimeters, 0, "25mm"},         // 25.38
        {1420, kUnitMillimeters, 0, "25mm"},         // 25.04
        {1410, kUnitMillimeters, 0, "25mm"},         // 24.87
        {9000.4, kUnitDegrees, 2, std::string("90.00") + kDegree},
        {9999.6, kUnitDegrees, -1, std::string("100.00") + kDegree},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Value(c.value, c.code, c.precision), c.expected) << c.value;
    EXPECT_EQ(Units_("Length %h", 1439), "Length 1.00in");
}

TEST_F(Units, FormatUnitValueStaysInsideItsBuffer)
{
    char buffer[8] = "xxxxxxx";
    // The size includes the terminator, so 4 leaves room for three characters of "1.00in".
    char* end = FormatUnitValue(buffer, 4, 1440, kUnitInches, -1, 0);
    EXPECT_STREQ(buffer, "1.0");
    EXPECT_EQ(end, buffer + 3);
    EXPECT_EQ(buffer[4], 'x');
    // With size 0 not even a terminator is written, so the earlier text stays.
    EXPECT_EQ(FormatUnitValue(buffer, 0, 1440, kUnitInches, -1, 0), buffer);
    EXPECT_EQ(buffer[0], '1');
}

TEST_F(Units, FormatterConvertsLengthsPointsAndRects)
{
    const CRect rect(0, 0, 1440, 720);
    // A rectangle is shown as its left top corner, then width by height, not as four edges.
    EXPECT_EQ(Units_("%r", &rect), "(0.00in, 0.00in), 1.00in x 0.50in");
    EXPECT_EQ(Units_("Length %h", 1440), "Length 1.00in");

    Set(kUnitInches, kUnitCentimeters);
    const POINT pt{1440, 720};
    // Horizontal values use the default unit and vertical ones the second unit: 720 / 1440 * 2.54
    // is 1.27cm.
    EXPECT_EQ(Units_("Pos (%p)", &pt), "Pos (1.00in, 1.27cm)");
    EXPECT_EQ(Units_("%h x %v", 1440, 1440), "1.00in x 2.54cm");
    Set(kUnitInchesTenths, kUnitInchesTenths);
    EXPECT_EQ(Units_("%h", 1440), "1.00inches");
}

TEST_F(Units, FormatterTakesUnitCodesWithTheirValues)
{
    // "Please enter a number between %U and %U"
    EXPECT_EQ(Units_("between %U and %U", kUnitDegrees, 0.0, kUnitDegrees, 35999.0),
              std::string("between 0.00") + kDegree + " and 359.99" + kDegree);
    EXPECT_EQ(Units_("Angle %u", kUnitDegrees, 9000), std::string("Angle 90.00") + kDegree);
    // The value is cut to 9000 before it is formatted; rounding 90.009 would have shown 90.01.
    EXPECT_EQ(Units_("%u", kUnitDegrees, 9000.9), std::string("90.00") + kDegree);  // an int unit takes the int
    // Radians are shown as degrees: 1.5 * 180 / pi is 85.94.
    EXPECT_EQ(Units_("%u", kUnitRadians, 1.5), std::string("85.94") + kDegree);
    EXPECT_EQ(Units_("%.1u", kUnitPercent, 50), "50.0%");
}

TEST_F(Units, FormatterPadsAndAligns)
{
    // The minus sign means the opposite of what it does in printf: with it the text is
    // right-aligned. A zero flag fills with zeros on whichever side is padded, so "%05d" turns 42
    // into 42000. Plain %f cuts and does not round, so 2.75 gives 2.
    struct Case {
        std::string actual;
        const char* expected;
    } cases[] = {
        {Units_("[%5d]", 42), "[42   ]"},          // without '-' the padding follows
        {Units_("[%-5d]", 42), "[   42]"},
        {Units_("[%0-5d]", 42), "[00042]"},
        {Units_("[%05d]", 42), "[42000]"},
        {Units_("[% -4s]", "ab"), "[  ab]"},
        {Units_("[%.2s]", "abcdef"), "[ab]"},
        {Units_("[%f]", 2.75), "[2]"},
        {Units_("[%.2f]", -3.14159), "[-3.14]"},
        {Units_("[%-8h]", 1440), "[  1.00in]"},
        {Units_("100%%"), "100%"},
        {Units_("a%qb"), "ab"},                // unknown conversions vanish
        {Units_("end %"), "end "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST_F(Units, FormatterIgnoresArgumentsOfTheWrongKind)
{
    // A missing argument or one of the wrong kind prints nothing, and the rest of the format goes
    // on.
    EXPECT_EQ(Units_("[%s]", 42), "[]");
    EXPECT_EQ(Units_("[%d]"), "[]");
    EXPECT_EQ(Units_("[%p]", 5), "[]");
    // The null pointer prints nothing but still uses up its argument, so %d gets the 7.
    EXPECT_EQ(Units_("[%r][%d]", static_cast<const RECT*>(nullptr), 7), "[][7]");
    // Numbers are converted between kinds, with the fraction cut off.
    EXPECT_EQ(Units_("[%d]", 2.9), "[2]");
    EXPECT_EQ(Units_("[%s]", CString("text")), "[text]");
}

TEST_F(Units, FormattedTextIsCutToItsBufferWithoutSplittingCharacters)
{
    const std::string longText = std::string(254, 'a') + kDegree + "tail";
    CString out;
    FormatUnits(out, "%s", longText);
    EXPECT_EQ(out.GetLength(), 254);  // 255 would split the two-byte degree sign

    // Single-byte characters can fill the limit exactly, and the cut falls inside the second
    // argument.
    FormatUnits(out, "%s%s", std::string(200, 'b'), std::string(200, 'c'));
    EXPECT_EQ(out.GetLength(), kFormatUnitsMaxLength);

    char buffer[10];
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    // Size 6 leaves five characters and the terminator, although the array is larger, so the bytes
    // beyond must stay untouched.
    char* end = FormatUnitsToBuffer(buffer, 6, "%h and more", 1440);
    EXPECT_STREQ(buffer, "1.00i");
    EXPECT_EQ(end, buffer + 5);
    EXPECT_EQ(buffer[6], 'x');
}

TEST_F(Units, UnitTextsAreRegisteredWithoutClashes)
{
    EXPECT_STREQ(GetUnitAbbreviation(GetUnitRow(0)), "cm");
    EXPECT_STREQ(GetUnitName(GetUnitRow(14)), "inches-10ths");
    EXPECT_STREQ(GetUnitAbbreviation(GetUnitRow(17)), "\"");
    EXPECT_STREQ(GetUnitName(GetUnitRow(7)), "pixels");
    // The unknown unit has an empty abbreviation, which is why its values print as a bare number.
    EXPECT_STREQ(GetUnitAbbreviation(GetUnitRow(19)), "");
    EXPECT_TRUE(ResourceStringTable::Instance().Conflicts().empty());
}

} // namespace
