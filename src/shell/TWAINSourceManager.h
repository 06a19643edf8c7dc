// CTWAINSourceManager: the process-wide list of scanner sources (served by
// SANE through the imaging kit), the chosen source, and the pictures of the
// last acquisition. The program's scanner session is opened at start-up;
// without it the scan commands and the wizard's scan button are off.
#pragma once

#include <QString>

#include <memory>
#include <string>
#include <vector>

class LockedLTB;
class QWidget;

// Start-up's session check: true when SANE initialises. Remembered for
// HasTWAINSession.
bool OpenTWAINSession();
bool HasTWAINSession();
// Tests set the session without asking SANE.
void SetTWAINSessionForTests(bool open);

class CTWAINSourceManager {
public:
    // Created on first use: lists the devices (network back ends can take
    // seconds, so under a wait cursor).
    static CTWAINSourceManager* Instance();
    // Deletes the manager (process exit and tests).
    static void ResetInstance();

    int GetSourceCount() const { return int(m_sources.size()); }
    // A copy of the name, empty for an index out of range.
    QString GetSourceName(int index) const;
    // "vendor model (type)" as the device reports them; empty out of range.
    QString GetSourceDescription(int index) const;
    // Makes the source the one Acquire uses; an index out of range leaves
    // the choice as it was and gives false.
    bool SelectSource(int index);
    // The chosen device's name; empty: the first device SANE reports.
    const std::string& GetCurrentSource() const { return m_current; }

    // The chosen source's vendor, model and type, read again from the list.
    struct Properties {
        QString vendor;
        QString model;
        QString type;
    };
    void RefreshProperties();
    const Properties& GetProperties() const { return m_properties; }

    // Frees the last acquisition's pictures, then scans on a worker thread
    // behind a modal "Acquiring" box whose Cancel stops the scan. The
    // pictures delivered are kept (32 bits per pixel); false when none was
    // (a failure other than the user's cancel is reported).
    bool Acquire(QWidget* parent);
    // The acquired pictures in order; null at the end. The manager keeps
    // them.
    LockedLTB* GetFirstAcquired();
    LockedLTB* GetNextAcquired();
    int GetAcquiredCount() const { return int(m_acquired.size()); }

    ~CTWAINSourceManager();

private:
    CTWAINSourceManager();

    struct Source {
        QString name;
        QString vendor;
        QString model;
        QString type;
    };
    std::vector<Source> m_sources;
    std::string m_current;
    Properties m_properties;
    std::vector<std::unique_ptr<LockedLTB>> m_acquired;
    size_t m_nPosition = 0;
};
