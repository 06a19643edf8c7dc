// CSplashWnd: the program's picture, centred on the screen without a frame
// while start-up finishes; it closes itself after 750 ms. There is at most
// one, and only when the command line allows it (not for embedding or
// automation starts).
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "platform/framework/WinTypes.h"

class QTimer;

class CSplashWnd : public QWidget {
public:
    static constexpr UINT kBitmapId = 538;
    static constexpr int kTimerPeriod = 750;  // milliseconds

    ~CSplashWnd() override;

    // The command line's show-splash flag.
    static void EnableSplash(BOOL bEnable);
    static BOOL IsSplashEnabled();
    // Shows the window over the main frame, its owner, unless the flag is
    // off or a splash window exists.
    static void ShowSplash(QWidget* pMainFrame);
    // The window while there is one.
    static CSplashWnd* GetSplashWnd();

    // The timer's end: the window goes and the main frame repaints.
    void OnTimer();
    QTimer* GetTimer() const { return m_pTimer; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit CSplashWnd(QWidget* pMainFrame);
    bool Create();

    QPixmap m_bitmap;
    QPointer<QWidget> m_pMainFrame;
    QTimer* m_pTimer = nullptr;
};
