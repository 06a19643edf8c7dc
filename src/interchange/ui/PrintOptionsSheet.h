// The "Options" sheet of the print dialog: the Layout, Output and
// Separations pages over the job's settings. The pages change the settings
// directly; the print dialog keeps the copy Cancel restores.
#pragma once

#include "platform/ui/CDialog.h"

class CKPrintDialog;
class CPrintLayoutPage;
class COutputPage;
class CColourSepOptionsPage;
class QTabWidget;
struct CPrintInfo;
struct PrinterDescription;

class CPrintOptionsSheet : public CDialog {
public:
    CPrintOptionsSheet(CPrintInfo* pInfo, const PrinterDescription* pPrinter, bool bPostScript,
                       QWidget* parent = nullptr);

    CPrintLayoutPage* GetLayoutPage() const { return m_pLayout; }
    COutputPage* GetOutputPage() const { return m_pOutput; }
    CColourSepOptionsPage* GetSeparationsPage() const { return m_pSeparations; }
    QTabWidget* GetTabs() const { return m_pTabs; }

    // Every page takes its controls; a page that refuses its values is
    // shown and the sheet stays open.
    void OnOK() override;

private:
    QTabWidget* m_pTabs;
    CPrintLayoutPage* m_pLayout;
    COutputPage* m_pOutput;
    CColourSepOptionsPage* m_pSeparations;
};

// The print dialog's Options: true when the user pressed OK.
bool RunPrintOptionsSheet(CKPrintDialog& dialog, CPrintInfo* pInfo);
