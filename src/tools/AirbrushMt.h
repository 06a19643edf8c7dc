// CAirbrushMt: a paintbrush whose stamps carry the opacity themselves, so
// paint builds up, and which keeps spraying at the resting pointer every
// spray interval (the view's timer 1000).
#pragma once

#include "tools/PaintbrushMt.h"
#include "platform/resources/CommandIds.h"

class CAirbrushMt : public CPaintbrushMt {
    DECLARE_DYNAMIC(CAirbrushMt)
public:
    static constexpr int kOptionBar = 291;
    static constexpr UINT kSprayTimer = 1000;
    static constexpr int kDefaultInterval = 100;

    CAirbrushMt();

    const char* GetSectionName() const override { return "Preferences\\Airbrush"; }
    BOOL GetToolCursor(QCursor* cursor) override;
    void GetUndoName(CString& name) override;

    int GetSprayInterval() const { return m_nSprayInterval; }
    void SetSprayInterval(int milliseconds) { m_nSprayInterval = milliseconds; }

    // One timed stamp at the current drag point.
    void OnSprayTimer();
    void OnToolTimer(UINT id) override;
    // The view's timer handler reaches the tool through its idle step while
    // a drag runs (the application's idle processing stops during drags).
    BOOL OnToolIdle() override;

protected:
    bool StampsCarryOpacity() const override { return true; }
    void OnDragStart() override;
    void OnDragUpdate(UINT keyFlags) override;
    void OnDragEnd(UINT keyFlags) override;

private:
    void StartSprayTimer();
    void StopSprayTimer();

    int m_nSprayInterval = kDefaultInterval;
};
