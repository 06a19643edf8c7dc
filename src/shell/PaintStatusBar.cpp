#include "shell/PaintStatusBar.h"

#include <QColor>
#include <QPalette>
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
