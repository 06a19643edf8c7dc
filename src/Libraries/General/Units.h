// Measurement units: the fixed unit table, the base resolution (internal
// length units per inch), the default and second unit, parsing of typed
// values with an optional unit and a printf-like formatter that converts
// internal values into units.
//
// Internal values: a length in base-resolution units (1440 per inch unless a
// view sets its document's resolution); an angle in hundredths of a degree
// (code 8) or radians (code 9); a whole percent (code 10) or a fraction
// (code 11); plain numbers (codes 12 and 13).
//
// All of it is process-wide state of the user-interface thread.
#pragma once

#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"

#include <cstddef>
#include <string>
#include <type_traits>

enum UnitCode : int {
    kUnitCentimeters = 0,
    kUnitInches = 1,
    kUnitMillimeters = 2,
    kUnitPoints = 3,
    kUnitPicas = 4,
    kUnitDidots = 5,
    kUnitCiceros = 6,
    kUnitPixels = 7,
    kUnitDegrees = 8,        // hundredths of a degree inside
    kUnitRadians = 9,        // radians as a double inside
    kUnitPercent = 10,       // a whole percent inside
    kUnitFraction = 11,      // a fraction inside, shown as percent
    kUnitInteger = 12,
    kUnitReal = 13,
    kUnitInchesTenths = 14,  // inches, shown with the word "inches"
    kUnitBase = 15,          // internal units; factor 0, usable by no one
    kUnitUnknown = -1,
    kUnitDefault = -2,       // the default unit, in any call
    kUnitSecond = -3,        // the second unit, in any call
    kUnitUnset = -10,        // default or second unit not chosen yet
};

// One row of the unit table.
struct UnitInfo {
    DWORD abbreviationId;  // string id, 0 for none
    DWORD nameId;          // string id, 0 for none
    int code;
    BOOL isLength;
    BOOL integerValue;     // the formatter takes the value as an int, else a double
    int decimals;          // default decimals
    double factor;         // display = internal x factor (/ base resolution for lengths)
};

// String ids of the unit texts.
enum UnitStringId : DWORD {
    IDS_UNIT_CM = 6113,             // "cm"
    IDS_UNIT_CENTIMETERS = 6114,    // "centimeters"
    IDS_UNIT_I = 6115,              // "i"
    IDS_UNIT_IN = 6116,             // "in"
    IDS_UNIT_INCHES = 6117,         // "inches"
    IDS_UNIT_MM = 6118,             // "mm"
    IDS_UNIT_MILLIMETERS = 6119,    // "millimeters"
    IDS_UNIT_P = 6120,              // "p"
    IDS_UNIT_POINTS = 6121,         // "points"
    IDS_UNIT_PP = 6122,             // "pp"
    IDS_UNIT_PICAS = 6123,          // "picas"
    IDS_UNIT_D = 6124,              // "d"
    IDS_UNIT_DIDOTS = 6125,         // "didots"
    IDS_UNIT_CD = 6126,             // "cd"
    IDS_UNIT_CICEROS = 6127,        // "ciceros"
    IDS_UNIT_DEGREE_SIGN = 6128,    // degree sign
    IDS_UNIT_DEGREES = 6129,        // "degrees"
    IDS_UNIT_RADIAN_SIGN = 6130,    // degree sign
    IDS_UNIT_RADIANS = 6131,        // "radians"
    IDS_UNIT_PERCENT_SIGN = 6132,   // "%"
    IDS_UNIT_PERCENT = 6133,        // "percent"
    IDS_UNIT_INCHES_TENTHS = 6134,  // "inches-10ths"
    IDS_UNIT_QUOTE = 6135,          // the double-quote character
    IDS_UNIT_PIX = 6150,            // "pix"
    IDS_UNIT_PIXELS = 6151,         // "pixels"
};

// Number of rows: 0..15 found by code, 16..18 only by their texts, 19 the
// unknown unit.
constexpr int kUnitTableRows = 20;
constexpr int kUnknownUnitRow = 19;

void SetBaseResolution(double unitsPerInch);
double GetBaseResolution();
void SetDefaultUnit(int code);
void SetSecondUnit(int code);
int GetDefaultUnit();
int GetSecondUnit();

// Runs once: the locale's measurement system picks the default and second
// unit when none is set, the base resolution becomes 1440 when unset, and
// the screen resolution becomes the pixel unit's factor. Every lookup
// below calls it first.
void InitUnits();

// The row for codes 0..15 (after mapping -2 and -3); row 19 for any other.
const UnitInfo& GetUnitInfo(int code);
// The raw table row (0..19); row 19 for an index outside it.
const UnitInfo& GetUnitRow(int row);
double GetUnitFactor(int code);
bool IsLengthUnit(int code);
// Allowed values of a field in the unit (the code as passed, unmapped).
void GetUnitRange(double& minimum, double& maximum, int code);
// The abbreviation text of a row ("" when it has none).
const char* GetUnitAbbreviation(const UnitInfo& info);
const char* GetUnitName(const UnitInfo& info);

// The row whose abbreviation equals the text up to its first blank, or else
// whose name equals the whole text ignoring case; rows 0..19 in order. The
// unknown row when none matches.
const UnitInfo& FindUnit(const char* text);

// Parses a signed number with an optional unit into the field's internal
// units. False (value untouched) for malformed text, an unknown or
// unsuitable unit, or a unit whose factor is 0.
bool ParseUnitValue(double& value, const char* text, int code);

// Writes value (internal units) in the unit, with its abbreviation, the
// number right-aligned in width with blanks. A negative precision takes the
// unit's own decimals (at most 2); a length unit never shows more decimals
// than its own. Always terminated within size (size 0 writes nothing).
// Returns the end of the written text.
char* FormatUnitValue(char* buffer, size_t size, double value, int code, int precision, int width);

// --- Screen resolution: the one source of the screen's dots per inch. The
// shell sets it from the display; without a screen it is 96.
void SetScreenDotsPerInch(int dotsPerInch);
int GetScreenDotsPerInch();

// --- Measurement system of the user's locale (LC_MEASUREMENT).
enum MeasurementSystem : int { kMeasurementUnknown = 0, kMeasurementMetric = 1, kMeasurementUS = 2 };
MeasurementSystem GetLocaleMeasurementSystem();
// From a locale name such as "en_US.UTF-8" (by its territory).
MeasurementSystem MeasurementSystemFromLocaleName(const char* name);

// Back to the state before InitUnits (tests).
void ResetUnitsForTests();

// --- Formatter. Conversions: '%', an optional pad ('0' or blank), an
// optional '-' (padding before the text, i.e. right alignment; without it
// the padding follows), an optional width, an optional '.' and precision,
// then the type:
//   %%  '%'                       %d  int
//   %f  double                    %s  string, cut to the precision
//   %h  int in the default unit   %v  int in the second unit
//   %u  unit code, then the value (int or double)
//   %U  unit code, then a double
//   %p  pointer to a POINT: x in the default unit, ", ", y in the second
//   %r  pointer to a RECT: "(left, top), width x height"
// Any other type letter is dropped with its '%'. Arguments are typed: a
// conversion given an argument of the wrong kind, or none, writes nothing
// for it (numbers convert between int and double).
class UnitFormatArg {
public:
    enum Kind { Int, Double, String, Point, Rect, Other };

    template <class T>
    static UnitFormatArg Make(const T& value)
    {
        using U = std::remove_cvref_t<T>;
        UnitFormatArg a;
        if constexpr (std::is_same_v<U, CString>) {
            a.m_kind = String;
            a.m_s = value.GetString();
        } else if constexpr (std::is_same_v<U, std::string>) {
            a.m_kind = String;
            a.m_s = value.c_str();
        } else if constexpr (std::is_convertible_v<const T&, const char*>) {
            a.m_kind = String;
            a.m_s = value;
        } else if constexpr (std::is_convertible_v<const T&, const POINT*> && !std::is_null_pointer_v<U>) {
            a.m_kind = Point;
            a.m_pt = value;
        } else if constexpr (std::is_convertible_v<const T&, const RECT*> && !std::is_null_pointer_v<U>) {
            a.m_kind = Rect;
            a.m_rc = value;
        } else if constexpr (std::is_floating_point_v<U>) {
            a.m_kind = Double;
            a.m_d = double(value);
        } else if constexpr (std::is_integral_v<U> || std::is_enum_v<U>) {
            a.m_kind = Int;
            a.m_i = static_cast<long long>(value);
        } else if constexpr (std::is_pointer_v<U> || std::is_null_pointer_v<U>) {
            a.m_kind = Other;  // a pointer of no known kind prints as nothing
        } else {
            static_assert(sizeof(U) == 0, "FormatUnits: unsupported argument type");
        }
        return a;
    }

    Kind GetKind() const { return m_kind; }
    bool IsNumber() const { return m_kind == Int || m_kind == Double; }
    long long AsInt() const { return m_kind == Double ? static_cast<long long>(m_d) : m_i; }
    double AsDouble() const { return m_kind == Double ? m_d : double(m_i); }
    const char* AsString() const { return m_kind == String ? m_s : nullptr; }
    const POINT* AsPoint() const { return m_kind == Point ? m_pt : nullptr; }
    const RECT* AsRect() const { return m_kind == Rect ? m_rc : nullptr; }

private:
    Kind m_kind = Other;
    long long m_i = 0;
    double m_d = 0;
    const char* m_s = nullptr;
    const POINT* m_pt = nullptr;
    const RECT* m_rc = nullptr;
};

// The formatter's engine: the whole text, not yet cut to any buffer.
std::string FormatUnitsArgs(const char* format, const UnitFormatArg* args, size_t count);

// Longest text FormatUnits produces.
constexpr int kFormatUnitsMaxLength = 255;

// Cuts text to at most maxBytes bytes without splitting a UTF-8 character.
size_t Utf8PrefixLength(const std::string& text, size_t maxBytes);

template <class... Args>
void FormatUnits(CString& out, const char* format, const Args&... args)
{
    std::string text;
    if constexpr (sizeof...(Args) == 0) {
        text = FormatUnitsArgs(format, nullptr, 0);
    } else {
        const UnitFormatArg a[] = {UnitFormatArg::Make(args)...};
        text = FormatUnitsArgs(format, a, sizeof...(Args));
    }
    text.resize(Utf8PrefixLength(text, kFormatUnitsMaxLength));
    out = CString(text.c_str());
}

// Copies text into the buffer, cut to fit and terminated; returns its end.
char* CopyToUnitBuffer(char* buffer, size_t size, const std::string& text);

template <class... Args>
char* FormatUnitsToBuffer(char* buffer, size_t size, const char* format, const Args&... args)
{
    if constexpr (sizeof...(Args) == 0) {
        return CopyToUnitBuffer(buffer, size, FormatUnitsArgs(format, nullptr, 0));
    } else {
        const UnitFormatArg a[] = {UnitFormatArg::Make(args)...};
        return CopyToUnitBuffer(buffer, size, FormatUnitsArgs(format, a, sizeof...(Args)));
    }
}
