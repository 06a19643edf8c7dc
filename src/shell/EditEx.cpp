/*
 * Keeps a number in step between a text edit and a popup slider, and tells the parent when it
 * changes. Typing goes through OnEditChange, which clamps and reports at once but leaves the text
 * alone until OnEditFinished tidies it. Slider moves arrive as WM_HSCROLL messages in event(),
 * which rewrites the text silently; OnPopup then sends a single report after the slider closes.
 * m_bQuiet and m_bInternalChange mark text set by code, so OnEditChange still records the number
 * in m_nCurrent but sends nothing.
 */
#include "shell/EditEx.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <climits>

#include "platform/ui/TUIDialog.h"
#include "platform/ui/TUIFlatButton.h"
#include "platform/ui/WindowMessage.h"
#include "controls/SliderCtrlEx.h"
#include "shell/SliderPopupDialog.h"

namespace {

constexpr int kButtonInset = 2;

// Digits with a sign, saturating at the int range instead of wrapping.
int ParseSaturating(const QString& text)
{
    // Wider than int, so one more digit after the limit test cannot overflow: "99999999999" stops
    // at 9999999999 and clamps to INT_MAX.
    long long n = 0;
    bool negative = false;
    int i = 0;
    const QString t = text.trimmed();
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');
    for (; i < t.size() && t[i].isDigit(); ++i) {
        n = n * 10 + t[i].digitValue();
        if (n > 1LL << 32)
            break;
    }
    if (negative)
        n = -n;
    return int(std::clamp<long long>(n, INT_MIN, INT_MAX));
}

} // namespace

QImage CEditEx::PopupArrowBitmap()
{
    QImage image(9, 6, QImage::Format_RGB32);
    // This fill must match the 0xFF00FF given to m_images.Create in the constructor.
    image.fill(QColor(0xFF, 0x00, 0xFF));
    // A filled triangle, 7 wide at the top, 1 at the bottom.
    for (int row = 1; row <= 4; ++row)
        for (int x = row; x <= 8 - row; ++x)
            image.setPixelColor(x, row, Qt::black);
    return image;
}

CEditEx::CEditEx(QWidget* parent) : QWidget(parent)
{
    // WM_CREATE: the button, its picture and the edit.
    m_pButton = new TUIFlatButton(this);
    // Read by screen readers: the button opens the box's slider.
    m_pButton->setText(QStringLiteral("Slider"));
    TUISetDlgCtrlID(m_pButton, kButtonId);
    m_images.Create(PopupArrowBitmap(), 9, 6, 0xFF00FF);
    m_pButton->SetImage(m_images, 0);
    m_pButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_pButton->setIconSize(QSize(9, 6));
    QObject::connect(m_pButton, &QAbstractButton::clicked, this, [this] { OnPopup(); });

    m_font = QFont(QStringLiteral("Arial"));
    m_font.setPointSize(8);
    m_pEdit = new QLineEdit(this);
    TUISetDlgCtrlID(m_pEdit, kEditId);
    m_pEdit->setFont(m_font);
    m_pEdit->setAlignment(Qt::AlignCenter);
    // The validator restrains typing, not setText, so SetValue can still show "-5"; the parsing
    // therefore accepts signs.
    m_pEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_pEdit));
    m_pEdit->setTextMargins(0, 0, 0, 0);
    // Set before textChanged is connected, so the starting 0 is not reported.
    m_pEdit->setText(QStringLiteral("0"));
    QObject::connect(m_pEdit, &QLineEdit::textChanged, this, [this] { OnEditChange(); });
    QObject::connect(m_pEdit, &QLineEdit::editingFinished, this, [this] { OnEditFinished(); });
    // Qt no longer clears the background, so paintEvent has to fill the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(48, 19);
}

void CEditEx::resizeEvent(QResizeEvent*)
{
    // At the initial 48 by 19 the button is 15 square at x 31, and the edit takes the 29 pixels
    // left of its inset.
    const int h = height();
    const int side = std::max(0, h - 2 * kButtonInset);
    m_pButton->setGeometry(width() - kButtonInset - side, kButtonInset, side, side);
    m_pEdit->setGeometry(0, 0, std::max(0, width() - side - 2 * kButtonInset), h);
}

void CEditEx::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
}

int CEditEx::GetValue() const
{
    // Text being typed may be out of range or no number yet.
    const QString text = m_pEdit->text().trimmed();
    if (text.isEmpty() || text == QStringLiteral("-") || text == QStringLiteral("+"))
        return std::clamp(m_nCurrent, m_nMin, m_nMax);
    // SetRange leaves the text as it is, so the bounds are applied on each read: "250" in 0 to 100
    // gives 100.
    return std::clamp(ParseSaturating(text), m_nMin, m_nMax);
}

void CEditEx::SetValue(int nValue)
{
    // Caret and selection are read first because setText drops the selection and moves the caret
    // to the end.
    const int caret = m_pEdit->cursorPosition();
    const int selStart = m_pEdit->selectionStart();
    const int selLength = m_pEdit->selectedText().size();
    m_bQuiet = true;
    m_pEdit->setText(QString::number(nValue));
    if (selStart >= 0)
        m_pEdit->setSelection(selStart, selLength);
    else
        m_pEdit->setCursorPosition(caret);
    m_bQuiet = false;
}

void CEditEx::SendChange(int nOld, int nNew)
{
    // The record lives on the stack, so the receiver must not keep the pointer after the call.
    NMEDITEX nm{{this, UINT_PTR(TUIGetDlgCtrlID(this)), UINT(kNotifyCode)}, nOld, nNew};
    QWidget* parent = parentWidget();
    if (auto* dlg = dynamic_cast<TUIDialog*>(parent))
        dlg->SendNotify(&nm.hdr);
    else
        SendMessageTo(parent, WM_NOTIFY, WPARAM(nm.hdr.idFrom), LPARAM(&nm));
}

void CEditEx::OnEditChange()
{
    const QString text = m_pEdit->text().trimmed();
    // Not a number yet: nothing changes and nothing is rewritten.
    if (text.isEmpty() || text == QStringLiteral("-") || text == QStringLiteral("+"))
        return;
    // Reports compare clamped numbers: with 0 to 100, typing 5, 50, 500 reports 5, 50, 100, and a
    // further digit reports nothing.
    const int clamped = std::clamp(ParseSaturating(text), m_nMin, m_nMax);
    const QString clampedText = QString::number(clamped);
    m_nCurrent = clamped;
    // The text itself is put right once typing ends (OnEditFinished).
    if (clampedText != m_strLastNotified && !m_bQuiet && !m_bInternalChange) {
        const int old = ParseSaturating(m_strLastNotified);
        m_strLastNotified = clampedText;
        SendChange(old, clamped);
    }
    m_bInternalChange = false;
}

void CEditEx::OnEditFinished()
{
    const QString text = m_pEdit->text().trimmed();
    const bool number = !text.isEmpty() && text != QStringLiteral("-") && text != QStringLiteral("+");
    const QString shown = number ? QString::number(std::clamp(ParseSaturating(text), m_nMin, m_nMax))
                                 : QString::number(std::clamp(m_nCurrent, m_nMin, m_nMax));
    if (shown != m_pEdit->text()) {
        // Signals are blocked because the clamped number was already handled while typing; this
        // turns "007" into "7" and an empty box back into the last number.
        const bool blocked = m_pEdit->blockSignals(true);
        m_pEdit->setText(shown);
        m_pEdit->blockSignals(blocked);
    }
}

void CEditEx::OnPopup()
{
    const int opening = GetValue();
    CSliderPopupDialog popup(this);
    const QPoint centre = mapToGlobal(QPoint(width() / 2, height()));
    popup.m_rcWindow = QRect(centre.x() - 50, centre.y(), 100, 19);
    popup.m_pOwner = this;
    popup.m_nInitialPos = opening;
    // Reset before the slider runs, so closing it without a move reports the opening value as both
    // old and new.
    m_bSliderReported = false;
    m_nSliderValue = opening;
    popup.DoModal();
    // Reports the popup posted just before closing.
    QCoreApplication::sendPostedEvents(this, LumarboMessageEvent::EventType());
    SendChange(opening, m_bSliderReported ? m_nSliderValue : opening);
}

bool CEditEx::event(QEvent* e)
{
    if (e->type() == LumarboMessageEvent::EventType()) {
        auto* msg = static_cast<LumarboMessageEvent*>(e);
        if (msg->message() == WM_HSCROLL) {
            const int code = LOWORD(msg->wParam());
            // The cast to short restores the sign of the 16-bit position: 0xFFFF becomes -1.
            const int pos = short(HIWORD(msg->wParam()));
            m_bInternalChange = true;
            m_pEdit->setText(QString::number(pos));
            // Cleared here as well as in OnEditChange, because setText with unchanged text emits
            // no signal and a leftover flag would swallow the next typed change.
            m_bInternalChange = false;
            m_nSliderValue = pos;
            m_bSliderReported = true;
            if (code == TB_THUMBPOSITION && !m_bQuiet)
                PostMessageTo(parentWidget(), WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, pos), LPARAM(this));
            msg->SetResult(0);
            return true;
        }
    }
    return QWidget::event(e);
}
