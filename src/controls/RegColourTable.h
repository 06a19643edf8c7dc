// CRegColourTable: the custom colours every colour dialog of the program
// offers, in the order they were added. Read from the user's settings
// ("Colour Table") on first use and written back when the table is
// deleted, which the main frame does as it goes.
#pragma once

#include <vector>

#include "platform/framework/WinTypes.h"

class TUIColourDialog;

class CRegColourTable {
public:
    // More entries than this in the settings are taken as damage.
    static constexpr int kMaxColours = 4096;

    CRegColourTable();
    virtual ~CRegColourTable();
    CRegColourTable(const CRegColourTable&) = delete;
    CRegColourTable& operator=(const CRegColourTable&) = delete;

    void Load();
    void Save() const;

    int GetSize() const { return int(m_colours.size()); }
    COLORREF GetAt(int index) const { return m_colours[size_t(index)]; }
    void Add(COLORREF colour) { m_colours.push_back(colour); }
    void RemoveAll() { m_colours.clear(); }

    // Lends the table to a colour dialog as its custom colours, in order.
    void FillColourDialog(TUIColourDialog& dialog) const;
    // Takes the dialog's custom colours back. The dialog shows only the
    // first sixteen, so later colours of a longer table are kept.
    void ReadColourDialog(const TUIColourDialog& dialog);

private:
    std::vector<COLORREF> m_colours;
};

// The table, created and loaded on first use.
CRegColourTable* GetRegColourTable();
// Saves and deletes the table; the next GetRegColourTable loads it afresh.
void DeleteRegColourTable();
