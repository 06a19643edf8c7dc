// CPreferences: the application-wide settings (units, printing, new-image
// defaults, undo, transparency checkerboard, snap grid, start-up options,
// foreground and background colours), kept under "Preferences" of the
// user's application key, and the list of every other object that keeps
// settings, which LoadAll and SaveAll go through.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Libraries/General/Configurable.h"
#include "platform/framework/Object.h"
#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"

class CView;

// One registered settings object (not owned) and when it is saved.
struct CPrefConfig {
    static constexpr int kSaveAlways = -1;
    static constexpr int kSaveWithPreferences = 0;  // while "Save Preferences" is on
    static constexpr int kSaveOnExit = 1;           // while "Save On Exit" is on

    CConfigurable* m_pConfigurable = nullptr;
    int m_nGate = kSaveWithPreferences;
};

class CPreferences : public CObject, public CConfigurable {
    DECLARE_DYNAMIC(CPreferences)
public:
    CPreferences();
    ~CPreferences() override;
    CPreferences(const CPreferences&) = delete;
    CPreferences& operator=(const CPreferences&) = delete;

    void RegisterConfigurable(CConfigurable* configurable, int gate);
    // Drops a registration (an object that goes away before the program).
    void UnregisterConfigurable(CConfigurable* configurable);
    int GetRegistrationCount() const { return int(m_configs.size()); }
    const CPrefConfig& GetRegistration(int index) const { return m_configs[size_t(index)]; }

    // The document view created last; a view going away releases itself
    // (only itself: a later view stays current).
    void SetView(CView* view) { m_pView = view; }
    CView* GetView() const { return m_pView; }
    void ReleaseView(CView* view)
    {
        if (m_pView == view)
            m_pView = nullptr;
    }

    void LoadAll();
    void SaveAll();

    // The settings interface of the table of values.
    const char* GetSectionName() const override;
    void LoadSection(const char* section) override;
    void SaveSection(const char* section) override;

    // --- Values.
    bool GetSavePreferences() const { return m_bSavePreferences; }
    bool GetSaveOnExit() const { return m_bSaveOnExit; }
    void SetSaveOnExit(bool on) { m_bSaveOnExit = on; }
    COLORREF GetForeColour() const { return m_crFore; }
    void SetForeColour(COLORREF colour) { m_crFore = colour; }
    COLORREF GetBackColour() const { return m_crBack; }
    void SetBackColour(COLORREF colour) { m_crBack = colour; }

    int GetUnits() const { return m_nUnits; }
    void SetUnits(int units) { m_nUnits = units; }
    int GetPrintZoom() const { return m_nPrintZoom; }
    void SetPrintZoom(int percent) { m_nPrintZoom = percent; }
    void GetPrintTileOverlap(int& horizontal, int& vertical) const
    {
        horizontal = m_nPrintTileOverlapX;
        vertical = m_nPrintTileOverlapY;
    }
    void SetPrintTileOverlap(int horizontal, int vertical)
    {
        m_nPrintTileOverlapX = horizontal;
        m_nPrintTileOverlapY = vertical;
    }
    bool GetPrintToFit() const { return m_bPrintToFit; }
    void SetPrintToFit(bool on) { m_bPrintToFit = on; }
    bool GetPrintTile() const { return m_bPrintTile; }
    void SetPrintTile(bool on) { m_bPrintTile = on; }
    bool GetPrintFileInfo() const { return m_bPrintFileInfo; }
    void SetPrintFileInfo(bool on) { m_bPrintFileInfo = on; }
    bool GetPrintCropMarks() const { return m_bPrintCropMarks; }
    void SetPrintCropMarks(bool on) { m_bPrintCropMarks = on; }
    CString GetScreen() const { return m_strScreen; }
    void SetScreen(const CString& screen) { m_strScreen = screen; }

    bool GetStartupWizard() const { return m_bStartupWizard; }
    void SetStartupWizard(bool on) { m_bStartupWizard = on; }
    bool GetShowFilePreview() const { return m_bShowFilePreview; }
    void SetShowFilePreview(bool on) { m_bShowFilePreview = on; }
    bool GetViewWebPages() const { return m_bViewWebPages; }
    void SetViewWebPages(bool on) { m_bViewWebPages = on; }
    int GetViewWebPagesDays() const { return m_nViewWebPagesDays; }
    void SetViewWebPagesDays(int days) { m_nViewWebPagesDays = days; }
    int GetViewWebPagesLast() const { return m_nViewWebPagesLast; }
    void SetViewWebPagesLast(int day) { m_nViewWebPagesLast = day; }

    // New-image defaults (the New Image dialog).
    int GetImageWidth() const { return m_nImageWidth; }
    void SetImageWidth(int width) { m_nImageWidth = width; }
    int GetImageHeight() const { return m_nImageHeight; }
    void SetImageHeight(int height) { m_nImageHeight = height; }
    int GetImageResolution() const { return m_nImageResolution; }
    void SetImageResolution(int dpi) { m_nImageResolution = dpi; }
    int GetImageBackground() const { return m_nImageBackground; }
    void SetImageBackground(int kind) { m_nImageBackground = kind; }
    int GetImageUnits() const { return m_nImageUnits; }
    void SetImageUnits(int units) { m_nImageUnits = units; }
    int GetResolutionUnits() const { return m_nResolutionUnits; }
    void SetResolutionUnits(int units) { m_nResolutionUnits = units; }

    // The brush tip's size (the tip itself belongs to the brush tools).
    int GetBrushTipSize() const { return m_nBrushTipSize; }
    void SetBrushTipSize(int size) { m_nBrushTipSize = size; }

    // Undo settings.
    bool GetUndoEnabled() const { return m_bUndoEnabled; }
    void SetUndoEnabled(bool on) { m_bUndoEnabled = on; }
    bool GetUndoUseDisk() const { return m_bUndoUseDisk; }
    void SetUndoUseDisk(bool on) { m_bUndoUseDisk = on; }
    // As stored (16 bits).
    uint16_t GetUndoMemoryPercentage() const { return m_wUndoMemoryPercentage; }
    void SetUndoMemoryPercentage(uint16_t percent) { m_wUndoMemoryPercentage = percent; }
    // The percentage to compute a memory budget with: the stored value
    // brought into 1..100.
    int GetUndoMemoryBudgetPercent() const;
    int GetUndoCompressionLevel() const { return m_nUndoCompressionLevel; }
    void SetUndoCompressionLevel(int level) { m_nUndoCompressionLevel = level; }
    int GetUndoDiskSize() const { return m_nUndoDiskSize; }
    void SetUndoDiskSize(int bytes) { m_nUndoDiskSize = bytes; }

    // The memory a picture may take to open (its layers and decoded pages),
    // in MiB as stored; 0 stands for a quarter of the machine's memory.
    DWORD GetPictureMemoryLimit() const { return m_dwPictureMemoryLimit; }
    void SetPictureMemoryLimit(DWORD mebibytes) { m_dwPictureMemoryLimit = mebibytes; }
    // The limit in bytes.
    int64_t GetPictureMemoryBudget() const;

    // Transparency checkerboard.
    int GetCheckerSize() const { return m_nCheckerSize; }
    void SetCheckerSize(int size) { m_nCheckerSize = size; }
    COLORREF GetCheckerColour1() const { return m_crChecker1; }
    void SetCheckerColour1(COLORREF colour) { m_crChecker1 = colour; }
    COLORREF GetCheckerColour2() const { return m_crChecker2; }
    void SetCheckerColour2(COLORREF colour) { m_crChecker2 = colour; }

    // Snap grid.
    float GetSnapgridSpacingX() const { return m_fSnapgridSpacingX; }
    void SetSnapgridSpacingX(float spacing) { m_fSnapgridSpacingX = spacing; }
    float GetSnapgridSpacingY() const { return m_fSnapgridSpacingY; }
    void SetSnapgridSpacingY(float spacing) { m_fSnapgridSpacingY = spacing; }
    COLORREF GetSnapgridColour() const { return m_crSnapgrid; }
    void SetSnapgridColour(COLORREF colour) { m_crSnapgrid = colour; }

    // The stored thousandths <-> the spacing.
    static float SpacingFromStored(DWORD stored);
    static DWORD SpacingToStored(float spacing);

private:
    std::vector<CPrefConfig> m_configs;
    CView* m_pView = nullptr;

    bool m_bSavePreferences = true;
    bool m_bSaveOnExit = true;
    COLORREF m_crFore = 0;
    COLORREF m_crBack = 0xFFFFFF;
    int m_nUnits = 7;
    int m_nPrintZoom = 100;
    int m_nPrintTileOverlapX = 0;
    int m_nPrintTileOverlapY = 0;
    bool m_bPrintToFit = true;
    bool m_bPrintTile = false;
    bool m_bPrintFileInfo = false;
    bool m_bPrintCropMarks = false;
    bool m_bStartupWizard = true;
    bool m_bShowFilePreview = true;
    bool m_bViewWebPages = true;
    int m_nViewWebPagesDays = 30;
    int m_nViewWebPagesLast = 0;
    int m_nImageWidth = 400;
    int m_nImageHeight = 400;
    int m_nImageResolution = 96;
    int m_nImageBackground = 0;
    int m_nImageUnits = 0;
    int m_nResolutionUnits = 0;
    CString m_strScreen;
    int m_nBrushTipSize = 20;
    bool m_bUndoEnabled = true;
    bool m_bUndoUseDisk = false;
    uint16_t m_wUndoMemoryPercentage = 50;
    int m_nUndoCompressionLevel = 5;
    int m_nUndoDiskSize = 0x8000000;
    DWORD m_dwPictureMemoryLimit = 0;
    int m_nCheckerSize = 8;
    COLORREF m_crChecker1 = 0xFFFFFF;
    COLORREF m_crChecker2 = 0xCCCCCC;
    float m_fSnapgridSpacingX = 1.0f;
    float m_fSnapgridSpacingY = 1.0f;
    COLORREF m_crSnapgrid = 0xFF0000;
};

// The single instance, made on first use.
CPreferences* GetPreferences();
// Deletes the instance (program exit, and between tests); the next
// GetPreferences makes a fresh one.
void DeletePreferences();
