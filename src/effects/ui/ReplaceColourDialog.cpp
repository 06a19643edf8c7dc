/*
 * Replaces chosen spans of hue with shifted colours: the sliders set the shifts directly in the
 * effect, and the range bar holds the hue ranges. The bar is the master copy, and SyncRanges
 * copies it to the effect after a change, whether that came from the bar's own message or from a
 * line drawn on the preview. Picking runs from StartPicking through the press, move and release
 * handlers to EndPicking, with the mouse grabbed throughout. The bars are created in OnInitDialog,
 * not in the constructor.
 */
#include "effects/ui/ReplaceColourDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "document/Layer.h"
#include "effects/core/ImageReplaceColourFilter.h"
#include "effects/ui/CommonFilterDialog.h"
#include "platform/ui/WindowMessage.h"
#include "raster/LockedLTB.h"
#include "controls/TUIHSVBarWnd.h"
#include "controls/TUISelectBarWnd.h"

namespace {

constexpr int kBarWidth = 256;
constexpr int kBarHeight = 12;

}  // namespace

CReplaceColourDialog::CReplaceColourDialog() : CFilterDialog(306, std::make_unique<ImageReplaceColourFilter>())
{
    ImageReplaceColourFilter* f = Effect();
    auto* pick = new QHBoxLayout;
    m_pSelect = new QPushButton(QStringLiteral("Select"), this);
    m_pAdd = new QPushButton(QStringLiteral("Add"), this);
    RegisterControl(m_pSelect, 1114);
    RegisterControl(m_pAdd, 1112);
    m_pHint = new QLabel(this);
    RegisterControl(m_pHint, 1130);
    pick->addWidget(m_pSelect);
    pick->addWidget(m_pAdd);
    pick->addWidget(m_pHint, 1);
    Grid()->addLayout(pick, Grid()->rowCount(), 0, 1, 3);
    connect(m_pSelect, &QPushButton::clicked, this, [this] { StartPicking(false); });
    connect(m_pAdd, &QPushButton::clicked, this, [this] { StartPicking(true); });

    AddCheck(1351, QStringLiteral("Show Selected Regions"), false, [f](bool on) { f->m_bShowSelected = on; });
    AddSliderRow(QStringLiteral("Hue"), {1044, 1017, -255, 255, -255, 255, [f](int v) { f->m_nHue = v; }}, 0);
    AddSliderRow(QStringLiteral("Saturation"),
                 {1049, 1021, -255, 255, -255, 255, [f](int v) { f->m_nSaturation = v; }}, 0);
    AddSliderRow(QStringLiteral("Brightness"),
                 {1053, 1353, -255, 255, -255, 255, [f](int v) { f->m_nLightness = v; }}, 0);
}

ImageReplaceColourFilter* CReplaceColourDialog::Effect() const
{
    return static_cast<ImageReplaceColourFilter*>(GetFilter());
}

BOOL CReplaceColourDialog::OnInitDialog()
{
    CFilterDialog::OnInitDialog();
    const int line = Grid()->rowCount();
    Grid()->addWidget(new QLabel(QStringLiteral("Color Range"), this), line, 0);
    auto* bars = new QVBoxLayout;
    bars->setSpacing(1);
    m_pSpectrum = new TUIHSVSelectBarWnd(this);
    m_pSpectrum->setFixedSize(kBarWidth, kBarHeight);
    RegisterControl(m_pSpectrum, 1350);
    m_pRanges = new TUISelectBarWnd(this);
    // The ranges are held in bar pixels: the bar keeps its width.
    m_pRanges->Create(0, CRect(0, 0, kBarWidth, 14), this, 1352);
    m_pRanges->setFixedSize(kBarWidth, 14);
    m_pRanges->SetValueRange(0, 360);
    // The two bars refer to each other, so both must exist before either is linked.
    m_pRanges->SetPartner(m_pSpectrum);
    m_pSpectrum->SetPartner(m_pRanges);
    m_pSpectrum->SetHSV(0, 0, 0);  // unshifted inside the ranges too
    m_pAdjusted = new TUIHSVBarWnd(this);
    m_pAdjusted->setFixedSize(kBarWidth, kBarHeight);
    RegisterControl(m_pAdjusted, 1349);
    m_pAdjusted->SetAdjustment(0, 0, 0);
    bars->addWidget(m_pSpectrum);
    bars->addWidget(m_pRanges);
    bars->addWidget(m_pAdjusted);
    Grid()->addLayout(bars, line, 1, 1, 2);
    SyncRanges();
    return TRUE;
}

void CReplaceColourDialog::SyncRanges()
{
    if (!m_pRanges)
        return;
    // The ranges go over in bar pixels, so the bar's width and the 0 to 360 scale are sent with
    // them; at a width of 256, a pixel is about 1.4 degrees.
    std::vector<ImageReplaceColourFilter::HueRange> ranges;
    for (const TUISelectBarWnd::Range& r : m_pRanges->GetRanges())
        ranges.push_back({r.s, r.e});
    Effect()->SetHueRanges(std::move(ranges), m_pRanges->width(), 0, 360);
}

void CReplaceColourDialog::OnValueChanged(SliderRow&)
{
    // The sliders exist from the constructor on, but this bar only from OnInitDialog.
    if (!m_pAdjusted)
        return;
    // A hue shift of 255 gives 360 degrees and 100 gives 141, the division dropping the fraction.
    const ImageReplaceColourFilter* f = Effect();
    // The bar turns by degrees; the hue shift is in 255ths of a turn.
    m_pAdjusted->SetAdjustment(f->m_nHue * 360 / 255, f->m_nSaturation, f->m_nLightness);
}

std::unique_ptr<CLayer> CReplaceColourDialog::ApplyFilter(int left, int top, int right, int bottom, bool commit)
{
    // Cleared before the base class runs the effect, so a committed result holds replaced colours
    // and not the region display.
    if (commit)
        Effect()->m_bShowSelected = false;
    return CFilterDialog::ApplyFilter(left, top, right, bottom, commit);
}

void CReplaceColourDialog::StartPicking(bool add)
{
    m_pHint->setText(add ? QStringLiteral("Add color range from image") : QStringLiteral("Select colour range from image"));
    m_bPicking = true;
    m_bAddMode = add;
    m_bLine = false;
    setCursor(Qt::CrossCursor);
    // The line is drawn over the preview, another widget, so the grab is what brings those mouse
    // events to this dialog.
    grabMouse();
}

void CReplaceColourDialog::EndPicking()
{
    m_bPicking = false;
    releaseMouse();
    unsetCursor();
    m_pHint->clear();
    // m_bLine is still needed here to know whether a rubber line is showing, so callers clear it
    // only after this call.
    if (m_bLine) {
        Effect()->SetRubberLine(false);
        RedrawPreview();
    }
}

QPoint CReplaceColourDialog::ToPreview(const QMouseEvent* event) const
{
    CImagePreviewWnd* preview = GetPreviewWindow();
    // The event arrives in the dialog's coordinates, so it goes through the screen position to
    // reach the preview's.
    return preview ? preview->mapFromGlobal(event->globalPosition().toPoint()) : QPoint();
}

void CReplaceColourDialog::mousePressEvent(QMouseEvent* event)
{
    if (!m_bPicking) {
        CFilterDialog::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::RightButton) {
        EndPicking();
        m_bLine = false;
        return;
    }
    CImagePreviewWnd* preview = GetPreviewWindow();
    const QPoint at = ToPreview(event);
    // Only a press inside the preview starts a line. After a press elsewhere, the release ends
    // picking and leaves the ranges as they were.
    if (event->button() == Qt::LeftButton && preview && preview->rect().contains(at)) {
        m_bLine = true;
        m_lineStart = at;
        Effect()->SetRubberLine(true, CPoint(at.x(), at.y()), CPoint(at.x(), at.y()));
        RedrawPreview();
    }
}

void CReplaceColourDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bPicking || !m_bLine) {
        CFilterDialog::mouseMoveEvent(event);
        return;
    }
    const QPoint at = ToPreview(event);
    Effect()->SetRubberLine(true, CPoint(m_lineStart.x(), m_lineStart.y()), CPoint(at.x(), at.y()));
    RedrawPreview();
}

void CReplaceColourDialog::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_bPicking || event->button() != Qt::LeftButton) {
        CFilterDialog::mouseReleaseEvent(event);
        return;
    }
    const bool line = m_bLine;
    const QPoint end = ToPreview(event);
    EndPicking();
    m_bLine = false;
    CImagePreviewWnd* preview = GetPreviewWindow();
    LockedLTB* image = GetCurrentLayerImage();
    if (!line || !preview || !image)
        return;
    // Window to picture points, then into the layer's own pixels.
    const CPoint origin = preview->GetImageOrigin();
    // A zoom of zero or less counts as 1, which avoids dividing by zero. With the origin at 10 and
    // a zoom of 2, window x 110 becomes picture x 50.
    const float zoom = preview->GetZoom() > 0.0f ? preview->GetZoom() : 1.0f;
    auto toLayer = [&](QPoint p) {
        CPoint point(int(float(p.x() - origin.x) / zoom), int(float(p.y() - origin.y) / zoom));
        DocumentToLayer(point);
        return point;
    };
    int low = 0, high = 0;
    const bool found = ImageReplaceColourFilter::PickHueRange(*image, toLayer(m_lineStart), toLayer(end), low, high);
    // Select drops the old ranges first, even if the line yields no range, while Add keeps them.
    // The bar is changed before SyncRanges so that the preview uses the new ranges.
    if (!m_bAddMode)
        m_pRanges->ClearRanges();
    if (found)
        m_pRanges->SelectSpan(low, high);
    SyncRanges();
    RequestPreview();
}

bool CReplaceColourDialog::event(QEvent* event)
{
    if (event->type() == LumarboMessageEvent::EventType()) {
        auto* message = static_cast<LumarboMessageEvent*>(event);
        // The ranges changed in the bar itself, so the effect's copy is refreshed before the
        // preview.
        if (message->message() == WM_HUERANGES_CHANGED) {
            SyncRanges();
            RequestPreview();
            message->SetResult(0);
            return true;
        }
    }
    return CFilterDialog::event(event);
}
