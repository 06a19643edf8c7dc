/*
 * Keeps pixel size, print size and resolution consistent while the user edits any one of them. The
 * internal values are whole pixels, inches and whole pixels per inch; the m_dShown fields hold the
 * same values in the units picked in the combo boxes. An edit's change message reaches event(),
 * which calls the matching handler; that converts the shown number, recomputes the dependent
 * values and ends in ShowAll, which rewrites the edits. The old size and resolution stay fixed as
 * the base for percentages and the aspect ratio, so repeated edits do not build up rounding errors
 * in the ratio.
 */
#include "commands/ImageSizeDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

#include "Libraries/General/Units.h"
#include "commands/ImageDialogSupport.h"
#include "platform/framework/MulDiv.h"
#include "platform/ui/WindowMessage.h"
#include "controls/EditUnit.h"
#include "controls/KSpinButton.h"
#include "controls/NumberExchange.h"

using namespace ImageDialogs;

namespace {
// Read and the range checks on OK share this limit, so a number the handlers ignore is also
// refused on OK.
constexpr double kMaxShown = 100000;
}

CImageSizeDlg::CImageSizeDlg(int width, int height, int resolution, QWidget* pParent)
    : CDialog(IDD, pParent),
      m_nOldWidth(width),
      m_nOldHeight(height),
      m_nOldResolution(resolution),
      m_nWidth(width),
      m_nHeight(height),
      m_nResolution(resolution)
{
    setWindowTitle(QStringLiteral("Image Size"));
    auto* top = new QHBoxLayout(this);
    auto* fields = new QVBoxLayout;

    auto* pixelBox = new FieldGroup("Pixel size", this);
    auto* pixelGrid = new QGridLayout(pixelBox);
    m_pPixelWidth = AddUnitEdit(this, IDC_PIXEL_WIDTH);
    m_pPixelHeight = AddUnitEdit(this, IDC_PIXEL_HEIGHT);
    m_pPixelUnit = AddCombo(this, IDC_PIXEL_UNIT, {"Pixels", "Percent"});
    AddRow(pixelGrid, 0, AddLabel(this, IDC_PIXEL_WIDTH_LABEL, "&Width:"), m_pPixelWidth, m_pPixelUnit);
    AddRow(pixelGrid, 1, AddLabel(this, IDC_PIXEL_HEIGHT_LABEL, "H&eight:"), m_pPixelHeight);
    // Empty and hidden, but registered, so that EnableResizeControls finds a control under this
    // id.
    AddLabel(this, IDC_PIXEL_UNIT_LABEL, "")->hide();
    fields->addWidget(pixelBox);

    auto* printBox = new FieldGroup("Print size", this);
    auto* printGrid = new QGridLayout(printBox);
    m_pPrintWidth = AddUnitEdit(this, IDC_PRINT_WIDTH);
    m_pPrintHeight = AddUnitEdit(this, IDC_PRINT_HEIGHT);
    m_pPrintUnit = AddCombo(this, IDC_PRINT_UNIT, {"Inches", "Centimeters", "Points", "Percent"});
    m_pResolution = AddUnitEdit(this, IDC_RESOLUTION);
    m_pResolutionUnit = AddCombo(this, IDC_RESOLUTION_UNIT, {"Pixels/Inch", "Pixels/cm"});
    AddRow(printGrid, 0, AddLabel(this, 0, "W&idth:"), m_pPrintWidth, m_pPrintUnit);
    AddRow(printGrid, 1, AddLabel(this, 0, "Hei&ght:"), m_pPrintHeight);
    AddRow(printGrid, 2, AddLabel(this, 0, "&Resolution:"), m_pResolution, m_pResolutionUnit);
    fields->addWidget(printBox);

    m_pAspect = new QCheckBox(QStringLiteral("Maintain aspect ratio"), this);
    RegisterControl(m_pAspect, IDC_ASPECT);
    AddLabel(this, IDC_ASPECT_LABEL, "")->hide();
    m_pResize = new QCheckBox(QStringLiteral("Resize layers"), this);
    RegisterControl(m_pResize, IDC_RESIZE_LAYERS);
    fields->addWidget(m_pAspect);
    fields->addWidget(m_pResize);

    auto* methodBox = new FieldGroup("Resampling", this);
    RegisterControl(methodBox, IDC_METHOD_FRAME);
    auto* methodRow = new QHBoxLayout(methodBox);
    methodRow->addWidget(AddLabel(this, IDC_METHOD_LABEL, "Method:"));
    m_pSlider = new QSlider(Qt::Horizontal, this);
    m_pSlider->setRange(0, 2);
    m_pSlider->setPageStep(1);
    m_pSlider->setTickPosition(QSlider::TicksBelow);
    RegisterControl(m_pSlider, IDC_RESAMPLE);
    methodRow->addWidget(m_pSlider);
    m_pMethodName = AddLabel(this, IDC_METHOD_NAME, MethodName(m_nMethod));
    m_pMethodName->setMinimumWidth(150);
    methodRow->addWidget(m_pMethodName);
    fields->addWidget(methodBox);

    top->addLayout(fields);
    top->addLayout(AddButtonColumn(this, kHelpContext));

    // Qt emits activated and clicked only for user actions, so setting these controls from code
    // does not run their handlers. The slider's valueChanged fires for both, which is how a value
    // set in OnInitDialog also updates the method name.
    for (QComboBox* combo : {m_pPixelUnit, m_pPrintUnit, m_pResolutionUnit})
        connect(combo, &QComboBox::activated, this, [this] { OnUnitChanged(); });
    connect(m_pAspect, &QCheckBox::clicked, this, [this] { OnAspect(); });
    connect(m_pResize, &QCheckBox::clicked, this, [this] { OnResizeLayers(); });
    connect(m_pSlider, &QSlider::valueChanged, this, [this](int position) { OnMethod(position); });
}

CImageSizeDlg::~CImageSizeDlg() = default;

const char* CImageSizeDlg::MethodName(int method)
{
    switch (method) {
    case 0: return "Nearest pixel";
    case 2: return "Bicubic interpolation";
    // Takes position 1 and also any value outside 0 to 2.
    default: return "Bilinear interpolation";
    }
}

// The division is done in double: 500 pixels at 300 per inch are 1.67 inches, where integers would
// give 1. Without a resolution the size is 0 instead of a division by zero.
double CImageSizeDlg::OldPrintWidth() const { return m_nOldResolution > 0 ? double(m_nOldWidth) / m_nOldResolution : 0; }
double CImageSizeDlg::OldPrintHeight() const
{
    return m_nOldResolution > 0 ? double(m_nOldHeight) / m_nOldResolution : 0;
}

BOOL CImageSizeDlg::OnInitDialog()
{
    // The inch sizes come first because ShowAll derives the shown numbers from them, and ShowAll
    // precedes the base class call so that the initial exchange finds those numbers ready.
    // EnableResizeControls follows because it reads the check box.
    m_dPrintWidth = OldPrintWidth();
    m_dPrintHeight = OldPrintHeight();
    m_pSlider->setValue(m_nMethod);
    ShowAll();
    const BOOL result = CDialog::OnInitDialog();
    EnableResizeControls();
    return result;
}

int CImageSizeDlg::PixelsFromShown(double shown, int old) const
{
    // Percentages refer to the old side, not the current one: 50 with an old width of 640 is 320
    // pixels. A typed pixel count only loses its fraction.
    return m_nPixelUnit == kPixelPercent ? PixelsFromLength(shown * old / 100) : TruncToInt(shown);
}

// The result is in inches: 720 points give 0.5, and 50 percent of an old 4 inches gives 2. The
// centimeter factor is rounded, so 5.08 cm come out just below 2 inches; callers pass the pixel
// product through PixelsFromLength, which absorbs that.
double CImageSizeDlg::InchesFromShown(double shown, double oldInches) const
{
    switch (m_nPrintUnit) {
    case kCentimeters: return shown * kInchesPerCentimeter;
    case kPoints: return shown * (1 / kPointFactor);
    case kPrintPercent: return shown * oldInches * 0.01;
    default: return shown;
    }
}

double CImageSizeDlg::ShownFromInches(double inches, double oldInches) const
{
    switch (m_nPrintUnit) {
    case kCentimeters: return inches * kCentimeterFactor;
    case kPoints: return inches * kPointFactor;
    case kPrintPercent: return oldInches > 0 ? inches * 100 / oldInches : 0;
    default: return inches;
    }
}

void CImageSizeDlg::ShowAll()
{
    auto percentOf = [](int value, int old) { return old > 0 ? double(value) * 100 / old : 0.0; };
    m_dShownWidth = m_nPixelUnit == kPixelPercent ? percentOf(m_nWidth, m_nOldWidth) : m_nWidth;
    m_dShownHeight = m_nPixelUnit == kPixelPercent ? percentOf(m_nHeight, m_nOldHeight) : m_nHeight;
    m_dShownPrintWidth = ShownFromInches(m_dPrintWidth, OldPrintWidth());
    m_dShownPrintHeight = ShownFromInches(m_dPrintHeight, OldPrintHeight());
    m_dShownResolution = m_nResolutionUnit == 1 ? m_nResolution * kInchesPerCentimeter : m_nResolution;
    if (!IsInitialized())
        return;
    // SetValue can raise the same change message as typing does. While this flag is set event()
    // drops those messages, so that ShowAll does not re-enter the handlers and convert its own
    // rounded output again.
    m_bShowing = true;
    const int pixelUnit = m_nPixelUnit == kPixelPercent ? kUnitReal : kUnitInteger;
    // The unit is set before the value because percentages need fractions: 333 of 640 pixels is
    // 52.03.
    m_pPixelWidth->SetUnit(pixelUnit);
    m_pPixelHeight->SetUnit(pixelUnit);
    m_pPixelWidth->SetValue(m_dShownWidth);
    m_pPixelHeight->SetValue(m_dShownHeight);
    m_pPrintWidth->SetValue(m_dShownPrintWidth);
    m_pPrintHeight->SetValue(m_dShownPrintHeight);
    m_pResolution->SetValue(m_dShownResolution);
    m_bShowing = false;
}

void CImageSizeDlg::DoDataExchange(CDataExchange* pDX)
{
    // Saving reads the shown numbers back but does not derive pixels from them; the pixel size
    // checked below is the one the change handlers last computed.
    const int pixelUnit = m_nPixelUnit == kPixelPercent ? kUnitReal : kUnitInteger;
    m_pPixelWidth->DDX_Double(pDX, IDC_PIXEL_WIDTH, m_dShownWidth, pixelUnit);
    m_pPixelWidth->DDV_Range(pDX, m_dShownWidth, 0, kMaxShown);
    m_pPixelHeight->DDX_Double(pDX, IDC_PIXEL_HEIGHT, m_dShownHeight, pixelUnit);
    m_pPixelHeight->DDV_Range(pDX, m_dShownHeight, 0, kMaxShown);
    m_pPrintWidth->DDX_Double(pDX, IDC_PRINT_WIDTH, m_dShownPrintWidth, kUnitReal);
    m_pPrintWidth->DDV_Range(pDX, m_dShownPrintWidth, 0, kMaxShown);
    m_pPrintHeight->DDX_Double(pDX, IDC_PRINT_HEIGHT, m_dShownPrintHeight, kUnitReal);
    m_pPrintHeight->DDV_Range(pDX, m_dShownPrintHeight, 0, kMaxShown);
    m_pResolution->DDX_Double(pDX, IDC_RESOLUTION, m_dShownResolution, kUnitReal);
    m_pResolution->DDV_Range(pDX, m_dShownResolution, 0, kMaxShown);
    DDX_CBIndex(pDX, IDC_PIXEL_UNIT, m_nPixelUnit);
    DDX_CBIndex(pDX, IDC_PRINT_UNIT, m_nPrintUnit);
    DDX_CBIndex(pDX, IDC_RESOLUTION_UNIT, m_nResolutionUnit);
    DDX_Check(pDX, IDC_ASPECT, m_bAspect);
    DDX_Check(pDX, IDC_RESIZE_LAYERS, m_bResizeLayers);
    if (pDX->m_bSaveAndValidate) {
        // The handlers keep the internal values; a resolution of nothing
        // or a size the kit cannot make is refused here.
        if (m_nResolution < 1) {
            // A shown resolution of 0 passes the range check above, which starts at 0, so the
            // internal value is tested against 1 here. PrepareEditCtrl names the edit the failure
            // belongs to.
            pDX->PrepareEditCtrl(IDC_RESOLUTION);
            DDV_NumberRange(pDX, m_nResolution, kUnitInteger, 1, kMaxShown);
        }
        CheckPixelSize(pDX, IDC_PIXEL_WIDTH, IDC_PIXEL_HEIGHT, m_nWidth, m_nHeight);
    }
}

// False for text that gives no number and for numbers outside 0 to kMaxShown. The handlers then
// return at once, so the last good values and the user's half-typed text both stay.
bool CImageSizeDlg::Read(CEditUnit* edit, double& value) const
{
    return edit->GetValue(value) && value >= 0 && value <= kMaxShown;
}

void CImageSizeDlg::ReadUnits()
{
    // An index of -1, for no selection, falls back to pixels, inches and pixels per inch.
    m_nPixelUnit = m_pPixelUnit->currentIndex() == 1 ? kPixelPercent : kPixels;
    const int print = m_pPrintUnit->currentIndex();
    m_nPrintUnit = print >= 0 && print <= 3 ? print : kInches;
    m_nResolutionUnit = m_pResolutionUnit->currentIndex() == 1 ? 1 : 0;
}

void CImageSizeDlg::OnChangePixelWidth()
{
    double shown = 0;
    if (!Read(m_pPixelWidth, shown))
        return;
    // The resolution is held and the print size follows. With an old size of 640 x 480 and the
    // aspect kept, a width of 320 gives a height of 320 * 480 / 640 = 240; at 96 per inch that
    // prints 3.33 x 2.5 inches.
    m_nWidth = PixelsFromShown(shown, m_nOldWidth);
    if (m_bAspect)
        m_nHeight = MulDiv(m_nWidth, m_nOldHeight, m_nOldWidth);
    if (m_nResolution > 0) {
        m_dPrintWidth = double(m_nWidth) / m_nResolution;
        m_dPrintHeight = double(m_nHeight) / m_nResolution;
    }
    ShowAll();
}

void CImageSizeDlg::OnChangePixelHeight()
{
    double shown = 0;
    if (!Read(m_pPixelHeight, shown))
        return;
    m_nHeight = PixelsFromShown(shown, m_nOldHeight);
    if (m_bAspect)
        m_nWidth = MulDiv(m_nHeight, m_nOldWidth, m_nOldHeight);
    // With no resolution there is nothing to divide by, so the print size stays as it was.
    if (m_nResolution > 0) {
        m_dPrintWidth = double(m_nWidth) / m_nResolution;
        m_dPrintHeight = double(m_nHeight) / m_nResolution;
    }
    ShowAll();
}

void CImageSizeDlg::OnChangePrintWidth()
{
    double shown = 0;
    if (!Read(m_pPrintWidth, shown) || m_nOldWidth <= 0)
        return;
    m_dPrintWidth = InchesFromShown(shown, OldPrintWidth());
    // Two modes: when layers are resized, the resolution is held and pixels follow, so 2 inches at
    // 300 per inch make 600 pixels. Otherwise the pixels are held and the resolution follows, so
    // 600 pixels spread over 4 inches give 150.
    if (m_bResizeLayers) {
        if (m_bAspect)
            m_dPrintHeight = double(m_nOldHeight) * m_dPrintWidth / m_nOldWidth;
        m_nWidth = PixelsFromLength(m_nResolution * m_dPrintWidth);
        m_nHeight = PixelsFromLength(m_nResolution * m_dPrintHeight);
    } else {
        m_dPrintHeight = double(m_nOldHeight) * m_dPrintWidth / m_nOldWidth;
        // A print width of nothing leaves the resolution as it was.
        if (m_dPrintWidth > 0)
            m_nResolution = PixelsFromLength(m_nWidth / m_dPrintWidth);
    }
    ShowAll();
}

void CImageSizeDlg::OnChangePrintHeight()
{
    double shown = 0;
    if (!Read(m_pPrintHeight, shown) || m_nOldHeight <= 0)
        return;
    m_dPrintHeight = InchesFromShown(shown, OldPrintHeight());
    if (m_bResizeLayers) {
        if (m_bAspect)
            m_dPrintWidth = double(m_nOldWidth) * m_dPrintHeight / m_nOldHeight;
        m_nWidth = PixelsFromLength(m_nResolution * m_dPrintWidth);
        m_nHeight = PixelsFromLength(m_nResolution * m_dPrintHeight);
    } else {
        // Both sides scale by the old ratio here, so one resolution serves both and the width is
        // enough to find it. An old 600 x 300 image printed 2 inches high becomes 4 inches wide,
        // at 150 per inch.
        m_dPrintWidth = double(m_nOldWidth) * m_dPrintHeight / m_nOldHeight;
        if (m_dPrintWidth > 0)
            m_nResolution = PixelsFromLength(m_nWidth / m_dPrintWidth);
    }
    ShowAll();
}

void CImageSizeDlg::OnChangeResolution()
{
    double shown = 0;
    if (!Read(m_pResolution, shown))
        return;
    // Stored per inch whatever the combo box shows: 100 pixels per cm become 254.
    m_nResolution = PixelsFromLength(m_nResolutionUnit == 1 ? shown * kCentimeterFactor : shown);
    // When layers are resized the print size is held, so 2 inches at 150 per inch become 300
    // pixels; otherwise 600 pixels at 150 per inch print 4 inches wide.
    if (m_bResizeLayers) {
        m_nWidth = PixelsFromLength(m_nResolution * m_dPrintWidth);
        m_nHeight = PixelsFromLength(m_nResolution * m_dPrintHeight);
    } else if (m_nResolution > 0) {
        m_dPrintWidth = double(m_nWidth) / m_nResolution;
        m_dPrintHeight = double(m_nHeight) / m_nResolution;
    }
    ShowAll();
}

void CImageSizeDlg::OnUnitChanged()
{
    // Only the display changes: 2 inches reappear as 5.08 after a switch to centimeters, with the
    // internal values untouched.
    ReadUnits();
    ShowAll();
}

void CImageSizeDlg::OnAspect()
{
    m_bAspect = m_pAspect->isChecked() ? 1 : 0;
    if (!m_bAspect)
        return;
    // Sides edited separately may have lost the old ratio, so ticking the box discards all size
    // and resolution edits and starts again from the old values.
    m_nWidth = m_nOldWidth;
    m_nHeight = m_nOldHeight;
    m_nResolution = m_nOldResolution;
    m_dPrintWidth = OldPrintWidth();
    m_dPrintHeight = OldPrintHeight();
    ShowAll();
}

void CImageSizeDlg::OnResizeLayers()
{
    m_bResizeLayers = m_pResize->isChecked() ? 1 : 0;
    if (!m_bResizeLayers) {
        // setChecked does not emit clicked, so OnAspect is called directly. Its reset also brings
        // the pixel size back to the old one, which must not change in this mode.
        m_pAspect->setChecked(true);
        OnAspect();
    }
    EnableResizeControls();
}

void CImageSizeDlg::EnableResizeControls()
{
    const bool on = m_pResize->isChecked();
    // The print size and resolution controls are not in the list, as they stay usable in both
    // modes. The aspect box is, so that it cannot be cleared while layers are not resized.
    for (int id : {int(IDC_PIXEL_WIDTH), int(IDC_PIXEL_HEIGHT), int(IDC_PIXEL_UNIT), int(IDC_PIXEL_WIDTH_LABEL),
                   int(IDC_PIXEL_HEIGHT_LABEL), int(IDC_PIXEL_UNIT_LABEL), int(IDC_ASPECT), int(IDC_ASPECT_LABEL),
                   int(IDC_METHOD_LABEL), int(IDC_METHOD_NAME), int(IDC_RESAMPLE), int(IDC_METHOD_FRAME)})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(on);
}

void CImageSizeDlg::OnMethod(int position)
{
    m_nMethod = position < 0 ? 0 : position > 2 ? 2 : position;
    m_pMethodName->setText(QString::fromUtf8(MethodName(m_nMethod)));
}

bool CImageSizeDlg::event(QEvent* e)
{
    if (e->type() == LumarboMessageEvent::EventType()) {
        auto* m = static_cast<LumarboMessageEvent*>(e);
        // The high word of wParam carries the notification code and the low word the control id.
        if (m->message() == WM_COMMAND && HIWORD(m->wParam()) == EUN_VALUECHANGE) {
            if (!m_bShowing) {
                switch (LOWORD(m->wParam())) {
                case IDC_PIXEL_WIDTH: OnChangePixelWidth(); break;
                case IDC_PIXEL_HEIGHT: OnChangePixelHeight(); break;
                case IDC_PRINT_WIDTH: OnChangePrintWidth(); break;
                case IDC_PRINT_HEIGHT: OnChangePrintHeight(); break;
                case IDC_RESOLUTION: OnChangeResolution(); break;
                default: break;
                }
            }
            // Value changes count as handled even when m_bShowing suppressed them or the id is
            // unknown; other messages go on to the base class.
            m->SetResult(0);
            return true;
        }
    }
    return CDialog::event(e);
}
