/*
 * Asks for an angle, a target and a direction, and boils angle and direction down to one
 * counter-clockwise angle. OnInitDialog picks the starting choices from the document,
 * DoDataExchange carries the radio indexes and the custom degrees, and OnOK combines them, so
 * GetAngle reflects the user's choice only after that.
 */
#include "commands/RotateDlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Libraries/General/Units.h"
#include "commands/ImageDialogSupport.h"
#include "platform/framework/MessageBox.h"
#include "document/AppServices.h"
#include "document/CrestollDoc.h"
#include "raster/Selection.h"
#include "controls/EditUnit.h"
#include "controls/KSpinButton.h"
#include "controls/NumberExchange.h"

using namespace ImageDialogs;

CRotateDlg::CRotateDlg(CCrestollDoc* pDoc, QWidget* pParent) : CDialog(IDD, pParent), m_pDoc(pDoc)
{
    setWindowTitle(QStringLiteral("Rotate"));
    auto* top = new QHBoxLayout(this);
    auto* fields = new QVBoxLayout;
    // A layout set on a group box makes the box the parent of what is added, and Qt's radio
    // buttons exclude only their siblings. The three groups therefore stay independent although
    // each button starts as a child of the dialog.
    auto radio = [this](QLayout* box, int id, const char* text) {
        auto* button = new QRadioButton(QString::fromUtf8(text), this);
        RegisterControl(button, id);
        box->addWidget(button);
        return button;
    };
    auto* angleBox = new FieldGroup("Angle", this);
    auto* angles = new QVBoxLayout(angleBox);
    radio(angles, IDC_ANGLE_90, "90");
    radio(angles, IDC_ANGLE_180, "180");
    radio(angles, IDC_ANGLE_270, "270");
    auto* customRow = new QHBoxLayout;
    auto* custom = radio(customRow, IDC_ANGLE_CUSTOM, "Custom:");
    m_pCustom = AddUnitEdit(this, IDC_CUSTOM_ANGLE);
    customRow->addWidget(m_pCustom);
    angles->addLayout(customRow);
    fields->addWidget(angleBox);
    // Typing an angle means the custom one.
    connect(m_pCustom, &QLineEdit::textEdited, this, [custom] { custom->setChecked(true); });

    auto* targetBox = new FieldGroup("Rotate", this);
    auto* targets = new QVBoxLayout(targetBox);
    radio(targets, IDC_TARGET_IMAGE, "Image");
    radio(targets, IDC_TARGET_LAYER, "Layer");
    radio(targets, IDC_TARGET_SELECTION, "Selection");
    fields->addWidget(targetBox);

    auto* directionBox = new FieldGroup("Direction", this);
    auto* directions = new QVBoxLayout(directionBox);
    radio(directions, IDC_CLOCKWISE, "Clockwise");
    radio(directions, IDC_COUNTER_CLOCKWISE, "Counter-Clockwise");
    fields->addWidget(directionBox);

    top->addLayout(fields);
    top->addLayout(AddButtonColumn(this, kHelpContext));
}

CRotateDlg::~CRotateDlg() = default;

BOOL CRotateDlg::OnInitDialog()
{
    if (!m_pDoc)
        m_pDoc = GetActiveMDIDocument();
    // Angle and direction start afresh at each run, at 90 and counter-clockwise; the custom angle
    // keeps its value.
    m_nAngle = 0;
    m_nDirection = 1;
    const CSelection* selection = m_pDoc ? m_pDoc->GetSelection() : nullptr;
    const bool selected = selection && !selection->IsEmpty();
    m_nTarget = selected ? kSelection : kImage;
    if (m_pDoc && m_pDoc->IsAnimation()) {
        // Frames place their layers: the canvas does not turn as a whole.
        if (QWidget* image = GetDlgItem(IDC_TARGET_IMAGE))
            image->setEnabled(false);
        if (m_nTarget == kImage)
            m_nTarget = kLayer;
    }
    return CDialog::OnInitDialog();
}

void CRotateDlg::DoDataExchange(CDataExchange* pDX)
{
    // The index counts from the group's first button, which makes the custom angle 3. Its edit is
    // read and checked against 0 to 359 even when a fixed angle is chosen.
    DDX_Radio(pDX, IDC_ANGLE_90, m_nAngle);
    m_pCustom->DDX_Int(pDX, IDC_CUSTOM_ANGLE, m_nCustom, kUnitInteger);
    m_pCustom->DDV_Range(pDX, m_nCustom, 0, 359);
    DDX_Radio(pDX, IDC_TARGET_IMAGE, m_nTarget);
    DDX_Radio(pDX, IDC_CLOCKWISE, m_nDirection);
}

void CRotateDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    static const int kAngles[] = {90, 180, 270};
    // Index 3, or no checked button, falls back to the custom degrees.
    const int angle = m_nAngle >= 0 && m_nAngle < 3 ? kAngles[m_nAngle] : m_nCustom;
    // A clockwise turn is expressed as the rest of the circle: 90 clockwise gives 270, and a
    // custom 0 clockwise gives 360.
    m_nResultAngle = m_nDirection == 0 ? 360 - angle : angle;
    if (m_nTarget < kImage || m_nTarget > kSelection)
        m_nTarget = kImage;
    EndDialog(IDOK);
}
