/*
 * Moves the export settings between the ExportOptions record and the registry. Two tables pair
 * each value name with a member pointer and a default, so loading and saving run over the same
 * rows and cannot disagree on a name. General values are clamped after each load by rules that
 * depend on nFormat, so the format has to be set before loading. Without a registry key, loading
 * gives the table defaults and saving returns false.
 */
#include "interchange/filters/ExportOptions.h"

#include "Libraries/General/RegistryKey.h"

const char kExportOptionsSection[] = "ExportOptions";
const char kPngExportOptionsSection[] = "PngExportOptions";

namespace {

// GetExportFormatInfo uses the format index as the array position, so the rows must stay in the
// order of ExportFormat.
const ExportFormatInfo kFormats[EXPORT_FORMAT_COUNT] = {
    {EXPORT_BMP, 449, "BMP", "bmp", "ExportOptionsBmp"},
    {EXPORT_GIF, 450, "GIF", "gif", "ExportOptionsGif"},
    {EXPORT_JPG, 451, "JPG", "jpg", "ExportOptionsJpg"},
    {EXPORT_PNG, 452, "PNG", "png", "ExportOptionsPng"},
    {EXPORT_TIF, 453, "TIF", "tif", "ExportOptionsTif"},
    {EXPORT_TGA, 454, "TGA", "tga", "ExportOptionsTga"},
    {EXPORT_FPX, 455, "FPX", "fpx", "ExportOptionsFpx"},
    {EXPORT_PCX, 456, "PCX", "pcx", "ExportOptionsPcx"},
    {EXPORT_WMF, 459, "WMF", "wmf", "ExportOptionsWmf"},
    {EXPORT_IMG, 460, "IMG", "img", "ExportOptionsImg"},
    {EXPORT_RAS, 461, "RAS", "ras", "ExportOptionsRas"},
    {EXPORT_WPG, 462, "WPG", "wpg", "ExportOptionsWpg"},
    {EXPORT_MAC, 463, "MAC", "mac", "ExportOptionsMac"},
    {EXPORT_MSP, 464, "MSP", "msp", "ExportOptionsMsp"},
    {EXPORT_PCT, 465, "PCT", "pct", "ExportOptionsPct"},
    {EXPORT_PSD, 466, "PSD", "psd", "ExportOptionsPsd"},
    {EXPORT_EPS, 467, "EPS", "eps", "ExportOptionsEps"},
    {EXPORT_ANIMATED_GIF, 373, "Animated GIF", "gif", nullptr},
};

// The ten general values with their defaults on reading.
struct GeneralValue {
    const char* pszName;
    int32_t ExportOptions::*pField;
    int32_t nDefault;
};

// These defaults are not those of SetDefaults: an empty section gives palette 1, dither 2 and 0
// colours, where SetDefaults gives 0, 0 and 256. Resolution, size, loop count and format have no
// row, so they are neither loaded nor saved.
const GeneralValue kGeneral[] = {
    {"BitDepth", &ExportOptions::nBitDepth, 8},
    {"Palette", &ExportOptions::nPalette, 1},
    {"Dither", &ExportOptions::nDither, 2},
    {"Compression", &ExportOptions::nCompression, 0},
    {"Quality", &ExportOptions::nQuality, 100},
    {"Transparent", &ExportOptions::bTransparent, 0},
    {"Interlaced", &ExportOptions::bInterlaced, 0},
    {"AntiAliased", &ExportOptions::bAntiAliased, 1},
    {"CMYK", &ExportOptions::bCMYK, 0},
    {"NumColours", &ExportOptions::nNumColours, 0},
};

struct PngValue {
    const char* pszName;
    int32_t PngWriteOptions::*pField;
    int32_t nDefault;
};

// Compression is also a name in the general table; the two do not collide because they are stored
// in different sections.
const PngValue kPng[] = {
    {"Interlace", &PngWriteOptions::nInterlace, 0},
    {"Compression", &PngWriteOptions::nCompression, 2},
    {"Filter", &PngWriteOptions::nFilter, 4},
    {"AntiAliasing", &PngWriteOptions::nUnused, 1},
    {"Background", &PngWriteOptions::nBackground, 0},
};

int32_t ReadValue(const CRegistryKey* key, const char* section, const char* name, int32_t def)
{
    if (!key)
        return def;
    // The casts to DWORD and back keep negative values: -1 is stored as 0xFFFFFFFF and read as -1.
    return int32_t(key->ReadDwordDefault(section, name, DWORD(def)));
}

}  // namespace

const ExportFormatInfo* GetExportFormatInfo(int nIndex)
{
    if (nIndex < 0 || nIndex >= EXPORT_FORMAT_COUNT)
        return nullptr;
    return &kFormats[nIndex];
}

void ExportOptions::SetDefaults()
{
    nBitDepth = 8;
    nResolution = 96;
    nWidth = 0;
    nHeight = 0;
    nPalette = 0;
    nDither = 0;
    nCompression = 0;
    nQuality = 100;
    nLoopCount = 0;
    bTransparent = 0;
    bInterlaced = 0;
    bAntiAliased = 1;
    bCMYK = 0;
    nNumColours = 256;
}

// The constructor calls this, so a new record never holds uninitialised fields.
void ExportOptions::Reset()
{
    SetDefaults();
    nFormat = 0;
    png = PngWriteOptions();
}

void ClampExportOptions(ExportOptions& options)
{
    // Only the range is checked: 0 and 64 become 8, while 16 passes.
    if (options.nBitDepth <= 0 || options.nBitDepth > 32)
        options.nBitDepth = 8;
    // JPEG is set to 24 whatever was stored, and after the range check, so this value stands.
    if (options.nFormat == EXPORT_JPG)
        options.nBitDepth = 24;
    if (options.nNumColours < 0)
        options.nNumColours = 0;
    else if (options.nNumColours > 256)
        options.nNumColours = 256;
    // This runs after the limits above, so a negative count for a GIF first becomes 0 and then
    // 256.
    if (options.nFormat == EXPORT_GIF && options.nNumColours == 0)
        options.nNumColours = 256;
}

namespace {

void LoadSection(ExportOptions& options, const char* pszSection, int32_t nBitDepthDefault)
{
    const CRegistryKey* key = GetRegistryKey(0);
    for (const GeneralValue& v : kGeneral) {
        // Comparing member pointers picks out the bit depth row, the only one whose default the
        // caller chooses.
        const int32_t def = v.pField == &ExportOptions::nBitDepth ? nBitDepthDefault : v.nDefault;
        options.*v.pField = ReadValue(key, pszSection, v.pszName, def);
    }
    ClampExportOptions(options);
}

bool IsBitDepth(int32_t bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

}  // namespace

// The depth already in the record serves as the default: a record at 24 stays at 24 when the
// section has no BitDepth, while one holding 0 or 16 falls back to 8. Set the depth and format
// before calling.
void LoadFormatOptions(ExportOptions& options, const char* pszSection)
{
    // A format's section without a depth yet keeps the depth its format
    // rule gave the record (PNG 24), not the general default.
    LoadSection(options, pszSection, IsBitDepth(options.nBitDepth) ? options.nBitDepth : 8);
}

bool SaveFormatOptions(const ExportOptions& options, const char* pszSection)
{
    const CRegistryKey* key = GetRegistryKey(0);
    if (!key)
        return false;
    bool ok = true;
    // The write stands before the && so that it runs even after an earlier one failed. One bad
    // value does not stop the rest from being saved.
    for (const GeneralValue& v : kGeneral)
        ok = key->WriteDword(pszSection, v.pszName, DWORD(options.*v.pField)) && ok;
    return ok;
}

void LoadPngExportOptions(ExportOptions& options)
{
    const CRegistryKey* key = GetRegistryKey(0);
    for (const PngValue& v : kPng)
        options.png.*v.pField = ReadValue(key, kPngExportOptionsSection, v.pszName, v.nDefault);
}

bool SavePngExportOptions(const ExportOptions& options)
{
    const CRegistryKey* key = GetRegistryKey(0);
    if (!key)
        return false;
    bool ok = true;
    for (const PngValue& v : kPng)
        ok = key->WriteDword(kPngExportOptionsSection, v.pszName, DWORD(options.png.*v.pField)) && ok;
    return ok;
}

// The general depth default is a fixed 8 here, so unlike LoadFormatOptions a depth already in the
// record is not kept.
void LoadExportOptions(ExportOptions& options)
{
    LoadPngExportOptions(options);
    LoadSection(options, kExportOptionsSection, 8);
}

bool SaveExportOptions(const ExportOptions& options)
{
    // The PNG result is held in a variable and tested last, so both sections are written even if
    // the first fails.
    const bool png = SavePngExportOptions(options);
    return SaveFormatOptions(options, kExportOptionsSection) && png;
}
