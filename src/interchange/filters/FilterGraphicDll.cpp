/*
 * Runs conversions through an outside filter library named by the descriptor. Both directions take
 * the same course: load the libraries, look up the entry points, ask ordinal 1 for the filter's
 * kind and preferences memory, set the options, build the file block, convert, and free the
 * memory. Import wraps the metafile handle it gets back in a CMetafile, while export lends the
 * handle of an existing one. Once ordinal 1 has been called, each way out must free the
 * preferences memory.
 */
#include "interchange/filters/FilterGraphicDll.h"

#include <cstring>
#include <memory>
#include <vector>

#include "Libraries/General/DllLoader.h"
#include "Libraries/WindowsObjects/GdiFile.h"
#include "Libraries/WindowsObjects/GlobalMemory.h"
#include "Libraries/WindowsObjects/Metafile.h"

const char kGraphicFilterSupportLibrary[] = "ISGDI32.DLL";

namespace {

constexpr int kEscapeOptions = 1;
constexpr int kEscapeShowProgress = 27;

// The two libraries of one conversion, freed on every path.
struct FilterLibraries {
    // Members are destroyed in reverse order, so the filter goes before the support library that
    // was loaded ahead of it.
    CDllLoader support;
    CDllLoader filter;

    explicit FilterLibraries(const char* pszFilterDll)
    {
        support.Load(nullptr, kGraphicFilterSupportLibrary);
        filter.Load(nullptr, pszFilterDll);
    }
};

std::vector<uint8_t> MakeFileSpec(const char* pszPath)
{
    // The block holds 12 bytes, the path and its closing zero, which the zero fill supplies. A
    // path of 263 characters just fits the usual 276 bytes; one of 300 gets 313. A null path
    // becomes an empty name.
    const size_t length = pszPath ? std::strlen(pszPath) : 0;
    // Long paths get a larger block rather than a cut name.
    std::vector<uint8_t> block(std::max(kGraphicFilterFileSpecSize, kGraphicFilterPathOffset + length + 1), 0);
    if (length)
        std::memcpy(block.data() + kGraphicFilterPathOffset, pszPath, length);
    return block;
}

void FreePrefMem(void* hPrefMem)
{
    if (hPrefMem)
        GlobalFree(hPrefMem);
}

int MapResult(int nResult)
{
    if (nResult == 0)
        return FILTER_OK;
    // Cancelling is kept apart from failure because GetFilterResultMessage has no text for it, so
    // the user is not shown an error.
    return nResult == GRAPHIC_FILTER_CANCELLED ? FILTER_CANCELLED : FILTER_FAILED;
}

// Lets the filter show its options when asked to, else tells it that no
// dialog is wanted.
void SetUpOptions(CDllLoader& lib, void* hPrefMem, const int* pFlag)
{
    auto pref = reinterpret_cast<GraphicFilterPrefProc>(lib.GetProcByOrdinal(3));
    auto escape = reinterpret_cast<GraphicFilterEscapeProc>(lib.GetProc("EscapeSetup"));
    // When the dialog is asked for but ordinal 3 is missing, the escape call is made instead, if
    // the library has it.
    if (pref && pFlag && *pFlag) {
        pref(nullptr, nullptr, hPrefMem, 1);
    } else if (escape) {
        int32_t value = 101;
        escape(hPrefMem, kEscapeOptions, 4, &value, nullptr, 1);
    }
}

}  // namespace

int CFilterGraphicDll::Import(const char* pszPath, CGdiFile** ppPicture, int nMode, int* pFlag)
{
    if (ppPicture)
        *ppPicture = nullptr;
    FilterLibraries libs(m_strDll);
    if (!libs.filter.IsLoaded())
        return FILTER_UNSUPPORTED;
    auto info = reinterpret_cast<GraphicFilterInfoProc>(libs.filter.GetProcByOrdinal(1));
    auto convert = reinterpret_cast<GraphicFilterImportProc>(libs.filter.GetProcByOrdinal(2));
    auto escape = reinterpret_cast<GraphicFilterEscapeProc>(libs.filter.GetProc("EscapeSetup"));
    // Tested before ordinal 1 is called, so there is no preferences memory to free yet.
    if (!info || !convert || !ppPicture)
        return FILTER_UNSUPPORTED;
    void* hPrefMem = nullptr;
    // The filter may have set the memory handle even when it answers with another kind, so it is
    // freed here as well.
    if (info(2, "", &hPrefMem, 0) != GRAPHIC_FILTER_IMPORT) {
        FreePrefMem(hPrefMem);
        return FILTER_UNSUPPORTED;
    }
    SetUpOptions(libs.filter, hPrefMem, pFlag);
    std::vector<uint8_t> block = MakeFileSpec(pszPath);
    GraphicFilterPictInfo pict;
    if (escape) {
        // An nMode of -1 turns the filter's progress display off; other values turn it on.
        int32_t progress = nMode != -1 ? 1 : 0;
        escape(hPrefMem, kEscapeShowProgress, 4, &progress, nullptr, 0);
    }
    // There is no screen device context here; filters that need one fail.
    const int result = MapResult(convert(nullptr, block.data(), &pict, hPrefMem));
    // Freed before the result is examined, so one call covers success, failure and cancelling.
    FreePrefMem(hPrefMem);
    if (result != FILTER_OK)
        return result;
    auto picture = std::make_unique<CMetafile>();
    const CRect bounds(pict.left, pict.top, pict.right, pict.bottom);
    const WORD inch = WORD(pict.nInch);
    if (!pict.hMetafile || !picture->Attach(static_cast<HMETAFILE>(pict.hMetafile), &bounds, &inch))
        return FILTER_FAILED;
    *ppPicture = picture.release();
    return FILTER_OK;
}

int CFilterGraphicDll::ExportObject(const char* pszPath, CGdiFile* pPicture, int, const void* pOptions)
{
    FilterLibraries libs(m_strDll);
    if (!libs.filter.IsLoaded())
        return FILTER_UNSUPPORTED;
    auto info = reinterpret_cast<GraphicFilterInfoProc>(libs.filter.GetProcByOrdinal(1));
    auto convert = reinterpret_cast<GraphicFilterExportProc>(libs.filter.GetProcByOrdinal(2));
    auto escape = reinterpret_cast<GraphicFilterEscapeProc>(libs.filter.GetProc("EscapeSetup"));
    if (!info || !convert)
        return FILTER_UNSUPPORTED;
    if (!pPicture)
        return FILTER_FAILED;
    void* hPrefMem = nullptr;
    if (info(2, "", &hPrefMem, 0) != GRAPHIC_FILTER_EXPORT) {
        FreePrefMem(hPrefMem);
        return FILTER_UNSUPPORTED;
    }
    // Here pOptions is read as a pointer to an int, nonzero to show the filter's dialog, and not
    // as the ExportOptions record that CFilterBuiltIn takes.
    SetUpOptions(libs.filter, hPrefMem, static_cast<const int*>(pOptions));
    std::vector<uint8_t> block = MakeFileSpec(pszPath);
    // The filter reads the metafile through the handle the picture lends.
    auto* metafile = dynamic_cast<CMetafile*>(pPicture);
    // The cast gives null for a picture of another class, so only a CMetafile with a live handle
    // goes on.
    if (!metafile || !metafile->GetHandle()) {
        FreePrefMem(hPrefMem);
        return FILTER_FAILED;
    }
    GraphicFilterPictInfo pict;
    pict.hMetafile = metafile->GetHandle();
    const CRect& bounds = pPicture->GetBounds();
    pict.left = bounds.left;
    pict.top = bounds.top;
    pict.right = bounds.right;
    pict.bottom = bounds.bottom;
    pict.nInch = pPicture->GetResolution();
    if (escape) {
        int32_t progress = 1;
        escape(hPrefMem, kEscapeShowProgress, 4, &progress, nullptr, 0);
    }
    const int result = MapResult(convert(block.data(), &pict, hPrefMem));
    FreePrefMem(hPrefMem);
    return result;
}
