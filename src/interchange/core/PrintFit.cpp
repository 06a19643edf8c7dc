/*
 * Settles how a picture fits the paper before printing, and finds out whether a queue accepts
 * PostScript. The fit check really turns the paper, compares the new layout with the old one, and
 * turns it back when there is no gain or the user declines. Only then does it look at what still
 * exceeds one page. Printer description and settings are changed in place and must stay in step,
 * which is why each turn recomputes the layout. The queue check reads the PPD first and asks the
 * server over IPP only if that gave no yes.
 */
#include "interchange/core/PrintFit.h"

#include "platform/framework/MessageBox.h"
#include "platform/resources/ResourceStringTable.h"

#include <cups/cups.h>
#include <cups/ppd.h>

#include <cstring>
#include <unistd.h>

namespace {
const StringEntry kStrings[] = {
    {486, "The printer paper orientation does not\nmatch your document. Do you want to\nadjust the printer automatically?"},
    {487, "Your document is too large for\nthe paper you have chosen. Do\nyou want to scale it to fit?"},
};
const ResourceStringRegistration kRegistration(kStrings, sizeof(kStrings) / sizeof(kStrings[0]), "print");

// These ids must match the rows of kStrings above.
constexpr UINT kOrientationPrompt = 486;
constexpr UINT kScalePrompt = 487;
}  // namespace

// A second call undoes the first for portrait and landscape, which ConfirmPrintFit uses to take
// back a trial turn.
void TurnPaper(PrinterDescription& printer, CKPrintInfo& settings, const CPrintInfo* pInfo)
{
    printer.orientation = printer.orientation == DMORIENT_LANDSCAPE ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
    settings.ComputePageLayout(printer, pInfo);
}

bool ConfirmPrintFit(CPrintInfo* pInfo, PrinterDescription& printer, bool bDirect)
{
    // Without settings there is nothing to fit, so printing goes ahead.
    if (pInfo == nullptr || pInfo->m_lpUserData == nullptr)
        return true;
    CKPrintInfo& settings = *pInfo->m_lpUserData;
    // One page at the scale asked for needs no question. A picture that was reduced to fit goes
    // on, since turned paper may allow a larger scale.
    if (settings.GetTileCount(pInfo) == 1 && !settings.m_bReduceToFit)
        return true;

    // Both values must be read before the turn, which overwrites them.
    const int scale = settings.m_nScale;
    const int tiles = settings.GetTileCount(pInfo);
    TurnPaper(printer, settings, pInfo);
    // Either gain is enough: a larger scale, or fewer pages, such as 2 instead of 4. The paper is
    // already turned here, so Yes and direct printing have nothing more to do.
    if (settings.m_nScale > scale || settings.GetTileCount(pInfo) < tiles) {
        if (!bDirect) {
            const int answer = AfxMessageBox(kOrientationPrompt, MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDCANCEL)
                return false;
            if (answer != IDYES)
                TurnPaper(printer, settings, pInfo);
        }
    } else {
        TurnPaper(printer, settings, pInfo);
    }

    // Counts the pages of whichever orientation was kept. With m_bTile set, several pages are what
    // was asked for.
    if (settings.GetTileCount(pInfo) == 1 || settings.m_bTile)
        return true;
    const int answer = bDirect ? IDNO : AfxMessageBox(kScalePrompt, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES) {
        settings.m_bReduceToFit = TRUE;
        // The new flag has no effect on the scale until the layout is computed again.
        settings.ComputePageLayout(printer, pInfo);
    } else {
        // The layout is not recomputed here, so the scale stays and only the page count drops to
        // one.
        settings.m_nTilesAcross = 1;
        settings.m_nTilesDown = 1;
    }
    return true;
}

bool IsPostScriptPrinter(const std::string& printerName, bool bPdfOutput)
{
    if (bPdfOutput || printerName.empty())
        return false;
    // Without a scheduler libcups would wait for one; the encryption and
    // server settings stay the user's own.
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 3000, nullptr);
    if (http == nullptr)
        return false;

    bool postScript = false;
    // The PPD interface is marked deprecated but is still how CUPS describes
    // a queue's driver.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (const char* ppdName = cupsGetPPD2(http, printerName.c_str())) {
        if (ppd_file_t* ppd = ppdOpenFile(ppdName)) {
            // A PPD without filter lines is for a PostScript printer; a
            // filter fed CUPS PostScript means the printer's driver takes it.
            constexpr const char* kCupsPostScript = "application/vnd.cups-postscript";
            const size_t prefix = std::strlen(kCupsPostScript);
            // cupsFilter2 lines are looked up separately from the filters array, so a PPD counts
            // as having no filters only when both are missing.
            ppd_attr_t* filter2 = ppdFindAttr(ppd, "cupsFilter2", nullptr);
            postScript = ppd->num_filters == 0 && filter2 == nullptr;
            // A filter line starts with its source type, followed by cost and program, so only the
            // beginning is compared.
            for (int i = 0; i < ppd->num_filters; ++i)
                if (std::strncmp(ppd->filters[i], kCupsPostScript, prefix) == 0)
                    postScript = true;
            // ppdFindNextAttr continues from the previous search in this PPD, so no other search
            // may come in between.
            for (; filter2 != nullptr; filter2 = ppdFindNextAttr(ppd, "cupsFilter2", nullptr))
                if (filter2->value && std::strncmp(filter2->value, kCupsPostScript, prefix) == 0)
                    postScript = true;
            ppdClose(ppd);
        }
        // cupsGetPPD2 leaves a temporary file that the caller has to delete, whether or not it
        // could be opened.
        unlink(ppdName);
    }
#pragma GCC diagnostic pop
    // A queue may have no PPD or one that names other filters, so the formats the server lists get
    // the last word.
    if (!postScript) {
        ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
        char uri[1024];
        // The name is percent-encoded as the URI is built, so a space or slash in it cannot change
        // the path.
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", 0, "/printers/%s",
                         printerName.c_str());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
        const char* const wanted[] = {"document-format-supported"};
        ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, wanted);
        // cupsDoRequest frees the request itself, so only the response is deleted here. No
        // response leaves the answer false.
        if (ipp_t* response = cupsDoRequest(http, request, "/")) {
            if (ipp_attribute_t* formats = ippFindAttribute(response, "document-format-supported", IPP_TAG_MIMETYPE)) {
                for (int i = 0; i < ippGetCount(formats); ++i)
                    if (std::strcmp(ippGetString(formats, i, nullptr), "application/postscript") == 0)
                        postScript = true;
            }
            ippDelete(response);
        }
    }
    httpClose(http);
    return postScript;
}
