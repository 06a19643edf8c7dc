/*
 * Sets up a status bar with two panes and a Cancel button that is made on first use, then shown
 * and hidden as needed. The button calls whatever function the latest ShowCancelButton stored.
 */
#include "shell/PaintStatusBar.h"

#include <QColor>
#include <QPalette>
#include <QPushButton>
#include <QToolTip>

namespace {

COLORREF ToColorRef(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

}  // namespace

bool CPaintStatusBar::Create(TUIMDIFrameWnd* pParent)
{
    if (!TUICustomStatusBar::Create(pParent))
        return false;
    const UINT indicators[] = {0, 0};
    SetIndicators(indicators, 2);
    SetPaneInfo(0, 0, SBPS_STRETCH | SBPS_NOBORDERS, kMessageWidth);
    SetPaneInfo(1, 0, SBPS_NORMAL, kCustomWidth);
    const QPalette tips = QToolTip::palette();
    SetPaneColours(1, ToColorRef(tips.color(QPalette::ToolTipBase)), ToColorRef(tips.color(QPalette::ToolTipText)));
    SetMinHeight(kMinHeight);
    return true;
}

QPushButton* CPaintStatusBar::ShowCancelButton(std::function<void()> onCancel)
{
    m_onCancel = std::move(onCancel);
    if (!m_pCancel) {
        m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
        m_pCancel->setFocusPolicy(Qt::NoFocus);
        // Connected once only. The function is read at the time of the click, so a later call can
        // replace it without a second connection.
        connect(m_pCancel, &QPushButton::clicked, this, [this] {
            if (m_onCancel)
                m_onCancel();
        });
        // Beside the progress, which takes the first place while it shows.
        insertWidget(1, m_pCancel);
    }
    m_pCancel->show();
    return m_pCancel;
}

void CPaintStatusBar::HideCancelButton()
{
    // Dropping the function also releases what it captured; the button itself is kept for the next
    // time.
    m_onCancel = nullptr;
    if (m_pCancel)
        m_pCancel->hide();
}
