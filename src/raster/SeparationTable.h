// Colour-to-ink lookup for printing colour separations: a grid of
// 86 x 86 x 86 nodes, each four ink bytes (cyan, magenta, yellow, black),
// read whole from a data file with no header. Node (r, g, b) stands for the
// colour (3r, 3g, 3b) and lies at byte ((r * 86 + g) * 86 + b) * 4.
#pragma once

#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"

#include <cstdint>
#include <vector>

class SeparationTable {
public:
    static constexpr int kGridSize = 86;
    static constexpr int32_t kFileSize = kGridSize * kGridSize * kGridSize * 4;  // 2 544 224

    // The table built with the program lies beside it under this name.
    static constexpr const char* kDefaultFileName = "Separation.tbl";

    // The table file for the "MappingTable" setting: an absolute path as it
    // is, another name in the program's folder, and the table built with the
    // program when the setting names none.
    static CString ResolvePath(const CString& setting, const CString& programFolder);

    SeparationTable() = default;
    virtual ~SeparationTable() = default;
    SeparationTable(const SeparationTable&) = delete;
    SeparationTable& operator=(const SeparationTable&) = delete;

    // Reads the table file. It must hold exactly the grid; anything else
    // leaves the table empty, returns false and explains why in
    // GetErrorMessage().
    bool Load(const char* path);

    // Inks of a colour 0x00BBGGRR: cyan in bits 24-31, magenta 16-23,
    // yellow 8-15, black 0-7. 0 while the table is empty.
    DWORD Lookup(COLORREF colour) const;

    // Whether a table is loaded: separation plates from an empty table
    // would come out blank, so printing asks first.
    bool IsLoaded() const { return !nodes.empty(); }
    int32_t GetSize() const { return size; }
    const CString& GetErrorMessage() const { return m_strError; }

private:
    void Clear();

    std::vector<BYTE> nodes;  // the file's bytes; empty when not loaded
    int32_t size = 0;         // bytes read
    CString m_strError;
};
