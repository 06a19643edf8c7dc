// Before printing: offer to turn the paper when the turned sheet holds the
// picture better, and to scale a picture that does not fit on one page.
// Also whether a print queue takes PostScript itself, which separations need.
#pragma once

#include "document/KPrintInfo.h"

#include <string>

// Turns the paper and lays the document out again: landscape becomes
// portrait, anything else landscape.
void TurnPaper(PrinterDescription& printer, CKPrintInfo& settings, const CPrintInfo* pInfo);

// The turn-paper and scale prompts over the laid-out settings. The printer
// description is turned in place when the user keeps the turned paper.
// Direct printing asks nothing: a better turned sheet is kept and a picture
// too large is printed with its first page area. False when the user cancels.
bool ConfirmPrintFit(CPrintInfo* pInfo, PrinterDescription& printer, bool bDirect);

// True when CUPS says the queue's printer takes PostScript itself (its PPD is
// a PostScript one, or it lists application/postscript among the document
// formats it supports). False for PDF output, an empty name, and whenever
// CUPS gives no answer.
bool IsPostScriptPrinter(const std::string& printerName, bool bPdfOutput = false);
