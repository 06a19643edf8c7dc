/*
 * Builds the parameter panes of the built-in effects. Each constructor gives the base class a
 * newly made filter and adds slider rows whose store lambdas write straight into that filter, so a
 * moved slider or a typed number reaches the effect with no separate apply step. The lambdas keep
 * raw pointers into the filter and are valid only as long as that object lives. Panes with a
 * derived display, such as the hue bars and the gamma graph, refresh it in OnValueChanged, which
 * the base calls after the store. Panes that start from the document read it in OnInitDialog.
 */
#include "effects/ui/EffectDialogs.h"

#include <algorithm>

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>

#include "effects/core/ImageColourAdjustFilters.h"
#include "effects/core/ImageDistortions.h"
#include "effects/core/ImageKernelEffects.h"
#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/Layer.h"
#include "raster/LockedLTB.h"
#include "raster/RasterSurface.h"
#include "controls/GammaGraphWnd.h"
#include "shell/HistogramDialog.h"
#include "controls/SliderCtrlEx.h"
#include "controls/TUIHSVBarWnd.h"

namespace {

// The cast is unchecked: T must be the class the pane's constructor created, or a base of it, as
// the warp panes do with ImageDistortFilter.
template <class T>
T* As(ImageFilter* filter)
{
    return static_cast<T*>(filter);
}

// Only %1 is a placeholder, the last % is literal: 5 gives "5%". FilterAtoi stops at the first
// non-digit, so the text reads back as 5.
QString Percent(int v) { return QStringLiteral("%1%").arg(v); }

// A decimal from the start of the text, in hundredths; false until a digit
// has been typed.
bool ParseGamma(const QString& text, int& hundredths)
{
    const QString t = text.trimmed();
    int i = 0;
    const int n = int(t.size());
    bool negative = false;
    // The sign is kept apart from the digits, so "-.5" still comes out as -50 although its whole
    // part is 0.
    if (i < n && (t[i] == '+' || t[i] == '-'))
        negative = t[i++] == '-';
    long long whole = 0;
    int digits = 0;
    // The cap keeps a long run of digits from overflowing; times 100 it still fits an int.
    for (; i < n && t[i].isDigit(); ++i, ++digits)
        whole = std::min<long long>(whole * 10 + t[i].digitValue(), 1000000);
    long long fraction = 0;
    if (i < n && t[i] == '.') {
        // The scale is 10 for the first decimal, 1 for the second and 0 from the third on, so
        // further digits are dropped, not rounded: "2.5" gives 200 + 50 = 250 and "1.239" gives
        // 123.
        long long scale = 100;
        for (++i; i < n && t[i].isDigit(); ++i, ++digits) {
            scale /= 10;
            fraction += t[i].digitValue() * scale;
        }
    }
    // A lone sign or point has no digits yet; the caller's value stays untouched.
    if (digits == 0)
        return false;
    const long long v = whole * 100 + fraction;
    hundredths = int(negative ? -v : v);
    return true;
}

}  // namespace

CAdjustHSVDialog::CAdjustHSVDialog() : CFilterDialog(300, std::make_unique<ImageAdjustHSVFilter>())
{
    auto* f = As<ImageAdjustHSVFilter>(GetFilter());
    // The numbers are the slider's and the edit's ids, then the slider's limits, then the limits
    // for typed values. The last argument is only shown, not stored, so it has to agree with what
    // the filter starts with.
    AddSliderRow(QStringLiteral("Hue"), {1044, 1017, -180, 180, -180, 180, [f](int v) { f->m_nHue = v; }}, 0);
    AddSliderRow(QStringLiteral("Saturation"),
                 {1049, 1021, -255, 255, -255, 255, [f](int v) { f->m_nSaturation = v; }}, 0);
    AddSliderRow(QStringLiteral("Lightness"), {1053, 1353, -255, 255, -255, 255, [f](int v) { f->m_nLightness = v; }},
                 0);
    // The callback runs on a click, not while the check is being added, so it can use the bars
    // that are created further down.
    AddCheck(1067, QStringLiteral("Colorize"), false, [this, f](bool on) {
        f->m_bColorize = on;
        for (int id : {1049, 1053})
            if (CSliderCtrlEx* slider = GetSlider(id))
                slider->setEnabled(!on);
        // Colorize replaces every hue: the bar of hues as they are says
        // nothing then.
        m_pHueBar->setVisible(!on);
        // A click on the check does not pass through OnValueChanged, so the bars are refreshed
        // here.
        UpdateBars();
    });
    m_pHueBar = new TUIHSVBarWnd(this);
    m_pAdjustedBar = new TUIHSVBarWnd(this);
    RegisterControl(m_pHueBar, IDC_HUE_BAR);
    RegisterControl(m_pAdjustedBar, IDC_ADJUSTED_BAR);
    // The row count is read afresh for each bar, which puts each on a new line across the label,
    // slider and edit columns.
    Grid()->addWidget(m_pHueBar, Grid()->rowCount(), 0, 1, 3);
    Grid()->addWidget(m_pAdjustedBar, Grid()->rowCount(), 0, 1, 3);
}

void CAdjustHSVDialog::OnValueChanged(SliderRow&) { UpdateBars(); }

void CAdjustHSVDialog::UpdateBars()
{
    // Reads the filter, not the sliders: the base has stored the new value before OnValueChanged
    // gets here.
    const auto* f = As<ImageAdjustHSVFilter>(GetFilter());
    m_pAdjustedBar->SetColorize(f->m_bColorize ? TRUE : FALSE);
    m_pAdjustedBar->SetAdjustment(f->m_nHue, f->m_nSaturation, f->m_nLightness);
}

CBrightnessAndContrastDialog::CBrightnessAndContrastDialog()
    : CFilterDialog(299, std::make_unique<ImageBrightnessAndContrastFilter>())
{
    auto* f = As<ImageBrightnessAndContrastFilter>(GetFilter());
    AddSliderRow(QStringLiteral("Brightness"),
                 {1046, 1038, -100, 100, -100, 100, [f](int v) { f->m_nBrightness = v; }}, 0);
    AddSliderRow(QStringLiteral("Contrast"), {1363, 1042, -100, 100, -100, 100, [f](int v) { f->m_nContrast = v; }},
                 0);
}

CThresholdDialog::CThresholdDialog() : CFilterDialog(1207, std::make_unique<ImageThresholdFilter>())
{
    auto* f = As<ImageThresholdFilter>(GetFilter());
    m_pHistogram = new TUIHistogramGraphWnd(this);
    m_pHistogram->setMinimumHeight(80);
    RegisterControl(m_pHistogram, IDC_HISTOGRAM);
    Grid()->addWidget(m_pHistogram, 0, 0, 1, 3);
    AddSliderRow(QStringLiteral("Threshold"), {1347, 1260, 0, 255, 0, 255, [f](int v) { f->m_nThreshold = v; }}, 128);
}

BOOL CThresholdDialog::OnInitDialog()
{
    CFilterDialog::OnInitDialog();
    // Sized before the image is looked at, so the graph gets 256 zero counts when there is no
    // layer image.
    m_counts.assign(256, 0);
    // The loop reads three bytes for each pixel, so shallower surfaces are left out.
    if (const LockedLTB* image = GetCurrentLayerImage(); image && image->pixels && image->surface.bitsPerPixel >= 24) {
        const int bytes = image->surface.bitsPerPixel / 8;
        for (int y = 0; y < image->GetHeight(); ++y) {
            // Rows are stepped by the surface's stride, which can be larger than width times
            // bytes; ptrdiff_t keeps the offset from overflowing on a large image.
            const uint8_t* p = image->pixels + ptrdiff_t(y) * GetSurfaceStride(&image->surface);
            for (int x = 0; x < image->GetWidth(); ++x, p += bytes)
                ++m_counts[size_t((p[0] + p[1] + p[2]) / 3)];
        }
    }
    m_pHistogram->SetData(m_counts.data(), 256, RGB(0x78, 0x78, 0x78));
    return TRUE;
}

CGammaDialog::CGammaDialog() : CFilterDialog(1265, std::make_unique<ImageGammaFilter>())
{
    auto* f = As<ImageGammaFilter>(GetFilter());
    // Turns hundredths into the gamma shown, without trailing zeros: 250 gives "2.5" and 100 gives
    // "1".
    const auto shown = [](int v) { return QString::number(double(v) * 0.01, 'g'); };
    const struct {
        const char* label;
        int slider, edit;
        float* target;
    } rows[] = {{"Red", 1106, 1097, &f->m_fRed}, {"Green", 1093, 1098, &f->m_fGreen}, {"Blue", 1095, 1100, &f->m_fBlue}};
    for (const auto& r : rows) {
        // Copied out of the row so that the lambda holds the filter's address and not a reference
        // into this local array.
        float* target = r.target;
        // Sliders work in whole hundredths, so 25 to 500 stands for gammas of 0.25 to 5.
        SliderRow row{r.slider, r.edit, 25, 500, 25, 500, [target](int v) { *target = float(v) * 0.01f; }, shown,
                      shown};
        // The edits show gammas such as "2.5": a typed one is read the same
        // way, in hundredths.
        row.parse = ParseGamma;
        AddSliderRow(QString::fromUtf8(r.label), std::move(row), 100);
    }
    // Linking changes no channel by itself; the others follow at the next change of a slider or
    // edit.
    AddCheck(1354, QStringLiteral("Link Channels"), false, [this](bool on) { m_bLinked = on; });
    m_pGraph = new CGammaGraphWnd(this);
    m_pGraph->setMinimumSize(96, 96);
    RegisterControl(m_pGraph, IDC_GRAPH);
    // Has to come after the rows and the check, since it spans the lines that exist at this
    // moment.
    Grid()->addWidget(m_pGraph, 0, 3, Grid()->rowCount(), 1);
    m_pGraph->SetGamma(1.0f, 1.0f, 1.0f);
}

void CGammaDialog::OnValueChanged(SliderRow& changed)
{
    // Taken from the slider, which OnEditChanged has already moved to the clamped value when the
    // change was typed.
    const int value = changed.slider->GetPos();
    for (auto& row : m_rows) {
        if (row.get() == &changed)
            continue;  // its edit shows what was typed, or the slider already
        // The other channels are stored here as well, so that all three gammas agree in the filter
        // before the graph reads them.
        if (m_bLinked) {
            row->slider->SetPosAndRedraw(value);
            row->store(value);
        }
        // setText does not emit textEdited, so this does not come back through OnEditChanged.
        row->edit->setText(QString::number(double(row->slider->GetPos()) * 0.01, 'g'));
    }
    const auto* f = As<ImageGammaFilter>(GetFilter());
    m_pGraph->SetGamma(f->m_fRed, f->m_fGreen, f->m_fBlue);
}

CFadeDialog::CFadeDialog() : CFilterDialog(319, std::make_unique<ImageFadeFilter>())
{
    auto* f = As<ImageFadeFilter>(GetFilter());
    // The fade ends at the slider's range, whatever is typed.
    AddSliderRow(QStringLiteral("Intensity"), {1136, 1137, 0, 100, 0, 100, [f](int v) { f->m_fOpacity = float(v); }},
                 100);
}

BOOL CFadeDialog::OnInitDialog()
{
    CFilterDialog::OnInitDialog();
    CCrestollDoc* doc = GetDocument();
    CFrame* frame = doc ? doc->GetCurrentFrame() : nullptr;
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    // Stays -1 without a frame or a layer; the pane then keeps the 100 from the constructor.
    const int at = frame && layer ? frame->GetLayerIndex(layer->GetId()) : -1;
    if (at < 0 || m_rows.empty())
        return TRUE;
    // Stored entries are not trusted to lie in the slider's range.
    const int opacity = std::clamp(frame->GetEntry(at)->opacity, 0, 100);
    // Nothing here goes through the slider or edit handlers, so filter, slider and edit are each
    // set to the same opacity.
    As<ImageFadeFilter>(GetFilter())->m_fOpacity = float(opacity);
    m_rows.front()->slider->SetPosAndRedraw(opacity);
    m_rows.front()->edit->setText(QString::number(opacity));
    return TRUE;
}

CDiffuseGlowDialog::CDiffuseGlowDialog() : CFilterDialog(304, std::make_unique<ImageDiffuseGlowFilter>())
{
    auto* f = As<ImageDiffuseGlowFilter>(GetFilter());
    // AddSliderRow shows its initial value without storing it, so the filter is given the same 2
    // here.
    f->m_nIntensity = 2;
    // The edit accepts less than the slider can show: a typed 0 is stored as 0 while the slider
    // stands at 2.
    AddSliderRow(QStringLiteral("Intensity"), {1136, 1137, 2, 50, 0, 50, [f](int v) { f->m_nIntensity = v; }}, 2);
    AddSliderRow(QStringLiteral("Tolerance"), {1028, 1135, 0, 255, 0, 100, [f](int v) { f->m_nTolerance = v; }}, 0);
}

CGaussianDialog::CGaussianDialog() : CFilterDialog(282, std::make_unique<ImageGaussianFilter>())
{
    auto* f = As<ImageGaussianFilter>(GetFilter());
    AddSliderRow(QStringLiteral("Radius"), {1052, 1057, 1, 100, 0, 100, [f](int v) { f->m_nRadius = v; }}, 1);
    // A falloff of 0 would divide by zero in the weights: the edit starts at 1.
    AddSliderRow(QStringLiteral("Falloff"),
                 {1040, 1048, 1, 100, 1, 100, [f](int v) { f->m_nFalloff = v; }, Percent, Percent}, 1);
}

CTwirlDialog::CTwirlDialog() : CFilterDialog(283, std::make_unique<ImageTwirlDistortFilter>())
{
    // The warps share the setters of ImageDistortFilter, so this pane and the three after it bind
    // through the base class.
    auto* f = As<ImageDistortFilter>(GetFilter());
    AddSliderRow(QStringLiteral("Angle"), {1146, 1034, 0, 360, 0, 360, [f](int v) { f->SetAngle(float(v)); }}, 0);
    AddSliderRow(QStringLiteral("Intensity"),
                 {1136, 1137, 0, 100, 0, 100, [f](int v) { f->SetIntensity(float(v)); }}, 0);
}

CPinchPunchDialog::CPinchPunchDialog() : CFilterDialog(284, std::make_unique<ImagePinchPunchDistortFilter>())
{
    auto* f = As<ImageDistortFilter>(GetFilter());
    AddSliderRow(QStringLiteral("Angle"), {1146, 1034, 0, 360, 0, 360, [f](int v) { f->SetAngle(float(v)); }}, 0);
    // The two ranges differ: a typed 500 reaches the filter whole while the slider stops at 200,
    // and negative values come from the slider alone.
    AddSliderRow(QStringLiteral("Intensity"),
                 {1136, 1137, -200, 200, 0, 999, [f](int v) { f->SetIntensity(float(v)); }}, 0);
}

CRippleDialog::CRippleDialog() : CFilterDialog(285, std::make_unique<ImageRippleDistortFilter>())
{
    auto* f = As<ImageDistortFilter>(GetFilter());
    AddSliderRow(QStringLiteral("Angle"), {1146, 1034, 0, 360, 0, 360, [f](int v) { f->SetAngle(float(v)); }}, 0);
    // The ripple count travels as the warp's intensity; there is no separate parameter for it.
    AddSliderRow(QStringLiteral("Ripples"), {1147, 1148, 0, 200, 0, 999, [f](int v) { f->SetIntensity(float(v)); }},
                 0);
}

CWaveDialog::CWaveDialog() : CFilterDialog(286, std::make_unique<ImageWaveDistortFilter>())
{
    auto* f = As<ImageDistortFilter>(GetFilter());
    AddSliderRow(QStringLiteral("Angle"), {1146, 1034, 0, 360, 0, 360, [f](int v) { f->SetAngle(float(v)); }}, 0);
    AddSliderRow(QStringLiteral("Intensity"),
                 {1136, 1137, 0, 100, 0, 999, [f](int v) { f->SetIntensity(float(v)); }}, 0);
    // Waves goes into the third parameter because angle and intensity are both in use here.
    AddSliderRow(QStringLiteral("Waves"), {1356, 1035, 0, 100, 0, 999, [f](int v) { f->SetThirdParameter(float(v)); }},
                 0);
}
