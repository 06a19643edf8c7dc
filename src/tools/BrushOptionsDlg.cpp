/*
 * Lets the user edit a brush tip's settings: five values with a live preview for a round tip,
 * spacing alone for a bitmap tip. In the round dialog the table kRows ties each value to its edit,
 * slider, ranges and member, so the handlers loop over rows instead of naming controls. A slider
 * move goes to the member, the preview tip and then the edits; typing goes from the edits to the
 * members, one slider and the preview tip. The flag m_bShowing stops the first path from setting
 * off the second. SetFromTip belongs before the dialog is shown, as OnInitDialog builds its
 * controls from the members.
 */
#include "tools/BrushOptionsDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "Libraries/General/Units.h"
#include "platform/framework/MessageBox.h"
#include "platform/gdi/ImageDC.h"
#include "platform/gdi/KitPaint.h"
#include "raster/BrushTip.h"
#include "raster/LockedLTB.h"
#include "controls/EditUnit.h"
#include "controls/KSpinButton.h"
#include "controls/SliderCtrlEx.h"
#include "tools/BrushGallery.h"

namespace {

// A function-local static is constructed on first use, so it is ready even for a caller running
// during static initialisation.
BrushDialogRunner& Runner()
{
    static BrushDialogRunner runner;
    return runner;
}

// Registering the buttons under their ids connects them to the dialog's command handling. OK is
// the default button, so Enter presses it.
QPushButton* AddButtons(TUIDialog* dialog, QBoxLayout* layout)
{
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    auto* help = new QPushButton(QStringLiteral("Help"), dialog);
    ok->setDefault(true);
    layout->addWidget(ok);
    layout->addWidget(cancel);
    layout->addWidget(help);
    dialog->RegisterControl(ok, IDOK);
    dialog->RegisterControl(cancel, IDCANCEL);
    dialog->RegisterControl(help, TUIDialog::kHelpButtonId);
    return ok;
}

// An edit and its spin button; the spin is created right after the edit
// so that the edit adopts it as its buddy.
CEditUnit* AddEdit(TUIDialog* dialog, QGridLayout* grid, int row, int column, int nID)
{
    auto* edit = new CEditUnit(dialog);
    edit->setMaximumWidth(48);
    auto* spin = new CKSpinButton(dialog);
    dialog->RegisterControl(edit, nID);
    auto* box = new QHBoxLayout;
    box->setSpacing(0);
    box->addWidget(edit);
    box->addWidget(spin);
    grid->addLayout(box, row, column);
    return edit;
}

}  // namespace

// Returns the previous runner so the caller can put it back afterwards. Setting an empty one
// brings back the normal DoModal.
BrushDialogRunner SetBrushDialogRunner(BrushDialogRunner runner)
{
    BrushDialogRunner previous = std::move(Runner());
    Runner() = std::move(runner);
    return previous;
}

INT_PTR RunBrushDialog(CDialog& dialog)
{
    if (Runner())
        return Runner()(dialog);
    return dialog.DoModal();
}

// ---- preview pane

CBrushPreviewPane::CBrushPreviewPane(QWidget* parent) : QWidget(parent)
{
    // Tells Qt not to erase the background first. This holds because Render fills an image as
    // large as the pane.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The pane keeps just the pointer, so the tip must outlive its use here. Later changes to the tip
// need a call to update() to show.
void CBrushPreviewPane::SetTip(WinRXBrushTip* tip)
{
    m_pTip = tip;
    update();
}

// The image is at least 1 by 1, because a QImage without area is null and cannot be drawn on.
// Without a tip or its picture the pane is plain white.
QImage CBrushPreviewPane::Render() const
{
    // Drawn off screen first, so the pane never flickers white.
    QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
    image.fill(Qt::white);
    if (!m_pTip)
        return image;
    std::unique_ptr<LockedLTB> picture = MakeTipPicture(m_pTip);
    if (!picture)
        return image;
    const int w = picture->GetWidth(), h = picture->GetHeight();
    // A picture larger than the pane gets a negative offset and is cropped equally on both sides:
    // 120 wide in a pane of 100 starts at -10.
    const int x = (image.width() - w) / 2, y = (image.height() - h) / 2;
    CImageDC dc(&image);
    const RECT dst{x, y, x + w, y + h};
    GdiPaintKitBitmap(&dc, picture->kitBitmap, nullptr, &dst);
    return image;
}

void CBrushPreviewPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, Render());
}

// ---- round tip options

struct CBrushOptionsDlg::Row {
    const char* label;
    int edit;
    int slider;
    int sliderMin, sliderMax;
    int editMin, editMax;
    // A pointer to member, so one loop can read and write whichever field a row stands for.
    int CBrushOptionsDlg::*value;
};

namespace {

// A size of 0 would make a tip with no pixels: the size edit starts at 1,
// as its slider does.
const CBrushOptionsDlg::Row kRows[] = {
    {"Size:", CBrushOptionsDlg::IDC_SIZE, CBrushOptionsDlg::IDC_SIZE_SLIDER, 1, CBrushOptionsDlg::kMaxSize, 1,
     CBrushOptionsDlg::kMaxSize, &CBrushOptionsDlg::m_nSize},
    {"Hardness:", CBrushOptionsDlg::IDC_HARDNESS, CBrushOptionsDlg::IDC_HARDNESS_SLIDER, 0, 100, 0, 100,
     &CBrushOptionsDlg::m_nHardness},
    {"Spacing:", CBrushOptionsDlg::IDC_SPACING, CBrushOptionsDlg::IDC_SPACING_SLIDER, 1, 100, 1, 100,
     &CBrushOptionsDlg::m_nSpacing},
    {"Angle:", CBrushOptionsDlg::IDC_ANGLE, CBrushOptionsDlg::IDC_ANGLE_SLIDER, 0, 360, 0, 360,
     &CBrushOptionsDlg::m_nAngle},
    {"Roundness:", CBrushOptionsDlg::IDC_ROUNDNESS, CBrushOptionsDlg::IDC_ROUNDNESS_SLIDER, 0, 100, 0, 100,
     &CBrushOptionsDlg::m_nRoundness},
};

}  // namespace

CBrushOptionsDlg::CBrushOptionsDlg(QWidget* pParent) : TUIDialog(IDD, 0, pParent, kHelpContext, FALSE)
{
    setWindowTitle(QStringLiteral("Brush Options"));
    auto* layout = new QHBoxLayout(this);
    auto* grid = new QGridLayout;
    m_pGrid = grid;
    int line = 0;
    for (const Row& row : kRows) {
        grid->addWidget(new QLabel(QString::fromUtf8(row.label), this), line, 0);
        AddEdit(this, grid, line, 1, row.edit);
        // The sliders come in OnInitDialog; this keeps their place.
        auto* place = new QWidget(this);
        place->setMinimumSize(120, 19);
        TUISetDlgCtrlID(place, row.slider);
        grid->addWidget(place, line + 1, 0, 1, 2);
        line += 2;
    }
    layout->addLayout(grid);
    auto* right = new QVBoxLayout;
    m_pRight = right;
    auto* previewPlace = new QWidget(this);
    // Leaves 3 pixels on each side of a tip of the largest size.
    previewPlace->setFixedSize(kMaxSize + 6, kMaxSize + 6);
    TUISetDlgCtrlID(previewPlace, IDC_PREVIEW);
    right->addWidget(previewPlace);
    auto* buttons = new QHBoxLayout;
    AddButtons(this, buttons);
    right->addStretch();
    right->addLayout(buttons);
    layout->addLayout(right);
    // The high word is a signed 16-bit position, hence the cast through short before widening. The
    // LPARAM carries the slider's pointer, which OnHScroll uses to find the row.
    GetMessageMap().MapMessage(WM_HSCROLL, [this](WPARAM w, LPARAM l) {
        OnHScroll(LOWORD(w), int(short(HIWORD(w))), reinterpret_cast<CSliderCtrlEx*>(l));
        return LRESULT(0);
    });
    // The id is copied into the handler, so each edit reports its own.
    for (const Row& row : kRows)
        MapControlNotify(UINT(row.edit), EN_CHANGE, [this, id = row.edit] { OnEditChange(id); });
}

CBrushOptionsDlg::~CBrushOptionsDlg() = default;

// Values are brought into the edits' ranges, so the dialog never opens with a number its own range
// check would reject. A null tip leaves the members as they are.
void CBrushOptionsDlg::SetFromTip(const WinRXRoundBrushTip* tip)
{
    if (!tip)
        return;
    m_nSize = std::clamp(tip->GetSize(), 1, kMaxSize);
    m_nHardness = std::clamp(tip->GetHardness(), 0, 100);
    m_nSpacing = std::clamp(int(tip->spacing), 1, 100);
    m_nAngle = std::clamp(tip->GetAngle(), 0, 360);
    m_nRoundness = std::clamp(tip->GetRoundness(), 0, 100);
}

CEditUnit* CBrushOptionsDlg::GetEdit(int nID) const
{
    return dynamic_cast<CEditUnit*>(GetDlgItem(nID));
}

// The cast passes over the placeholder widgets, which carry the same ids until OnInitDialog
// replaces them.
CSliderCtrlEx* CBrushOptionsDlg::GetSlider(int nSliderID) const
{
    for (QObject* child : children())
        if (auto* slider = dynamic_cast<CSliderCtrlEx*>(child))
            if (TUIGetDlgCtrlID(slider) == nSliderID)
                return slider;
    return nullptr;
}

const CBrushOptionsDlg::Row* CBrushOptionsDlg::RowOfEdit(int editId) const
{
    for (const Row& row : kRows)
        if (row.edit == editId)
            return &row;
    return nullptr;
}

const CBrushOptionsDlg::Row* CBrushOptionsDlg::RowOfSlider(const CSliderCtrlEx* slider) const
{
    // Without this test a null pointer would match a row whose slider does not exist yet, since
    // GetSlider returns null for it.
    if (!slider)
        return nullptr;
    for (const Row& row : kRows)
        if (GetSlider(row.slider) == slider)
            return &row;
    return nullptr;
}

BOOL CBrushOptionsDlg::OnInitDialog()
{
    // The preview works on a tip of its own, so cancelling leaves the tip being edited untouched.
    // The constructor takes three of the values; ApplyToPreviewTip adds angle and roundness.
    m_pPreviewTip = std::make_unique<WinRXRoundBrushTip>(m_nSize, m_nHardness, m_nSpacing);
    ApplyToPreviewTip();
    for (const Row& row : kRows) {
        // Looked up before the slider is given the same id, while the id still leads to the
        // placeholder.
        QWidget* place = GetDlgItem(row.slider);
        auto* slider = new CSliderCtrlEx(this);
        slider->setOrientation(Qt::Horizontal);
        slider->SetRange(row.sliderMin, row.sliderMax);
        slider->SetPosAndRedraw(std::clamp(this->*(row.value), row.sliderMin, row.sliderMax));
        if (place) {
            // The slider takes the place's id and its room in the layout; the
            // layout hands back the place's item for us to free.
            TUISetDlgCtrlID(place, 0);
            delete m_pGrid->replaceWidget(place, slider);
            place->hide();
        }
        TUISetDlgCtrlID(slider, row.slider);
    }
    if (QWidget* place = GetDlgItem(IDC_PREVIEW)) {
        m_pPreview = new CBrushPreviewPane(this);
        m_pPreview->setFixedSize(place->size());
        delete m_pRight->replaceWidget(place, m_pPreview);
        TUISetDlgCtrlID(place, 0);
        place->hide();
        TUISetDlgCtrlID(m_pPreview, IDC_PREVIEW);
        m_pPreview->SetTip(m_pPreviewTip.get());
    }
    // Filling the edits sends change notices. They are ignored until the base initialisation is
    // done, as some edits may still be empty. The base call comes last so that it finds the
    // finished controls.
    m_bShowing = true;
    const BOOL result = TUIDialog::OnInitDialog();
    m_bShowing = false;
    return result;
}

void CBrushOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
    TUIDialog::DoDataExchange(pDX);
    for (const Row& row : kRows) {
        CEditUnit* edit = GetEdit(row.edit);
        if (!edit)
            continue;
        // A reference to the member itself, so the exchange writes straight into the dialog. The
        // range check directly follows its own exchange, which lets a failure be tied to that
        // edit.
        int& value = this->*(row.value);
        edit->DDX_Int(pDX, row.edit, value, kUnitInteger);
        edit->DDV_Range(pDX, value, row.editMin, row.editMax);
    }
}

void CBrushOptionsDlg::ApplyToPreviewTip()
{
    // There is no preview tip before OnInitDialog.
    if (!m_pPreviewTip)
        return;
    m_pPreviewTip->SetSize(m_nSize);
    m_pPreviewTip->SetHardness(m_nHardness);
    m_pPreviewTip->spacing = m_nSpacing;
    m_pPreviewTip->SetAngle(m_nAngle);
    m_pPreviewTip->SetRoundness(m_nRoundness);
}

void CBrushOptionsDlg::ShowValuesInEdits()
{
    // SetValue can raise EN_CHANGE, and OnEditChange would then read a mixture of new and old
    // edits back into the members.
    m_bShowing = true;
    for (const Row& row : kRows)
        if (CEditUnit* edit = GetEdit(row.edit))
            edit->SetValue(this->*(row.value));
    m_bShowing = false;
}

void CBrushOptionsDlg::OnHScroll(UINT, int, CSliderCtrlEx* pSlider)
{
    const Row* row = RowOfSlider(pSlider);
    if (!row)
        return;
    // The position is asked of the slider, as the scroll message's own arguments are not used.
    // ShowValuesInEdits then rewrites all the edits, so half-typed text in another row gives way
    // to that row's last accepted value.
    this->*(row->value) = std::clamp(pSlider->GetPos(), row->editMin, row->editMax);
    ApplyToPreviewTip();
    ShowValuesInEdits();
    if (m_pPreview)
        m_pPreview->update();
}

void CBrushOptionsDlg::OnEditChange(int nID)
{
    if (m_bShowing || !IsInitialized())
        return;
    // Collected aside first: with Size at 30 but Angle empty, the function returns without having
    // changed m_nSize or anything else.
    int values[std::size(kRows)];
    for (size_t i = 0; i < std::size(kRows); ++i) {
        CEditUnit* edit = GetEdit(kRows[i].edit);
        double value = 0;
        // Half-typed text waits for the rest; nothing changes until every
        // edit holds a number in its range.
        if (!edit || !edit->GetValue(value))
            return;
        values[i] = int(value);
    }
    for (size_t i = 0; i < std::size(kRows); ++i)
        this->*(kRows[i].value) = values[i];
    // The slider follows the edit here, the reverse of OnHScroll.
    if (const Row* row = RowOfEdit(nID))
        if (CSliderCtrlEx* slider = GetSlider(row->slider))
            slider->SetPosAndRedraw(std::clamp(this->*(row->value), row->sliderMin, row->sliderMax));
    ApplyToPreviewTip();
    // The preview does not show the spacing.
    if (m_pPreview && nID != IDC_SPACING)
        m_pPreview->update();
}

// ---- bitmap tip options

CBitmapBrushOptionsDlg::CBitmapBrushOptionsDlg(QWidget* pParent)
    : TUIDialog(IDD, 0, pParent, CBrushOptionsDlg::kHelpContext, FALSE)
{
    setWindowTitle(QStringLiteral("Brush Options"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Spacing:"), this), 0, 0);
    // Created in the constructor and kept, because DoDataExchange uses it without a null test.
    m_pEdit = AddEdit(this, grid, 0, 1, IDC_SPACING);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    AddButtons(this, buttons);
    layout->addLayout(buttons);
}

void CBitmapBrushOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
    TUIDialog::DoDataExchange(pDX);
    m_pEdit->DDX_Int(pDX, IDC_SPACING, m_nSpacing, kUnitInteger);
    // The same range as the round tip's spacing. The lower limit of 1 rules out a spacing of zero.
    m_pEdit->DDV_Range(pDX, m_nSpacing, 1, 100);
}
