/*
 * Lays out a small pane with a picture on top and a row of zoom text, slider and two buttons below
 * it. The constructor makes the slider, the text and plain placeholder widgets, then calls
 * InitDialog. OnInitDialog puts the real picture and buttons where the placeholders stand, and
 * from then on resizeEvent places everything itself.
 */
#include "shell/NavigatorPropertiesDlg.h"

#include <QLineEdit>
#include <QResizeEvent>

#include <algorithm>

#include "platform/ui/TUIFlatButton.h"
#include "shell/Navigator.h"
#include "shell/ShellFactories.h"
#include "controls/SliderCtrlEx.h"

namespace {

// Ties the dialog id to a function that makes the pane, so it can be created from the number
// alone. It runs during static initialisation.
const DialogRegistration kRegistration(CNavigatorPropertiesDlg::IDD, [] { return new CNavigatorPropertiesDlg(); });

QWidget* Placeholder(QWidget* parent, int id, const QRect& rect)
{
    auto* w = new QWidget(parent);
    w->setGeometry(rect);
    TUISetDlgCtrlID(w, id);
    return w;
}

}  // namespace

CNavigatorPropertiesDlg::CNavigatorPropertiesDlg(QWidget* pParent) : TUIDialog(IDD, 32, pParent, 0, TRUE)
{
    SetEmbedded(true);
    setMinimumSize(120, 110);
    resize(200, 180);
    Placeholder(this, IDC_NAVIGATOR, QRect(4, 4, 192, 142));
    Placeholder(this, IDC_ZOOM_OUT_PLACEHOLDER, QRect(46, 152, 22, 22));
    Placeholder(this, IDC_ZOOM_IN_PLACEHOLDER, QRect(174, 152, 22, 22));
    m_pSlider = new CSliderCtrlEx(this);
    m_pSlider->setOrientation(Qt::Horizontal);
    m_pSlider->setGeometry(72, 152, 98, 22);
    RegisterControl(m_pSlider, IDC_SLIDER);
    m_pSlider->setAccessibleName(QStringLiteral("Zoom"));
    // The zoom text reads like a label but takes part in the idle update,
    // which passes labels by; it sends nothing.
    m_pZoomText = new QLineEdit(this);
    m_pZoomText->setReadOnly(true);
    m_pZoomText->setFrame(false);
    m_pZoomText->setFocusPolicy(Qt::NoFocus);
    m_pZoomText->setAlignment(Qt::AlignCenter);
    m_pZoomText->setAttribute(Qt::WA_TranslucentBackground);
    m_pZoomText->setStyleSheet("background: transparent");
    m_pZoomText->setGeometry(4, 152, 40, 22);
    TUISetDlgCtrlID(m_pZoomText, IDC_ZOOM_TEXT);
    m_pZoomText->setAccessibleName(QStringLiteral("Zoom Level"));
    // Comes last because OnInitDialog looks up the placeholders by id and uses m_pSlider.
    InitDialog();
}

CNavigatorPropertiesDlg::~CNavigatorPropertiesDlg() = default;

BOOL CNavigatorPropertiesDlg::OnInitDialog()
{
    m_pNavigator = new CNavigator(this);
    m_pNavigator->CreateInPlaceOf(this, IDC_NAVIGATOR);
    m_images.Create(309, 19, 19, 0xFF00FF);
    // The button takes its place from the placeholder, which is then hidden; without a placeholder
    // it starts with an empty rectangle.
    auto button = [this](int placeholderId, int id, int image) {
        QWidget* placeholder = GetDlgItem(placeholderId);
        auto* b = new TUIFlatButton(this);
        b->Create("", 0, placeholder ? placeholder->geometry() : QRect(), this, UINT(id));
        if (placeholder)
            placeholder->hide();
        b->SetImage(m_images, image);
        return b;
    };
    m_pZoomIn = button(IDC_ZOOM_IN_PLACEHOLDER, IDC_ZOOM_IN, 0);
    m_pZoomOut = button(IDC_ZOOM_OUT_PLACEHOLDER, IDC_ZOOM_OUT, 1);
    m_pZoomIn->SetToolTipText("Zoom In");
    m_pZoomOut->SetToolTipText("Zoom Out");
    m_pZoomIn->setAccessibleName(QStringLiteral("Zoom In"));
    m_pZoomOut->setAccessibleName(QStringLiteral("Zoom Out"));
    // Setting the range can move the slider's value, and listeners must not take that for a user's
    // zoom. The earlier blocking state is put back, not simply cleared.
    const bool blocked = m_pSlider->blockSignals(true);
    m_pSlider->SetRange(0, 30);
    m_pSlider->blockSignals(blocked);
    return TUIDialog::OnInitDialog();
}

void CNavigatorPropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
    TUIDialog::DoDataExchange(pDX);
    DDX_SliderEx(pDX, IDC_SLIDER, m_nSliderPos);
}

void CNavigatorPropertiesDlg::resizeEvent(QResizeEvent* event)
{
    TUIDialog::resizeEvent(event);
    // The picture takes the room above the slider row, which stays at the
    // bottom: the zoom text, then the slider between its buttons.
    const int w = width(), h = height();
    // Until OnInitDialog has made the picture there is nothing to lay out.
    if (!m_pNavigator)
        return;
    // At 200 by 180 this gives the constructor's layout: the picture is 192 by 142, the row starts
    // at 152, the slider is 98 wide and zoom-in sits at 174. Widths and heights stop at 0 in a
    // tiny pane.
    m_pNavigator->setGeometry(4, 4, std::max(0, w - 8), std::max(0, h - 38));
    m_pZoomText->setGeometry(4, h - 28, 40, 22);
    m_pZoomOut->setGeometry(46, h - 28, 22, 22);
    m_pZoomIn->setGeometry(std::max(0, w - 26), h - 28, 22, 22);
    m_pSlider->setGeometry(72, h - 28, std::max(0, w - 102), 22);
}
