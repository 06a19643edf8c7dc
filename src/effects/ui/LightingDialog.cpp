/*
 * Edits a set of lights through a single group of sliders and type buttons that stand for the
 * selected light. Control changes are written into that light, and when the effect reports an
 * update, ShowSelectedLight copies the light back into the controls. Adding is a mode: OnAddLight
 * grabs the mouse, and the next press either tries to place a light in the preview or just ends
 * the mode. The light controls stay disabled until a light has been placed, and again once the
 * last one is deleted.
 */
#include "effects/ui/LightingDialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QToolButton>

#include "effects/core/ImageLightingFilter.h"
#include "effects/ui/CommonFilterDialog.h"
#include "controls/SliderCtrlEx.h"

namespace {

constexpr int kIntensitySlider = 1136, kRedSlider = 1106, kGreenSlider = 1093, kBlueSlider = 1095;

}  // namespace

CLightingDialog::CLightingDialog(QWidget* parent)
    : CSliderEditPairDialog(320, std::make_unique<ImageLightingFilter>())
{
    if (parent)
        setParent(parent);
    ImageLightingFilter* f = GetLightingFilter();
    f->SetOwnerMessageHandler([this](unsigned message) {
        if (message == ImageFilter::kOwnerUpdate)
            ShowSelectedLight();
    });

    auto* buttons = new QHBoxLayout;
    m_pAdd = new QToolButton(this);
    m_pAdd->setText(QStringLiteral("+"));
    m_pAdd->setToolTip(QStringLiteral("Add a light"));
    m_pAdd->setAutoRaise(true);
    m_pAdd->setFixedSize(19, 19);
    RegisterControl(m_pAdd, 1002);
    m_pDelete = new QToolButton(this);
    m_pDelete->setText(QStringLiteral("\u2212"));
    m_pDelete->setToolTip(QStringLiteral("Delete the selected light"));
    m_pDelete->setAutoRaise(true);
    m_pDelete->setFixedSize(19, 19);
    m_pDelete->setEnabled(false);
    RegisterControl(m_pDelete, 1006);
    buttons->addWidget(m_pAdd);
    buttons->addWidget(m_pDelete);
    buttons->addStretch();
    Grid()->addLayout(buttons, 0, 0, 1, 3);
    connect(m_pAdd, &QToolButton::clicked, this, [this] { OnAddLight(); });
    connect(m_pDelete, &QToolButton::clicked, this, [this] { OnDeleteLight(); });

    // Wraps a setter so that the selected light is looked up on each change and not kept, since
    // the selection can move. With no light selected the value is dropped.
    const auto selected = [f](auto set) {
        return [f, set](int v) {
            if (LightSource* l = f->GetSelectedLight())
                set(*l, v);
        };
    };
    // Slider 50 stores an intensity of 250, which the factor 0.2 in ShowSelectedLight turns back
    // into 50.
    AddSliderRow(QStringLiteral("Intensity"),
                 {kIntensitySlider, 1137, -100, 100, -100, 100,
                  selected([](LightSource& l, int v) { l.intensity = float(v * 5); })},
                 50);
    AddSliderRow(QStringLiteral("Red"), {kRedSlider, 1097, 0, 100, 0, 100,
                                         selected([](LightSource& l, int v) { l.red = float(v) * 0.01f; })},
                 100);
    AddSliderRow(QStringLiteral("Green"), {kGreenSlider, 1098, 0, 100, 0, 100,
                                           selected([](LightSource& l, int v) { l.green = float(v) * 0.01f; })},
                 100);
    AddSliderRow(QStringLiteral("Blue"), {kBlueSlider, 1100, 0, 100, 0, 100,
                                          selected([](LightSource& l, int v) { l.blue = float(v) * 0.01f; })},
                 100);

    const int line = Grid()->rowCount();
    Grid()->addWidget(new QLabel(QStringLiteral("Light Type"), this), line, 0);
    auto* types = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    m_pSpot = new QRadioButton(QStringLiteral("Spot"), this);
    m_pCandle = new QRadioButton(QStringLiteral("Candle"), this);
    RegisterControl(m_pSpot, 1129);
    RegisterControl(m_pCandle, 1132);
    group->addButton(m_pSpot, LightSource::Spot);
    group->addButton(m_pCandle, LightSource::Candle);
    m_pSpot->setChecked(true);
    types->addWidget(m_pSpot);
    types->addWidget(m_pCandle);
    Grid()->addLayout(types, line, 1, 1, 2);
    // setChecked does not emit idClicked, so ShowSelectedLight can set the buttons without writing
    // the type back or requesting a preview.
    connect(group, &QButtonGroup::idClicked, this, [this, f](int type) {
        if (LightSource* l = f->GetSelectedLight())
            l->type = type;
        RequestPreview();
    });
    EnableControls(false);
}

ImageLightingFilter* CLightingDialog::GetLightingFilter() const
{
    return static_cast<ImageLightingFilter*>(GetFilter());
}

// m_pAdd is not touched, so a light can still be added when there are none.
void CLightingDialog::EnableControls(bool enable)
{
    for (auto& row : m_rows) {
        row->slider->setEnabled(enable);
        row->edit->setEnabled(enable);
    }
    m_pSpot->setEnabled(enable);
    m_pCandle->setEnabled(enable);
    m_pDelete->setEnabled(enable);
}

// With no light selected the controls keep their last values.
void CLightingDialog::ShowSelectedLight()
{
    const LightSource* l = GetLightingFilter()->GetSelectedLight();
    if (!l)
        return;
    const struct {
        int slider;
        int value;
    } shown[] = {{kIntensitySlider, int(l->intensity * 0.2f)},
                 {kRedSlider, int(l->red * 100.0f)},
                 {kGreenSlider, int(l->green * 100.0f)},
                 {kBlueSlider, int(l->blue * 100.0f)}};
    for (const auto& s : shown)
        for (auto& row : m_rows)
            if (row->sliderId == s.slider) {
                row->slider->SetPosAndRedraw(s.value);
                // The text comes from the slider's position and not from the value, so the edit
                // and the slider agree.
                row->edit->setText(QString::number(row->slider->GetPos()));
            }
    (l->type == LightSource::Candle ? m_pCandle : m_pSpot)->setChecked(true);
}

// The moved row is left out of the loop and goes to the base class with its scroll code and
// position.
void CLightingDialog::OnSliderScroll(SliderRow& row, int code, int position)
{
    // A slider sets all four values of the light from the four sliders.
    for (auto& other : m_rows)
        if (other.get() != &row && other->store)
            other->store(other->slider->GetPos());
    CSliderEditPairDialog::OnSliderScroll(row, code, position);
}

// The grab brings presses outside the pane here as well, which placing a light in the preview
// depends on. Each way out of the mode has to release the mouse, reset the cursor and clear
// m_bAdding.
void CLightingDialog::OnAddLight()
{
    m_bAdding = true;
    setCursor(Qt::CrossCursor);
    grabMouse();
}

void CLightingDialog::mousePressEvent(QMouseEvent* event)
{
    if (m_bAdding && event->button() == Qt::LeftButton) {
        OnAddClick(event->globalPosition().toPoint());
        return;
    }
    if (m_bAdding) {
        // Any click ends the adding mode.
        m_bAdding = false;
        releaseMouse();
        unsetCursor();
        return;
    }
    CSliderEditPairDialog::mousePressEvent(event);
}

void CLightingDialog::OnAddClick(QPoint globalPosition)
{
    // The mode ends before the checks below, so an early return cannot leave the mouse grabbed. A
    // parent that is not a CCommonFilterDialog, or a click outside the preview, adds no light.
    m_bAdding = false;
    releaseMouse();
    unsetCursor();
    auto* host = dynamic_cast<CCommonFilterDialog*>(parentWidget());
    CImagePreviewWnd* preview = host ? host->GetPreviewWindow() : nullptr;
    if (!preview)
        return;
    const QPoint at = preview->mapFromGlobal(globalPosition);
    if (!preview->rect().contains(at))
        return;
    CPoint origin;
    float zoom = 1.0f;
    GetPreviewOrigin(origin, zoom);
    // Written as a negation so that a NaN zoom falls back to 1 along with zero and negative ones.
    if (!(zoom > 0.0f))
        zoom = 1.0f;
    // Turns a preview position into an image position: x 150 with origin 50 and zoom 2 gives 50.
    // Any fraction is dropped.
    GetLightingFilter()->AddLight(int(float(at.x() - origin.x) / zoom), int(float(at.y() - origin.y) / zoom));
    ShowSelectedLight();
    RequestPreview();
    EnableControls(true);
}

void CLightingDialog::OnDeleteLight()
{
    ImageLightingFilter* f = GetLightingFilter();
    f->DeleteSelectedLight();
    // Without lights there is nothing left to edit; otherwise the controls change to the light
    // that the effect now has selected.
    if (f->GetLightCount() == 0)
        EnableControls(false);
    else
        ShowSelectedLight();
    RequestPreview();
}
