// The process-wide registry of the filter plug-ins found on disk: loads the
// modules of the plug-in folder tree, keeps their categories, builds their
// menu and starts runs.
#pragma once

#include <memory>
#include <vector>

#include "effects/core/AdobePlugin.h"
#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"

// The menu the manager fills, by position; the commands module implements
// it over the real menu (the model has no widgets).
class CPluginMenu {
public:
    virtual ~CPluginMenu() = default;
    virtual int GetItemCount() const = 0;
    virtual CString GetItemText(int position) const = 0;
    // The popup at a position, or null when the item has none.
    virtual CPluginMenu* GetSubMenu(int position) = 0;
    // Replaces the plain item at position by an empty popup of the same text.
    virtual bool MakePopup(int position) = 0;
    virtual CPluginMenu* InsertPopup(int position, const CString& text) = 0;
    virtual void InsertCommand(int position, UINT id, const CString& text) = 0;
};

// At most this many plug-ins get command ids (ID_PLUGIN_FIRST to ID_PLUGIN_LAST).
constexpr int kMaxPluginCommands = 1000;

class CPluginManager {
public:
    CPluginManager(const CString& firstCategory, const CString& secondCategory, UINT progressMessage);

    void Scan(const CString& rootFolder);
    void ScanFolder(const CString& folder);
    void RebuildCategories();
    void InstallCallbacks(uintptr_t window);

    int GetCategoryCount() const { return m_categoryCount; }
    const std::vector<CString>& GetCategories() const { return m_categories; }
    int GetPluginCount() const;
    CAdobePlugin* GetPlugin(int index) const;
    CAdobePlugin* FindPlugin(const CString& category, const CString& name) const;
    CString GetPluginCategory(const CAdobePlugin* entry) const { return entry ? entry->GetCategory() : CString(); }
    CString GetPluginName(const CAdobePlugin* entry) const { return entry ? entry->GetName() : CString(); }
    bool PluginSupportsGreyscale(const CAdobePlugin* entry) const { return entry && entry->SupportsGreyscale(); }
    bool PluginSupportsRGB(const CAdobePlugin* entry) const { return entry && entry->SupportsRGB(); }
    void SetPluginImageMode(CAdobePlugin* entry, int mode) const;
    void SetPluginBackground(CAdobePlugin* entry, COLORREF colour) const;

    void BuildMenu(CPluginMenu& menu, int position, int baseId) const;
    void AddMenuItem(const CAdobePlugin* entry, CPluginMenu& menu, int position, int id) const;

    int RunPlugin(CAdobePlugin* entry, BITMAPINFOHEADER* dib, bool repeat) const;
    int RunPluginInRect(CAdobePlugin* entry, BITMAPINFOHEADER* dib, bool repeat, const RECT& rect,
                        const BYTE* mask) const;

    PluginModuleList& GetModuleList() { return *m_modules; }

private:
    void ScanFolder(const CString& folder, int depth, std::vector<std::string>& visited);

    std::unique_ptr<PluginModuleList> m_modules;
    std::vector<CString> m_categories;
    CString m_firstCategory;
    CString m_secondCategory;
    int m_categoryCount = 0;
    UINT m_progressMessage = 0;
};

void CreatePluginManager(const CString& firstCategory, const CString& secondCategory, UINT progressMessage);
CPluginManager* GetPluginManager();
void DestroyPluginManager();

// Symbolic links stand for shortcuts: the link's final target, or a failure
// code (negative) with an empty target.
long ResolveShortcut(uintptr_t window, const CString& linkPath, char* target /* 260 bytes */);
