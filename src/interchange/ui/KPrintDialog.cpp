/*
 * Builds and runs the print dialog around one QPrinter that it owns and a print record the caller
 * passes in. The chosen list entry is pushed into the QPrinter, which is then measured into a
 * printer description, and the page layout is computed from that description to show a page count.
 * Changes made through the printer list, Properties or Options take effect at once, so Cancel
 * turns into Close and then ends the dialog as accepted. The options sheet, the properties dialog
 * and the modal loop are replaceable functions held in statics shared by all dialogs.
 */
#include "interchange/ui/KPrintDialog.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "document/Preferences.h"
#include "platform/framework/MessageBox.h"
#include "interchange/core/PrintFit.h"
#include "interchange/ui/PrintOptionsSheet.h"
#include "platform/ui/TUIHelp.h"

// Only the label of the entry; IsPdfOutput() recognises it by its empty item data, so the text can
// change freely.
const char* const CKPrintDialog::kPdfEntry = "Print to PDF file";
// Doubles as state: OnEndButton() compares the button's text with it to tell Close from Cancel.
const char* const CKPrintDialog::kCloseText = "Close";

namespace {
// A static inside a function is set up on first use, so a replacement can be installed at any time
// without depending on the order of static initialisation.
CKPrintDialog::OptionsSheet& Sheet()
{
    static CKPrintDialog::OptionsSheet sheet = RunPrintOptionsSheet;
    return sheet;
}

CKPrintDialog::PropertiesDialog& Properties()
{
    // Works directly on the dialog's own QPrinter, so paper and margins chosen there are what the
    // next DescribePrinter() measures.
    static CKPrintDialog::PropertiesDialog dialog = [](CKPrintDialog& parent, QPrinter* printer) {
        QPageSetupDialog setup(printer, &parent);
        return setup.exec() == QDialog::Accepted;
    };
    return dialog;
}
}  // namespace

static int ExecDialog(CKPrintDialog& dialog) { return dialog.exec(); }

static CKPrintDialog::Runner& DialogRunner()
{
    static CKPrintDialog::Runner runner = ExecDialog;
    return runner;
}

// Hands back the previous runner so that a caller can put it back. An empty runner selects
// ExecDialog, which keeps DoModal() from calling an empty function.
CKPrintDialog::Runner CKPrintDialog::SetRunner(Runner runner)
{
    Runner previous = std::move(DialogRunner());
    DialogRunner() = runner ? std::move(runner) : Runner(ExecDialog);
    return previous;
}

int CKPrintDialog::DoModal() { return DialogRunner()(*this); }

// The list selection is applied first; otherwise the measures could belong to the printer chosen
// before.
PrinterDescription CKPrintDialog::DescribePrinter()
{
    ApplyPrinter();
    return DescribePrinter(*m_pPrinter);
}

PrinterDescription CKPrintDialog::DescribePrinter(const QPrinter& printer)
{
    PrinterDescription d;
    d.dpiX = d.dpiY = printer.resolution();
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    // The offsets are the unprintable margin in device pixels: a page rectangle starting at 100 on
    // paper starting at 0 gives 100.
    d.offsetX = page.left() - paper.left();
    d.offsetY = page.top() - paper.top();
    d.printableWidth = page.width();
    d.printableHeight = page.height();
    const QPageLayout layout = printer.pageLayout();
    const QPageSize size = layout.pageSize();
    d.paperCode = short(size.windowsId());
    if (d.paperCode <= 0) {
        // A size without a Windows code goes by its measures.
        const QSizeF mm = size.definitionSize().isValid() ? size.size(QPageSize::Millimeter) : QSizeF();
        d.paperCode = 1;
        // Tenths of a millimetre, so a sheet 100 mm wide gives 1000. QPageSize knows no
        // orientation: these measures stay as the size defines them, while the printable width and
        // height above already follow the orientation.
        d.paperWidth = short(std::lround(mm.width() * 10));
        d.paperLength = short(std::lround(mm.height() * 10));
    }
    d.orientation = layout.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    return d;
}

// Any value other than DMORIENT_LANDSCAPE means portrait. CountPages() uses this to turn the real
// printer for a moment and back.
void CKPrintDialog::SetOrientation(short orientation)
{
    m_pPrinter->setPageOrientation(orientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                     : QPageLayout::Portrait);
}

// An empty sheet is accepted and makes OnOptions() do nothing.
CKPrintDialog::OptionsSheet CKPrintDialog::SetOptionsSheet(OptionsSheet sheet)
{
    OptionsSheet previous = std::move(Sheet());
    Sheet() = std::move(sheet);
    return previous;
}

CKPrintDialog::PropertiesDialog CKPrintDialog::SetPropertiesDialog(PropertiesDialog dialog)
{
    PropertiesDialog previous = std::move(Properties());
    Properties() = std::move(dialog);
    return previous;
}

CKPrintDialog::CKPrintDialog(BOOL bPrintSetupOnly, CPrintInfo* pInfo, DWORD dwFlags, QWidget* parent)
    : QDialog(parent), m_pInfo(pInfo), m_pPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setWindowTitle("Print");
    auto* layout = new QVBoxLayout(this);

    auto* printerGroup = new QGroupBox("Printer", this);
    auto* printerForm = new QFormLayout(printerGroup);
    auto* nameRow = new QHBoxLayout;
    m_pPrinterBox = new QComboBox(printerGroup);
    const QString defaultName = QPrinterInfo::defaultPrinterName();
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        m_pPrinterBox->addItem(name, name);
    // The empty data marks this entry as the PDF output. It is added last, so index 0 is a real
    // printer whenever one is installed.
    m_pPrinterBox->addItem(kPdfEntry, QString());
    // Without the test for an empty name, findData() would match the empty data of the PDF entry.
    // With no default printer the first entry is chosen instead, which is the PDF entry only when
    // no printer exists.
    const int defaultIndex = defaultName.isEmpty() ? -1 : m_pPrinterBox->findData(defaultName);
    m_pPrinterBox->setCurrentIndex(defaultIndex >= 0 ? defaultIndex : 0);
    nameRow->addWidget(m_pPrinterBox, 1);
    m_pProperties = new QPushButton("&Properties", printerGroup);
    nameRow->addWidget(m_pProperties);
    auto* nameLabel = new QLabel("&Name:", printerGroup);
    nameLabel->setBuddy(m_pPrinterBox);
    printerForm->addRow(nameLabel, nameRow);
    m_pFile = new QLineEdit(QDir::home().filePath("print.pdf"), printerGroup);
    printerForm->addRow("&File:", m_pFile);
    layout->addWidget(printerGroup);

    auto* rangeGroup = new QGroupBox("Print range", this);
    auto* rangeLayout = new QVBoxLayout(rangeGroup);
    m_pAll = new QRadioButton("&All", rangeGroup);
    m_pSelection = new QRadioButton("&Selection", rangeGroup);
    rangeLayout->addWidget(m_pAll);
    rangeLayout->addWidget(m_pSelection);
    // dwFlags decides whether a selection can be printed at all; the flag in the record only
    // decides whether it starts out checked.
    const bool selection = (dwFlags & PD_SELECTION) != 0;
    m_pSelection->setEnabled(selection);
    if (selection && pInfo && (pInfo->m_dwFlags & PD_SELECTION) != 0)
        m_pSelection->setChecked(true);
    else
        m_pAll->setChecked(true);
    layout->addWidget(rangeGroup);

    auto* copiesRow = new QFormLayout;
    m_pCopies = new QSpinBox(this);
    m_pCopies->setRange(1, 999);
    copiesRow->addRow("Number of &copies:", m_pCopies);
    layout->addLayout(copiesRow);
    rangeGroup->setVisible(!bPrintSetupOnly);
    m_pCopies->setEnabled(!bPrintSetupOnly);

    m_pPageCount = new QLabel(this);
    layout->addWidget(m_pPageCount);

    auto* buttons = new QHBoxLayout;
    m_pOk = new QPushButton("OK", this);
    m_pOk->setDefault(true);
    m_pCancel = new QPushButton("Cancel", this);
    m_pOptions = new QPushButton("&Options", this);
    m_pHelp = new QPushButton("&Help", this);
    buttons->addStretch(1);
    for (QPushButton* button : {m_pOk, m_pCancel, m_pOptions, m_pHelp})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    // The signals are connected after the widgets are filled. Had the printer list been connected
    // earlier, choosing the default entry would have run OnPrinterChanged() before the Cancel
    // button and the page label exist. The two calls at the end do the first update instead.
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnEndButton(m_pOk); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { OnEndButton(m_pCancel); });
    connect(m_pOptions, &QPushButton::clicked, this, [this] { OnOptions(); });
    connect(m_pHelp, &QPushButton::clicked, this, [this] { OnHelp(); });
    connect(m_pProperties, &QPushButton::clicked, this, [this] { OnProperties(); });
    connect(m_pPrinterBox, &QComboBox::currentIndexChanged, this, [this] { OnPrinterChanged(); });
    // One button is enough: the two exclude each other, so this one toggles with every change of
    // range.
    connect(m_pSelection, &QRadioButton::toggled, this, [this] { UpdatePageCount(); });
    ApplyPrinter();
    UpdatePageCount();
}

CKPrintDialog::~CKPrintDialog() = default;

bool CKPrintDialog::IsPdfOutput() const { return m_pPrinterBox->currentData().toString().isEmpty(); }

QString CKPrintDialog::GetPrinterName() const { return m_pPrinterBox->currentData().toString(); }

int CKPrintDialog::GetCopies() const { return m_pCopies->value(); }

// The enabled test keeps a selection from being reported when the caller did not offer one.
bool CKPrintDialog::PrintSelection() const { return m_pSelection->isEnabled() && m_pSelection->isChecked(); }

QString CKPrintDialog::GetOutputFile() const { return IsPdfOutput() ? m_pFile->text() : QString(); }

bool CKPrintDialog::IsPostScriptPrinter() const
{
    return ::IsPostScriptPrinter(GetPrinterName().toStdString(), IsPdfOutput());
}

// Nothing listens to edits of the file field, so its path reaches the printer only when this runs.
// It is therefore called again before measuring and before the dialog is accepted.
void CKPrintDialog::ApplyPrinter()
{
    if (IsPdfOutput()) {
        m_pPrinter->setOutputFormat(QPrinter::PdfFormat);
        m_pPrinter->setOutputFileName(m_pFile->text());
    } else {
        m_pPrinter->setOutputFormat(QPrinter::NativeFormat);
        m_pPrinter->setPrinterName(GetPrinterName());
    }
    m_pFile->setEnabled(IsPdfOutput());
}

void CKPrintDialog::OnPrinterChanged()
{
    ApplyPrinter();
    RelabelCancelAsClose();
    UpdatePageCount();
}

// The printer is brought up to date first so that the properties dialog edits the selected one.
// Its result is not looked at: Cancel becomes Close and the pages are counted again either way.
void CKPrintDialog::OnProperties()
{
    ApplyPrinter();
    Properties()(*this, m_pPrinter.get());
    RelabelCancelAsClose();
    UpdatePageCount();
}

namespace {

// The pages one copy prints as the job will print them: a picture larger
// than the paper without tiling comes out on one page, fitted or cut.
int PagesAsPrinted(const CKPrintInfo& layout, const CPrintInfo& record, int plates)
{
    // With tiling, 6 tiles and 4 plates give 24 pages; without tiling the same picture gives 1 * 4
    // = 4.
    const int tiles = layout.GetTileCount(&record);
    return (layout.m_bTile || tiles == 1 ? tiles : 1) * plates;
}

}  // namespace

// Returns 0 when there is no document, the layout fails or the overlap is too large; only the last
// sets *pOverlapTooLarge. *pTurnedPages stays 0 unless turning the paper gives a better layout.
// Both pointers may be null.
int CKPrintDialog::CountPages(bool* pOverlapTooLarge, int* pTurnedPages)
{
    if (pOverlapTooLarge)
        *pOverlapTooLarge = false;
    if (pTurnedPages)
        *pTurnedPages = 0;
    if (!m_pInfo || !m_pInfo->m_lpUserData || !m_pInfo->m_lpUserData->m_pDoc)
        return 0;
    // Laid out on copies: the job lays itself out again when it starts.
    CKPrintInfo layout = *m_pInfo->m_lpUserData;
    // The record is copied too, because the selection flag below is set from the radio buttons,
    // and the caller's record must not change before the dialog is accepted.
    CPrintInfo record = *m_pInfo;
    if (PrintSelection())
        record.m_dwFlags |= PD_SELECTION;
    else
        record.m_dwFlags &= ~PD_SELECTION;
    // The job reports a printer without a printable area when it starts.
    MessageBoxHandler previous = SetMessageBoxHandler([](const CString&, UINT, UINT) { return IDOK; });
    const PrinterDescription printer = DescribePrinter();
    const bool laidOut = layout.ComputePageLayout(printer, &record);
    if (!laidOut || layout.OverlapTooLarge()) {
        // Each way out from here has to put the handler back, or later message boxes would be
        // answered with IDOK unseen.
        SetMessageBoxHandler(previous);
        if (laidOut && pOverlapTooLarge)
            *pOverlapTooLarge = true;
        return 0;
    }
    // Separations multiply the pages only on a PostScript printer; elsewhere each page counts
    // once.
    const int plates = layout.PrintsSeparations() && IsPostScriptPrinter() ? layout.CountSeparations() : 1;
    const int pages = PagesAsPrinted(layout, record, plates);

    // The job offers to turn the paper when the turned sheet holds the
    // picture better; the user answers only after this dialog, so both
    // counts are shown. The turned count is laid out on the printer turned,
    // as the job then lays it out.
    if (pTurnedPages && (layout.GetTileCount(&record) > 1 || layout.m_bReduceToFit)) {
        // The first try turns only copies of the layout and the description, leaving the QPrinter
        // alone until the result proves better: a larger scale or fewer tiles.
        CKPrintInfo turned = layout;
        PrinterDescription turnedPrinter = printer;
        TurnPaper(turnedPrinter, turned, &record);
        const int turnedTiles = turned.GetTileCount(&record);
        if (turned.m_nScale > layout.m_nScale || turnedTiles < layout.GetTileCount(&record)) {
            // The QPrinter itself is turned so that DescribePrinter() measures the real margins of
            // the turned sheet, which need not be the upright ones swapped.
            SetOrientation(turnedPrinter.orientation);
            if (turned.ComputePageLayout(DescribePrinter(), &record)) {
                if (turnedTiles == 1)
                    turned.m_nTilesAcross = turned.m_nTilesDown = 1;
                *pTurnedPages = PagesAsPrinted(turned, record, plates);
            }
            // Puts the orientation back even when the turned layout failed; counting pages must
            // not change how the job prints.
            SetOrientation(printer.orientation);
        }
    }
    SetMessageBoxHandler(previous);
    return pages;
}

void CKPrintDialog::UpdatePageCount()
{
    // Without a document the label is emptied, so that a count of 0 below can be reported as a
    // problem with the printer or the overlap.
    if (!m_pInfo || !m_pInfo->m_lpUserData || !m_pInfo->m_lpUserData->m_pDoc) {
        m_pPageCount->clear();
        return;
    }
    bool overlapTooLarge = false;
    int turned = 0;
    // The turned count is shown only when it differs: 4 and 2 give "4 pages (2 with the paper
    // turned)", while 4 and 4 give just "4 pages".
    const int pages = CountPages(&overlapTooLarge, &turned);
    const auto count = [](int n) {
        return n == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(n);
    };
    if (pages > 0 && turned > 0 && turned != pages)
        m_pPageCount->setText(QStringLiteral("%1 (%2 with the paper turned)").arg(count(pages), count(turned)));
    else if (pages > 0)
        m_pPageCount->setText(count(pages));
    else if (overlapTooLarge)
        m_pPageCount->setText(QStringLiteral("The tile overlap is too large for the paper"));
    else
        m_pPageCount->setText(QStringLiteral("Nothing to print on this printer"));
}

void CKPrintDialog::OnOptions()
{
    if (m_pInfo == nullptr || m_pInfo->m_lpUserData == nullptr || !Sheet())
        return;
    CKPrintInfo& settings = *m_pInfo->m_lpUserData;
    CKPrintInfo backup;
    // The sheet edits the live settings, so this copy is what undoes its changes when it returns
    // false.
    backup.Copy(settings);
    if (!Sheet()(*this, m_pInfo)) {
        settings.Copy(backup);
        return;
    }
    RelabelCancelAsClose();
    settings.StoreSharedSwitches();
    // The preferences are written as soon as the sheet is accepted, without waiting for the print
    // dialog to end.
    CPreferences* prefs = GetPreferences();
    prefs->SetPrintZoom(settings.m_nScale);
    prefs->SetPrintTileOverlap(settings.m_nOverlapX, settings.m_nOverlapY);
    prefs->SetPrintToFit(settings.m_bReduceToFit);
    prefs->SetPrintFileInfo(settings.m_bFileInfo);
    prefs->SetPrintCropMarks(settings.m_bCropMarks);
    prefs->SetPrintTile(settings.m_bTile);
    prefs->SetScreen(settings.m_strScreenName);
    UpdatePageCount();
}

void CKPrintDialog::OnHelp() { TUIHelp::ShowContext(kHelpContext); }

void CKPrintDialog::RelabelCancelAsClose() { m_pCancel->setText(kCloseText); }

// Cancel under its first label rejects and leaves the record untouched. OK and Close share the
// rest: the printer gets its final settings and the dialog is accepted, so a caller needs
// m_bClosedWithClose to tell a Close from an OK.
void CKPrintDialog::OnEndButton(QPushButton* button)
{
    m_pEndedBy = button;
    if (button == m_pCancel && button->text() != kCloseText) {
        reject();
        return;
    }
    m_bClosedWithClose = button->text() == kCloseText;
    // Picks up a file path typed since the printer was last applied.
    ApplyPrinter();
    m_pPrinter->setCopyCount(GetCopies());
    m_pPrinter->setPrintRange(PrintSelection() ? QPrinter::Selection : QPrinter::AllPages);
    // Passes the chosen range back to the caller through the flag the constructor read.
    if (m_pInfo) {
        if (PrintSelection())
            m_pInfo->m_dwFlags |= PD_SELECTION;
        else
            m_pInfo->m_dwFlags &= ~PD_SELECTION;
    }
    accept();
}
