// The link addresses entered for hot spots and slices, most recent first.
// The hot-spot and slice dialogs fill their address lists from it; the
// preferences load and save it with the other settings.
#pragma once

#include "Libraries/General/Configurable.h"
#include "platform/framework/ValueArrays.h"

class CUrlHistory : public CStringArray, public CConfigurable {
public:
    CUrlHistory() = default;

    // "Url History".
    const char* GetSectionName() const override;
    // Reads "URL0", "URL1", ... of the user's application key up to the
    // first missing one, at most GetMaxLength() of them.
    void LoadSection(const char* section) override;
    // Drops the entries past GetMaxLength(), writes the non-empty ones as
    // "URL0", "URL1", ... and removes the numbered values past them, so that
    // deleted entries stay deleted.
    void SaveSection(const char* section) override;

    // The preference "Url History Length" (default 100), written back when
    // missing.
    static INT_PTR GetMaxLength();
};

// The program's one list.
CUrlHistory& GetUrlHistory();
