/*
 * Implements a top-level tip window that sizes itself to its text and paints itself. SetWindowText
 * measures with the font and insets that paintEvent draws with, so the two must change together.
 * Setting a text neither moves nor shows the tip.
 */
#include "controls/StatusTip.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {

constexpr int kBorder = 1;
constexpr int kTextInset = 2;

QFont TipFont() { return QFontDatabase::systemFont(QFontDatabase::GeneralFont); }

} // namespace

CStatusTip::CStatusTip() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
{
    // Keeps the active window active when the tip appears.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(TipFont());
    resize(1, 1);
}

BOOL CStatusTip::Create(QWidget* pOwner)
{
    // The flags are given again because plain setParent would make the tip a child inside the
    // owner. Reparenting also hides it, so Show has to follow.
    setParent(pOwner, Qt::ToolTip | Qt::FramelessWindowHint);
    setGeometry(0, 0, 1, 1);
    return TRUE;
}

void CStatusTip::MoveTo(int x, int y) { move(x, y); }

void CStatusTip::Show(bool bShow)
{
    if (bShow) {
        show();
        raise();
    } else {
        hide();
    }
}

void CStatusTip::SetWindowText(const QString& text)
{
    QRect screen(0, 0, 1024, 768);
    if (QScreen* s = QGuiApplication::primaryScreen())
        screen = s->geometry();
    const QRect r = QFontMetrics(font()).boundingRect(QRect(QPoint(0, 0), screen.size()),
                                                      Qt::AlignLeft | Qt::AlignTop, text);
    // Border and inset count on both sides: a 40 by 13 text gives a 46 by 19 window.
    resize(r.width() + 2 * (kBorder + kTextInset), r.height() + 2 * (kBorder + kTextInset));
    m_text = text;
    update();
}

void CStatusTip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Background());
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setFont(font());
    p.drawText(rect().adjusted(kBorder + kTextInset, kBorder + kTextInset, 0, 0), Qt::AlignLeft | Qt::AlignTop,
               m_text);
}

void CStatusTip::mousePressEvent(QMouseEvent*) { hide(); }
