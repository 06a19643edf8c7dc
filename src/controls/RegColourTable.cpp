/*
 * Keeps a list of colours in the settings as a count plus one decimal entry per index. One lazily
 * created object holds the list: constructing it loads the entries and destroying it writes them
 * back. A colour dialog is filled from the list and later read back into it, so changes stay in
 * memory until a save.
 */
#include "controls/RegColourTable.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Libraries/General/RegistryKey.h"
#include "platform/framework/String.h"
#include "platform/ui/TUIColourDialog.h"

namespace {

constexpr const char* kSection = "Colour Table";
constexpr const char* kCount = "Num Colours";

// A function-local static: a table not deleted earlier is destroyed, and so saved, during static
// destruction at exit.
std::unique_ptr<CRegColourTable>& Table()
{
    static std::unique_ptr<CRegColourTable> table;
    return table;
}

// The decimal text as a 32-bit value, 0 when missing or not a number; out
// of range text wraps as the 32-bit value it was written from.
int ParseInt(const CString& text)
{
    const char* s = text.GetString();
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s, &end, 10);
    if (end == s)
        return 0;
    // Keeps the low 32 bits: "4294967295" and "-1" both give -1, which Load casts to the colour
    // 0xFFFFFFFF. Save relies on this, as it writes high values as negative numbers.
    return int(static_cast<unsigned>(static_cast<unsigned long long>(v)));
}

CString FormatInt(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%i", value);
    return CString(text);
}

}  // namespace

CRegColourTable::CRegColourTable() { Load(); }

CRegColourTable::~CRegColourTable() { Save(); }

void CRegColourTable::Load()
{
    m_colours.clear();
    CRegistryKey* key = GetRegistryKey(0);
    if (!key)
        return;
    CString text;
    int count = key->ReadString(kSection, kCount, text) ? ParseInt(text) : 0;
    if (count < 0)
        count = 0;
    if (count > kMaxColours)
        count = kMaxColours;
    for (int i = 0; i < count; ++i) {
        CString value;
        // An unreadable entry still takes its place as 0, so later colours keep their index.
        m_colours.push_back(key->ReadString(kSection, FormatInt(i).GetString(), value) ? COLORREF(ParseInt(value)) : 0);
    }
}

void CRegColourTable::Save() const
{
    CRegistryKey* key = GetRegistryKey(0);
    if (!key)
        return;
    // Entries left over from a longer list are not removed; the count keeps Load from reaching
    // them.
    key->WriteString(kSection, kCount, FormatInt(GetSize()).GetString());
    for (int i = 0; i < GetSize(); ++i) {
        const CString name = FormatInt(i);
        // A missing colour reads as black: a damaged count's thousands of
        // them are not written one by one at exit.
        CString stored;
        // A zero is still written over an existing entry, or the old colour would return on the
        // next load.
        if (m_colours[size_t(i)] == 0 && !key->ReadString(kSection, name.GetString(), stored))
            continue;
        key->WriteString(kSection, name.GetString(), FormatInt(int(m_colours[size_t(i)])).GetString());
    }
}

// The static holder keeps ownership. The pointer dangles after DeleteRegColourTable, so fetch it
// anew rather than storing it.
CRegColourTable* GetRegColourTable()
{
    auto& table = Table();
    if (!table)
        table = std::make_unique<CRegColourTable>();
    return table.get();
}

void DeleteRegColourTable() { Table().reset(); }

void CRegColourTable::FillColourDialog(TUIColourDialog& dialog) const
{
    dialog.ClearCustomColours();
    for (COLORREF colour : m_colours)
        dialog.AddCustomColour(colour);
}

void CRegColourTable::ReadColourDialog(const TUIColourDialog& dialog)
{
    // Built aside because the tail is copied from the old m_colours. A shorter table grows to
    // kCustomColours entries.
    std::vector<COLORREF> colours;
    for (int i = 0; i < TUIColourDialog::kCustomColours; ++i)
        colours.push_back(dialog.GetCustomColour(i));
    for (size_t i = TUIColourDialog::kCustomColours; i < m_colours.size(); ++i)
        colours.push_back(m_colours[i]);
    m_colours = std::move(colours);
}
