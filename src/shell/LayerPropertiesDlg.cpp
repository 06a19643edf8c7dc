/*
 * Builds the pane's controls in code and places them again on each resize. The constructor sets
 * down placeholders and the WM_NOTIFY route before it calls InitDialog; OnInitDialog then makes
 * the working controls and Layout positions them. An event filter on the list turns the cell under
 * the cursor into a tooltip and a status hint. List notifications are passed on through SendNotify
 * and not acted on here.
 */
#include "shell/LayerPropertiesDlg.h"

#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolTip>

#include "controls/BlendModeCb.h"
#include "platform/resources/ResourceStringTable.h"
#include "platform/ui/TUIFlatButton.h"
#include "platform/ui/TUIMDIFrameWnd.h"
#include "controls/MainWnd.h"
#include "platform/ui/WindowMessage.h"
#include "shell/EditEx.h"
#include "shell/ListCtrlEx.h"
#include "shell/ShellFactories.h"

namespace {

const DialogRegistration kRegistration(CLayerPropertiesDlg::IDD, [] { return new CLayerPropertiesDlg(); });

// An id missing from the string table gives an empty string, which eventFilter treats as no tip or
// no hint.
CString ResText(UINT id)
{
    const std::string* text = FindResourceString(id);
    return CString(text ? text->c_str() : "");
}

}  // namespace

CLayerPropertiesDlg::CLayerPropertiesDlg(QWidget* pParent) : TUIDialog(IDD, 32, pParent, 0, TRUE)
{
    SetEmbedded(true);
    setMinimumSize(120, 100);
    auto* label = new QLabel(QStringLiteral("Opacity:"), this);
    label->setGeometry(4, 9, 46, 19);
    // Marks the place of the opacity box. It must exist before InitDialog, because OnInitDialog
    // and Layout read its geometry.
    m_pOpacityPlaceholder = new QWidget(this);
    m_pOpacityPlaceholder->setGeometry(50, 8, 48, 19);
    TUISetDlgCtrlID(m_pOpacityPlaceholder, IDC_OPACITY_PLACEHOLDER);
    // Carries the id that OnInitDialog later hands to CreateInPlace.
    auto* blend = new QComboBox(this);
    blend->setGeometry(104, 7, 96, 21);
    TUISetDlgCtrlID(blend, IDC_BLEND);
    // List notifications arrive as WM_NOTIFY and go the way of commands:
    // to the observing controllers first.
    GetMessageMap().MapMessage(WM_NOTIFY, [this](WPARAM, LPARAM l) {
        return SendNotify(reinterpret_cast<NMHDR*>(l));
    });
    InitDialog();
}

// The list is a child widget, so it is destroyed after this body has run. Taking the filter off
// first keeps its last events away from a half-destroyed dialog.
CLayerPropertiesDlg::~CLayerPropertiesDlg()
{
    if (m_pList)
        m_pList->removeEventFilter(this);
}

BOOL CLayerPropertiesDlg::OnInitDialog()
{
    m_pList = new CListCtrlEx(this);
    m_pList->Create(0, RECT{1, 38, 199, 100}, this, IDC_LAYER_LIST);
    m_pList->show();
    m_pList->installEventFilter(this);
    m_pList->setMouseTracking(true);

    m_images.Create(308, 19, 19, 0xFF00FF);
    m_pNewButton = new TUIFlatButton(this);
    m_pNewButton->Create("", 0, QRect(5, 100, 26, 23), this, ID_LAYER_NEW);
    m_pNewButton->SetImage(m_images, 12);
    m_pNewButton->SetToolTipText("New Layer");
    m_pNewButton->setAccessibleName(QStringLiteral("New Layer"));
    m_pDeleteButton = new TUIFlatButton(this);
    m_pDeleteButton->Create("", 0, QRect(31, 100, 26, 23), this, ID_LAYER_DELETE);
    m_pDeleteButton->SetImage(m_images, 7);
    m_pDeleteButton->SetToolTipText("Delete Layer");
    m_pDeleteButton->setAccessibleName(QStringLiteral("Delete Layer"));

    m_pOpacity = new CEditEx(this);
    m_pOpacity->setGeometry(m_pOpacityPlaceholder->geometry());
    // Hidden but not deleted: Layout still takes the box's position from it.
    m_pOpacityPlaceholder->hide();
    TUISetDlgCtrlID(m_pOpacity, IDC_OPACITY);
    m_pOpacity->setEnabled(false);
    m_pOpacity->show();
    // The box and its slider button are read by these names; the label
    // beside them is only painted text to a screen reader.
    m_pOpacity->GetEdit()->setAccessibleName(QStringLiteral("Opacity"));
    m_pOpacity->GetButton()->setAccessibleName(QStringLiteral("Opacity Slider"));
    m_pList->setAccessibleName(QStringLiteral("Layers"));

    m_pBlend = new CBlendModeCb(this);
    m_pBlend->CreateInPlace(this, IDC_BLEND);
    m_pBlend->setAccessibleName(QStringLiteral("Blend Mode"));
    Layout(width(), height());
    return TUIDialog::OnInitDialog();
}

void CLayerPropertiesDlg::resizeEvent(QResizeEvent* event)
{
    TUIDialog::resizeEvent(event);
    Layout(width(), height());
}

void CLayerPropertiesDlg::Layout(int cx, int cy)
{
    // A resize can arrive before OnInitDialog has made the controls.
    if (!m_pList)
        return;
    // The 64 pixels are the 38 above the list and 26 below it. At 200 by 126 the list is 198 by 62
    // and ends at y 100, and the buttons start at 103. The max keeps a very small pane from giving
    // a negative size.
    m_pList->setGeometry(1, 38, std::max(0, cx - 2), std::max(0, cy - 64));
    m_pOpacity->setGeometry(m_pOpacityPlaceholder->geometry());
    m_pOpacity->show();
    m_pNewButton->setGeometry(5, cy - 23, 26, 23);
    m_pDeleteButton->setGeometry(31, cy - 23, 26, 23);
}

CString CLayerPropertiesDlg::GetToolTipText(QPoint pt) const
{
    if (!m_pList || m_pList->ItemFromPoint(pt.x(), pt.y()) < 0)
        return CString();
    switch (m_pList->ColumnFromPoint(pt.x(), pt.y())) {
    case 0: return ResText(IDS_TIP_VISIBLE);
    case 1: return ResText(IDS_TIP_PROTECT);
    case 2: return ResText(IDS_TIP_LINK);
    // The name cell gives column -1 and so lands here, without a tip.
    default: return CString();
    }
}

CString CLayerPropertiesDlg::GetStatusHint(QPoint pt) const
{
    if (!m_pList || m_pList->ItemFromPoint(pt.x(), pt.y()) < 0)
        return CString();
    switch (m_pList->ColumnFromPoint(pt.x(), pt.y())) {
    case 0: return ResText(IDS_HINT_VISIBLE);
    case 1: return ResText(IDS_HINT_PROTECT);
    case 2: return ResText(IDS_HINT_LINK);
    // Column -1, the name cell, does have a hint, unlike in GetToolTipText.
    default: return ResText(IDS_HINT_NAME);
    }
}

bool CLayerPropertiesDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pList) {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            // The event was sent to the list, so its position is already in list coordinates.
            const CString text = GetToolTipText(help->pos());
            if (text.IsEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), QString::fromUtf8(text.GetString()), m_pList);
            // The tip is handled here, so the event goes no further.
            return true;
        }
        if (event->type() == QEvent::MouseMove) {
            const QPoint pt = static_cast<QMouseEvent*>(event)->position().toPoint();
            // Repeated moves at one position are skipped, so they neither hide a tip just shown
            // nor set the same message again.
            if (pt != m_ptLastMove) {
                m_ptLastMove = pt;
                // The tip follows the cell under the cursor.
                QToolTip::hideText();
                const CString hint = GetStatusHint(pt);
                // Outside the items the hint is empty and the frame keeps its last message.
                if (!hint.IsEmpty())
                    if (TUIMDIFrameWnd* frame = AfxGetMainWnd())
                        frame->SetMessageText(QString::fromUtf8(hint.GetString()));
            }
        }
    }
    // Moves still go on to the list, which needs them for hovering and dragging.
    return TUIDialog::eventFilter(watched, event);
}
