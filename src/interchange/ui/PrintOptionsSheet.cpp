/*
 * Hosts the three option pages as tabs over one shared settings record and runs them for the print
 * dialog. The constructor fills the pages, and OnOK makes each of them check and store its
 * controls before the sheet closes.
 */
#include "interchange/ui/PrintOptionsSheet.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "interchange/ui/ColourSepOptionsPage.h"
#include "interchange/ui/KPrintDialog.h"
#include "interchange/ui/PrintLayoutPage.h"
#include "interchange/ui/PrintOutputPage.h"
#include "platform/framework/MessageBox.h"

// pInfo and its user data must not be null; RunPrintOptionsSheet checks both first.
CPrintOptionsSheet::CPrintOptionsSheet(CPrintInfo* pInfo, const PrinterDescription* pPrinter, bool bPostScript,
                                       QWidget* parent)
    : CDialog(0, parent)
{
    setWindowTitle(QStringLiteral("Options"));
    CKPrintInfo* settings = pInfo->m_lpUserData;
    auto* layout = new QVBoxLayout(this);
    m_pTabs = new QTabWidget(this);
    m_pLayout = new CPrintLayoutPage(settings, pInfo);
    m_pOutput = new COutputPage(settings);
    m_pSeparations = new CColourSepOptionsPage(settings, bPostScript);
    // Given before the pages are filled, so the sketch has its printer from the first painting.
    if (pPrinter)
        m_pLayout->GetPane()->SetPrinter(*pPrinter);
    for (CDialog* page : std::initializer_list<CDialog*>{m_pLayout, m_pOutput, m_pSeparations}) {
        // The pages are dialogs and would be windows of their own; this makes them plain child
        // widgets. addTab then takes ownership of them.
        page->setWindowFlags(Qt::Widget);
        m_pTabs->addTab(page, page->windowTitle());
        page->InitDialog();
    }
    layout->addWidget(m_pTabs);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    RegisterControl(ok, IDOK);
    RegisterControl(cancel, IDCANCEL);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

void CPrintOptionsSheet::OnOK()
{
    for (CDialog* page : std::initializer_list<CDialog*>{m_pLayout, m_pOutput, m_pSeparations}) {
        // Stops at the first refusal; pages before it have already stored their values.
        if (!page->UpdateData(TRUE)) {
            m_pTabs->setCurrentWidget(page);
            return;
        }
    }
    EndDialog(IDOK);
}

bool RunPrintOptionsSheet(CKPrintDialog& dialog, CPrintInfo* pInfo)
{
    if (!pInfo || !pInfo->m_lpUserData)
        return false;
    // Taken anew at each opening, so the sheet follows the printer currently chosen.
    const PrinterDescription printer = dialog.DescribePrinter();
    CPrintOptionsSheet sheet(pInfo, &printer, dialog.IsPostScriptPrinter(), &dialog);
    return sheet.DoModal() == IDOK;
}
