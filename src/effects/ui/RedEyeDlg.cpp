/*
 * Joins the red-eye effect's eye masks to three buttons, two sliders and a status tip. The effect
 * holds the masks and the adding mode; the dialog keeps no copy and reads them back when it
 * refreshes. Button and slider handlers change the effect and then request a preview or a redraw,
 * while changes made by the effect come in through the callback to OnMasksChanged, which brings
 * the controls into line with the selected mask. The constructor builds the controls; OnInitDialog
 * sets the starting values and creates the tip.
 */
#include "effects/ui/RedEyeDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include "effects/core/ImageRedEyeFilter.h"
#include "effects/ui/CommonFilterDialog.h"
#include "platform/resources/ResourceStringTable.h"
#include "controls/SliderCtrlEx.h"
#include "controls/StatusTip.h"

// Entries must stay in ascending order, because OnMasksChanged takes the first one that reaches a
// mask's factor. The steps grow from 5 at the low end to 1000 at the top, so one slider covers 20
// to 3000; position 14 gives 100.
const int CRedEyeDlg::kTolerance[kToleranceSteps] = {
    20,  25,  30,  35,  40,  45,  50,  55,  60,  65,  70,  75,  80,  90,  100, 105, 110, 115, 120,
    125, 130, 135, 140, 145, 150, 160, 170, 180, 190, 200, 205, 210, 215, 220, 225, 230, 235, 240,
    245, 250, 260, 270, 280, 290, 300, 310, 320, 330, 340, 350, 360, 370, 380, 390, 400, 420, 440,
    460, 480, 500, 550, 600, 650, 700, 750, 800, 850, 900, 950, 1000, 1100, 1200, 1500, 2000, 3000};

namespace {

constexpr int kToleranceSlider = 1288;
constexpr int kBlurSlider = 1289;
constexpr int kStartTolerance = 14;

enum ButtonPicture { kAddPicture, kDeletePicture, kOutlinePicture };

// The flat buttons' 19 x 19 pictures: an eye with a plus, a cross, an
// outlined eye.
QIcon ButtonIcon(ButtonPicture picture)
{
    QPixmap pixmap(19, 19);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (picture) {
    case kAddPicture:
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(200, 40, 40));
        p.drawEllipse(QRectF(1.5, 4.5, 11, 9));
        p.setPen(QPen(QColor(0, 110, 0), 2));
        p.drawLine(QPointF(15, 11), QPointF(15, 18));
        p.drawLine(QPointF(11.5, 14.5), QPointF(18.5, 14.5));
        break;
    case kDeletePicture:
        p.setPen(QPen(QColor(170, 0, 0), 2));
        p.drawLine(QPointF(4, 4), QPointF(15, 15));
        p.drawLine(QPointF(15, 4), QPointF(4, 15));
        break;
    case kOutlinePicture:
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(1.5, 3.5, 16, 12));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(90, 90, 90));
        p.drawEllipse(QRectF(6.5, 6.5, 6, 6));
        break;
    }
    return QIcon(pixmap);
}

}  // namespace

CRedEyeDlg::CRedEyeDlg() : CFilterDialog(3116, std::make_unique<CImageRedEyeFilter>())
{
    auto* buttons = new QHBoxLayout;
    const struct {
        int id;
        ButtonPicture picture;
    } flat[] = {{489, kAddPicture}, {490, kDeletePicture}, {491, kOutlinePicture}};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setIcon(ButtonIcon(flat[i].picture));
        button->setIconSize(QSize(19, 19));
        button->setToolTip(QString::fromStdString(LoadResourceString(unsigned(flat[i].id))));
        RegisterControl(button, flat[i].id);
        buttons->addWidget(button);
        m_pButtons[i] = button;
    }
    buttons->addStretch();
    Grid()->addLayout(buttons, 0, 0, 1, 4);
    // Checked before toggled is connected, so setting the initial state does not run OnOutlines.
    m_pButtons[2]->setCheckable(true);
    m_pButtons[2]->setChecked(true);
    connect(m_pButtons[0], &QToolButton::clicked, this, [this] { OnAdd(); });
    connect(m_pButtons[1], &QToolButton::clicked, this, [this] { OnDelete(); });
    connect(m_pButtons[2], &QToolButton::toggled, this, [this](bool on) { OnOutlines(on); });

    const struct {
        const char* label;
        const char* low;
        const char* high;
        int id, max, start;
    } rows[] = {{"Redness Tolerance", "Loose", "Strict", kToleranceSlider, kToleranceSteps - 1, kStartTolerance},
                {"Blur Amount", "Hard", "Soft", kBlurSlider, 7, 0}};
    for (const auto& r : rows) {
        SliderRow& row = AddSliderRow(QString::fromUtf8(r.label), {r.id, 0, 0, r.max, 0, r.max}, r.start);
        // AddSliderRow has just added the grid's last row, so its index is the row count less one.
        const int line = Grid()->rowCount() - 1;
        // The trackbar sits between its two end labels.
        Grid()->removeWidget(row.slider);
        Grid()->addWidget(new QLabel(QString::fromUtf8(r.low), this), line, 1);
        Grid()->addWidget(row.slider, line, 2);
        Grid()->addWidget(new QLabel(QString::fromUtf8(r.high), this), line, 3);
    }
    // Set last, since OnMasksChanged uses the buttons and sliders built above.
    Effect()->SetMaskNotify([this](int wParam) { OnMasksChanged(wParam); });
}

CRedEyeDlg::~CRedEyeDlg()
{
    // The callback captures this dialog, so it is cleared before the dialog's own members are
    // destroyed; the effect was handed to the base class, whose destructor runs later.
    if (CImageRedEyeFilter* effect = Effect())
        effect->SetMaskNotify(nullptr);
}

CImageRedEyeFilter* CRedEyeDlg::Effect() const { return static_cast<CImageRedEyeFilter*>(GetFilter()); }

QToolButton* CRedEyeDlg::GetButton(int id) const
{
    // The ids are consecutive, so 490 gives index 1, the delete button; an id outside 489 to 491
    // gives null.
    return id >= 489 && id <= 491 ? m_pButtons[id - 489] : nullptr;
}

BOOL CRedEyeDlg::OnInitDialog()
{
    CFilterDialog::OnInitDialog();
    m_pButtons[1]->setEnabled(false);
    GetSlider(kToleranceSlider)->SetRange(0, kToleranceSteps - 1);
    GetSlider(kToleranceSlider)->SetPosAndRedraw(kStartTolerance);
    GetSlider(kBlurSlider)->SetRange(0, 7);
    GetSlider(kBlurSlider)->SetPosAndRedraw(0);
    // The effect's defaults must match the slider's start: position 14 is a factor of 100.
    Effect()->SetDefaults(kTolerance[kStartTolerance], 0.5);
    Effect()->SetDefaultBlur(0);
    m_pTip = std::make_unique<CStatusTip>();
    m_pTip->Create(this);
    return TRUE;
}

void CRedEyeDlg::OnAdd()
{
    Effect()->SetAdding(true);
    RefreshStatusTip();
    RefreshDeleteButton();
}

void CRedEyeDlg::OnDelete()
{
    CImageRedEyeFilter* effect = Effect();
    // While adding, the button only cancels the adding mode and no mask is deleted. Otherwise the
    // selected mask goes, if there is one.
    if (effect->IsAdding()) {
        effect->SetAdding(false);
    } else if (EyeMask* mask = effect->GetSelectedMask()) {
        effect->DeleteMask(mask);
        RequestPreview();
    }
    OnMasksChanged(0);
}

void CRedEyeDlg::OnOutlines(bool shown)
{
    Effect()->SetShowOutlines(shown);
    RedrawPreview();
}

void CRedEyeDlg::OnSliderScroll(SliderRow& row, int code, int)
{
    // Drag positions are skipped, so masks change and previews run only on the other scroll codes.
    if (code == TB_THUMBTRACK)
        return;
    CImageRedEyeFilter* effect = Effect();
    const int position = row.slider->GetPos();
    // Only the members named in fields are filled in: factor and offset for the tolerance slider,
    // blur for the other.
    EyeMask record;
    if (row.sliderId == kToleranceSlider) {
        const double factor = kTolerance[std::clamp(position, 0, kToleranceSteps - 1)];
        effect->SetDefaults(factor, 0.5);
        record.fields = EyeMask::kFactor | EyeMask::kOffset;
        record.factor = factor;
        record.offset = 0.5;
    } else {
        record.fields = EyeMask::kBlur;
        record.blur = position;
    }
    if (effect->SetMaskFields(effect->GetSelectedMask(), record)) {
        RequestPreview();
        RefreshStatusTip();
    }
}

void CRedEyeDlg::OnMasksChanged(int wParam)
{
    if (wParam == 1)
        RequestPreview();
    CImageRedEyeFilter* effect = Effect();
    if (const EyeMask* mask = effect->GetSelectedMask()) {
        GetSlider(kBlurSlider)->SetPosAndRedraw(mask->blur);
        // Finds the first step at or above the mask's factor: 102 gives position 15, which is 105.
        // A factor above 3000 matches none and keeps the last position, 74.
        int position = kToleranceSteps - 1;
        for (int i = 0; i < kToleranceSteps; ++i)
            if (kTolerance[i] >= mask->factor) {
                position = i;
                break;
            }
        GetSlider(kToleranceSlider)->SetPosAndRedraw(position);
    }
    RefreshStatusTip();
    RefreshDeleteButton();
    RedrawPreview();
}

void CRedEyeDlg::RefreshDeleteButton()
{
    const CImageRedEyeFilter* effect = Effect();
    // Adding counts too, because OnDelete then cancels it even when there are no masks yet.
    m_pButtons[1]->setEnabled(effect->IsAdding() || effect->GetMaskCount() > 0);
}

void CRedEyeDlg::RefreshStatusTip()
{
    // The tip does not exist until OnInitDialog has run.
    if (!m_pTip)
        return;
    const CImageRedEyeFilter* effect = Effect();
    const EyeMask* mask = effect->GetSelectedMask();
    if (effect->IsAdding() || !mask || (mask->status != EyeMask::kTooLarge && mask->status != EyeMask::kNotRed)) {
        m_pTip->Show(false);
        return;
    }
    m_pTip->SetWindowText(QString::fromStdString(LoadResourceString(mask->status == EyeMask::kTooLarge ? 194 : 195)));
    // The mask's position is in image coordinates; it is converted to the preview window's and
    // then to the screen's, where the tip is placed.
    CPoint seed(mask->x, mask->y);
    effect->ImageToWindow(seed);
    QPoint at(seed.x, seed.y);
    if (CImagePreviewWnd* preview = GetPreviewWindow())
        at = preview->mapToGlobal(at);
    m_pTip->MoveTo(at.x(), at.y());
    m_pTip->Show(true);
}

void CRedEyeDlg::hideEvent(QHideEvent* event)
{
    // The tip is placed by screen position, so it is hidden along with the pane.
    if (m_pTip)
        m_pTip->Show(false);
    CFilterDialog::hideEvent(event);
}
