/*
 * Converts lengths, angles, percentages and plain numbers between stored values and text with a
 * unit, driven by one table in a shared state object. A stored length counts steps of the base
 * resolution per inch, and its row's factor tells how many of the unit make an inch; other rows
 * multiply by their factor directly. Unit lookups run InitUnits first, which settles default
 * units, base resolution and pixel density once. UnitValueText does the formatting, and
 * ParseUnitValue with FindUnit the way back.
 */
#include "Libraries/General/Units.h"

#include "platform/resources/ResourceStringTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <strings.h>

namespace {

// The factors of centimetres, millimetres, didots, ciceros and degrees are
// single-precision values widened to double, kept as they are stored.
const UnitInfo kInitialTable[kUnitTableRows] = {
    {IDS_UNIT_CM, IDS_UNIT_CENTIMETERS, 0, TRUE, TRUE, 2, 2.5399999618530273},
    {IDS_UNIT_IN, IDS_UNIT_INCHES, 1, TRUE, TRUE, 3, 1.0},
    {IDS_UNIT_MM, IDS_UNIT_MILLIMETERS, 2, TRUE, TRUE, 1, 25.399999618530273},
    {IDS_UNIT_P, IDS_UNIT_POINTS, 3, TRUE, TRUE, 2, 72.0},
    {IDS_UNIT_PP, IDS_UNIT_PICAS, 4, TRUE, TRUE, 1, 6.0},
    {IDS_UNIT_D, IDS_UNIT_DIDOTS, 5, TRUE, TRUE, 1, 67.19426536560059},
    {IDS_UNIT_CD, IDS_UNIT_CICEROS, 6, TRUE, TRUE, 1, 5.599522113800049},
    {IDS_UNIT_PIX, IDS_UNIT_PIXELS, 7, TRUE, TRUE, 0, 2.0},  // the screen's dpi once initialised
    {IDS_UNIT_DEGREE_SIGN, IDS_UNIT_DEGREES, 8, FALSE, TRUE, 2, 0.009999999776482582},
    {IDS_UNIT_RADIAN_SIGN, IDS_UNIT_RADIANS, 9, FALSE, FALSE, 2, 57.29577951308232},
    {IDS_UNIT_PERCENT_SIGN, IDS_UNIT_PERCENT, 10, FALSE, TRUE, 0, 1.0},
    {IDS_UNIT_PERCENT_SIGN, IDS_UNIT_PERCENT, 11, FALSE, FALSE, 0, 100.0},
    {0, 0, 12, FALSE, TRUE, 0, 1.0},
    {0, 0, 13, FALSE, FALSE, 3, 1.0},
    {IDS_UNIT_INCHES, IDS_UNIT_INCHES_TENTHS, 14, TRUE, TRUE, 3, 1.0},
    {0, 0, 15, TRUE, TRUE, 3, 0.0},
    {IDS_UNIT_I, IDS_UNIT_INCHES, 1, TRUE, TRUE, 3, 1.0},
    {IDS_UNIT_QUOTE, IDS_UNIT_INCHES, 1, TRUE, TRUE, 3, 1.0},
    {IDS_UNIT_P, IDS_UNIT_POINTS, 3, TRUE, TRUE, 2, 72.0},
    {0, 0, -1, FALSE, TRUE, 0, 0.0},
};

// Rows 16 to 18 repeat the codes 1, 1 and 3 as further spellings for FindUnit, so a lookup by code
// has to stop before them.
constexpr int kCodedRows = 16;       // rows 0..15 are found by their code
constexpr int kMaxUnitWord = 19;     // longest unit text a parse looks at
constexpr int kMaxDecimals = 15;
// Also applied after each digit of a width or precision in a format, so a long digit string cannot
// overflow: the largest intermediate value is 1024 * 10 + 9.
constexpr int kMaxFieldWidth = 1024;
constexpr double kDefaultBaseResolution = 1440.0;
constexpr int kNoScreenDotsPerInch = 96;

struct UnitState {
    UnitInfo table[kUnitTableRows];
    double baseResolution = 0;
    int defaultUnit = kUnitUnset;
    int secondUnit = kUnitUnset;
    bool initialised = false;
    int screenDotsPerInch = 0;  // 0: no screen known

    UnitState() { std::copy(std::begin(kInitialTable), std::end(kInitialTable), table); }
};

UnitState& State()
{
    static UnitState state;
    return state;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Gives "" for id 0 and for an id without a text, never null, so callers may test the first
// character straight away.
const char* TextOf(DWORD id)
{
    if (id == 0)
        return "";
    const std::string* text = FindResourceString(id);
    return text ? text->c_str() : "";
}

// Fixed-point text with exactly `decimals` decimals. A value shown with its
// unit is rounded to the last decimal shown (half away from zero), so that
// 1439.9 twips read as 1.00in. Plain %f numbers are truncated toward zero;
// there a value a hair below a step (the widened single-precision factors
// leave 2.54 cm as 2.5399999...) counts as reaching it.
std::string FixedPoint(double value, int decimals, bool round = false)
{
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    if (!std::isfinite(value))
        value = 0;
    const bool negative = value < 0;
    double scaled = std::fabs(value);
    for (int i = 0; i < decimals; ++i)
        scaled *= 10;
    // Larger values might not fit the 64-bit integer used below. The largest double has 309 digits
    // before the point, so with sign, point and six decimals it fits the buffer.
    if (scaled >= 9.0e18) {
        // Beyond any real length: plain rounding is as good as anything.
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.*f", std::min(decimals, 6), value);
        return buffer;
    }
    unsigned long long n = static_cast<unsigned long long>(round ? scaled + 0.5 : scaled);
    // Traced for 2.5399999618 with two decimals: scaled is 253.99999618 and n is 253. The gap to
    // 254 is 0.0000038, within the tolerance of 0.0000254, so n becomes 254 and the text "2.54".
    // The cap of 0.01 keeps the tolerance small for large numbers.
    const double tolerance = std::min(std::max(scaled, 1.0) * 1e-7, 0.01);
    if (!round && double(n + 1) - scaled <= tolerance)
        ++n;
    unsigned long long unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    std::string text;
    // A value that comes out as zero loses its sign: -0.001 with two decimals gives "0.00".
    if (negative && n != 0)
        text += '-';
    text += std::to_string(n / unit);
    if (decimals > 0) {
        // Dropped leading zeros are put back: n = 105 with two decimals leaves the fraction "5",
        // which is filled up to "05".
        std::string fraction = std::to_string(n % unit);
        text += '.';
        text.append(size_t(decimals) - fraction.size(), '0');
        text += fraction;
    }
    return text;
}

std::string UnitValueText(double value, int code, int precision, int width)
{
    // This lookup must come before GetBaseResolution, because it runs InitUnits, which fills in a
    // missing resolution. Example in points: 720 * 72 / 1440 = 36.
    const UnitInfo& unit = GetUnitInfo(code);
    double display = value * unit.factor;
    if (unit.isLength) {
        const double base = GetBaseResolution();
        display = base > 0 ? display / base : 0;
    }
    int decimals;
    // Without a precision at most two decimals are shown, even for inches, whose row has three. A
    // length is also capped by its row, so precision 5 gives three decimals for inches; other
    // units take the precision as asked.
    if (precision < 0)
        decimals = std::min(unit.decimals, 2);
    else if (unit.isLength)
        decimals = std::min(precision, unit.decimals);
    else
        decimals = precision;
    std::string number = FixedPoint(display, decimals, true);
    width = std::min(width, kMaxFieldWidth);
    // The width covers the number alone; the abbreviation comes on top of it.
    if (width > 0 && number.size() < size_t(width))
        number.insert(0, size_t(width) - number.size(), ' ');
    return number + GetUnitAbbreviation(unit);
}

} // namespace

void SetBaseResolution(double unitsPerInch) { State().baseResolution = unitsPerInch; }
// Does not run InitUnits, so the result is 0 until a resolution is set or a call that initialises
// the units fills in 1440.
double GetBaseResolution() { return State().baseResolution; }
void SetDefaultUnit(int code) { State().defaultUnit = code; }
void SetSecondUnit(int code) { State().secondUnit = code; }

int GetDefaultUnit()
{
    InitUnits();
    return State().defaultUnit;
}

int GetSecondUnit()
{
    InitUnits();
    return State().secondUnit;
}

void InitUnits()
{
    UnitState& s = State();
    if (s.initialised)
        return;
    s.initialised = true;
    // The default unit alone decides here: while it is unset, both units come from the locale; if
    // it was set earlier, neither is changed. An unknown measurement system is treated like the
    // U.S. one.
    if (s.defaultUnit == kUnitUnset) {
        const int code = GetLocaleMeasurementSystem() == kMeasurementMetric ? kUnitCentimeters : kUnitInchesTenths;
        s.defaultUnit = code;
        s.secondUnit = code;
    }
    if (s.baseResolution == 0)
        s.baseResolution = kDefaultBaseResolution;
    s.table[kUnitPixels].factor = GetScreenDotsPerInch();
}

const UnitInfo& GetUnitRow(int row)
{
    if (row < 0 || row >= kUnitTableRows)
        row = kUnknownUnitRow;
    return State().table[row];
}

const UnitInfo& GetUnitInfo(int code)
{
    InitUnits();
    // The two placeholder codes are resolved first; whatever is then outside 0..15 falls to the
    // unknown row.
    if (code == kUnitDefault)
        code = State().defaultUnit;
    else if (code == kUnitSecond)
        code = State().secondUnit;
    return GetUnitRow(code >= 0 && code < kCodedRows ? code : kUnknownUnitRow);
}

double GetUnitFactor(int code) { return GetUnitInfo(code).factor; }
bool IsLengthUnit(int code) { return GetUnitInfo(code).isLength != FALSE; }

void GetUnitRange(double& minimum, double& maximum, int code)
{
    InitUnits();
    minimum = 0;
    switch (code) {
    // Limits are in stored values. Degrees are held in hundredths, as their factor of 0.01 shows,
    // so 35999 means 359.99 degrees.
    case kUnitDegrees: maximum = 35999; break;
    case kUnitRadians: maximum = 6.283185307179586; break;
    case kUnitPercent: maximum = 100; break;
    case kUnitFraction: maximum = 1; break;
    case kUnitInteger:
    case kUnitReal: maximum = 32000; break;
    default: maximum = 64000; break;
    }
}

const char* GetUnitAbbreviation(const UnitInfo& info) { return TextOf(info.abbreviationId); }
const char* GetUnitName(const UnitInfo& info) { return TextOf(info.nameId); }

const UnitInfo& FindUnit(const char* text)
{
    InitUnits();
    if (!text || !*text)
        return GetUnitRow(kUnknownUnitRow);
    // Just the first word is compared with the abbreviations, case included, while names are
    // compared with the whole text, ignoring case.
    size_t wordLength = 0;
    while (text[wordLength] && !IsBlank(text[wordLength]))
        ++wordLength;
    // The first match wins, so row order matters: "inches" stops at row 1 by its name, before row
    // 14, which has it as abbreviation, and "%" stops at row 10, not 11.
    for (int row = 0; row < kUnitTableRows; ++row) {
        const UnitInfo& info = GetUnitRow(row);
        const char* abbreviation = GetUnitAbbreviation(info);
        if (*abbreviation && std::strlen(abbreviation) == wordLength &&
            std::strncmp(abbreviation, text, wordLength) == 0)
            return info;
        const char* name = GetUnitName(info);
        if (*name && strcasecmp(name, text) == 0)
            return info;
    }
    return GetUnitRow(kUnknownUnitRow);
}

// Reads a sign, a number and an optional unit word, then converts to the stored form. On failure
// value keeps what it had.
bool ParseUnitValue(double& value, const char* text, int code)
{
    InitUnits();
    if (!text)
        return false;
    const char* p = text;
    while (IsBlank(*p))
        ++p;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    } else if (*p == '+') {
        ++p;
    }
    if (!IsDigit(*p) && *p != '.' && !negative)
        return false;

    double number = 0;
    while (IsDigit(*p))
        number = number * 10 + (*p++ - '0');
    if (*p == '.') {
        ++p;
        double scale = 10;
        while (IsDigit(*p)) {
            number += (*p++ - '0') / scale;
            scale *= 10;
        }
    }
    while (IsBlank(*p))
        ++p;

    const UnitInfo& field = GetUnitInfo(code);
    // A number without a unit word is taken in the field's own unit.
    const UnitInfo* typed = &field;
    if (*p) {
        char word[kMaxUnitWord + 1];
        int n = 0;
        while (*p && !IsBlank(*p) && n < kMaxUnitWord)
            word[n++] = *p++;
        word[n] = 0;
        typed = &FindUnit(word);
        if (typed->code == kUnitUnknown)
            return false;
        while (IsBlank(*p))
            ++p;
        if (*p)
            return false;
    }

    double result;
    if (field.isLength) {
        // A length may be typed in another length unit, whose factor then applies: "72p" at 1440
        // per inch gives 72 * 1440 / 72 = 1440. Factor 0 is refused because it is the divisor.
        if (!typed->isLength || typed->factor == 0)
            return false;
        result = number * GetBaseResolution() / typed->factor;
    } else {
        // The degree and percent signs are found at the earlier of the two rows sharing them, so a
        // radians field has to accept degrees and a fraction field percent. 180 degrees give 180 /
        // 57.29578 = 3.14159, and "50%" gives 50 / 100 = 0.5.
        const bool accepted = typed->code == field.code ||
                              (field.code == kUnitRadians && typed->code == kUnitDegrees) ||
                              (field.code == kUnitFraction && typed->code == kUnitPercent);
        if (!accepted || field.factor == 0)
            return false;
        result = number / field.factor;
    }
    // A very long run of digits can push number to infinity, which is refused here.
    if (!std::isfinite(result))
        return false;
    value = negative ? -result : result;
    return true;
}

size_t Utf8PrefixLength(const std::string& text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text.size();
    // For "5" and a degree sign (bytes 35 C2 B0) with a limit of 2, byte 2 is a continuation byte,
    // so n drops to 1 and "5" remains.
    size_t n = maxBytes;
    // Step back over continuation bytes so no character is split.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

// Returns the position of the terminating zero, so a caller can go on writing there. One byte of
// size is reserved for that zero.
char* CopyToUnitBuffer(char* buffer, size_t size, const std::string& text)
{
    if (!buffer || size == 0)
        return buffer;
    const size_t n = Utf8PrefixLength(text, size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return buffer + n;
}

char* FormatUnitValue(char* buffer, size_t size, double value, int code, int precision, int width)
{
    return CopyToUnitBuffer(buffer, size, UnitValueText(value, code, precision, width));
}

std::string FormatUnitsArgs(const char* format, const UnitFormatArg* args, size_t count)
{
    std::string out;
    if (!format)
        return out;
    size_t next = 0;
    auto take = [&]() -> const UnitFormatArg* { return next < count ? &args[next++] : nullptr; };
    // An argument of the wrong kind is used up all the same and leaves the field empty, so later
    // conversions still get their own arguments.
    auto takeNumber = [&]() -> const UnitFormatArg* {
        const UnitFormatArg* a = take();
        return a && a->IsNumber() ? a : nullptr;
    };

    for (const char* p = format; *p;) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        ++p;
        if (*p == '%') {
            out += '%';
            ++p;
            continue;
        }
        char pad = ' ';
        if (*p == ' ' || *p == '0')
            pad = *p++;
        // Here '-' puts the padding in front, and without it the padding follows: 42 becomes "
        // 42" with "%-5d" and "42   " with "%5d".
        bool padBefore = false;
        if (*p == '-') {
            padBefore = true;
            ++p;
        }
        int width = 0;
        while (IsDigit(*p))
            width = std::min(width * 10 + (*p++ - '0'), kMaxFieldWidth);
        // -1 stands for no precision given, so each type can choose its own default; a '.' without
        // digits means 0.
        int precision = -1;
        if (*p == '.') {
            ++p;
            precision = 0;
            while (IsDigit(*p))
                precision = std::min(precision * 10 + (*p++ - '0'), kMaxFieldWidth);
        }
        const char type = *p;
        if (!type)
            break;
        ++p;

        std::string field;
        switch (type) {
        case 'd':
            if (const UnitFormatArg* a = takeNumber())
                field = std::to_string(a->AsInt());
            break;
        // Truncates instead of rounding: 1.99 with "%.1f" gives "1.9".
        case 'f':
            if (const UnitFormatArg* a = takeNumber())
                field = FixedPoint(a->AsDouble(), precision < 0 ? 0 : precision);
            break;
        case 's':
            if (const UnitFormatArg* a = take(); a && a->AsString()) {
                field = a->AsString();
                if (precision >= 0)
                    field.resize(Utf8PrefixLength(field, size_t(precision)));
            }
            break;
        case 'h':
        case 'v':
            if (const UnitFormatArg* a = takeNumber())
                field = UnitValueText(double(a->AsInt()), type == 'h' ? kUnitDefault : kUnitSecond, precision, 0);
            break;
        case 'u':
        case 'U': {
            // The unit code comes before the value. Both are taken before either is tested, so an
            // unusable unit still uses up its value.
            const UnitFormatArg* unit = takeNumber();
            const UnitFormatArg* a = takeNumber();
            if (unit && a) {
                const int code = int(unit->AsInt());
                // 'u' reads a whole number for units flagged integerValue; 'U' keeps the fraction
                // for every unit.
                const bool asInt = type == 'u' && GetUnitInfo(code).integerValue;
                field = UnitValueText(asInt ? double(a->AsInt()) : a->AsDouble(), code, precision, 0);
            }
            break;
        }
        case 'p':
            if (const UnitFormatArg* a = take(); a && a->AsPoint()) {
                const POINT& pt = *a->AsPoint();
                field = UnitValueText(pt.x, kUnitDefault, precision, 0) + ", " +
                        UnitValueText(pt.y, kUnitSecond, precision, 0);
            }
            break;
        case 'r':
            if (const UnitFormatArg* a = take(); a && a->AsRect()) {
                // Prints the top left corner and then the size. Subtracting in double keeps the
                // sides of an extreme rectangle from overflowing a LONG.
                const RECT& rc = *a->AsRect();
                field = "(" + UnitValueText(rc.left, kUnitDefault, precision, 0) + ", " +
                        UnitValueText(rc.top, kUnitSecond, precision, 0) + "), " +
                        UnitValueText(double(rc.right) - rc.left, kUnitDefault, precision, 0) + " x " +
                        UnitValueText(double(rc.bottom) - rc.top, kUnitSecond, precision, 0);
            }
            break;
        default:
            continue;  // unknown conversion: dropped with its '%'
        }
        if (field.size() < size_t(width)) {
            const std::string padding(size_t(width) - field.size(), pad);
            field = padBefore ? padding + field : field + padding;
        }
        out += field;
    }
    return out;
}

void SetScreenDotsPerInch(int dotsPerInch)
{
    UnitState& s = State();
    s.screenDotsPerInch = dotsPerInch;
    // Before InitUnits has run the density is just recorded; InitUnits copies it into the pixel
    // row later.
    if (s.initialised)
        s.table[kUnitPixels].factor = GetScreenDotsPerInch();
}

int GetScreenDotsPerInch()
{
    const int dpi = State().screenDotsPerInch;
    return dpi > 0 ? dpi : kNoScreenDotsPerInch;
}

MeasurementSystem MeasurementSystemFromLocaleName(const char* name)
{
    if (!name || !*name)
        return kMeasurementUnknown;
    // "en_US.UTF-8" is cut to "en_US" and yields the U.S. system, "de_DE@euro" ends as territory
    // DE and yields metric, and "en" has no territory and stays unknown.
    std::string locale(name);
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale == "C" || locale == "POSIX")
        return kMeasurementMetric;
    const size_t underscore = locale.find('_');
    if (underscore == std::string::npos)
        return kMeasurementUnknown;
    const std::string territory = locale.substr(underscore + 1);
    // The territories that measure in U.S. customary units.
    if (territory == "US" || territory == "LR" || territory == "MM")
        return kMeasurementUS;
    return territory.empty() ? kMeasurementUnknown : kMeasurementMetric;
}

MeasurementSystem GetLocaleMeasurementSystem()
{
    // The program need not have called setlocale: ask for the user's
    // measurement category directly.
    if (locale_t loc = newlocale(LC_MEASUREMENT_MASK, "", locale_t(0))) {
        // The text belongs to loc, so its first byte has to be read before freelocale.
        const char* m = nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, loc);
        const int system = m ? m[0] : 0;
        freelocale(loc);
        if (system == kMeasurementMetric || system == kMeasurementUS)
            return MeasurementSystem(system);
    }
    // The locale is not installed: judge by its name.
    for (const char* variable : {"LC_ALL", "LC_MEASUREMENT", "LANG"}) {
        // The first variable that is set and not empty decides, even when its name yields unknown.
        // The order is the usual locale precedence: LC_ALL, the category, then LANG.
        const char* value = std::getenv(variable);
        if (value && *value)
            return MeasurementSystemFromLocaleName(value);
    }
    return kMeasurementUnknown;
}

// Replaces the whole state, table included, so the next lookup runs InitUnits afresh.
void ResetUnitsForTests() { State() = UnitState(); }
