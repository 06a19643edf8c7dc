/*
 * Lets the user choose which ink plates to print and with which halftone screen angles and
 * frequencies. ReadScreenSets loads the named sets from the registry into the page's own list, the
 * combo box selects one by index, and the plate list shows its values. OnProperties edits one
 * plate of that copy; the print settings receive the chosen set when DoDataExchange saves, and the
 * custom set is then also written back to the registry. Plates, inks, angles and frequencies share
 * one index order throughout.
 */
#include "interchange/ui/ColourSepOptionsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <charconv>

#include "Libraries/General/RegistryKey.h"
#include "Libraries/General/Units.h"
#include "platform/framework/MessageBox.h"
#include "platform/framework/ValueArrays.h"
#include "platform/resources/ResourceStringTable.h"
#include "controls/EditUnit.h"
#include "controls/KSpinButton.h"

namespace {

// The first four ids must stay consecutive and in plate order, because the plate list computes
// them as 1183 plus the plate index.
const StringEntry kStrings[] = {
    {1183, "Cyan"}, {1184, "Yellow"}, {1185, "Magenta"}, {1186, "Black"}, {1187, "Custom"}, {1188, "Screens"},
};
const ResourceStringRegistration kRegistration(kStrings, "print separations page");

constexpr UINT kIdsCustom = 1187;
// This text is also the name of the registry section that holds the sets, for reading and for
// writing, so changing it makes the page look in another place.
constexpr UINT kIdsScreens = 1188;
// Plate order: cyan, yellow, magenta, black.
const QColor kInks[4] = {QColor(0, 255, 255), QColor(255, 255, 0), QColor(255, 0, 255), QColor(0, 0, 0)};

// Six decimals with a point in every locale.
std::string Fixed(double value, int decimals)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return std::string(text, result.ptr);
}

QPixmap Swatch(const QColor& ink)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(ink);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    // The outline reaches one pixel further than the width and height given, so 15 by 11 puts it
    // on the last column and row of the 16 by 12 pixmap.
    p.drawRect(0, 0, 15, 11);
    return pixmap;
}

// Holds the function that shows the screen dialog, one for the whole program. It is returned by
// reference so that SetScreenDialogRunner can replace it.
CColourSepOptionsPage::ScreenDialogRunner& Runner()
{
    static CColourSepOptionsPage::ScreenDialogRunner runner = [](CScreenPropertiesDlg& dialog) {
        return dialog.DoModal();
    };
    return runner;
}

}  // namespace

std::vector<CScreen> ReadScreenSets()
{
    std::vector<CScreen> screens;
    const CRegistryKey* machine = GetRegistryKey(2);
    CStringArray names;
    const std::string section = LoadResourceString(kIdsScreens);
    if (!machine || !machine->EnumValueNames(section.c_str(), names))
        return screens;
    // The value name is the name of the set, the value text its numbers. An entry that cannot be
    // read or parsed is left out, and without the registry key the list is empty.
    for (int i = 0; i < names.GetSize(); ++i) {
        CScreen screen;
        screen.m_strName = names[i];
        CString text;
        if (machine->ReadString(section.c_str(), names[i], text) &&
            ParseScreenSet(text, screen.m_dAngle, screen.m_dFrequency))
            screens.push_back(screen);
    }
    return screens;
}

CString FormatScreenSet(const CScreen& screen)
{
    std::string text;
    // Four angles come first, then four frequencies, each group in plate order: the sixth number,
    // i = 5, is the frequency of yellow. The numbers must not contain a decimal comma, since the
    // comma separates them.
    for (int i = 0; i < 8; ++i) {
        if (i > 0)
            text += ',';
        text += Fixed(i < 4 ? screen.m_dAngle[i] : screen.m_dFrequency[i - 4], 6);
    }
    return CString(text.c_str());
}

// ---- CColourSeparationLb

CColourSeparationLb::CColourSeparationLb(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(4);
    setHeaderLabels({QStringLiteral("Print"), QStringLiteral("Ink Color"), QStringLiteral("Angle"),
                     QStringLiteral("Frequency")});
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (int i = 0; i < 4; ++i) {
        auto* item = new QTreeWidgetItem(this);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Checked);
        item->setIcon(1, QIcon(Swatch(kInks[i])));
        item->setText(1, QString::fromStdString(LoadResourceString(UINT(1183 + i))));
    }
    setCurrentItem(topLevelItem(0));
}

void CColourSeparationLb::SetPlates(const BOOL plates[4])
{
    for (int i = 0; i < 4; ++i)
        SetPlate(i, plates[i]);
}

// An index outside the list has no item and counts as a plate that is off.
BOOL CColourSeparationLb::GetPlate(int index) const
{
    const QTreeWidgetItem* item = topLevelItem(index);
    return item && item->checkState(0) == Qt::Checked;
}

void CColourSeparationLb::SetPlate(int index, BOOL bOn)
{
    if (QTreeWidgetItem* item = topLevelItem(index))
        item->setCheckState(0, bOn ? Qt::Checked : Qt::Unchecked);
}

// Shows the values with four decimals, while the registry text has six; null clears both columns.
// The pointer is kept, so the screen must outlive its display here: resizing the page's m_screens
// would leave it dangling.
void CColourSeparationLb::ShowScreen(const CScreen* pScreen)
{
    m_pScreen = pScreen;
    for (int i = 0; i < 4; ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        item->setText(2, pScreen ? QString::fromStdString(Fixed(pScreen->m_dAngle[i], 4)) : QString());
        item->setText(3, pScreen ? QString::fromStdString(Fixed(pScreen->m_dFrequency[i], 4)) : QString());
    }
}

// ---- CScreenPropertiesDlg

CScreenPropertiesDlg::CScreenPropertiesDlg(QWidget* parent) : CDialog(IDD, parent)
{
    setWindowTitle(QStringLiteral("Screen Properties"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_pAngle = new CEditUnit(this);
    m_pFrequency = new CEditUnit(this);
    RegisterControl(m_pAngle, IDC_ANGLE);
    RegisterControl(m_pFrequency, IDC_FREQUENCY);
    form->addRow(QStringLiteral("&Angle:"), m_pAngle);
    form->addRow(QStringLiteral("&Frequency:"), m_pFrequency);
    layout->addLayout(form);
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

void CScreenPropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
    // Each range check directly follows the exchange of its own value, so that it tests the number
    // just read and a failure concerns the right field.
    m_pAngle->DDX_Double(pDX, IDC_ANGLE, m_dAngle, kUnitReal);
    m_pAngle->DDV_Range(pDX, m_dAngle, 1, 360);
    m_pFrequency->DDX_Double(pDX, IDC_FREQUENCY, m_dFrequency, kUnitReal);
    m_pFrequency->DDV_Range(pDX, m_dFrequency, 1, 1000);
}

// ---- CColourSepOptionsPage

CColourSepOptionsPage::ScreenDialogRunner CColourSepOptionsPage::SetScreenDialogRunner(ScreenDialogRunner runner)
{
    // The old runner is handed back so that a caller can restore it later. An empty runner brings
    // back the plain modal dialog.
    ScreenDialogRunner previous = std::move(Runner());
    Runner() = runner ? std::move(runner) : [](CScreenPropertiesDlg& dialog) { return dialog.DoModal(); };
    return previous;
}

CColourSepOptionsPage::CColourSepOptionsPage(CKPrintInfo* pSettings, bool bPostScript, QWidget* parent)
    : CDialog(IDD, parent), m_pSettings(pSettings), m_bPostScript(bPostScript), m_screens(ReadScreenSets())
{
    setWindowTitle(QStringLiteral("Separations"));
    auto* layout = new QVBoxLayout(this);
    m_pSeparations = new QCheckBox(QStringLiteral("Print Separations"), this);
    RegisterControl(m_pSeparations, IDC_SEPARATIONS);
    layout->addWidget(m_pSeparations);
    m_pPlates = new CColourSeparationLb(this);
    RegisterControl(m_pPlates, IDC_PLATES);
    layout->addWidget(m_pPlates, 1);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Screens:"), this);
    m_pScreens = new QComboBox(this);
    label->setBuddy(m_pScreens);
    RegisterControl(m_pScreens, IDC_SCREENS);
    m_pProperties = new QPushButton(QStringLiteral("Properties"), this);
    RegisterControl(m_pProperties, IDC_PROPERTIES);
    row->addWidget(label);
    row->addWidget(m_pScreens, 1);
    row->addWidget(m_pProperties);
    layout->addLayout(row);

    connect(m_pSeparations, &QCheckBox::toggled, this, [this] { OnSeparations(); });
    connect(m_pScreens, &QComboBox::currentIndexChanged, this, [this] { OnScreenChanged(); });
    connect(m_pProperties, &QPushButton::clicked, this, [this] { OnProperties(); });
}

BOOL CColourSepOptionsPage::OnInitDialog()
{
    m_pPlates->SetPlates(m_pSettings->m_bPlate);
    {
        // Adding the first entry would select it and fire OnScreenChanged while the list is still
        // being filled; the signals stay blocked until the stored screen is selected.
        const QSignalBlocker block(m_pScreens);
        for (const CScreen& screen : m_screens)
            m_pScreens->addItem(QString::fromUtf8(screen.m_strName.GetString()));
        // A stored name that is not among the sets gives index -1, so nothing is selected and
        // ChosenScreen returns null.
        m_pScreens->setCurrentIndex(m_pScreens->findText(QString::fromUtf8(m_pSettings->m_strScreenName.GetString())));
    }
    // Separations need a PostScript printer. The flag is cleared in the settings themselves, and
    // before the base class call, so that the check box is loaded from the corrected value.
    if (!m_bPostScript)
        m_pSettings->m_bSeparations = FALSE;
    m_pSeparations->setEnabled(m_bPostScript);
    const BOOL result = CDialog::OnInitDialog();
    // Called by hand because the signals were blocked above. It follows the base class call, since
    // a toggle of the check box there would run OnSeparations and disable the Properties button.
    OnScreenChanged();
    UpdateControls();
    return result;
}

void CColourSepOptionsPage::DoDataExchange(CDataExchange* pDX)
{
    int separations = m_pSettings->m_bSeparations ? 1 : 0;
    DDX_Check(pDX, IDC_SEPARATIONS, separations);
    if (!pDX->m_bSaveAndValidate)
        return;
    // The printer condition is applied again on saving, so the flag cannot be set without
    // PostScript whatever the box says.
    m_pSettings->m_bSeparations = separations != 0 && m_bPostScript;
    const CScreen* chosen = ChosenScreen();
    if (!chosen)
        return;
    // The values are copied along with the name, so the print settings do not depend on the page's
    // list or on the registry afterwards.
    m_pSettings->m_strScreenName = chosen->m_strName;
    for (int i = 0; i < 4; ++i) {
        m_pSettings->m_dScreenAngle[i] = chosen->m_dAngle[i];
        m_pSettings->m_dScreenFrequency[i] = chosen->m_dFrequency[i];
        m_pSettings->m_bPlate[i] = m_pPlates->GetPlate(i);
    }
    // Just the custom set is stored, as it is the one for which OnScreenChanged enables the
    // Properties button.
    if (chosen->m_strName == CString(LoadResourceString(kIdsCustom).c_str())) {
        // The machine settings may be read-only: the set then lives for
        // this job only.
        if (const CRegistryKey* machine = GetRegistryKey(2))
            machine->WriteString(LoadResourceString(kIdsScreens).c_str(), chosen->m_strName,
                                 FormatScreenSet(*chosen));
    }
}

// The combo box was filled in the order of m_screens, so its index is also the index into the
// list; sorting one without the other would pick the wrong set.
CScreen* CColourSepOptionsPage::ChosenScreen()
{
    const int index = m_pScreens->currentIndex();
    return index >= 0 && index < int(m_screens.size()) ? &m_screens[size_t(index)] : nullptr;
}

void CColourSepOptionsPage::UpdateControls()
{
    const bool on = m_pSeparations->isChecked();
    m_pPlates->setEnabled(on);
    m_pPlates->header()->setEnabled(on);
    m_pScreens->setEnabled(on);
}

void CColourSepOptionsPage::OnSeparations()
{
    UpdateControls();
    m_pProperties->setEnabled(false);
}

void CColourSepOptionsPage::OnScreenChanged()
{
    const CScreen* chosen = ChosenScreen();
    m_pPlates->ShowScreen(chosen);
    m_pProperties->setEnabled(chosen && chosen->m_strName == CString(LoadResourceString(kIdsCustom).c_str()));
}

void CColourSepOptionsPage::OnProperties()
{
    CScreen* chosen = ChosenScreen();
    if (!chosen)
        return;
    // With no current row the index is -1, and the dialog falls back to the first plate, cyan.
    const int plate = std::max(0, m_pPlates->indexOfTopLevelItem(m_pPlates->currentItem()));
    CScreenPropertiesDlg dialog(this);
    dialog.m_dAngle = chosen->m_dAngle[plate];
    dialog.m_dFrequency = chosen->m_dFrequency[plate];
    if (Runner()(dialog) != IDOK)
        return;
    // The edit changes the page's copy for this one plate; the print settings stay untouched until
    // the page itself is saved.
    chosen->m_dAngle[plate] = dialog.m_dAngle;
    chosen->m_dFrequency[plate] = dialog.m_dFrequency;
    // The list holds copied text, so it has to be filled again to show the new numbers.
    m_pPlates->ShowScreen(chosen);
}
