/*
 * Shows one splash picture at a time, closed by a single-shot timer. ShowSplash does nothing until
 * EnableSplash has turned the flag on, or while a splash exists. The window deletes itself on
 * close, and its destructor clears the shared pointer.
 */
#include "shell/SplashWnd.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

bool g_bShowSplash = false;
CSplashWnd* g_pSplashWnd = nullptr;

}  // namespace

CSplashWnd::CSplashWnd(QWidget* pMainFrame)
    : QWidget(pMainFrame, Qt::SplashScreen | Qt::FramelessWindowHint), m_pMainFrame(pMainFrame)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::ArrowCursor);
}

CSplashWnd::~CSplashWnd()
{
    // Also when the frame, its owner, goes first.
    if (g_pSplashWnd == this)
        g_pSplashWnd = nullptr;
}

void CSplashWnd::EnableSplash(BOOL bEnable) { g_bShowSplash = bEnable != FALSE; }

BOOL CSplashWnd::IsSplashEnabled() { return g_bShowSplash; }

CSplashWnd* CSplashWnd::GetSplashWnd() { return g_pSplashWnd; }

void CSplashWnd::ShowSplash(QWidget* pMainFrame)
{
    if (!g_bShowSplash || g_pSplashWnd)
        return;
    auto* splash = new CSplashWnd(pMainFrame);
    if (!splash->Create()) {
        delete splash;
        return;
    }
    // Recorded only after Create succeeds, so a missing picture leaves the pointer null and a
    // later call can try again.
    g_pSplashWnd = splash;
    splash->show();
    // Paints at once, without waiting for the event loop.
    splash->repaint();
}

bool CSplashWnd::Create()
{
    m_bitmap = QPixmap(QStringLiteral(":/bitmaps/%1.png").arg(kBitmapId));
    if (m_bitmap.isNull())
        return false;
    setFixedSize(m_bitmap.size());
    QScreen* screen = m_pMainFrame && m_pMainFrame->screen() ? m_pMainFrame->screen() : QGuiApplication::primaryScreen();
    // Needs the size set above: a 400 x 300 picture on a 1920 x 1080 screen at the origin goes to
    // 960 - 200, 540 - 150, less rounding: (760, 390).
    if (screen)
        move(screen->geometry().center() - rect().center());
    m_pTimer = new QTimer(this);
    m_pTimer->setSingleShot(true);
    QObject::connect(m_pTimer, &QTimer::timeout, this, [this] { OnTimer(); });
    m_pTimer->start(kTimerPeriod);
    return true;
}

void CSplashWnd::OnTimer()
{
    if (m_pTimer)
        m_pTimer->stop();
    // Deletion on close is deferred to the event loop, so the members can still be read below.
    close();
    if (m_pMainFrame)
        m_pMainFrame->update();
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_bitmap);
}
