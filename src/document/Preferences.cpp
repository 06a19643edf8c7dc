/*
 * Holds the program's settings in one lazily created object and moves them between memory and the
 * application's registry key. Other objects join by registering with a gate. LoadAll runs the Load
 * of each registered object and then reads the save switches and colours, while SaveAll uses those
 * switches to decide which gated objects get to Save. LoadSection and SaveSection carry the larger
 * set of settings under a section name given by the caller, and both do nothing without a key.
 */
#include "document/Preferences.h"

#include <algorithm>
#include <unistd.h>

#include "Libraries/General/RegistryKey.h"
#include "platform/resources/ResourceStringTable.h"

IMPLEMENT_DYNAMIC(CPreferences, CObject)

namespace {

// The user's application key; null before the program made its keys.
CRegistryKey* AppKey()
{
    return GetRegistryKey(0);
}

const char* const kSavePreferences = "Save Preferences";
const char* const kSaveOnExit = "Save On Exit";
const char* const kForeColour = "ForeColour";
const char* const kBackColour = "BackColour";

// A function-local static, so the holder is built on first use whatever the start-up order of
// other globals.
std::unique_ptr<CPreferences>& Instance()
{
    static std::unique_ptr<CPreferences> instance;
    return instance;
}

}  // namespace

CPreferences::CPreferences()
{
    // Its own values are always the first registration.
    RegisterConfigurable(this, CPrefConfig::kSaveWithPreferences);
}

CPreferences::~CPreferences() = default;

// Null is ignored, but duplicates are not: an object registered twice is loaded and saved twice.
// The plain pointer is kept, so an object must unregister before it is destroyed.
void CPreferences::RegisterConfigurable(CConfigurable* configurable, int gate)
{
    if (!configurable)
        return;
    // Once full, the list asks for 16 more places, so a full list of 16 reserves 32.
    if (m_configs.size() == m_configs.capacity())
        m_configs.reserve(m_configs.size() + 16);
    m_configs.push_back(CPrefConfig{configurable, gate});
}

void CPreferences::UnregisterConfigurable(CConfigurable* configurable)
{
    // Drops every entry for the object, so one call undoes repeated registrations; an unknown
    // pointer changes nothing.
    std::erase_if(m_configs, [configurable](const CPrefConfig& c) { return c.m_pConfigurable == configurable; });
}

void CPreferences::LoadAll()
{
    // Copied: a Load may register further objects.
    const std::vector<CPrefConfig> configs = m_configs;
    // Runs before the switches below are read, so a Load still sees their earlier values. Objects
    // registered during the loop are not loaded in this pass.
    for (const CPrefConfig& config : configs)
        config.m_pConfigurable->Load();

    const char* section = GetSectionName();
    // Set before the key is checked, so black on white applies even without a key; the two
    // switches keep their current values in that case.
    m_crFore = 0;
    m_crBack = 0xFFFFFF;
    if (CRegistryKey* key = AppKey()) {
        m_bSaveOnExit = key->ReadBoolDefault(section, kSaveOnExit, true);
        m_bSavePreferences = key->ReadBoolDefault(section, kSavePreferences, true);
        DWORD colour = 0;
        // The member changes only when the read succeeds; otherwise the default set above stands.
        if (key->ReadDword(section, kForeColour, colour))
            m_crFore = colour;
        if (key->ReadDword(section, kBackColour, colour))
            m_crBack = colour;
    }
}

void CPreferences::SaveAll()
{
    // Iterating over a copy lets a Save change the registrations without invalidating the loop.
    const std::vector<CPrefConfig> configs = m_configs;
    for (const CPrefConfig& config : configs) {
        // With m_bSavePreferences false and m_bSaveOnExit true, a kSaveWithPreferences object is
        // skipped while a kSaveOnExit one is still saved.
        const bool allowed = config.m_nGate == CPrefConfig::kSaveAlways ||
                             (config.m_nGate == CPrefConfig::kSaveWithPreferences && m_bSavePreferences) ||
                             (config.m_nGate == CPrefConfig::kSaveOnExit && m_bSaveOnExit);
        if (allowed)
            config.m_pConfigurable->Save();
    }
    // Written whatever the gates say, so switching saving off is itself remembered.
    if (CRegistryKey* key = AppKey()) {
        const char* section = GetSectionName();
        key->WriteBool(section, kSaveOnExit, m_bSaveOnExit);
        key->WriteBool(section, kSavePreferences, m_bSavePreferences);
        key->WriteDword(section, kForeColour, m_crFore);
        key->WriteDword(section, kBackColour, m_crBack);
    }
}

// The pointer may lead into the string table's own text, so callers must not free it.
const char* CPreferences::GetSectionName() const
{
    const std::string* name = FindResourceString(57646);
    return name ? name->c_str() : "Preferences";
}

// Stored values are thousandths: 2500 gives 2.5. The signed conversion turns 0xFFFFFFFF into -1,
// and zero or negative values fall back to 1.0.
float CPreferences::SpacingFromStored(DWORD stored)
{
    const float value = float(int(stored));
    return value > 0.0f ? value * 0.001f : 1.0f;
}

DWORD CPreferences::SpacingToStored(float spacing)
{
    // Truncates toward zero, so 0.0004 is stored as 0 and loads back as 1.0.
    return DWORD(int(spacing * 1000.0f));
}

int CPreferences::GetUndoMemoryBudgetPercent() const
{
    // A stored 0 yields 1 and 250 yields 100; the member itself keeps the raw value for saving.
    return std::clamp(int(m_wUndoMemoryPercentage), 1, 100);
}

// Returns bytes. An explicit limit counts in units of 1 MiB, so 256 gives 268435456, and it is
// widened first because 4096 would already overflow 32 bits.
int64_t CPreferences::GetPictureMemoryBudget() const
{
    if (m_dwPictureMemoryLimit > 0)
        return int64_t(m_dwPictureMemoryLimit) << 20;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf returns -1 when it cannot tell; the budget is then 1 GiB.
    if (pages <= 0 || pageSize <= 0)
        return int64_t(1) << 30;
    // A quarter of physical memory: 2097152 pages of 4096 bytes are 8 GiB, giving 2 GiB.
    return int64_t(pages) * int64_t(pageSize) / 4;
}

// Value names must match those in SaveSection, or a setting silently returns to its default.
void CPreferences::LoadSection(const char* section)
{
    CRegistryKey* key = AppKey();
    if (!key)
        return;
    auto dword = [&](const char* name, DWORD def) { return key->ReadDwordDefault(section, name, def); };
    auto flag = [&](const char* name, bool def) { return key->ReadBoolDefault(section, name, def); };

    (void)dword("Show Rulers", 1);  // kept for older versions, unused
    m_nUnits = int(dword("Units", 7));
    // Not read from the key: each load resets it to 20, and SaveSection does not write it.
    m_nBrushTipSize = 20;
    m_nPrintZoom = int(dword("Print Zoom", 100));
    // One stored value fills both directions; SaveSection writes the X overlap.
    m_nPrintTileOverlapX = m_nPrintTileOverlapY = int(dword("Print Tile Overlap", 0));
    m_bPrintToFit = flag("Print to Fit", true);
    m_bPrintFileInfo = flag("Print File Info", false);
    m_bPrintCropMarks = flag("Print Crop Marks", false);
    m_bPrintTile = flag("Print Tile", false);
    key->ReadStringDefault(m_strScreen, section, "Screen", "");
    m_bStartupWizard = flag("Startup Wizard", true);
    m_bShowFilePreview = flag("Show File Preview", true);
    m_nImageWidth = int(dword("Image Width", 400));
    m_nImageHeight = int(dword("Image Height", 400));
    m_nImageUnits = int(dword("Image Units", 0));
    m_nImageBackground = int(dword("Image Background", 0));
    m_nImageResolution = int(dword("Image Resolution", 96));
    m_nResolutionUnits = int(dword("Resolution Units", 0));
    m_bUndoEnabled = flag("Undo Enabled", true);
    // Kept in 16 bits as stored; budgets clamp it (GetUndoMemoryBudgetPercent).
    m_wUndoMemoryPercentage = uint16_t(dword("Undo memory percentage", 50));
    m_nUndoCompressionLevel = int(dword("Undo compression level", 5));
    m_bUndoUseDisk = flag("Undo use disk", false);
    m_nUndoDiskSize = int(dword("Undo disk size", 0x8000000));
    m_dwPictureMemoryLimit = dword("Picture memory limit", 0);
    m_nCheckerSize = int(dword("CheckerSize", 8));
    m_crChecker1 = dword("CheckerColour1", 0xFFFFFF);
    m_crChecker2 = dword("CheckerColour2", 0xCCCCCC);
    m_fSnapgridSpacingX = SpacingFromStored(dword("SnapgridSpacingX", 1000));
    m_fSnapgridSpacingY = SpacingFromStored(dword("SnapgridSpacingY", 1000));
    m_crSnapgrid = dword("SnapgridColour", 0xFF0000);
    m_bViewWebPages = flag("ViewWebPages", true);
    m_nViewWebPagesDays = int(dword("ViewWebPagesDays", 30));
    m_nViewWebPagesLast = int(dword("ViewWebPagesLast", 0));
}

void CPreferences::SaveSection(const char* section)
{
    CRegistryKey* key = AppKey();
    if (!key)
        return;
    auto dword = [&](const char* name, DWORD value) { key->WriteDword(section, name, value); };
    auto flag = [&](const char* name, bool value) { key->WriteBool(section, name, value); };

    dword("Show Rulers", 0);
    // The casts keep the bit pattern, so a negative int survives the round trip: -1 is stored as
    // 0xFFFFFFFF and read back as -1.
    dword("Units", DWORD(m_nUnits));
    dword("Print Zoom", DWORD(m_nPrintZoom));
    dword("Print Tile Overlap", DWORD(m_nPrintTileOverlapX));
    flag("Print to Fit", m_bPrintToFit);
    flag("Print File Info", m_bPrintFileInfo);
    flag("Print Crop Marks", m_bPrintCropMarks);
    flag("Print Tile", m_bPrintTile);
    key->WriteString(section, "Screen", m_strScreen);
    flag("Startup Wizard", m_bStartupWizard);
    flag("Show File Preview", m_bShowFilePreview);
    dword("Image Width", DWORD(m_nImageWidth));
    dword("Image Height", DWORD(m_nImageHeight));
    dword("Image Units", DWORD(m_nImageUnits));
    dword("Image Background", DWORD(m_nImageBackground));
    dword("Image Resolution", DWORD(m_nImageResolution));
    dword("Resolution Units", DWORD(m_nResolutionUnits));
    flag("Undo Enabled", m_bUndoEnabled);
    dword("Undo memory percentage", DWORD(m_wUndoMemoryPercentage));
    dword("Undo compression level", DWORD(m_nUndoCompressionLevel));
    flag("Undo use disk", m_bUndoUseDisk);
    dword("Undo disk size", DWORD(m_nUndoDiskSize));
    dword("Picture memory limit", m_dwPictureMemoryLimit);
    dword("CheckerSize", DWORD(m_nCheckerSize));
    dword("CheckerColour1", m_crChecker1);
    dword("CheckerColour2", m_crChecker2);
    dword("SnapgridSpacingX", SpacingToStored(m_fSnapgridSpacingX));
    dword("SnapgridSpacingY", SpacingToStored(m_fSnapgridSpacingY));
    dword("SnapgridColour", m_crSnapgrid);
    flag("ViewWebPages", m_bViewWebPages);
    dword("ViewWebPagesDays", DWORD(m_nViewWebPagesDays));
    dword("ViewWebPagesLast", DWORD(m_nViewWebPagesLast));
}

// The first call creates the object, which registers itself but loads nothing; LoadAll is a
// separate step.
CPreferences* GetPreferences()
{
    std::unique_ptr<CPreferences>& instance = Instance();
    if (!instance)
        instance = std::make_unique<CPreferences>();
    return instance.get();
}

// Saves nothing, so call SaveAll first. Pointers from GetPreferences become invalid, and a later
// call there builds a new object without the earlier registrations.
void DeletePreferences()
{
    Instance().reset();
}
