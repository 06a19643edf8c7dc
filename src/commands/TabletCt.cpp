/*
 * Turns pen events into a pressure and a pointer kind for the tool manager. MakePacket and
 * ScalePressure reduce a Qt event to whole numbers; the frame's WT_PACKET message then brings a
 * packet's address to OnTabletPacket, which passes on only what differs from the last packet. An
 * application-wide event filter resets the pressure when the pen goes away.
 */
#include "commands/TabletCt.h"

#include <QApplication>
#include <QTabletEvent>

#include <algorithm>
#include <cmath>

#include "platform/ui/TUIMDIFrameWnd.h"
#include "shell/FrameParts.h"
#include "shell/ShellFactories.h"
#include "tools/ToolManager.h"

IMPLEMENT_DYNAMIC(CTabletCt, CBaseCt)

namespace {

const ControllerRegistration kRegistration("CTabletCt", [](CMainFrame* frame) -> std::unique_ptr<CBaseCt> {
    return std::make_unique<CTabletCt>(frame);
});

// Proximity events go to the application, not to a window.
class ProximityWatcher : public QObject {
public:
    explicit ProximityWatcher(CTabletCt* owner) : m_owner(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::TabletLeaveProximity)
            m_owner->OnLeaveProximity();
        // The base class answers false, so the event still reaches its receiver.
        return QObject::eventFilter(watched, event);
    }

private:
    CTabletCt* m_owner;
};

}  // namespace

CTabletCt::CTabletCt(CMainFrame* pFrame) : m_pFrame(pFrame)
{
    RegisterWith(FrameBroadcast(pFrame));
    if (pFrame)
        FrameWindow(pFrame)->GetMessageMap().MapMessage(WT_PACKET, [this](WPARAM w, LPARAM l) {
            OnTabletPacket(w, l);
            return LRESULT(0);
        });
    if (qApp) {
        m_pProximityWatcher = std::make_unique<ProximityWatcher>(this);
        qApp->installEventFilter(m_pProximityWatcher.get());
    }
}

CTabletCt::~CTabletCt()
{
    // The mapped handler captures this controller, so it must not outlive it.
    if (m_pFrame)
        FrameWindow(m_pFrame)->GetMessageMap().UnmapMessage(WT_PACKET);
}

int CTabletCt::ScalePressure(double pressure)
{
    // Written as a negation so that NaN also gives 0.
    if (!(pressure > 0))
        return 0;
    // Larger values would make brush tips bigger than their size and
    // opacity go over 100 %.
    return int(std::clamp<long>(std::lround(pressure * 255.0), 1, 255));
}

TabletPacket CTabletCt::MakePacket(const QTabletEvent& event)
{
    TabletPacket packet;
    packet.cursor = event.pointerType() == QPointingDevice::PointerType::Eraser ? ToolManager::POINTER_ERASER
                                                                                 : ToolManager::POINTER_PEN;
    packet.pressure = ScalePressure(event.pressure());
    const double tx = event.xTilt(), ty = event.yTilt();
    if (tx != 0 || ty != 0) {
        // A tilt of x 0, y 30 gives azimuth 900 and altitude 600; an upright pen has altitude 900.
        packet.azimuth = int(std::lround(std::atan2(ty, tx) * 1800.0 / M_PI));
        packet.altitude = int(std::lround(900.0 - std::min(90.0, std::hypot(tx, ty)) * 10.0));
    } else {
        packet.altitude = 900;
    }
    packet.twist = int(std::lround(event.rotation() * 10.0));
    return packet;
}

void CTabletCt::OnTabletPacket(WPARAM, LPARAM packet)
{
    const auto* p = reinterpret_cast<const TabletPacket*>(packet);
    if (!p)
        return;
    // Without the flag, a first packet equal to the default one would be dropped.
    if (m_bHaveLast && *p == m_last)
        return;
    m_last = *p;
    m_bHaveLast = true;
    ToolManager* tools = GetToolManager();
    tools->SetTabletPressure(std::clamp(p->pressure, 0, 255));
    tools->SetPointerKind(p->cursor);
}

void CTabletCt::OnLeaveProximity()
{
    // Clearing the stored pressure too makes a pen returning with its old pressure count as
    // changed.
    m_last.pressure = 0;
    GetToolManager()->SetTabletPressure(0);
}
