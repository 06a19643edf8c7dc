// The view's print path beyond CCrestollView's own members: the PostScript
// lines of a separation's halftone screen and the printer's marks around
// the printed picture.
#pragma once

#include "platform/framework/Rect.h"

#include <functional>
#include <string>

class CDC;
class CKPrintInfo;
class CLtGeneral;
class CCrestollDoc;

// One line of PostScript to a printer that takes it; FALSE on any other
// device and for a line over 256 bytes.
BOOL SendPassThrough(CDC* pDC, const char* line);
// The nine lines that install the plate's screen (frequency, angle) and
// keep later screen changes from undoing it.
void WritePostScriptScreen(CDC* pDC, int plate, const double angles[4], const double frequencies[4]);

// Where the marks go, in device units: the canvas, and the canvas grown by
// the inner and by the outer mark distance.
struct MarkFrame {
    CRect canvas;
    CRect inner;
    CRect outer;
};
MarkFrame ComputeMarkFrame(const CCrestollDoc& doc, const CLtGeneral& tileTransform);

void DrawCropMarks(CDC* pDC, const MarkFrame& frame);
void DrawRegistrationTargets(CDC* pDC, const MarkFrame& frame);
void DrawRegistrationStars(CDC* pDC, const MarkFrame& frame);
void DrawGreyBar(CDC* pDC, const MarkFrame& frame);
// plate: -1 for a composite page, else the plate printed (0 cyan, 1
// magenta, 2 yellow, 3 black).
void DrawColourBar(CDC* pDC, const MarkFrame& frame, int plate);
void DrawFileInformation(CDC* pDC, const CCrestollDoc& doc, const CLtGeneral& tileTransform,
                         const CKPrintInfo& settings, int plate);

// Where a separation job goes: a CUPS queue unless replaced (tests keep
// the PostScript; an empty sink puts CUPS back). True when it was taken.
using PostScriptSink =
    std::function<bool(const std::string& printer, const std::string& title, const std::string& text)>;
PostScriptSink SetPostScriptSink(PostScriptSink sink);
// Whether the chosen printer takes the program's PostScript: CUPS is asked
// unless replaced (tests pretend; empty puts CUPS back).
using PostScriptQuery = std::function<bool(const std::string& printer, bool pdfOutput)>;
PostScriptQuery SetPostScriptQuery(PostScriptQuery query);

// Where the last print job went ("the PDF file /path" or "the printer
// name"); empty when it printed nothing (cancelled or failed).
const std::string& LastPrintDestination();
