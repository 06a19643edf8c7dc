// The brush table: the one set of brush tips shared by the brush tools, the
// Brush Tip tab and the brush option bars. It lives in the brush-tip file,
// read once when the preferences load and written back when they save.
#pragma once

#include <vector>

#include "Libraries/General/Configurable.h"
#include "Libraries/General/FileName.h"
#include "platform/framework/Object.h"

class WinRXBrushTip;

class BrushTable : public CObject, public CConfigurable {
    DECLARE_SERIAL(BrushTable)
public:
    static constexpr int kSchema = 11;
    // Tips in a table built from nothing.
    static constexpr int kDefaultTipCount = 16;

    BrushTable() = default;
    ~BrushTable() override;
    BrushTable(const BrushTable&) = delete;
    BrushTable& operator=(const BrushTable&) = delete;

    // --- the tips, in gallery order; the table owns them
    int GetSize() const { return int(m_tips.size()); }
    // Null for an index out of range.
    WinRXBrushTip* GetAt(int index) const;
    // -1 when the tip is not in the table.
    int Find(const WinRXBrushTip* tip) const;
    // Appends a tip the table then owns; returns its index.
    int Add(WinRXBrushTip* tip);
    // Puts a tip in place of the one at the index; the old tip is kept alive
    // as a removed one (a tool may still paint with it).
    void SetAt(int index, WinRXBrushTip* tip);
    // Takes the tip out of the gallery while more than one remains; false
    // when refused. The tip itself stays alive until the table goes, since a
    // brush tool whose stamper uses it keeps painting with it.
    bool RemoveTip(int index);
    // Deletes every tip in the table.
    void DeleteAll();
    // Builds the built-in round tips after the ones present.
    void AddDefaultTips();

    // Whoever changes a tip object in place says so, so that the next save
    // writes the file even when it had been kept from a damaged one.
    void SetModifiedFlag() { m_bModified = true; }
    bool IsModified() const { return m_bModified; }
    bool IsLoaded() const { return m_bLoaded; }
    // True after a load found a file it could not read: the defaults are in
    // use and that file is left alone until a tip changes.
    bool IsKeepingDamagedFile() const { return m_bKeepDamagedFile && !m_bModified; }

    void Serialize(CArchive& ar) override;

    // --- settings: the brush-tip file
    const char* GetSectionName() const override;
    void SaveSection(const char* section) override;
    void LoadSection(const char* section) override;

    // The brush-tip file: "BrushTips" in the folder named "BrushTipsDir"
    // (Directories of the machine's application settings). False when that
    // folder is not named; the name is then empty.
    static bool GetConfiguredFileName(CFileName& name);
    // The file used when the named folder is missing or unwritable: beside
    // the user's settings, the one place every user may write.
    static CFileName GetFallbackFileName();

private:
    std::vector<WinRXBrushTip*> m_tips;
    std::vector<WinRXBrushTip*> m_removed;  // out of the gallery, maybe still in use
    bool m_bLoaded = false;
    bool m_bModified = false;
    bool m_bKeepDamagedFile = false;
};

// The process-wide table, created (empty, not loaded) on first use.
BrushTable* GetBrushTable();
// Destroys the table so that the next GetBrushTable starts afresh (tests).
void ResetBrushTable();

// The folder of the running program, with a trailing separator; empty when
// it cannot be found.
CString GetProgramFolder();
