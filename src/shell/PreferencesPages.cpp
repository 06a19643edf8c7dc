/*
 * Builds the Preferences sheet and carries the settings between its pages and where they are
 * stored. RunPreferences fills the pages' members from the preferences and the registry, runs the
 * sheet, and after OK writes them back and updates the open documents. Each page moves its members
 * to and from its controls in DoDataExchange. The sheet reads a page back when it is left and
 * again on OK, and skips pages that were not initialised, so these keep the values they were
 * given. The folder chooser and the way the sheet is run can both be replaced by functions.
 */
#include "shell/PreferencesPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <set>

#include "Libraries/General/RegistryKey.h"
#include "Libraries/General/ResString.h"
#include "Libraries/General/Units.h"
#include "controls/RegColourTable.h"
#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "document/Preferences.h"
#include "document/SnapGrid.h"
#include "platform/framework/MessageBox.h"
#include "platform/resources/ResourceStringTable.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIColourDialog.h"
#include "platform/ui/TUIHelp.h"
#include "platform/ui/TUIMDIFrameWnd.h"
#include "raster/LockedLTB.h"
#include "shell/ChildFrame.h"
#include "shell/CrestollView.h"
#include "controls/EditUnit.h"
#include "controls/KSpinButton.h"
#include "controls/MainWnd.h"
#include "controls/SliderCtrlEx.h"

namespace {

enum : unsigned { IDS_SELECT_PLUGINS_FOLDER = 374 };

const StringEntry kStrings[] = {
    {IDS_SELECT_PLUGINS_FOLDER, "Select Plugins Folder"},
};
const ResourceStringRegistration kRegistration(kStrings, "preferences");

const char kDirectories[] = "Directories";
const char kPluginRootDir[] = "PluginRootDir";
const char kPluginFolderNotSaved[] =
    "The plug-in folder could not be saved: the machine settings cannot be written with your rights. "
    "The folder in use stays as it was.";

// The ruler unit choices and the unit codes they stand for.
const char* const kUnitChoices[] = {"Pixels", "Inches", "Centimeters", "Points"};
// Runs parallel to kUnitChoices: the combo box is filled from that list and GetRulerUnit uses its
// index here. SetRulerUnit holds the same order in its switch, so a change of order must be made
// in all three places.
constexpr int kUnitCodes[] = {kUnitPixels, kUnitInches, kUnitCentimeters, kUnitPoints};

// An id is needed only for labels that are looked up later, such as those UpdateControls greys; 0
// leaves the label without one.
QLabel* Label(QWidget* parent, const char* text, int nID = 0)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    if (nID)
        TUISetDlgCtrlID(label, nID);
    return label;
}

// A frame control standing for an area the page paints itself: it shows
// nothing and lets double clicks through to the page.
QWidget* Frame(QWidget* parent, int nID, QSize size)
{
    auto* frame = new QWidget(parent);
    frame->setFixedSize(size);
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    TUISetDlgCtrlID(frame, nID);
    return frame;
}

}  // namespace

// --- CPreferencesPage ----------------------------------------------------------

CPreferencesPage::CPreferencesPage(UINT nIDTemplate, const char* caption)
    : CDialog(nIDTemplate, nullptr), m_strCaption(caption)
{
    // Makes the page a plain child widget instead of a window of its own, so that it can sit
    // inside a tab.
    setWindowFlags(Qt::Widget);
    setWindowTitle(QString::fromUtf8(caption));
}

void CPreferencesPage::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape end the sheet, not the page inside it.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter: event->ignore(); return;
    default: CDialog::keyPressEvent(event);
    }
}

// The rectangle is in the page's coordinates, the same as its painting and mouse positions. It is
// empty when there is no such control, which makes PaintSwatch draw nothing and a hit test fail.
QRect CPreferencesPage::TakeFrame(int nID)
{
    QWidget* frame = GetDlgItem(nID);
    return frame ? frame->geometry() : QRect();
}

void CPreferencesPage::PaintSwatch(QPainter& painter, const QRect& rect, COLORREF colour)
{
    if (rect.isEmpty())
        return;
    // The black fill stays visible as a one-pixel border: in a 40 by 24 frame the colour covers
    // the inner 38 by 22.
    painter.fillRect(rect, Qt::black);
    painter.fillRect(rect.adjusted(1, 1, -1, -1), QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
}

bool CPreferencesPage::PickColour(QWidget* parent, COLORREF& colour)
{
    TUIColourDialog dialog(colour, parent);
    GetRegColourTable()->FillColourDialog(dialog);
    const bool ok = dialog.DoModal() == IDOK;
    // The shared colour table is read back from the dialog however it ended, while the caller's
    // colour changes only on OK.
    GetRegColourTable()->ReadColourDialog(dialog);
    if (ok)
        colour = dialog.GetColor();
    return ok;
}

// --- CUndoPage -------------------------------------------------------------------

CUndoPage::CUndoPage(QWidget* pParent) : CPreferencesPage(IDD, "Undo")
{
    // The base constructor passes no parent on, so one that is given is set here. In the sheet,
    // adding the page to the tabs gives it its parent.
    if (pParent)
        setParent(pParent);
    m_pEnable = new QCheckBox(QStringLiteral("Enable Undo System"), this);
    m_pPercentage = new CEditUnit(this);
    m_pCompression = new CSliderCtrlEx(this);
    m_pCompression->setOrientation(Qt::Horizontal);
    m_pUseDisk = new QCheckBox(QStringLiteral("Use disk when memory exceeded"), this);
    m_pDiskSize = new CEditUnit(this);
    RegisterControl(m_pEnable, IDC_ENABLE);
    RegisterControl(m_pPercentage, IDC_PERCENTAGE);
    RegisterControl(m_pCompression, IDC_COMPRESSION);
    RegisterControl(m_pUseDisk, IDC_USE_DISK);
    RegisterControl(m_pDiskSize, IDC_DISK_SIZE);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pEnable);
    auto* grid = new QGridLayout;
    grid->addWidget(Label(this, "Memory usage:", IDC_LABEL_FIRST), 0, 0);
    grid->addWidget(m_pPercentage, 0, 1);
    grid->addWidget(Label(this, "% of available memory", IDC_LABEL_FIRST + 1), 0, 2, 1, 2);
    grid->addWidget(Label(this, "Compression:", IDC_LABEL_FIRST + 2), 1, 0);
    grid->addWidget(Label(this, "Faster", IDC_LABEL_FIRST + 3), 1, 1, Qt::AlignRight);
    grid->addWidget(m_pCompression, 1, 2);
    grid->addWidget(Label(this, "Smaller", IDC_LABEL_LAST), 1, 3);
    layout->addLayout(grid);
    layout->addWidget(m_pUseDisk);
    auto* disk = new QHBoxLayout;
    disk->addWidget(Label(this, "Maximum disk space:", IDC_DISK_LABEL));
    disk->addWidget(m_pDiskSize);
    disk->addWidget(Label(this, "MB", IDC_DISK_UNIT));
    disk->addStretch();
    layout->addLayout(disk);
    layout->addStretch();
    m_pPercentage->setMaximumWidth(70);
    m_pDiskSize->setMaximumWidth(70);

    // The clicked signal comes from the user and not from setChecked, so filling the page from its
    // members does not run OnCheck; OnInitDialog calls UpdateControls for that case.
    QObject::connect(m_pEnable, &QCheckBox::clicked, this, [this] { OnCheck(); });
    QObject::connect(m_pUseDisk, &QCheckBox::clicked, this, [this] { OnCheck(); });
}

BOOL CUndoPage::OnInitDialog()
{
    // The range is in place before the base class initialises the page, and the enabled states are
    // worked out after it, from the check boxes as they then stand.
    m_pCompression->SetRange(0, 9);
    CPreferencesPage::OnInitDialog();
    UpdateControls();
    return TRUE;
}

void CUndoPage::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_ENABLE, m_bUndo);
    m_pPercentage->DDX_Int(pDX, IDC_PERCENTAGE, m_nMemoryPercentage, kUnitInteger);
    // Each range check directly follows the exchange of its value, so it judges what was just
    // read. Memory must be 1 to 100 percent and the disk size at least 1 MB.
    m_pPercentage->DDV_Range(pDX, m_nMemoryPercentage, 1, 100);
    DDX_SliderEx(pDX, IDC_COMPRESSION, m_nCompression);
    DDX_Check(pDX, IDC_USE_DISK, m_bUseDisk);
    m_pDiskSize->DDX_Int(pDX, IDC_DISK_SIZE, m_nMaxDiskSize, kUnitInteger);
    m_pDiskSize->DDV_Range(pDX, m_nMaxDiskSize, 1, kMaxDiskMegabytes);
}

void CUndoPage::OnCheck()
{
    // Only the switches are read back: a half-typed number must not stop
    // the controls from following them.
    m_bUndo = m_pEnable->isChecked();
    m_bUseDisk = m_pUseDisk->isChecked();
    UpdateControls();
}

// Works from the check boxes, not the members. The disk size needs both switches: with undo off
// and the disk box ticked, the size is greyed but the tick stays, so turning undo on again brings
// the earlier state back.
void CUndoPage::UpdateControls()
{
    const bool undo = m_pEnable->isChecked();
    const bool disk = undo && m_pUseDisk->isChecked();
    // Relies on the label ids being consecutive from IDC_LABEL_FIRST to IDC_LABEL_LAST; the
    // constructor hands them out that way. An id with no control is passed over.
    for (int id = IDC_LABEL_FIRST; id <= IDC_LABEL_LAST; ++id)
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(undo);
    m_pCompression->setEnabled(undo);
    m_pPercentage->setEnabled(undo);
    m_pUseDisk->setEnabled(undo);
    m_pDiskSize->setEnabled(disk);
    for (int id : {int(IDC_DISK_LABEL), int(IDC_DISK_UNIT)})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(disk);
}

// --- CTransparencyPage -----------------------------------------------------------

CTransparencyPage::CTransparencyPage(QWidget* pParent) : CPreferencesPage(IDD, "Transparency")
{
    if (pParent)
        setParent(pParent);
    m_pGridSize = new QComboBox(this);
    m_pGridSize->addItems({QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Large")});
    RegisterControl(m_pGridSize, IDC_GRID_SIZE);

    auto* layout = new QGridLayout(this);
    QLabel* gridSize = Label(this, "Grid size:");
    // A list box is read with its choice: its label points at it.
    gridSize->setBuddy(m_pGridSize);
    m_pGridSize->setAccessibleName(QStringLiteral("Grid size"));
    layout->addWidget(gridSize, 0, 0);
    layout->addWidget(m_pGridSize, 0, 1, 1, 2, Qt::AlignLeft);
    layout->addWidget(Label(this, "Grid colors:"), 1, 0);
    layout->addWidget(Frame(this, IDC_COLOUR1, QSize(40, 24)), 1, 1);
    layout->addWidget(Frame(this, IDC_COLOUR2, QSize(40, 24)), 1, 2, Qt::AlignLeft);
    layout->addWidget(Label(this, "Double-click a color to change it."), 2, 1, 1, 2);
    layout->addWidget(Label(this, "Preview:"), 3, 0, Qt::AlignTop);
    layout->addWidget(Frame(this, IDC_PREVIEW, QSize(128, 96)), 3, 1, 1, 2, Qt::AlignLeft);
    layout->setColumnStretch(3, 1);
    layout->setRowStretch(4, 1);

    // The new size must be read into m_nGridSize before the repaint, since the preview is drawn
    // from the member and not from the combo box.
    QObject::connect(m_pGridSize, &QComboBox::activated, this, [this] {
        UpdateData(TRUE);
        update();
    });
}

// Turns a stored size into the combo box position. A size that is not in the table counts as
// position 0, so the combo box still shows a choice.
int CTransparencyPage::IndexOfSize(int size)
{
    for (int i = 0; i < 3; ++i)
        if (kGridSizes[i] == size)
            return i;
    return 0;
}

// The way back from position to size; an index outside 0 to 2, such as the -1 of a combo box with
// no selection, gives the first size.
int CTransparencyPage::SizeOfIndex(int index) { return kGridSizes[index >= 0 && index < 3 ? index : 0]; }

BOOL CTransparencyPage::OnInitDialog()
{
    CPreferencesPage::OnInitDialog();
    return TRUE;
}

void CTransparencyPage::DoDataExchange(CDataExchange* pDX)
{
    // The combo box knows positions while the member holds a size, so the exchange goes through a
    // local index. The member is written only when saving: merely showing the page leaves a size
    // that is not in the table as it was.
    int index = IndexOfSize(m_nGridSize);
    DDX_CBIndex(pDX, IDC_GRID_SIZE, index);
    if (pDX->m_bSaveAndValidate)
        m_nGridSize = SizeOfIndex(index);
}

// Draws the preview with the layer's own checker fill, using the colours and size now chosen on
// the page. Before the first paint has set m_rcPreview it uses 128 by 96, the size of the frame.
// When the layer cannot be made the result is a null image.
QImage CTransparencyPage::RenderPreview() const
{
    const QSize size = m_rcPreview.isEmpty() ? QSize(128, 96) : m_rcPreview.size();
    CLayer layer;
    if (!layer.CreateBitmap(size.width(), size.height(), false) || !layer.GetImage())
        return {};
    // Going to an index and back turns a size that is not in the table into the first one, so the
    // preview matches what the combo box shows.
    layer.FillChecker(0, 0, m_crColour1, m_crColour2, SizeOfIndex(IndexOfSize(m_nGridSize)));
    const KitBitmap& bits = layer.GetImage()->kitBitmap;
    QImage image(bits.width, bits.height, QImage::Format_RGB32);
    for (int y = 0; y < bits.height; ++y) {
        // The layer's pixels take four bytes with blue first and red third, so they are picked in
        // reverse for qRgb: bytes 10, 20, 30 become red 30, green 20, blue 10. The fourth byte is
        // not used.
        const uint8_t* s = bits.Row(y);
        auto* d = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < bits.width; ++x, s += 4)
            d[x] = qRgb(s[2], s[1], s[0]);
    }
    return image;
}

void CTransparencyPage::paintEvent(QPaintEvent* event)
{
    CPreferencesPage::paintEvent(event);
    // Taken afresh at each paint, because the layout may have moved the frames since the last one.
    m_rcColour1 = TakeFrame(IDC_COLOUR1);
    m_rcColour2 = TakeFrame(IDC_COLOUR2);
    m_rcPreview = TakeFrame(IDC_PREVIEW);
    QPainter painter(this);
    PaintSwatch(painter, m_rcColour1, m_crColour1);
    PaintSwatch(painter, m_rcColour2, m_crColour2);
    if (!m_rcPreview.isEmpty())
        painter.drawImage(m_rcPreview.topLeft(), RenderPreview());
}

void CTransparencyPage::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // The frames let the mouse through, so the double click reaches the page, and its position can
    // be compared with their rectangles directly.
    if (TakeFrame(IDC_COLOUR1).contains(at))
        EditColour(0);
    else if (TakeFrame(IDC_COLOUR2).contains(at))
        EditColour(1);
    else
        CPreferencesPage::mouseDoubleClickEvent(event);
}

void CTransparencyPage::EditColour(int n)
{
    COLORREF& colour = n == 0 ? m_crColour1 : m_crColour2;
    if (PickColour(this, colour))
        update();
}

// --- CPluginsPage ----------------------------------------------------------------

namespace {

// Holds the one chooser shared by all instances of the page. Being a local static, it exists from
// the first call on, whatever the order of static initialisation.
CPluginsPage::FolderChooser& Chooser()
{
    static CPluginsPage::FolderChooser chooser;
    return chooser;
}

}  // namespace

CPluginsPage::CPluginsPage(QWidget* pParent) : CPreferencesPage(IDD, "Plugins")
{
    if (pParent)
        setParent(pParent);
    m_pFolder = new QLineEdit(this);
    auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
    RegisterControl(m_pFolder, IDC_FOLDER);
    m_pFolder->setAccessibleName(QStringLiteral("Plugins folder"));
    RegisterControl(browse, IDC_BROWSE);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label(this, "Plugins folder:"));
    auto* row = new QHBoxLayout;
    row->addWidget(m_pFolder, 1);
    row->addWidget(browse);
    layout->addLayout(row);
    auto* note = Label(this, "Note. Changes will not take effect until the next time the program is started");
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch();
    QObject::connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
}

CPluginsPage::FolderChooser CPluginsPage::SetFolderChooser(FolderChooser chooser)
{
    // The old function is moved out before the new one goes in, and is returned so that the caller
    // can put it back later.
    FolderChooser previous = std::move(Chooser());
    Chooser() = std::move(chooser);
    return previous;
}

void CPluginsPage::OnBrowse()
{
    const QString title = QString::fromUtf8(CResString(IDS_SELECT_PLUGINS_FOLDER).GetText());
    const QString initial = m_pFolder->text();
    // An installed chooser takes the place of Qt's folder dialog. An empty answer, which the
    // dialog gives when cancelled, leaves the text as it is.
    const QString chosen = Chooser() ? Chooser()(this, title, initial)
                                     : QFileDialog::getExistingDirectory(this, title, initial);
    if (!chosen.isEmpty())
        m_pFolder->setText(chosen);
}

void CPluginsPage::DoDataExchange(CDataExchange* pDX) { DDX_Text(pDX, IDC_FOLDER, m_strFolder); }

// --- CLayoutPage -----------------------------------------------------------------

CLayoutPage::CLayoutPage(QWidget* pParent) : CPreferencesPage(IDD, "Layout")
{
    if (pParent)
        setParent(pParent);
    m_pUnit = new QComboBox(this);
    for (const char* choice : kUnitChoices)
        m_pUnit->addItem(QString::fromUtf8(choice));
    m_pSpacingX = new CEditUnit(this);
    m_pSpacingY = new CEditUnit(this);
    m_pUnitX = Label(this, "", IDC_UNIT_X);
    m_pUnitY = Label(this, "", IDC_UNIT_Y);
    RegisterControl(m_pUnit, IDC_RULER_UNIT);
    RegisterControl(m_pSpacingX, IDC_SPACING_X);
    RegisterControl(m_pSpacingY, IDC_SPACING_Y);
    m_pSpacingX->setAccessibleName(QStringLiteral("Horizontal gridline every"));
    m_pSpacingY->setAccessibleName(QStringLiteral("Vertical gridline every"));
    m_pSpacingX->setMaximumWidth(80);
    m_pSpacingY->setMaximumWidth(80);

    auto* layout = new QGridLayout(this);
    QLabel* units = Label(this, "Ruler units:");
    units->setBuddy(m_pUnit);
    m_pUnit->setAccessibleName(QStringLiteral("Ruler units"));
    layout->addWidget(units, 0, 0);
    layout->addWidget(m_pUnit, 0, 1, 1, 2, Qt::AlignLeft);
    layout->addWidget(Label(this, "Horizontal gridline every:"), 1, 0);
    layout->addWidget(m_pSpacingX, 1, 1);
    layout->addWidget(m_pUnitX, 1, 2);
    layout->addWidget(Label(this, "Vertical gridline every:"), 2, 0);
    layout->addWidget(m_pSpacingY, 2, 1);
    layout->addWidget(m_pUnitY, 2, 2);
    layout->addWidget(Label(this, "Grid color:"), 3, 0);
    layout->addWidget(Frame(this, IDC_GRID_COLOUR, QSize(40, 24)), 3, 1);
    layout->addWidget(Label(this, "Double-click the color to change it."), 4, 1, 1, 2);
    layout->setColumnStretch(3, 1);
    layout->setRowStretch(5, 1);

    QObject::connect(m_pUnit, &QComboBox::activated, this, [this] { OnUnitChanged(); });
}

int CLayoutPage::GetRulerUnit() const
{
    // The member is a position in the combo box, not a unit code: 2 gives kUnitCentimeters. A
    // position outside 0 to 3 counts as pixels.
    return m_nRulerUnit >= 0 && m_nRulerUnit < 4 ? kUnitCodes[m_nRulerUnit] : int(kUnitPixels);
}

// The reverse of GetRulerUnit: a unit code becomes its position in kUnitChoices, and a code that
// is not on offer becomes 0, pixels.
void CLayoutPage::SetRulerUnit(int nUnit)
{
    switch (nUnit) {
    case kUnitCentimeters: m_nRulerUnit = 2; break;
    case kUnitInches: m_nRulerUnit = 1; break;
    case kUnitPoints: m_nRulerUnit = 3; break;
    default: m_nRulerUnit = 0; break;
    }
}

BOOL CLayoutPage::OnInitDialog()
{
    CPreferencesPage::OnInitDialog();
    // Must follow the base class's initialisation, because the names come from the combo box's
    // current choice.
    ShowUnitNames();
    return TRUE;
}

void CLayoutPage::DoDataExchange(CDataExchange* pDX)
{
    // The unit goes first because it decides how both spacings are read and shown: whole numbers
    // for pixels, real numbers for the others. When saving, GetRulerUnit already answers with the
    // new choice.
    DDX_CBIndex(pDX, IDC_RULER_UNIT, m_nRulerUnit);
    const int unit = GetRulerUnit() == kUnitPixels ? kUnitInteger : kUnitReal;
    m_pSpacingX->DDX_Float(pDX, IDC_SPACING_X, m_fGridSpacingX, unit);
    m_pSpacingX->DDV_Range(pDX, m_fGridSpacingX, 0, 1000);
    m_pSpacingY->DDX_Float(pDX, IDC_SPACING_Y, m_fGridSpacingY, unit);
    m_pSpacingY->DDV_Range(pDX, m_fGridSpacingY, 0, 1000);
}

void CLayoutPage::OnUnitChanged()
{
    UpdateData(TRUE);
    // Taken straight from the combo box, so the new unit counts even if the exchange above stopped
    // at a spacing it does not accept. The edits then get the matching number format before
    // UpdateData(FALSE) fills them again.
    m_nRulerUnit = m_pUnit->currentIndex();
    const int unit = GetRulerUnit() == kUnitPixels ? kUnitInteger : kUnitReal;
    m_pSpacingX->SetUnit(unit);
    m_pSpacingY->SetUnit(unit);
    ShowUnitNames();
    UpdateData(FALSE);
}

void CLayoutPage::ShowUnitNames()
{
    // Shows the chosen unit after both spacings in lower case: position 2 gives "centimeters".
    // With no valid choice the name is that of pixels.
    const int choice = m_pUnit->currentIndex();
    const QString name = QString::fromUtf8(kUnitChoices[choice >= 0 && choice < 4 ? choice : 0]).toLower();
    m_pUnitX->setText(name);
    m_pUnitY->setText(name);
}

void CLayoutPage::paintEvent(QPaintEvent* event)
{
    CPreferencesPage::paintEvent(event);
    m_rcColour = TakeFrame(IDC_GRID_COLOUR);
    QPainter painter(this);
    PaintSwatch(painter, m_rcColour, m_crGridColour);
}

void CLayoutPage::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (TakeFrame(IDC_GRID_COLOUR).contains(event->position().toPoint()))
        EditColour();
    else
        CPreferencesPage::mouseDoubleClickEvent(event);
}

void CLayoutPage::EditColour()
{
    if (PickColour(this, m_crGridColour))
        update();
}

// --- CStartupPage ----------------------------------------------------------------

CStartupPage::CStartupPage(QWidget* pParent) : CPreferencesPage(IDD, "Startup")
{
    if (pParent)
        setParent(pParent);
    auto* wizard = new QCheckBox(QStringLiteral("Use Startup Wizard"), this);
    auto* online = new QCheckBox(QStringLiteral("View online information every"), this);
    auto* days = new QLineEdit(this);
    days->setMaximumWidth(50);
    RegisterControl(wizard, IDC_USE_WIZARD);
    RegisterControl(online, IDC_VIEW_ONLINE);
    RegisterControl(days, IDC_DAYS);
    days->setAccessibleName(QStringLiteral("Days between online information"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wizard);
    auto* row = new QHBoxLayout;
    row->addWidget(online);
    row->addWidget(days);
    row->addWidget(Label(this, "days"));
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
}

void CStartupPage::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_USE_WIZARD, m_bUseWizard);
    DDX_Check(pDX, IDC_VIEW_ONLINE, m_bViewOnline);
    DDX_Text(pDX, IDC_DAYS, m_nDays);
    // The days must lie between 1 and 999 even while the online box is not ticked.
    DDV_MinMaxInt(pDX, m_nDays, 1, 999);
}

// --- CPreferencesSheet -----------------------------------------------------------

namespace {

// Holds the function that stands in for the modal loop; DoModal uses it when one is set.
CPreferencesSheet::Runner& SheetRunner()
{
    static CPreferencesSheet::Runner runner;
    return runner;
}

}  // namespace

CPreferencesSheet::CPreferencesSheet(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QStringLiteral("Preferences"));
    m_pTabs = new QTabWidget(this);
    // GetPage returns null after the last page, which ends the loop. Adding the pages in this
    // order makes the tab index equal to the page index, and OnPageChanged and SaveOpenedPages
    // depend on that.
    for (int i = 0; CPreferencesPage* page = GetPage(i); ++i)
        m_pTabs->addTab(page, QString::fromUtf8(page->GetCaption().GetString()));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTabs);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    QObject::connect(buttons, &QDialogButtonBox::helpRequested, this, [] { TUIHelp::ShowContext(kHelpContext); });
    // Connected only after the tabs are filled, because adding the first tab already changes the
    // current index and would call OnPageChanged.
    QObject::connect(m_pTabs, &QTabWidget::currentChanged, this, [this](int index) { OnPageChanged(index); });
}

CPreferencesSheet::~CPreferencesSheet()
{
    // The pages go before the tabs that hold them: no page is exchanged
    // as the tabs lose them.
    QObject::disconnect(m_pTabs, nullptr, this, nullptr);
    // removeTab takes a page out without deleting it. That is needed here, since the pages are
    // members of the sheet and are destroyed as such.
    while (m_pTabs->count())
        m_pTabs->removeTab(0);
}

CPreferencesPage* CPreferencesSheet::GetPage(int index) const
{
    // The method is const but hands out pages that callers change, hence the cast. The case
    // numbers set the order of the tabs.
    auto* self = const_cast<CPreferencesSheet*>(this);
    switch (index) {
    case 0: return &self->m_undoPage;
    case 1: return &self->m_transparencyPage;
    case 2: return &self->m_pluginsPage;
    case 3: return &self->m_layoutPage;
    case 4: return &self->m_startupPage;
    default: return nullptr;
    }
}

// The signal comes when the tab has already changed, so m_nCurrent still names the page being
// left. Going from Undo (0) to Layout (3) with 150 as the memory percentage fails the 1 to 100
// check, and the sheet goes back to tab 0. Signals are blocked for that step, or it would call
// this method again.
void CPreferencesSheet::OnPageChanged(int index)
{
    // A page is left only with values it accepts.
    CPreferencesPage* left = GetPage(m_nCurrent);
    if (left && left->IsInitialized() && !left->UpdateData(TRUE)) {
        const bool blocked = m_pTabs->blockSignals(true);
        m_pTabs->setCurrentIndex(m_nCurrent);
        m_pTabs->blockSignals(blocked);
        return;
    }
    m_nCurrent = index;
}

// Reads the opened pages in tab order and stops at the first one that refuses, bringing it to the
// front so the user sees the value at fault. m_nCurrent is set by hand because the blocked signal
// does not update it. Pages not yet opened hold no input and are skipped.
BOOL CPreferencesSheet::SaveOpenedPages()
{
    for (int i = 0; CPreferencesPage* page = GetPage(i); ++i) {
        if (!page->IsInitialized())
            continue;
        if (!page->UpdateData(TRUE)) {
            const bool blocked = m_pTabs->blockSignals(true);
            m_pTabs->setCurrentIndex(i);
            m_pTabs->blockSignals(blocked);
            m_nCurrent = i;
            return FALSE;
        }
    }
    return TRUE;
}

// OK closes the sheet only when the opened pages accept their values; otherwise it stays open on
// the page that refused.
void CPreferencesSheet::accept()
{
    if (SaveOpenedPages())
        QDialog::accept();
}

CPreferencesSheet::Runner CPreferencesSheet::SetRunner(Runner runner)
{
    Runner previous = std::move(SheetRunner());
    SheetRunner() = std::move(runner);
    return previous;
}

INT_PTR CPreferencesSheet::DoModal()
{
    // A runner gets the sheet with its pages already filled and decides the result itself; no
    // window is shown by this method then.
    if (SheetRunner())
        return SheetRunner()(*this);
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// --- The Preferences command -------------------------------------------------------

void RunPreferences(QWidget* pParent)
{
    CPreferences* prefs = GetPreferences();
    CPreferencesSheet sheet(pParent);

    CUndoPage& undo = sheet.m_undoPage;
    undo.m_bUndo = prefs->GetUndoEnabled();
    undo.m_bUseDisk = prefs->GetUndoUseDisk();
    undo.m_nMemoryPercentage = prefs->GetUndoMemoryPercentage();
    undo.m_nCompression = UINT(prefs->GetUndoCompressionLevel());
    // The preference is in bytes and the page in megabytes: 268435456 >> 20 shows 256, and << 20
    // turns it back on OK. A part of a megabyte is dropped on the way.
    undo.m_nMaxDiskSize = prefs->GetUndoDiskSize() >> 20;

    CTransparencyPage& transparency = sheet.m_transparencyPage;
    // A stored size below 1 cannot make a checker, so 8 is used in its place.
    transparency.m_nGridSize = prefs->GetCheckerSize() < 1 ? 8 : prefs->GetCheckerSize();
    transparency.m_crColour1 = prefs->GetCheckerColour1();
    transparency.m_crColour2 = prefs->GetCheckerColour2();

    CString folder;
    // Without the key, folder stays empty. It is kept unchanged to the end, to be compared with
    // what the page returns.
    CRegistryKey* machine = GetRegistryKey(2);
    if (machine)
        machine->ReadString(kDirectories, kPluginRootDir, folder);
    sheet.m_pluginsPage.m_strFolder = folder;

    // The grid values are the preferences' own, so they are shown whether
    // or not a view is open: storing back what was not shown would lose
    // them.
    CLayoutPage& layout = sheet.m_layoutPage;
    layout.SetRulerUnit(prefs->GetUnits());
    layout.SetGridSpacingX(prefs->GetSnapgridSpacingX());
    layout.SetGridSpacingY(prefs->GetSnapgridSpacingY());
    layout.SetGridColour(prefs->GetSnapgridColour());

    CStartupPage& startup = sheet.m_startupPage;
    startup.SetUseWizard(prefs->GetStartupWizard());
    startup.m_bViewOnline = prefs->GetViewWebPages();
    startup.m_nDays = prefs->GetViewWebPagesDays();

    // Up to here the pages have changed only their own members, so leaving now stores none of
    // them.
    if (sheet.DoModal() != IDOK)
        return;

    prefs->SetUndoEnabled(undo.m_bUndo != 0);
    prefs->SetUndoUseDisk(undo.m_bUseDisk != 0);
    prefs->SetUndoMemoryPercentage(uint16_t(undo.m_nMemoryPercentage));
    prefs->SetUndoCompressionLevel(int(undo.m_nCompression));
    prefs->SetUndoDiskSize(undo.m_nMaxDiskSize << 20);
    prefs->SetCheckerSize(transparency.m_nGridSize);
    prefs->SetCheckerColour1(transparency.m_crColour1);
    prefs->SetCheckerColour2(transparency.m_crColour2);
    prefs->SetUnits(layout.GetRulerUnit());
    prefs->SetSnapgridSpacingX(layout.GetGridSpacingX());
    prefs->SetSnapgridSpacingY(layout.GetGridSpacingY());
    prefs->SetSnapgridColour(layout.GetGridColour());
    prefs->SetStartupWizard(startup.GetUseWizard() != 0);
    prefs->SetViewWebPages(startup.m_bViewOnline != 0);
    prefs->SetViewWebPagesDays(startup.m_nDays);

    // The machine settings are read-only for most users: the folder is
    // written only when it changed, and a failure is said.
    const CString& chosen = sheet.m_pluginsPage.m_strFolder;
    // The order of the tests matters: an unchanged folder ends the condition before a write is
    // tried. A changed one brings the message when there is no key or the write fails; the other
    // settings are stored by then and stay so.
    if (chosen != folder && (!machine || !machine->WriteString(kDirectories, kPluginRootDir, chosen.GetString())))
        AfxMessageBox(CString(kPluginFolderNotSaved), MB_ICONEXCLAMATION);

    TUIMDIFrameWnd* frame = AfxGetMainWnd();
    if (!frame || !frame->GetMDIClient())
        return;
    std::vector<CCrestollDoc*> documents;
    std::set<CCrestollDoc*> seen;
    for (QMdiSubWindow* sub : frame->GetMDIClient()->subWindowList()) {
        auto* child = dynamic_cast<CChildFrame*>(sub);
        CCrestollDoc* doc = child ? child->GetDocument() : nullptr;
        // Several windows can show the same document. The set lets each document in once, and the
        // vector keeps the order of the windows.
        if (doc && seen.insert(doc).second)
            documents.push_back(doc);
    }
    for (CCrestollDoc* doc : documents) {
        // Goes over a copy of the list, so a change to the document's views during the loop cannot
        // upset it. Views of other kinds are passed over.
        for (CView* view : std::vector<CView*>(doc->GetViews()))
            if (auto* crestollView = dynamic_cast<CCrestollView*>(view)) {
                crestollView->SetRulerUnits(prefs->GetUnits());
                if (CSnapGrid* grid = crestollView->GetSnapGrid())
                    grid->SetColour(prefs->GetSnapgridColour());
            }
        doc->BeginUndoGroup();
        // Called once for each document, after its views have the new units and grid colour, so
        // that they are updated with both in place.
        doc->UpdateAllViews(nullptr, 0);
        doc->EndUndoGroup();
    }
}
