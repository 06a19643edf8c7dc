/*
 * Turns the bar layout into one byte array and back, and keeps that array in the settings store.
 * SaveState goes through Serialize; LoadState hands the stored bytes to Deserialize. Writer and
 * reader mirror each other field by field, so a change to order or width on one side needs the
 * same change on the other and a new kVersion. Deserialize first parses into plain records and
 * only then destroys and rebuilds bars, so a malformed value leaves the existing bars alone.
 * Managers are matched by position in the vector, so saving and loading must pass them in the same
 * order.
 */
#include "platform/ui/TUIControlBarMgr.h"

#include <QDataStream>
#include <QIODevice>

#include <cstring>

#include "platform/settings/SettingsStore.h"
#include "platform/ui/TUIDialog.h"
#include "platform/ui/TUIMDIFrameWnd.h"
#include "platform/ui/TUITabDlgControlBar.h"
#include "platform/ui/TUITabDlgControlBarMgr.h"
#include "platform/ui/TUITabDlgCtrl.h"

namespace {

const char kMagic[4] = {'T', 'U', 'I', 'B'};
// These limits bound the counts and lengths read from stored data, so a corrupt length is refused
// before memory is allocated for it.
constexpr quint32 kMaxCount = 1024;
constexpr quint32 kMaxText = 4096;
constexpr quint32 kMaxWindowState = 1u << 20;

// One parsed tab, held until the whole value has been checked. A front of 0 means that no dialog
// was in front.
struct TabRecord {
    quint32 id = 0;
    QByteArray title;
    qint32 cx = 0, cy = 0, cxMin = 0, cyMin = 0;
    bool shown = true;
    quint32 front = 0;
    std::vector<quint32> dialogs;
};

struct BarRecord {
    quint32 id = 0;
    QByteArray title;
    bool floating = false, visible = true;
    qint32 x = 0, y = 0, w = 0, h = 0;
    quint32 currentTab = 0;
    std::vector<TabRecord> tabs;
};

// Writes a length and the raw bytes, with no terminator: "Tab" becomes 3, 0, 0, 0, 'T', 'a', 'b'.
// A null array is written like an empty one, with length 0.
void WriteText(QDataStream& out, const QByteArray& text)
{
    out << quint32(text.size());
    out.writeRawData(text.constData(), int(text.size()));
}

// The limit is inclusive: with kMaxCount, 1024 passes and 1025 fails. Callers may use n only after
// a true result.
bool ReadCount(QDataStream& in, quint32& n, quint32 limit)
{
    in >> n;
    return in.status() == QDataStream::Ok && n <= limit;
}

bool ReadText(QDataStream& in, QByteArray& text, quint32 limit)
{
    quint32 n = 0;
    if (!ReadCount(in, n, limit))
        return false;
    text.resize(qsizetype(n));
    // A truncated value delivers fewer bytes than its length promises and fails here.
    return in.readRawData(text.data(), int(n)) == int(n);
}

// Accepts only the bytes 0 and 1. Any other byte means the data is damaged or out of step, so the
// flag counts only when the result is true.
bool ReadBool(QDataStream& in, bool& flag)
{
    quint8 b = 0;
    in >> b;
    flag = b != 0;
    return in.status() == QDataStream::Ok && b <= 1;
}

}  // namespace

QByteArray TUIControlBarMgr::Serialize(TUIMDIFrameWnd* pFrame, const std::vector<TUITabDlgControlBarMgr*>& managers)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData(kMagic, 4);
    out << quint16(kVersion) << quint32(managers.size());
    for (TUITabDlgControlBarMgr* mgr : managers) {
        // The conditional yields a temporary vector, which the const reference keeps alive for the
        // loop. A null manager is written with zero bars, so the managers after it keep their
        // positions.
        const auto& bars = mgr ? mgr->GetBars() : std::vector<TUITabDlgControlBar*>();
        out << quint32(bars.size());
        for (TUITabDlgControlBar* bar : bars) {
            TUITabDlgCtrl* tabs = bar->GetTabCtrl();
            const QRect g = bar->geometry();
            out << quint32(bar->GetDlgCtrlID());
            WriteText(out, bar->windowTitle().toUtf8());
            // isHidden reflects the bar's own state, so a bar still counts as visible when merely
            // its parent window is hidden.
            out << quint8(bar->isFloating()) << quint8(!bar->isHidden());
            out << qint32(g.x()) << qint32(g.y()) << qint32(g.width()) << qint32(g.height());
            out << quint32(tabs->GetCurSelTab());
            const std::vector<UINT> ids = tabs->GetTabIds();
            out << quint32(ids.size());
            for (UINT id : ids) {
                const TUITabDlgCtrl::TabInfo* info = tabs->GetTabInfo(id);
                out << quint32(id);
                WriteText(out, QByteArray(info->title.GetString()));
                out << qint32(info->cx) << qint32(info->cy) << qint32(info->cxMin) << qint32(info->cyMin);
                out << quint8(tabs->IsTabShown(id));
                TUIDialog* front = tabs->GetFrontDialog(id);
                // 0 records that the tab has no front dialog; loading then skips the call that
                // raises one.
                out << quint32(front ? front->GetTemplateID() : 0);
                const std::vector<TUIDialog*> dialogs = tabs->GetDialogs(id);
                out << quint32(dialogs.size());
                for (TUIDialog* d : dialogs)
                    out << quint32(d->GetTemplateID());
            }
        }
    }
    // The same version number goes to restoreState when loading, which refuses a state saved under
    // another one.
    const QByteArray window = pFrame ? pFrame->saveState(kVersion) : QByteArray();
    WriteText(out, window);
    return data;
}

BOOL TUIControlBarMgr::Deserialize(const QByteArray& data, TUIMDIFrameWnd* pFrame,
                                   const std::vector<TUITabDlgControlBarMgr*>& managers)
{
    QDataStream in(data);
    in.setByteOrder(QDataStream::LittleEndian);
    char magic[4] = {};
    if (in.readRawData(magic, 4) != 4 || std::memcmp(magic, kMagic, 4) != 0)
        return FALSE;
    quint16 version = 0;
    quint32 managerCount = 0;
    in >> version >> managerCount;
    // The count must match because the records are later applied to managers by index. It also
    // bounds the allocation of layout below.
    if (in.status() != QDataStream::Ok || version != kVersion || managerCount != managers.size())
        return FALSE;

    std::vector<std::vector<BarRecord>> layout(managerCount);
    for (auto& bars : layout) {
        quint32 barCount = 0;
        if (!ReadCount(in, barCount, kMaxCount))
            return FALSE;
        for (quint32 b = 0; b < barCount; ++b) {
            BarRecord bar;
            in >> bar.id;
            if (!ReadText(in, bar.title, kMaxText) || !ReadBool(in, bar.floating) || !ReadBool(in, bar.visible))
                return FALSE;
            in >> bar.x >> bar.y >> bar.w >> bar.h >> bar.currentTab;
            quint32 tabCount = 0;
            // A stream that has failed stays failed, so this check also covers the plain integers
            // read just before it.
            if (!ReadCount(in, tabCount, kMaxCount))
                return FALSE;
            for (quint32 t = 0; t < tabCount; ++t) {
                TabRecord tab;
                in >> tab.id;
                if (!ReadText(in, tab.title, kMaxText))
                    return FALSE;
                in >> tab.cx >> tab.cy >> tab.cxMin >> tab.cyMin;
                if (!ReadBool(in, tab.shown))
                    return FALSE;
                in >> tab.front;
                quint32 dialogCount = 0;
                if (!ReadCount(in, dialogCount, kMaxCount))
                    return FALSE;
                for (quint32 d = 0; d < dialogCount; ++d) {
                    quint32 id = 0;
                    in >> id;
                    tab.dialogs.push_back(id);
                }
                // Catches a value that ends among the dialog ids, which are read without a check
                // of their own.
                if (in.status() != QDataStream::Ok)
                    return FALSE;
                bar.tabs.push_back(std::move(tab));
            }
            bars.push_back(std::move(bar));
        }
    }
    QByteArray window;
    // Bytes left over after the window state mean that the value does not have this layout, so it
    // is refused too.
    if (!ReadText(in, window, kMaxWindowState) || !in.atEnd())
        return FALSE;
    // Bar ids must be unique within a manager, or the bars could not be told
    // apart when they are looked up.
    for (const auto& bars : layout)
        for (size_t i = 0; i < bars.size(); ++i)
            for (size_t j = i + 1; j < bars.size(); ++j)
                if (bars[i].id == bars[j].id)
                    return FALSE;

    // From here on bars change. Each manager's old bars go before its new ones are created, so the
    // ids can be used again. Records for a null manager are dropped.
    for (size_t m = 0; m < layout.size(); ++m) {
        TUITabDlgControlBarMgr* mgr = managers[m];
        if (!mgr)
            continue;
        mgr->DestroyBars();
        for (const BarRecord& rec : layout[m]) {
            auto* bar = new TUITabDlgControlBar;
            // A bar that cannot be created is deleted here and skipped; the remaining bars are
            // still restored.
            if (!bar->Create(mgr, pFrame, rec.title.constData(), 0, rec.id)) {
                delete bar;
                continue;
            }
            TUITabDlgCtrl* tabs = bar->GetTabCtrl();
            for (const TabRecord& tab : rec.tabs) {
                if (!tabs->AddTab(tab.id, tab.title.constData(), tab.cx, tab.cy, tab.cxMin, tab.cyMin))
                    continue;
                // Dialogs are attached before one is brought to the front, since the front dialog
                // is chosen among those of the tab.
                for (quint32 id : tab.dialogs)
                    if (TUIDialog* d = mgr->GetDialog(id))
                        tabs->AttachDialog(tab.id, d);
                if (tab.front)
                    tabs->BringDialogToFront(tab.id, tab.front);
                tabs->ShowTabPage(tab.id, tab.shown);
            }
            // The current tab is selected last, once the tabs have been added and shown or hidden.
            tabs->SetCurSelTab(rec.currentTab);
        }
    }
    // restoreState arranges only bars that already exist, so it has to follow the rebuild. The
    // state is empty when the layout was saved without a frame.
    if (pFrame && !window.isEmpty())
        pFrame->restoreState(window, kVersion);
    // The bars' own records win over the window state for floating bars.
    for (size_t m = 0; m < layout.size(); ++m) {
        TUITabDlgControlBarMgr* mgr = managers[m];
        if (!mgr)
            continue;
        for (const BarRecord& rec : layout[m]) {
            // Looks the bar up again by id; one whose creation failed above is not found and is
            // passed over.
            TUITabDlgControlBar* bar = mgr->GetBar(rec.id);
            if (!bar)
                continue;
            // Floating comes before the geometry, which is meant for a separate window. A docked
            // bar keeps the place the window state gave it. Without a positive width and height
            // only the position is used, so a record of 0 by 0 cannot collapse the bar.
            if (rec.floating) {
                bar->setFloating(true);
                if (rec.w > 0 && rec.h > 0)
                    bar->setGeometry(rec.x, rec.y, rec.w, rec.h);
                else
                    bar->move(rec.x, rec.y);
            }
            // Applies to docked bars as well, so the recorded visibility overrides what
            // restoreState chose.
            bar->setVisible(rec.visible);
        }
    }
    return TRUE;
}

BOOL TUIControlBarMgr::SaveState(LPCTSTR lpszValueName, TUIMDIFrameWnd* pFrame,
                                 const std::vector<TUITabDlgControlBarMgr*>& managers, LPCTSTR lpszSection)
{
    if (!lpszValueName)
        return FALSE;
    const QByteArray data = Serialize(pFrame, managers);
    return SettingsStore::Instance().WriteBinary(SettingsStore::Root::UserApp, lpszSection ? lpszSection : "",
                                                 lpszValueName, data.constData(), size_t(data.size()))
               ? TRUE
               : FALSE;
}

BOOL TUIControlBarMgr::LoadState(LPCTSTR lpszValueName, TUIMDIFrameWnd* pFrame,
                                 const std::vector<TUITabDlgControlBarMgr*>& managers, LPCTSTR lpszSection)
{
    if (!lpszValueName)
        return FALSE;
    const auto bytes = SettingsStore::Instance().ReadBinary(SettingsStore::Root::UserApp,
                                                            lpszSection ? lpszSection : "", lpszValueName);
    // A missing or empty value returns FALSE before any bar is touched, so the caller's current
    // layout stays in place.
    if (!bytes || bytes->empty())
        return FALSE;
    return Deserialize(QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size())), pFrame,
                       managers);
}
