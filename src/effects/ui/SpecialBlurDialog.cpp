/*
 * Lets the user set the blur's intensity, type and motion angle. The type is held statically by
 * the filter class, so the pane reads it back when it is shown, while the angle belongs to this
 * pane's own filter. The type buttons and the dial write to the filter and request a preview; the
 * dial is visible only for the motion type.
 */
#include "effects/ui/SpecialBlurDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

#include "effects/core/ImageSpecialBlurFilter.h"
#include "platform/ui/WindowMessage.h"
#include "controls/TUIPopupAngleCtrl.h"

namespace {

ImageSpecialBlurFilter* Blur(ImageFilter* filter) { return static_cast<ImageSpecialBlurFilter*>(filter); }

}  // namespace

CSpecialBlurDialog::CSpecialBlurDialog() : CFilterDialog(305, std::make_unique<ImageSpecialBlurFilter>())
{
    ImageSpecialBlurFilter* f = Blur(GetFilter());
    AddSliderRow(QStringLiteral("Intensity"),
                 {1136, 1137, 0, ImageSpecialBlurFilter::kMaxIntensity, 0, ImageSpecialBlurFilter::kMaxIntensity,
                  [f](int v) { f->m_nIntensity = v; }},
                 0);
    const int line = Grid()->rowCount();
    Grid()->addWidget(new QLabel(QStringLiteral("Blur Type"), this), line, 0);
    auto* types = new QHBoxLayout;
    const struct {
        int id;
        const char* text;
    } buttons[] = {{1128, "Radial"}, {1131, "Zoom"}, {1218, "Motion"}, {1138, "Fragment"}};
    // The index doubles as the blur type passed to SetBlurType, so the order of the buttons must
    // match the filter's type values.
    for (int type = 0; type < 4; ++type) {
        m_pTypes[type] = new QRadioButton(QString::fromUtf8(buttons[type].text), this);
        RegisterControl(m_pTypes[type], buttons[type].id);
        types->addWidget(m_pTypes[type]);
        // clicked is not emitted by setChecked, so ShowTypeButtons can check a button without
        // running OnBlurType.
        connect(m_pTypes[type], &QRadioButton::clicked, this, [this, type] { OnBlurType(type); });
    }
    m_pDial = new TUIPopupAngleCtrl(this);
    m_pDial->setFixedSize(m_pDial->sizeHint());
    RegisterControl(m_pDial, 1348);
    types->addWidget(m_pDial);
    types->addStretch();
    Grid()->addLayout(types, line, 1, 1, 2);
}

BOOL CSpecialBlurDialog::OnInitDialog()
{
    CFilterDialog::OnInitDialog();
    m_pDial->m_fAngle = 360.0f;
    m_pDial->hide();
    Blur(GetFilter())->m_nAngle = 0;
    ShowTypeButtons();
    return TRUE;
}

QRadioButton* CSpecialBlurDialog::GetTypeButton(int type) const
{
    return type >= 0 && type < 4 ? m_pTypes[type] : nullptr;
}

void CSpecialBlurDialog::ShowTypeButtons()
{
    const int type = ImageSpecialBlurFilter::GetBlurType();
    // A type outside 0 to 3 gives no button, and the checked one stays as it was.
    if (QRadioButton* button = GetTypeButton(type))
        button->setChecked(true);
    m_pDial->setVisible(type == ImageSpecialBlurFilter::kMotion);
}

void CSpecialBlurDialog::OnBlurType(int type)
{
    ImageSpecialBlurFilter::SetBlurType(type);
    m_pDial->setVisible(type == ImageSpecialBlurFilter::kMotion);
    RequestPreview();
}

void CSpecialBlurDialog::OnDialReleased()
{
    // The fraction is dropped, so 45.9 becomes 45 and 0.7 becomes 0, which is stored as 360; a
    // release never stores 0.
    int angle = int(m_pDial->GetAngle());
    if (angle == 0)
        angle = 360;
    Blur(GetFilter())->m_nAngle = angle;
    RequestPreview();
}

void CSpecialBlurDialog::showEvent(QShowEvent* event)
{
    CFilterDialog::showEvent(event);
    m_pDial->setVisible(ImageSpecialBlurFilter::GetBlurType() == ImageSpecialBlurFilter::kMotion);
    // The dial shows the direction the blur uses.
    m_pDial->m_fAngle = float(Blur(GetFilter())->m_nAngle);
    m_pDial->DrawPointer();
}

void CSpecialBlurDialog::OnShowPane()
{
    CFilterDialog::OnShowPane();
    // Another pane may have changed the shared type since this one was last shown.
    ShowTypeButtons();
}

bool CSpecialBlurDialog::event(QEvent* event)
{
    if (event->type() == LumarboMessageEvent::EventType()) {
        auto* message = static_cast<LumarboMessageEvent*>(event);
        if (message->message() == WM_ANGLE_RELEASED) {
            OnDialReleased();
            message->SetResult(0);
            return true;
        }
    }
    return CFilterDialog::event(event);
}
