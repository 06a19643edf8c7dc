// CFilterList: the process-wide registry of graphic import and export
// filters, built once from the descriptors in the machine settings
// ("GraphicImportFilters" and "GraphicExportFilters", value name = display
// name, value data = descriptor). Every foreign picture opened or exported
// goes through it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "interchange/filters/Filter.h"

extern const char kGraphicImportFiltersSection[];  // "GraphicImportFilters"
extern const char kGraphicExportFiltersSection[];  // "GraphicExportFilters"

// A default descriptor: used when a section is missing.
struct FilterDescriptorDefault {
    std::string name;
    std::string descriptor;
};
// The defaults of a section, in their installed order: the descriptors the
// installation writes into the machine settings, so that a machine without
// them (or a fresh settings root) still opens and saves every format.
const std::vector<FilterDescriptorDefault>& GetDefaultFilters(const char* pszSection);

// A new filter for the descriptor's type letter ('-' built-in, 'I' external
// library, 'L' imaging kit), initialised from it; null for any other letter.
std::unique_ptr<CFilter> CreateFilter(const char* pszName, const char* pszDescriptor);

class CFilterList {
public:
    using FilterArray = std::vector<std::unique_ptr<CFilter>>;

    // Reads both sections of the machine application key. A section that
    // does not exist gets the defaults written; whether or not that is
    // allowed (it normally is not for a user) the defaults serve in memory.
    // An existing but empty section gives no filters.
    CFilterList();
    // Deletes the import filters last to first, then the export filters.
    ~CFilterList();
    CFilterList(const CFilterList&) = delete;
    CFilterList& operator=(const CFilterList&) = delete;

    void AddImportFilter(std::unique_ptr<CFilter> pFilter);
    // By display name, case-insensitive; stable.
    void SortFilters();

    // "Name (*.ext)|*.ext|" per import filter, and the patterns "*.ext"
    // joined with ';'. Answers the number of import filters.
    int GetImportFilterStrings(CString& strFilter, CString& strPatterns) const;
    // "Name (*.ext)|*.ext|" per export filter and a final "|".
    void GetExportFilterString(CString& strFilter) const;

    // The first filter of the array whose extension is the path's
    // (case-insensitive), or -1.
    static int FindFilterByExtension(const char* pszPath, const FilterArray& filters);
    int FindExportFilter(const char* pszPath) const;
    // By the file's content first, then by its extension.
    int FindImportFilter(const char* pszPath) const;
    int FindFilterByFileType(const char* pszPath) const;

    // Result codes of Filter.h. The picture (owned by the caller) goes to
    // *ppPicture, null on failure.
    int Import(const char* pszPath, CGdiFile** ppPicture, int nMode, int* pFlag);
    // Through the export filter of the path's extension. The bitmap's pixels
    // may be taken over by the filter.
    int Export(const char* pszPath, KitBitmap* pBitmap, int nReserved, const void* pOptions);
    // Through the export filter nFilter (as FindExportFilter answered it).
    int Export(const char* pszPath, KitBitmap* pBitmap, int nFilter, int nReserved, const void* pOptions);

    int GetImportFilterCount() const { return int(m_importFilters.size()); }
    int GetExportFilterCount() const { return int(m_exportFilters.size()); }
    CFilter* GetImportFilter(int i) const;
    CFilter* GetExportFilter(int i) const;
    const FilterArray& GetImportFilters() const { return m_importFilters; }
    const FilterArray& GetExportFilters() const { return m_exportFilters; }

private:
    FilterArray m_importFilters;
    FilterArray m_exportFilters;
};

// Creates the registry once (later calls do nothing).
void CreateFilterList();
// The registry; null before CreateFilterList.
CFilterList* GetFilterList();
// Destroys the registry at process exit (and between tests).
void DestroyFilterList();
