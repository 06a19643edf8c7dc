#include "effects/ui/EffectDialogs.h"

#include <QCheckBox>
#include <QLineEdit>

#include "effects/core/ImageColourAdjustFilters.h"
#include "effects/core/ImageDistortions.h"
#include "effects/core/ImageKernelEffects.h"
#include "shell/SliderCtrlEx.h"

namespace {

template <class T>
T* As(ImageFilter* filter)
{
    return static_cast<T*>(filter);
}

QString Percent(int v) { return QStringLiteral("%1%").arg(v); }

}  // namespace

CAdjustHSVDialog::CAdjustHSVDialog() : CFilterDialog(300, std::make_unique<ImageAdjustHSVFilter>())
{
    auto* f = As<ImageAdjustHSVFilter>(GetFilter());
    AddSliderRow(QStringLiteral("Hue"), {1044, 1017, -180, 180, -180, 180, [f](int v) { f->m_nHue = v; }}, 0);
    AddSliderRow(QStringLiteral("Saturation"),
                 {1049, 1021, -255, 255, -255, 255, [f](int v) { f->m_nSaturation = v; }}, 0);
    AddSliderRow(QStringLiteral("Lightness"), {1053, 1353, -255, 255, -255, 255, [f](int v) { f->m_nLightness = v; }},
                 0);
    AddCheck(1067, QStringLiteral("Colorize"), false, [this, f](bool on) {
        f->m_bColorize = on;
        for (int id : {1049, 1053})
            if (CSliderCtrlEx* slider = GetSlider(id))
                slider->setEnabled(!on);
    });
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
    AddSliderRow(QStringLiteral("Threshold"), {1347, 1260, 0, 255, 0, 255, [f](int v) { f->m_nThreshold = v; }}, 128);
}

CGammaDialog::CGammaDialog() : CFilterDialog(1265, std::make_unique<ImageGammaFilter>())
{
    auto* f = As<ImageGammaFilter>(GetFilter());
    const auto shown = [](int v) { return QString::number(double(v) * 0.01, 'g'); };
    const struct {
        const char* label;
        int slider, edit;
        float* target;
    } rows[] = {{"Red", 1106, 1097, &f->m_fRed}, {"Green", 1093, 1098, &f->m_fGreen}, {"Blue", 1095, 1100, &f->m_fBlue}};
    for (const auto& r : rows) {
        float* target = r.target;
        SliderRow row{r.slider, r.edit, 25, 500, 25, 500, [target](int v) { *target = float(v) * 0.01f; }, shown,
                      shown};
        SliderRow& added = AddSliderRow(QString::fromUtf8(r.label), std::move(row), 100);
        // A typed value is a whole gamma: "2.5" is 2.
        disconnect(added.edit, nullptr, this, nullptr);
        connect(added.edit, &QLineEdit::textEdited, this, [this, &added] {
            const QString text = added.edit->text();
            if (text.isEmpty())
                return;
            const long long hundred = (long long)FilterAtoi(text) * 100;
            const int value = int(std::clamp<long long>(hundred, 25, 500));
            added.slider->SetPosAndRedraw(value);
            added.store(value);
            OnValueChanged(added);
            RestartPreviewTimer();
        });
    }
    AddCheck(1354, QStringLiteral("Link Channels"), false, [this](bool on) { m_bLinked = on; });
}

void CGammaDialog::OnValueChanged(SliderRow& changed)
{
    const int value = changed.slider->GetPos();
    for (auto& row : m_rows) {
        if (m_bLinked && row.get() != &changed) {
            row->slider->SetPosAndRedraw(value);
            row->store(value);
        }
        // The edit being typed in keeps its text.
        if (!row->edit->hasFocus())
            row->edit->setText(QString::number(double(row->slider->GetPos()) * 0.01, 'g'));
    }
}

CFadeDialog::CFadeDialog() : CFilterDialog(319, std::make_unique<ImageFadeFilter>())
{
    auto* f = As<ImageFadeFilter>(GetFilter());
    // The fade ends at the slider's range, whatever is typed.
    AddSliderRow(QStringLiteral("Intensity"), {1136, 1137, 0, 100, 0, 100, [f](int v) { f->m_fOpacity = float(v); }},
                 100);
}

CDiffuseGlowDialog::CDiffuseGlowDialog() : CFilterDialog(304, std::make_unique<ImageDiffuseGlowFilter>())
{
    auto* f = As<ImageDiffuseGlowFilter>(GetFilter());
    f->m_nIntensity = 2;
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
    auto* f = As<ImageDistortFilter>(GetFilter());
    AddSliderRow(QStringLiteral("Angle"), {1146, 1034, 0, 360, 0, 360, [f](int v) { f->SetAngle(float(v)); }}, 0);
    AddSliderRow(QStringLiteral("Intensity"),
                 {1136, 1137, 0, 100, 0, 100, [f](int v) { f->SetIntensity(float(v)); }}, 0);
}

CPinchPunchDialog::CPinchPunchDialog() : CFilterDialog(284, std::make_unique<ImagePinchPunchDistortFilter>())
{
    auto* f = As<ImageDistortFilter>(GetFilter());
    AddSliderRow(QStringLiteral("Angle"), {1146, 1034, 0, 360, 0, 360, [f](int v) { f->SetAngle(float(v)); }}, 0);
    AddSliderRow(QStringLiteral("Intensity"),
                 {1136, 1137, -200, 200, 0, 999, [f](int v) { f->SetIntensity(float(v)); }}, 0);
}

CRippleDialog::CRippleDialog() : CFilterDialog(285, std::make_unique<ImageRippleDistortFilter>())
{
    auto* f = As<ImageDistortFilter>(GetFilter());
    AddSliderRow(QStringLiteral("Angle"), {1146, 1034, 0, 360, 0, 360, [f](int v) { f->SetAngle(float(v)); }}, 0);
    AddSliderRow(QStringLiteral("Ripples"), {1147, 1148, 0, 200, 0, 999, [f](int v) { f->SetIntensity(float(v)); }},
                 0);
}

CWaveDialog::CWaveDialog() : CFilterDialog(286, std::make_unique<ImageWaveDistortFilter>())
{
    auto* f = As<ImageDistortFilter>(GetFilter());
    AddSliderRow(QStringLiteral("Angle"), {1146, 1034, 0, 360, 0, 360, [f](int v) { f->SetAngle(float(v)); }}, 0);
    AddSliderRow(QStringLiteral("Intensity"),
                 {1136, 1137, 0, 100, 0, 999, [f](int v) { f->SetIntensity(float(v)); }}, 0);
    AddSliderRow(QStringLiteral("Waves"), {1356, 1035, 0, 100, 0, 999, [f](int v) { f->SetThirdParameter(float(v)); }},
                 0);
}
