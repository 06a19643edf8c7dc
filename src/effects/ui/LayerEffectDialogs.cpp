/*
 * Runs the panes for a bevel and a drop shadow effect, which share one constructor for the
 * opacity, blur and angle controls. Control changes go straight into the effect, colours through
 * the virtual GetColour and SetColour. SetFilter works the other way: it replaces the effect and
 * has ShowValues refresh the controls. The effect holds the angle, which is shown twice, in an
 * edit and on a dial that counts in the opposite direction.
 */
#include "effects/ui/LayerEffectDialogs.h"

#include <cmath>

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "controls/RegColourTable.h"
#include "effects/core/ImageBevelFilter.h"
#include "effects/core/ImageDropShadowFilter.h"
#include "platform/framework/MessageBox.h"
#include "platform/ui/TUIColourDialog.h"
#include "platform/ui/WindowMessage.h"
#include "controls/SliderCtrlEx.h"
#include "controls/TUIPopupAngleCtrl.h"

namespace {

constexpr int kApplyCheck = 1359;
constexpr int kAngleEdit = 1034;

// The effect's type decides which GetBlur is called. Another type, or null, gives 1, the low end
// of the blur slider.
int BlurOf(ImageFilter* f)
{
    if (auto* bevel = dynamic_cast<ImageBevelFilter*>(f))
        return bevel->GetBlur();
    if (auto* shadow = dynamic_cast<ImageDropShadowFilter*>(f))
        return shadow->GetBlur();
    return 1;
}

void SetBlurOf(ImageFilter* f, int blur)
{
    if (auto* bevel = dynamic_cast<ImageBevelFilter*>(f))
        bevel->SetBlur(blur);
    else if (auto* shadow = dynamic_cast<ImageDropShadowFilter*>(f))
        shadow->SetBlur(blur);
}

// A COLORREF keeps red in the low byte, then green, then blue: 0x0080FF becomes red 255, green
// 128, blue 0.
QColor ToQColor(COLORREF c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

void PaintSwatch(QWidget* swatch, COLORREF colour)
{
    // ShowValues asks for swatch 1038 in the drop shadow pane too, although that pane only adds
    // 1035.
    if (!swatch)
        return;
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, ToQColor(colour));
    swatch->setPalette(palette);
    swatch->update();
}

}  // namespace

// The colour buttons are added here and not in the shared constructor because AddColourButton
// calls the virtual GetColour, which reaches a derived override only once that class's own
// constructor body runs.
CBevelDialog::CBevelDialog() : CBevelDialog(278, std::make_unique<ImageBevelFilter>(), QStringLiteral("Apply Bevel"))
{
    AddColourButton(1000, 1038, QStringLiteral("Highlight Color"));
    AddColourButton(1001, 1035, QStringLiteral("Shadow Color"));
}

CBevelDialog::CBevelDialog(UINT nIDTemplate, std::unique_ptr<ImageFilter> filter, const QString& applyText)
    : CFilterDialog(nIDTemplate, std::move(filter))
{
    // The store lambdas ask for the effect on each call and keep no pointer to it, so they still
    // work after SetFilter has replaced it.
    AddSliderRow(QStringLiteral("Opacity"),
                 {1357, 1027, 0, 100, 0, 100, [this](int v) { Effect()->SetOpacity(v); }}, Effect()->GetOpacity());
    // A typed blur of 0 or less is 1.
    AddSliderRow(QStringLiteral("Blur"), {1026, 1358, 1, 20, 1, 20, [this](int v) { SetBlurOf(GetFilter(), v); }},
                 BlurOf(GetFilter()));
    // CDropShadowDialog passes 280; the bevel pane, 278, gets no depth row.
    if (nIDTemplate == 280)
        AddSliderRow(QStringLiteral("Depth"),
                     {1029, 1030, 0, 40, 0, 40, [this](int v) { Effect()->SetDistance(v); }}, Effect()->GetDistance());
    // This row has no slider (id 0, empty range), so the dial goes into column 1 of the same grid
    // line. m_rows holds its rows by unique_ptr, so the address kept here survives later
    // additions.
    m_pAngleRow = &AddSliderRow(QStringLiteral("Angle"),
                                {0, kAngleEdit, 0, 0, 0, 360, [this](int v) { Effect()->SetAngle(v); }},
                                Effect()->GetAngle());
    m_pAngle = new TUIPopupAngleCtrl(this);
    RegisterControl(m_pAngle, 1348);
    Grid()->addWidget(m_pAngle, Grid()->rowCount() - 1, 1);
    ShowAngle();
    AddCheck(kApplyCheck, applyText, true, [this](bool on) { m_bApply = on; });
}

// The unchecked cast relies on both constructors passing an ImageInsertFilter and on SetFilter
// below turning other types away.
ImageInsertFilter* CBevelDialog::Effect() const { return static_cast<ImageInsertFilter*>(GetFilter()); }

// The dial runs opposite to the effect: an angle of 90 puts the pointer at 270, and 0 puts it at
// 360.
void CBevelDialog::ShowAngle()
{
    m_pAngle->m_fAngle = float(360 - Effect()->GetAngle());
    m_pAngle->DrawPointer();
}

// An effect of another type, or null, is refused: it is destroyed with the parameter and the
// current effect stays.
void CBevelDialog::SetFilter(std::unique_ptr<ImageFilter> filter)
{
    if (!dynamic_cast<ImageInsertFilter*>(filter.get()))
        return;
    CFilterDialog::SetFilter(std::move(filter));
    ShowValues();
}

void CBevelDialog::ShowValues()
{
    ImageInsertFilter* f = Effect();
    const struct {
        int slider, edit, value;
    } rows[] = {{1357, 1027, f->GetOpacity()}, {1026, 1358, BlurOf(f)}, {1029, 1030, f->GetDistance()}};
    // A control the pane lacks, such as depth in the bevel pane, is skipped, so one table serves
    // both panes.
    for (const auto& r : rows) {
        if (CSliderCtrlEx* slider = GetSlider(r.slider))
            slider->SetPosAndRedraw(r.value);
        if (QLineEdit* edit = GetEdit(r.edit))
            edit->setText(QString::asprintf("%i", r.value));
    }
    GetEdit(kAngleEdit)->setText(QString::asprintf("%i", f->GetAngle()));
    ShowAngle();
    for (int id : {1000, 1001})
        PaintSwatch(GetDlgItem(id == 1000 ? 1038 : 1035), GetColour(id));
}

void CBevelDialog::SetApplyEffect(bool on)
{
    m_bApply = on;
    if (auto* check = qobject_cast<QCheckBox*>(GetDlgItem(kApplyCheck)))
        check->setChecked(on);
}

// The check box decides; m_bApply counts only when that control cannot be found.
int CBevelDialog::GetApplyState()
{
    auto* check = qobject_cast<QCheckBox*>(GetDlgItem(kApplyCheck));
    return (check ? check->isChecked() : m_bApply) ? 1 : 0;
}

void CBevelDialog::OnValueChanged(SliderRow& row)
{
    if (&row == m_pAngleRow)
        ShowAngle();
}

COLORREF CBevelDialog::GetColour(int id) const
{
    auto* bevel = dynamic_cast<ImageBevelFilter*>(GetFilter());
    if (!bevel)
        return 0;
    return id == 1000 ? bevel->GetHighlightColour() : bevel->GetShadowColour();
}

void CBevelDialog::SetColour(int id, COLORREF colour)
{
    if (auto* bevel = dynamic_cast<ImageBevelFilter*>(GetFilter())) {
        if (id == 1000)
            bevel->SetHighlightColour(colour);
        else
            bevel->SetShadowColour(colour);
    }
}

void CBevelDialog::AddColourButton(int id, int swatchId, const QString& label)
{
    const int line = Grid()->rowCount();
    auto* button = new QPushButton(this);
    button->setFlat(true);
    button->setAutoDefault(false);
    button->setToolTip(label);
    button->setFixedSize(23, 23);
    RegisterControl(button, id);
    auto* swatch = new QFrame(this);
    swatch->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    swatch->setAutoFillBackground(true);
    swatch->setFixedSize(40, 19);
    RegisterControl(swatch, swatchId);
    PaintSwatch(swatch, GetColour(id));
    Grid()->addWidget(new QLabel(label, this), line, 0);
    Grid()->addWidget(button, line, 1, Qt::AlignLeft);
    Grid()->addWidget(swatch, line, 2);
    connect(button, &QPushButton::clicked, this, [this, id] { OnColourButton(id); });
}

void CBevelDialog::OnColourButton(int id)
{
    TUIColourDialog dialog(GetColour(id), this);
    CRegColourTable* table = GetRegColourTable();
    table->FillColourDialog(dialog);
    const INT_PTR result = dialog.DoModal();
    // Runs before the result is tested, so the table reads the dialog after Cancel as well as
    // after OK.
    table->ReadColourDialog(dialog);
    if (result != IDOK)
        return;
    SetColour(id, dialog.GetColor());
    PaintSwatch(GetDlgItem(id == 1000 ? 1038 : 1035), GetColour(id));
    RequestPreview();
}

bool CBevelDialog::event(QEvent* event)
{
    if (event->type() == LumarboMessageEvent::EventType()) {
        auto* m = static_cast<LumarboMessageEvent*>(event);
        // Dragging updates the edit and the effect but requests no preview; that waits for the
        // release.
        if (m->message() == WM_ANGLE_DRAGGING || m->message() == WM_ANGLE_RELEASED) {
            // Reverses ShowAngle and drops the fraction: a dial at 270 gives 90, and one at 90.5
            // gives 269. A dial at 0 gives 360, which is stored as 0.
            int angle = int(360.0f - m_pAngle->GetAngle());
            if (angle == 360)
                angle = 0;
            GetEdit(kAngleEdit)->setText(QString::asprintf("%i", angle));
            Effect()->SetAngle(angle);
            if (m->message() == WM_ANGLE_RELEASED)
                RequestPreview();
            m->SetResult(0);
            return true;
        }
    }
    return CFilterDialog::event(event);
}

CDropShadowDialog::CDropShadowDialog()
    : CBevelDialog(280, std::make_unique<ImageDropShadowFilter>(), QStringLiteral("Apply Drop Shadow"))
{
    AddColourButton(1001, 1035, QStringLiteral("Shadow Color"));
    GetDlgItem(1001)->setToolTip(QStringLiteral("Shadow Colour"));
}

// This pane has a single colour button, so the id is ignored here and in SetColour.
COLORREF CDropShadowDialog::GetColour(int) const
{
    auto* shadow = dynamic_cast<ImageDropShadowFilter*>(GetFilter());
    return shadow ? shadow->GetColour() : 0;
}

void CDropShadowDialog::SetColour(int, COLORREF colour)
{
    if (auto* shadow = dynamic_cast<ImageDropShadowFilter*>(GetFilter()))
        shadow->SetColour(colour);
}

