/*
 * Keeps the scanner list, the chosen device and the scanned pictures in one lazily created object.
 * The constructor reads the device list once; SelectSource stores a name from it, and Acquire
 * hands that name to the imaging kit on a worker thread while a local event loop keeps the
 * progress box alive. A picture that arrives is walked with GetFirstAcquired and then
 * GetNextAcquired, which share one position.
 */
#include "shell/TWAINSourceManager.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QProgressDialog>

#include <atomic>
#include <thread>

#include "platform/framework/MessageBox.h"
#include "platform/imagingkit/KitAcquire.h"
#include "raster/LockedLTB.h"

namespace {

bool g_session = false;
// Held by pointer so that ResetInstance can destroy the manager and the next Instance call builds
// a new one, which lists the devices again.
std::unique_ptr<CTWAINSourceManager>& TheManager()
{
    static std::unique_ptr<CTWAINSourceManager> manager;
    return manager;
}

}  // namespace

bool OpenTWAINSession()
{
    g_session = KitScanAvailable();
    return g_session;
}

bool HasTWAINSession() { return g_session; }

void SetTWAINSessionForTests(bool open) { g_session = open; }

CTWAINSourceManager* CTWAINSourceManager::Instance()
{
    auto& manager = TheManager();
    if (!manager)
        manager.reset(new CTWAINSourceManager());
    return manager.get();
}

void CTWAINSourceManager::ResetInstance() { TheManager().reset(); }

CTWAINSourceManager::CTWAINSourceManager()
{
    // The override cursor needs an application object, which may not exist yet.
    const bool wait = qApp != nullptr;
    if (wait)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<KitScanDevice> devices;
    // If listing fails the list stays empty, the same to callers as having no devices.
    if (KitListScanDevices(devices) == KIT_SUCCESS)
        for (const KitScanDevice& d : devices)
            m_sources.push_back({QString::fromStdString(d.name), QString::fromStdString(d.vendor),
                                 QString::fromStdString(d.model), QString::fromStdString(d.type)});
    if (wait)
        QApplication::restoreOverrideCursor();
}

CTWAINSourceManager::~CTWAINSourceManager() = default;

QString CTWAINSourceManager::GetSourceName(int index) const
{
    if (index < 0 || index >= GetSourceCount())
        return QString();
    return m_sources[size_t(index)].name;
}

QString CTWAINSourceManager::GetSourceDescription(int index) const
{
    if (index < 0 || index >= GetSourceCount())
        return QString();
    const Source& s = m_sources[size_t(index)];
    // Trimming here and at the end covers missing parts: with no vendor or model, type "flatbed"
    // gives "(flatbed)".
    QString text = (s.vendor + ' ' + s.model).trimmed();
    if (!s.type.isEmpty())
        text += QStringLiteral(" (%1)").arg(s.type);
    return text.trimmed();
}

bool CTWAINSourceManager::SelectSource(int index)
{
    if (index < 0 || index >= GetSourceCount())
        return false;
    m_current = m_sources[size_t(index)].name.toStdString();
    return true;
}

void CTWAINSourceManager::RefreshProperties()
{
    m_properties = Properties();
    // With nothing chosen the first source's properties are taken; a chosen name no longer in the
    // list leaves them empty.
    for (const Source& source : m_sources)
        if (m_current.empty() || source.name.toStdString() == m_current) {
            m_properties = {source.vendor, source.model, source.type};
            return;
        }
}

bool CTWAINSourceManager::Acquire(QWidget* parent)
{
    // Pointers handed out by GetFirstAcquired and GetNextAcquired for the previous scan end here.
    m_acquired.clear();
    m_nPosition = 0;

    KitBitmap bitmap;
    // Both are written by the worker and read by the calling thread, hence atomic.
    std::atomic<int> result{KIT_FAILURE};
    std::atomic<bool> done{false};
    bool cancelled = false;
    QEventLoop loop;
    QProgressDialog box(QStringLiteral("Acquiring"), QStringLiteral("Cancel"), 0, 0, parent);
    box.setWindowTitle(QStringLiteral("Acquiring"));
    box.setWindowModality(Qt::ApplicationModal);
    box.setMinimumDuration(0);
    box.setAutoReset(false);
    box.setAutoClose(false);
    // The box stays up until the scan has ended, cancelled or not: the
    // worker writes into this frame's bitmap.
    QObject::connect(&box, &QProgressDialog::canceled, [&cancelled] {
        cancelled = true;
        KitCancelAcquire();
    });
    const std::string device = m_current;
    std::thread worker([&] {
        result = KitAcquire(device, bitmap, KIT_ORDER_BGR);
        done = true;
        // Queued, so the quit runs in the loop's own thread; if the worker finishes between the
        // check of done and exec, the event still waits and ends the loop.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    box.show();
    if (!done)
        loop.exec();
    // The join must come before bitmap is read and before the locals the worker refers to go out
    // of scope.
    worker.join();
    box.hide();

    // Success is judged by the result alone: a scan that completes despite a late Cancel is still
    // kept.
    if (result != KIT_SUCCESS || bitmap.IsEmpty()) {
        // The user knows why a cancelled scan brought nothing.
        if (!cancelled)
            AfxMessageBox(result == KIT_NO_DEVICE ? "No scanner or camera answered." : "The scan failed.",
                          MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    auto picture = std::make_unique<LockedLTB>();
    if (!picture->AdoptKitBitmap(std::move(bitmap)))
        return false;
    m_acquired.push_back(std::move(picture));
    return true;
}

LockedLTB* CTWAINSourceManager::GetFirstAcquired()
{
    m_nPosition = 0;
    return GetNextAcquired();
}

LockedLTB* CTWAINSourceManager::GetNextAcquired()
{
    if (m_nPosition >= m_acquired.size())
        return nullptr;
    return m_acquired[m_nPosition++].get();
}
