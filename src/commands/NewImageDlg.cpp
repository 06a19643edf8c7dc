/*
 * Builds the form for a new image and keeps two sets of numbers in step. The integer pixel sizes
 * and the resolution per inch are what the caller reads; the float fields hold the same values in
 * the units on show. Typing in an edit arrives in event() and runs from the shown value to the
 * pixels, while choosing another unit starts from the pixels and goes through ShowSize or
 * ShowResolution. The conversions divide by the resolution, so it must stay at 1 or more.
 */
#include "commands/NewImageDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

#include "Libraries/General/Units.h"
#include "commands/ImageDialogSupport.h"
#include "platform/ui/WindowMessage.h"
#include "controls/EditUnit.h"
#include "controls/KSpinButton.h"
#include "controls/NumberExchange.h"

using namespace ImageDialogs;

CNewImageDlg::CNewImageDlg(QWidget* pParent) : CDialog(IDD, pParent)
{
    setWindowTitle(QStringLiteral("New Image"));
    auto* top = new QHBoxLayout(this);
    auto* fields = new QVBoxLayout;
    auto* sizeBox = new FieldGroup("Image size", this);
    auto* grid = new QGridLayout(sizeBox);
    m_pWidth = AddUnitEdit(this, IDC_WIDTH);
    m_pHeight = AddUnitEdit(this, IDC_HEIGHT);
    // The list order is the index that SizeUnitFactor switches on and that OnInitDialog and
    // OnSelchangeSizeUnit clamp to 0..3; a new unit has to be added in all of them.
    m_pSizeUnit = AddCombo(this, IDC_SIZE_UNIT, {"Pixels", "Inches", "Centimeters", "Points"});
    m_pResolution = AddUnitEdit(this, IDC_RESOLUTION);
    m_pResolutionUnit = AddCombo(this, IDC_RESOLUTION_UNIT, {"Pixels/Inch", "Pixels/cm"});
    AddRow(grid, 0, AddLabel(this, 0, "&Width:"), m_pWidth, m_pSizeUnit);
    AddRow(grid, 1, AddLabel(this, 0, "H&eight:"), m_pHeight);
    AddRow(grid, 2, AddLabel(this, 0, "&Resolution:"), m_pResolution, m_pResolutionUnit);
    fields->addWidget(sizeBox);
    auto* bottom = new QHBoxLayout;
    QLabel* backgroundLabel = AddLabel(this, 0, "&Background:");
    bottom->addWidget(backgroundLabel);
    m_pBackground = AddCombo(this, IDC_BACKGROUND, {"White", "Background Color", "Transparent"});
    backgroundLabel->setBuddy(m_pBackground);
    bottom->addWidget(m_pBackground);
    fields->addLayout(bottom);
    m_pAnimation = new QCheckBox(QStringLiteral("Animation"), this);
    RegisterControl(m_pAnimation, IDC_ANIMATION);
    fields->addWidget(m_pAnimation);
    top->addLayout(fields);
    top->addLayout(AddButtonColumn(this, kHelpContext));

    // Qt emits activated only for a choice by the user, so an index set by the data exchange does
    // not run these handlers.
    connect(m_pSizeUnit, &QComboBox::activated, this, [this] { OnSelchangeSizeUnit(); });
    connect(m_pResolutionUnit, &QComboBox::activated, this, [this] { OnSelchangeResolutionUnit(); });
}

CNewImageDlg::~CNewImageDlg() = default;

double CNewImageDlg::SizeUnitFactor(int unit)
{
    switch (unit) {
    case 1: return kInchFactor;
    case 2: return kCentimeterFactor;
    case 3: return kPointFactor;
    default: return 0;
    }
}

BOOL CNewImageDlg::OnInitDialog()
{
    // Preferences may hold anything: indexes outside the lists and a
    // resolution below one would break the conversions.
    m_nSizeUnit = std::clamp(m_nSizeUnit, 0, 3);
    m_nResolutionUnit = std::clamp(m_nResolutionUnit, 0, 1);
    m_nBackground = std::clamp(m_nBackground, 0, 2);
    m_nResolution = std::clamp(m_nResolution, 1, 3000);
    m_nWidth = std::clamp(m_nWidth, 1, 10000);
    m_nHeight = std::clamp(m_nHeight, 1, 10000);
    // The shown values derive from the clamped ones, and both must be ready before the base
    // class's OnInitDialog, which is left to load the controls.
    ShowResolution();
    ShowSize();
    if (m_bHideAnimation)
        m_pAnimation->hide();
    return CDialog::OnInitDialog();
}

// Pixels become a length by way of the resolution: in inches, 600 pixels at 300 per inch show as
// 2.
void CNewImageDlg::ShowSize()
{
    const double factor = SizeUnitFactor(m_nSizeUnit);
    const int unit = factor == 0 ? kUnitInteger : kUnitReal;
    m_pWidth->SetUnit(unit);
    m_pHeight->SetUnit(unit);
    if (factor == 0) {
        m_fWidth = float(m_nWidth);
        m_fHeight = float(m_nHeight);
    } else {
        m_fWidth = float(m_nWidth * factor / m_nResolution);
        m_fHeight = float(m_nHeight * factor / m_nResolution);
    }
}

void CNewImageDlg::ShowResolution()
{
    m_fResolution = m_nResolutionUnit == 1 ? float(m_nResolution * kInchesPerCentimeter) : float(m_nResolution);
}

void CNewImageDlg::DoDataExchange(CDataExchange* pDX)
{
    // The unit comes from the index as it stands before the combo is read below;
    // OnSelchangeSizeUnit has kept it equal to the user's choice.
    const int sizeUnit = SizeUnitFactor(m_nSizeUnit) == 0 ? kUnitInteger : kUnitReal;
    m_pWidth->DDX_Float(pDX, IDC_WIDTH, m_fWidth, sizeUnit);
    m_pWidth->DDV_Range(pDX, m_fWidth, 1, 10000);
    m_pHeight->DDX_Float(pDX, IDC_HEIGHT, m_fHeight, sizeUnit);
    m_pHeight->DDV_Range(pDX, m_fHeight, 1, 10000);
    m_pResolution->DDX_Float(pDX, IDC_RESOLUTION, m_fResolution, kUnitReal);
    m_pResolution->DDV_Range(pDX, m_fResolution, 1, 3000);
    DDX_CBIndex(pDX, IDC_SIZE_UNIT, m_nSizeUnit);
    DDX_CBIndex(pDX, IDC_RESOLUTION_UNIT, m_nResolutionUnit);
    DDX_CBIndex(pDX, IDC_BACKGROUND, m_nBackground);
    DDX_Check(pDX, IDC_ANIMATION, m_bAnimation);
    if (pDX->m_bSaveAndValidate) {
        // The pixel values follow the fields as typed.
        m_nResolution = std::max(1, TruncToInt(m_nResolutionUnit == 1 ? m_fResolution * kCentimeterFactor
                                                                       : double(m_fResolution)));
        m_nWidth = PixelsFromShown(m_fWidth);
        m_nHeight = PixelsFromShown(m_fHeight);
        // The range checks above apply to the number as shown. 100 inches pass them, yet make
        // 30000 pixels at 300 per inch, so the pixel counts are handed on for a check of their
        // own.
        CheckPixelSize(pDX, IDC_WIDTH, IDC_HEIGHT, m_nWidth, m_nHeight);
    }
}

int CNewImageDlg::PixelsFromShown(double shown) const
{
    const double factor = SizeUnitFactor(m_nSizeUnit);
    return factor == 0 ? TruncToInt(shown) : PixelsFromLength(m_nResolution * shown / factor);
}

void CNewImageDlg::OnChangeWidth()
{
    double value = 0;
    if (m_pWidth->GetValue(value)) {
        m_fWidth = float(value);
        m_nWidth = PixelsFromShown(value);
    }
}

void CNewImageDlg::OnChangeHeight()
{
    double value = 0;
    if (m_pHeight->GetValue(value)) {
        m_fHeight = float(value);
        m_nHeight = PixelsFromShown(value);
    }
}

// A length stays as typed when the resolution changes, and its pixels follow: 2 inches go from 600
// to 300 pixels when 300 per inch becomes 150. A size in pixels is not touched. 40 per centimetre
// is 101.6 per inch and is kept as 101.
void CNewImageDlg::OnChangeResolution()
{
    double value = 0;
    if (!m_pResolution->GetValue(value))
        return;
    m_fResolution = float(value);
    const int resolution = TruncToInt(m_nResolutionUnit == 1 ? value * kCentimeterFactor : value);
    // A resolution that truncates to nothing keeps the last good one.
    if (resolution < 1)
        return;
    m_nResolution = resolution;
    if (SizeUnitFactor(m_nSizeUnit) != 0) {
        m_nWidth = PixelsFromShown(m_fWidth);
        m_nHeight = PixelsFromShown(m_fHeight);
    }
}

void CNewImageDlg::OnSelchangeSizeUnit()
{
    m_nSizeUnit = std::clamp(m_pSizeUnit->currentIndex(), 0, 3);
    // Sets the edits to whole or real numbers before the new values go in.
    ShowSize();
    m_pWidth->SetValue(m_fWidth);
    m_pHeight->SetValue(m_fHeight);
}

void CNewImageDlg::OnSelchangeResolutionUnit()
{
    m_nResolutionUnit = std::clamp(m_pResolutionUnit->currentIndex(), 0, 1);
    ShowResolution();
    m_pResolution->SetValue(m_fResolution);
}

bool CNewImageDlg::event(QEvent* e)
{
    // An edit reports a change as a WM_COMMAND with its id in the low word and the notice in the
    // high word. A value change counts as handled whatever the id, so the base class gets only the
    // other messages.
    if (e->type() == LumarboMessageEvent::EventType()) {
        auto* m = static_cast<LumarboMessageEvent*>(e);
        if (m->message() == WM_COMMAND && HIWORD(m->wParam()) == EUN_VALUECHANGE) {
            switch (LOWORD(m->wParam())) {
            case IDC_WIDTH: OnChangeWidth(); break;
            case IDC_HEIGHT: OnChangeHeight(); break;
            case IDC_RESOLUTION: OnChangeResolution(); break;
            default: break;
            }
            m->SetResult(0);
            return true;
        }
    }
    return CDialog::event(e);
}
