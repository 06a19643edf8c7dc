// The print dialog: the CUPS printers and printing to a PDF file, copies,
// all or the selection, the printer's properties, and the print options of
// the job's settings. Once the printer or its properties change, Cancel
// reads "Close": it keeps the settings but prints nothing.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

#include "document/KPrintInfo.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;

// PD_SELECTION in the flags offers "Selection" (the document has one); in
// the print record it is the choice.
class CKPrintDialog : public QDialog {
public:
    enum {
        IDD = 539,
        IDC_OPTIONS = 3010,
        IDC_HELP = 1219,
        IDC_PRINTER = 1139,
        IDC_PROPERTIES = 1025,
        kHelpContext = 42,
    };

    // The option pages over the job's settings; true when the user pressed
    // OK. The Layout, Output and Separations pages unless replaced; without
    // a sheet Options changes nothing.
    using OptionsSheet = std::function<bool(CKPrintDialog& dialog, CPrintInfo* pInfo)>;
    static OptionsSheet SetOptionsSheet(OptionsSheet sheet);
    // The printer's own page setup; true on OK. Replaced by tests.
    using PropertiesDialog = std::function<bool(CKPrintDialog& dialog, QPrinter* printer)>;
    static PropertiesDialog SetPropertiesDialog(PropertiesDialog dialog);

    // Setup only: no copies or range. The print record's user data is the
    // job's settings; PD_SELECTION in the flags enables "Selection".
    CKPrintDialog(BOOL bPrintSetupOnly, CPrintInfo* pInfo, DWORD dwFlags = 0, QWidget* parent = nullptr);
    ~CKPrintDialog() override;

    // The printer chosen, set up with the dialog's copies and output file.
    QPrinter* GetPrinter() const { return m_pPrinter.get(); }
    // The entry that prints to a PDF file (the last one of the list).
    bool IsPdfOutput() const;
    QString GetPrinterName() const;  // the queue's name; empty for PDF output
    int GetCopies() const;
    QString GetOutputFile() const;   // the PDF file; empty for a printer
    bool PrintSelection() const;
    // CUPS says the chosen queue takes PostScript itself; never for PDF.
    bool IsPostScriptPrinter() const;
    // The chosen printer as the page layout sees it, and turning its paper.
    PrinterDescription DescribePrinter();
    static PrinterDescription DescribePrinter(const QPrinter& printer);
    void SetOrientation(short orientation);

    // Runs the dialog modally (exec); tests replace it to answer it. An
    // empty runner puts exec back.
    using Runner = std::function<int(CKPrintDialog& dialog)>;
    static Runner SetRunner(Runner runner);
    int DoModal();
    // The user ended the dialog with "Close": keep the settings, print nothing.
    bool ClosedWithClose() const { return m_bClosedWithClose; }

    void OnPrinterChanged();
    void OnProperties();
    void OnOptions();
    void OnHelp();
    // Cancel becomes "Close" and ends the dialog as OK does.
    void RelabelCancelAsClose();
    // The number of pages the job prints with the printer and settings as
    // they stand, shown above the buttons; 0 when nothing would print (no
    // printable area, or an overlap too large for the paper, which
    // *pOverlapTooLarge then tells). *pTurnedPages: the pages printed when
    // the user lets the job turn the paper, 0 when it will not offer to.
    int CountPages(bool* pOverlapTooLarge = nullptr, int* pTurnedPages = nullptr);
    void UpdatePageCount();

    QComboBox* PrinterBox() const { return m_pPrinterBox; }
    QSpinBox* CopiesBox() const { return m_pCopies; }
    QRadioButton* AllButton() const { return m_pAll; }
    QRadioButton* SelectionButton() const { return m_pSelection; }
    QPushButton* CancelButton() const { return m_pCancel; }
    QPushButton* OkButton() const { return m_pOk; }
    QPushButton* OptionsButton() const { return m_pOptions; }
    QPushButton* PropertiesButton() const { return m_pProperties; }
    QPushButton* HelpButton() const { return m_pHelp; }
    QLineEdit* FileEdit() const { return m_pFile; }
    QLabel* PageCountLabel() const { return m_pPageCount; }

    static const char* const kPdfEntry;
    static const char* const kCloseText;

private:
    void OnEndButton(QPushButton* button);
    void ApplyPrinter();

    CPrintInfo* m_pInfo;
    std::unique_ptr<QPrinter> m_pPrinter;
    bool m_bClosedWithClose = false;
    QPushButton* m_pEndedBy = nullptr;
    QComboBox* m_pPrinterBox = nullptr;
    QSpinBox* m_pCopies = nullptr;
    QLineEdit* m_pFile = nullptr;
    QRadioButton* m_pAll = nullptr;
    QRadioButton* m_pSelection = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    QPushButton* m_pOptions = nullptr;
    QPushButton* m_pProperties = nullptr;
    QPushButton* m_pHelp = nullptr;
    QLabel* m_pPageCount = nullptr;
};
