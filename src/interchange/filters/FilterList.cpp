/*
 * Builds the lists of import and export filters from the machine settings and passes each picture
 * to one of them. ReadSection makes the filters through CreateFilter, from the stored descriptors
 * or from defaults parsed out of a built-in settings text, and the constructor then sorts both
 * lists by name. Lookups answer an index into a sorted list, so an index holds only until filters
 * are added or sorted again. Import chooses by file content and then by extension, Export by
 * extension or by a given index. One shared list lives between CreateFilterList and
 * DestroyFilterList.
 */
#include "interchange/filters/FilterList.h"

#include <cctype>

#include "Libraries/General/FileName.h"
#include "Libraries/General/RegistryKey.h"
#include "interchange/filters/FileTypeDetector.h"
#include "interchange/filters/FilterBuiltIn.h"
#include "interchange/filters/FilterGraphicDll.h"
#include "interchange/filters/FilterLeadTools.h"
#include "interchange/filters/MachineSettingsText.h"
#include "platform/framework/ValueArrays.h"
#include "platform/settings/RegistryFile.h"
#include "platform/settings/SettingsStore.h"

const char kGraphicImportFiltersSection[] = "GraphicImportFilters";
const char kGraphicExportFiltersSection[] = "GraphicExportFilters";

namespace {

// Keeps the order of the text and skips values that are not strings; a section that is not there
// gives an empty list.
std::vector<FilterDescriptorDefault> ReadDefaults(const RegistryFile::Key& key, const char* pszSection)
{
    std::vector<FilterDescriptorDefault> defaults;
    if (const RegistryFile::Section* section = key.FindSection(pszSection))
        for (const RegistryFile::Value& value : section->values)
            if (value.type == RegistryFile::kTypeString)
                defaults.push_back({value.name, std::string(value.data.begin(), value.data.end())});
    return defaults;
}

}  // namespace

const std::vector<FilterDescriptorDefault>& GetDefaultFilters(const char* pszSection)
{
    // The text is parsed once, on the first call. The statics are initialised from top to bottom,
    // so the key has to stand before the two lists read from it.
    static const RegistryFile::Key key = RegistryFile::Parse(
        kMachineSettingsText,
        "HKEY_LOCAL_MACHINE\\" + std::string(SettingsStore::KeyPath(SettingsStore::Root::MachineApp)));
    static const std::vector<FilterDescriptorDefault> imports = ReadDefaults(key, kGraphicImportFiltersSection);
    static const std::vector<FilterDescriptorDefault> exports = ReadDefaults(key, kGraphicExportFiltersSection);
    static const std::vector<FilterDescriptorDefault> none;
    if (RegistryFile::NamesEqual(pszSection, kGraphicImportFiltersSection))
        return imports;
    if (RegistryFile::NamesEqual(pszSection, kGraphicExportFiltersSection))
        return exports;
    // Any other section name gets an empty list, so the returned reference is valid in every case.
    return none;
}

namespace {

std::unique_ptr<CFilterList>& Singleton()
{
    static std::unique_ptr<CFilterList> list;
    return list;
}

void ReadSection(const char* pszSection, CFilterList::FilterArray& out)
{
    const CRegistryKey* key = GetRegistryKey(2);
    CStringArray names;
    // A null key and a section that cannot be listed both lead to the defaults. A section that
    // exists without values goes on to the loop below and adds nothing.
    if (!key || !key->EnumValueNames(pszSection, names)) {
        // The machine settings are read-only for users: the defaults are
        // offered for the installation to keep, and used as they stand.
        for (const FilterDescriptorDefault& d : GetDefaultFilters(pszSection)) {
            if (key)
                key->WriteString(pszSection, d.name.c_str(), d.descriptor.c_str());
            if (auto filter = CreateFilter(d.name.c_str(), d.descriptor.c_str()))
                out.push_back(std::move(filter));
        }
        return;
    }
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        CString descriptor;
        key->ReadString(pszSection, names[i], descriptor);
        // A descriptor with an unknown type letter gives null and is dropped, so the lists hold no
        // null pointers; the sort and the lookups depend on that.
        if (auto filter = CreateFilter(names[i], descriptor))
            out.push_back(std::move(filter));
    }
}

int CompareNames(const CString& a, const CString& b)
{
    return a.CompareNoCase(b);
}

void InsertionSort(CFilterList::FilterArray& filters)
{
    for (size_t i = 1; i < filters.size(); ++i) {
        std::unique_ptr<CFilter> item = std::move(filters[i]);
        size_t j = i;
        // The strict comparison stops at an equal name, which keeps equal names in their old
        // order. The slot at i is empty after the move, so names are compared with item. For b, A:
        // b moves to slot 1 and A lands in slot 0.
        while (j > 0 && CompareNames(filters[j - 1]->GetName(), item->GetName()) > 0) {
            filters[j] = std::move(filters[j - 1]);
            --j;
        }
        filters[j] = std::move(item);
    }
}

void AppendDialogEntry(CString& text, const CFilter& filter)
{
    text += filter.GetName();
    text += " (*.";
    text += filter.GetExtension();
    text += ")|*.";
    text += filter.GetExtension();
    text += "|";
}

}  // namespace

std::unique_ptr<CFilter> CreateFilter(const char* pszName, const char* pszDescriptor)
{
    // The type letter is the descriptor's first character after leading
    // blanks, as the descriptor parser reads it.
    const char* p = pszDescriptor ? pszDescriptor : "";
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == ',')
        ++p;
    // The descriptor may begin with a quoted field, so one opening quote is passed over: both L
    // and "L select the imaging kit. A null or empty descriptor ends at the default case.
    if (*p == '"')
        ++p;
    std::unique_ptr<CFilter> filter;
    switch (*p) {
    case '-':
        filter = std::make_unique<CFilterBuiltIn>();
        break;
    case 'I':
        filter = std::make_unique<CFilterGraphicDll>();
        break;
    case 'L':
        filter = std::make_unique<CFilterLeadTools>();
        break;
    default:
        return nullptr;
    }
    // Init gets the whole descriptor, including the characters skipped above, as only the type
    // letter was looked up here.
    filter->Init(pszName, pszDescriptor);
    return filter;
}

CFilterList::CFilterList()
{
    ReadSection(kGraphicImportFiltersSection, m_importFilters);
    ReadSection(kGraphicExportFiltersSection, m_exportFilters);
    SortFilters();
}

CFilterList::~CFilterList()
{
    // Removing one at a time fixes the order of destruction, which a vector's own destructor does
    // not promise.
    while (!m_importFilters.empty())
        m_importFilters.pop_back();
    while (!m_exportFilters.empty())
        m_exportFilters.pop_back();
}

void CFilterList::AddImportFilter(std::unique_ptr<CFilter> pFilter)
{
    // The filter goes to the end of the list and stays there until SortFilters is called.
    if (pFilter)
        m_importFilters.push_back(std::move(pFilter));
}

void CFilterList::SortFilters()
{
    InsertionSort(m_importFilters);
    InsertionSort(m_exportFilters);
}

int CFilterList::GetImportFilterStrings(CString& strFilter, CString& strPatterns) const
{
    strFilter.Empty();
    strPatterns.Empty();
    for (const auto& filter : m_importFilters) {
        AppendDialogEntry(strFilter, *filter);
        if (!strPatterns.IsEmpty())
            strPatterns += ";";
        strPatterns += "*.";
        strPatterns += filter->GetExtension();
    }
    // Unlike the export string, the import string gets no final bar here.
    return GetImportFilterCount();
}

void CFilterList::GetExportFilterString(CString& strFilter) const
{
    strFilter.Empty();
    for (const auto& filter : m_exportFilters)
        AppendDialogEntry(strFilter, *filter);
    strFilter += "|";
}

int CFilterList::FindFilterByExtension(const char* pszPath, const FilterArray& filters)
{
    const CString extension = CFileName(pszPath).GetExtension();
    for (size_t i = 0; i < filters.size(); ++i) {
        // The first match wins, so among filters sharing an extension the sorted name order
        // decides.
        if (filters[i]->GetExtension().CompareNoCase(extension) == 0)
            return int(i);
    }
    return -1;
}

int CFilterList::FindExportFilter(const char* pszPath) const
{
    return FindFilterByExtension(pszPath, m_exportFilters);
}

int CFilterList::FindImportFilter(const char* pszPath) const
{
    // Content goes first, so a picture with a wrong extension still reaches the filter for its
    // real type.
    const int index = FindFilterByFileType(pszPath);
    return index >= 0 ? index : FindFilterByExtension(pszPath, m_importFilters);
}

int CFilterList::FindFilterByFileType(const char* pszPath) const
{
    const uint16_t code = DetectFileTypeOfFile(pszPath);
    if (code == FILETYPE_UNKNOWN)
        return -1;
    for (size_t i = 0; i < m_importFilters.size(); ++i) {
        // The cast compares both codes as 16-bit values, whatever width the filter's own code has.
        if (uint16_t(m_importFilters[i]->GetFileTypeCode()) == code)
            return int(i);
    }
    return -1;
}

int CFilterList::Import(const char* pszPath, CGdiFile** ppPicture, int nMode, int* pFlag)
{
    // Cleared before the first return, so the caller sees null on each early failure.
    if (ppPicture)
        *ppPicture = nullptr;
    const int index = FindImportFilter(pszPath);
    if (index < 0)
        return FILTER_UNSUPPORTED;
    // The filter is looked up first: a path that matches no filter answers FILTER_UNSUPPORTED
    // without this test being reached.
    if (!CFileName(pszPath).Exists())
        return FILTER_FILE_MISSING;
    return m_importFilters[size_t(index)]->Import(pszPath, ppPicture, nMode, pFlag);
}

int CFilterList::Export(const char* pszPath, KitBitmap* pBitmap, int nReserved, const void* pOptions)
{
    // When no extension matches, the -1 goes through to GetExportFilter, which turns it into null
    // and so into FILTER_UNSUPPORTED.
    return Export(pszPath, pBitmap, FindExportFilter(pszPath), nReserved, pOptions);
}

int CFilterList::Export(const char* pszPath, KitBitmap* pBitmap, int nFilter, int nReserved, const void* pOptions)
{
    CFilter* filter = GetExportFilter(nFilter);
    if (!filter)
        return FILTER_UNSUPPORTED;
    return filter->ExportBitmap(pszPath, pBitmap, nReserved, pOptions);
}

CFilter* CFilterList::GetImportFilter(int i) const
{
    // The list keeps ownership; the pointer is good only while the filter stays in it.
    return i >= 0 && i < GetImportFilterCount() ? m_importFilters[size_t(i)].get() : nullptr;
}

CFilter* CFilterList::GetExportFilter(int i) const
{
    return i >= 0 && i < GetExportFilterCount() ? m_exportFilters[size_t(i)].get() : nullptr;
}

void CreateFilterList()
{
    if (!Singleton())
        Singleton() = std::make_unique<CFilterList>();
}

CFilterList* GetFilterList()
{
    return Singleton().get();
}

void DestroyFilterList()
{
    // Filters obtained from the list are gone after this. The empty pointer lets CreateFilterList
    // build a new list from the settings.
    Singleton().reset();
}
