/*
 * Asks for a new canvas size and an anchor. The new size is held in pixels in m_nNewWidth and
 * m_nNewHeight, while the m_dShown values are the same size in the unit of m_nUnit. An edit
 * reaches event(), which has the pixels worked out again; a change of unit goes the other way and
 * rewrites the fields from the pixels. DoDataExchange converts once more when the dialog is saved,
 * and OnOK fetches the anchor from the picker.
 */
#include "commands/CanvasSizeDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

#include "Libraries/General/Units.h"
#include "commands/ImageDialogSupport.h"
#include "platform/framework/MessageBox.h"
#include "platform/ui/WindowMessage.h"
#include "shell/CanvasSizeCtrl.h"
#include "controls/EditUnit.h"
#include "controls/KSpinButton.h"
#include "controls/NumberExchange.h"

using namespace ImageDialogs;

namespace {

// Indexed by the unit number, which is also the row in the unit list, so this order and the list
// in the constructor must agree.
const char* const kUnitNames[] = {"Pixels", "Inches", "Centimeters", "Points", "Percent"};

// Gives 0 for pixels and percent, which are not lengths. PixelsFromShown divides by the result, so
// those two units must be dealt with before the call.
double LengthFactor(int unit)
{
    switch (unit) {
    case CCanvasSizeDlg::kInches: return kInchFactor;
    case CCanvasSizeDlg::kCentimeters: return kCentimeterFactor;
    case CCanvasSizeDlg::kPoints: return kPointFactor;
    default: return 0;
    }
}

}  // namespace

CCanvasSizeDlg::CCanvasSizeDlg(int width, int height, int resolution, QWidget* pParent)
    : CHintEnableDialog(IDD, pParent),
      m_nWidth(width),
      m_nHeight(height),
      m_nResolution(resolution),
      m_nNewWidth(width),
      m_nNewHeight(height)
{
    setWindowTitle(QStringLiteral("Canvas Size"));
    auto* top = new QHBoxLayout(this);
    auto* fields = new QVBoxLayout;
    auto* current = new FieldGroup("Current size", this);
    auto* currentGrid = new QGridLayout(current);
    m_pCurrentWidth = AddLabel(this, IDC_CURRENT_WIDTH, "");
    m_pCurrentHeight = AddLabel(this, IDC_CURRENT_HEIGHT, "");
    currentGrid->addWidget(AddLabel(this, 0, "Width:"), 0, 0);
    currentGrid->addWidget(m_pCurrentWidth, 0, 1);
    currentGrid->addWidget(AddLabel(this, 0, "Height:"), 1, 0);
    currentGrid->addWidget(m_pCurrentHeight, 1, 1);
    fields->addWidget(current);

    auto* newBox = new FieldGroup("New size", this);
    auto* grid = new QGridLayout(newBox);
    m_pNewWidth = AddUnitEdit(this, IDC_NEW_WIDTH);
    m_pNewHeight = AddUnitEdit(this, IDC_NEW_HEIGHT);
    m_pUnit = AddCombo(this, IDC_UNIT, {"Pixels", "Inches", "Centimeters", "Points", "Percent"});
    AddRow(grid, 0, AddLabel(this, 0, "&Width:"), m_pNewWidth, m_pUnit);
    AddRow(grid, 1, AddLabel(this, 0, "&Height:"), m_pNewHeight);
    fields->addWidget(newBox);

    auto* anchorRow = new QHBoxLayout;
    anchorRow->addWidget(AddLabel(this, 0, "Anchor:"), 0, Qt::AlignTop);
    // The picker takes the placeholder's place when the dialog starts.
    m_pPlaceholder = new QWidget(this);
    m_pPlaceholder->setFixedSize(100, 100);
    anchorRow->addWidget(m_pPlaceholder);
    anchorRow->addStretch(1);
    fields->addLayout(anchorRow);

    top->addLayout(fields);
    top->addLayout(AddButtonColumn(this, kHelpContext));
    // Qt sends activated only when the user picks a row, so setting the index from code does not
    // run OnUnitChanged.
    connect(m_pUnit, &QComboBox::activated, this, [this] { OnUnitChanged(); });
}

CCanvasSizeDlg::~CCanvasSizeDlg() = default;

BOOL CCanvasSizeDlg::OnInitDialog()
{
    m_pAnchor = new CCanvasSizeCtrl(m_pDoc);
    // Placed over the placeholder in the layout; the id moves to the picker.
    m_pAnchor->Create(0, QRect(QPoint(0, 0), m_pPlaceholder->size()), this, IDC_ANCHOR);
    // The placeholder sits in a nested layout, hence the recursive search. replaceWidget hands
    // back the old layout item, which the caller owns and must delete; deleting null is harmless
    // if nothing was replaced.
    if (QLayout* l = layout())
        delete l->replaceWidget(m_pPlaceholder, m_pAnchor, Qt::FindChildrenRecursively);
    m_pPlaceholder->hide();
    RegisterControl(m_pAnchor, IDC_ANCHOR);
    m_pAnchor->setFixedSize(100, 100);
    m_pAnchor->show();
    m_dShownWidth = m_nNewWidth;
    m_dShownHeight = m_nNewHeight;
    ShowCurrentSize();
    return CHintEnableDialog::OnInitDialog();
}

int CCanvasSizeDlg::PixelsFromShown(double shown, int current) const
{
    if (m_nUnit == kPixels)
        return TruncToInt(shown);
    // Percent refers to the current size, not to the last one typed: 150 with a current width of
    // 200 gives 150 * 200 * 0.01 = 300 pixels.
    if (m_nUnit == kPercent)
        return PixelsFromLength(shown * current * 0.01);
    return PixelsFromLength(m_nResolution * shown / LengthFactor(m_nUnit));
}

// The inverse of PixelsFromShown. A current size or a resolution of 0 gives 0 instead of a
// division by zero.
double CCanvasSizeDlg::ShownFromPixels(int pixels, int current) const
{
    if (m_nUnit == kPixels)
        return pixels;
    if (m_nUnit == kPercent)
        return current > 0 ? double(pixels) / current * 100 : 0;
    return m_nResolution > 0 ? double(pixels) * LengthFactor(m_nUnit) / m_nResolution : 0;
}

void CCanvasSizeDlg::ShowCurrentSize()
{
    // The current size would always be 100 percent of itself, so when percent is chosen the text
    // keeps the unit it had before.
    if (m_nUnit != kPercent)
        m_nTextUnit = m_nUnit;
    auto text = [this](int pixels) {
        double value = pixels;
        if (m_nTextUnit != kPixels)
            value = m_nResolution > 0 ? pixels * LengthFactor(m_nTextUnit) / m_nResolution : 0;
        return QStringLiteral("%1 %2").arg(TruncToInt(value)).arg(QString::fromUtf8(kUnitNames[m_nTextUnit]));
    };
    m_pCurrentWidth->setText(text(m_nWidth));
    m_pCurrentHeight->setText(text(m_nHeight));
}

void CCanvasSizeDlg::ShowNewSize()
{
    // The numbers come from the stored pixels, not from the text in the old unit, so switching
    // units back and forth does not add up rounding errors here.
    m_dShownWidth = ShownFromPixels(m_nNewWidth, m_nWidth);
    m_dShownHeight = ShownFromPixels(m_nNewHeight, m_nHeight);
    const int unit = m_nUnit == kPixels || m_nUnit == kPercent ? kUnitInteger : kUnitReal;
    m_pNewWidth->SetUnit(unit);
    m_pNewHeight->SetUnit(unit);
    m_pNewWidth->SetValue(m_dShownWidth);
    m_pNewHeight->SetValue(m_dShownHeight);
}

void CCanvasSizeDlg::DoDataExchange(CDataExchange* pDX)
{
    const int unit = m_nUnit == kPixels || m_nUnit == kPercent ? kUnitInteger : kUnitReal;
    m_pNewWidth->DDX_Double(pDX, IDC_NEW_WIDTH, m_dShownWidth, unit);
    // This range applies to the shown number in any unit. 10000 percent of 200 pixels passes it
    // yet means 20000 pixels, so the pixel size gets its own check below.
    m_pNewWidth->DDV_Range(pDX, m_dShownWidth, 0, 10000);
    m_pNewHeight->DDX_Double(pDX, IDC_NEW_HEIGHT, m_dShownHeight, unit);
    m_pNewHeight->DDV_Range(pDX, m_dShownHeight, 0, 10000);
    DDX_CBIndex(pDX, IDC_UNIT, m_nUnit);
    // The conversion has to follow the exchange of both numbers and of the unit, since
    // PixelsFromShown reads m_nUnit.
    if (pDX->m_bSaveAndValidate) {
        m_nNewWidth = PixelsFromShown(m_dShownWidth, m_nWidth);
        m_nNewHeight = PixelsFromShown(m_dShownHeight, m_nHeight);
        CheckPixelSize(pDX, IDC_NEW_WIDTH, IDC_NEW_HEIGHT, m_nNewWidth, m_nNewHeight);
    }
}

void CCanvasSizeDlg::OnOK()
{
    if (m_pAnchor)
        m_nAnchor = m_pAnchor->GetAnchor();
    // The anchor is one of nine positions, 0 to 8; anything else falls back to 0.
    if (m_nAnchor < 0 || m_nAnchor > 8)
        m_nAnchor = 0;
    CHintEnableDialog::OnOK();
}

void CCanvasSizeDlg::OnChangeWidth()
{
    double shown = 0;
    // When the field gives no value, the last pixel width stays.
    if (m_pNewWidth->GetValue(shown))
        m_nNewWidth = PixelsFromShown(shown, m_nWidth);
}

void CCanvasSizeDlg::OnChangeHeight()
{
    double shown = 0;
    if (m_pNewHeight->GetValue(shown))
        m_nNewHeight = PixelsFromShown(shown, m_nHeight);
}

void CCanvasSizeDlg::OnUnitChanged()
{
    const int unit = m_pUnit->currentIndex();
    // An index of -1, when no row is chosen, falls back to pixels. m_nUnit must be set before the
    // two calls below, which both read it.
    m_nUnit = unit >= kPixels && unit <= kPercent ? unit : kPixels;
    ShowNewSize();
    ShowCurrentSize();
}

bool CCanvasSizeDlg::event(QEvent* e)
{
    if (e->type() == LumarboMessageEvent::EventType()) {
        auto* m = static_cast<LumarboMessageEvent*>(e);
        // The high word of wParam carries the notification code and the low word the control's id.
        // A value change ends here with result 0 even if the id is neither field; all other
        // messages go to the base class.
        if (m->message() == WM_COMMAND && HIWORD(m->wParam()) == EUN_VALUECHANGE) {
            if (LOWORD(m->wParam()) == IDC_NEW_WIDTH)
                OnChangeWidth();
            else if (LOWORD(m->wParam()) == IDC_NEW_HEIGHT)
                OnChangeHeight();
            m->SetResult(0);
            return true;
        }
    }
    return CHintEnableDialog::event(e);
}
