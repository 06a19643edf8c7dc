// CEffectRunGuard: an effect run the user can stop. While it lives, the
// effect's kernels let this thread take its events now and then (see
// OperationCancelPoint): paints and the progress go on, Escape asks the
// run to stop, and so does a click on one of the given Cancel buttons (the
// status bar's, for a run over the whole layer). Every other key, click,
// wheel turn and window close is dropped until the run ends, so that no
// command can change the document under the running effect. A modal dialog
// the run itself opens (a plug-in's colour picker) keeps its input.
#pragma once

#include <memory>
#include <vector>

#include <QObject>
#include <QPointer>

#include "platform/framework/OperationCancel.h"

class QEvent;
class QWidget;

class CEffectRunGuard : public QObject {
public:
    enum Options : unsigned {
        kNone = 0,
        // Shows the status bar's Cancel button once the run takes long
        // enough for the first look at the events.
        kStatusBarCancel = 1,
    };

    // passThrough: widgets that keep their mouse clicks during the run (a
    // dialog's own Cancel button, whose owner then asks for the stop).
    explicit CEffectRunGuard(unsigned options = kNone, std::vector<QWidget*> passThrough = {});
    ~CEffectRunGuard() override;
    CEffectRunGuard(const CEffectRunGuard&) = delete;
    CEffectRunGuard& operator=(const CEffectRunGuard&) = delete;

    bool IsCancelled() const { return m_scope.IsCancelled(); }
    // Times the events were taken (tests).
    int GetPumpCount() const { return m_nPumps; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Pump();
    bool PassesThrough(QObject* watched, QEvent* event) const;
    // True for the windows of a modal dialog opened after the run began.
    bool InDialogOfTheRun(QObject* watched) const;

    unsigned m_options;
    std::vector<QPointer<QWidget>> m_passThrough;
    QPointer<QWidget> m_statusCancel;
    QPointer<QWidget> m_modalAtStart;
    bool m_bFiltering = false;
    int m_nPumps = 0;
    COperationCancelScope m_scope;
};
