// CTabletCt: a pressure tablet's pen into the brush tools. The view hands
// every tablet event to the main frame as message 0x7FF0 with the packet;
// when anything in it differs from the last packet, the tool manager takes
// the pen's pressure (0..255, read by the brush tools) and its pointer kind
// (the eraser end makes the manager route input to the Eraser). A pen that
// leaves the tablet's proximity sets the pressure back to 0.
#pragma once

#include <memory>

#include "tools/BaseCt.h"

class CMainFrame;
class QObject;
class QTabletEvent;

// One packet: the fields a tablet reports for each event, orientation in
// tenths of a degree.
struct TabletPacket {
    int cursor = 1;    // ToolManager::POINTER_PEN or POINTER_ERASER
    int pressure = 0;  // 0..255
    int azimuth = 0;
    int altitude = 0;
    int twist = 0;
    bool operator==(const TabletPacket&) const = default;
};

class CTabletCt : public CBaseCt {
    DECLARE_DYNAMIC(CTabletCt)
public:
    enum : UINT { WT_PACKET = 0x7FF0 };

    explicit CTabletCt(CMainFrame* pFrame);
    ~CTabletCt() override;

    // The packet of a Qt tablet event: pressure 0..1 as 0..255, rounded and
    // at least 1 while the pen presses at all.
    static TabletPacket MakePacket(const QTabletEvent& event);
    static int ScalePressure(double pressure);

    // wParam is the packet's serial number (unused), lParam the packet;
    // nothing happens without one.
    void OnTabletPacket(WPARAM serial, LPARAM packet);
    // The pen left the tablet: no pressure until it comes back.
    void OnLeaveProximity();

    const TabletPacket& GetLastPacket() const { return m_last; }

private:
    CMainFrame* m_pFrame;
    TabletPacket m_last;
    bool m_bHaveLast = false;
    std::unique_ptr<QObject> m_pProximityWatcher;
};
