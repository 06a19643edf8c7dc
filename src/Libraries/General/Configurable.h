// CConfigurable: the interface of every object that keeps settings (in the
// settings store or in an object file). It is a further base of a
// CObject-derived class, never an object of its own.
#pragma once

#include "Libraries/General/ResString.h"

class CConfigurable {
public:
    virtual ~CConfigurable() = default;

    // The section that holds the object's settings; "Misc" unless the object
    // names its own.
    virtual const char* GetSectionName() const;
    // Writes every setting under the section.
    virtual void SaveSection(const char* section) = 0;
    // Reads every setting of the section; implementations write their
    // defaults back when nothing is stored.
    virtual void LoadSection(const char* section) = 0;

    void Save() { SaveSection(GetSectionName()); }
    void Load() { LoadSection(GetSectionName()); }

protected:
    CConfigurable() = default;
    CConfigurable(const CConfigurable&) = default;
    CConfigurable& operator=(const CConfigurable&) = default;
};
