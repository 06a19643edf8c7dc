/*
 * Implements a line edit that shows a quantity in a chosen unit and reads it back, optionally
 * driven by a neighbouring spin button. The first DDX call attaches the control and sets range,
 * factor and step; every DDX call then exchanges the number and lets KeepShown guard its
 * precision. Show records the displayed text together with the exact value behind it, and
 * ParseInRange returns that value while the text is unchanged. m_dValue is the fallback when the
 * text cannot be read. Typing, spinning and loss of focus are reported to the parent through
 * Notify.
 */
#include "controls/EditUnit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMoveEvent>

#include <cmath>

#include "Libraries/General/Units.h"
#include "platform/framework/Exception.h"
#include "platform/framework/MessageBox.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/WindowMessage.h"
#include "controls/KSpinButton.h"
#include "controls/NumberExchange.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kMaxText = 63;
enum : UINT { SB_LINEUP = 0, SB_LINEDOWN = 1, SB_ENDSCROLL = 8 };

} // namespace

CEditUnit::CEditUnit(QWidget* parent) : QLineEdit(parent) {}

CEditUnit::~CEditUnit()
{
    // The spin stays with the dialog that made it, no longer tied to us.
    if (m_pSpin)
        m_pSpin->SetBuddy(nullptr);
}

// Protects a value from the rounding of its own display. On loading, the text and the exact number
// are remembered; on saving, unchanged text gives back that number and not the parsed one. A value
// of 1.234 shown as 1.23 is thus saved as 1.234. It must run after DDX_Number, which has to set
// the text on loading and would overwrite the restored value on saving.
template <class T>
void CEditUnit::KeepShown(CDataExchange* pDX, T& value)
{
    if (!pDX)
        return;
    if (!pDX->m_bSaveAndValidate) {
        m_bShown = true;
        m_strShown = text();
        m_dShown = double(value);
    } else if (m_bShown && text() == m_strShown) {
        value = T(m_dShown);
    }
}

void CEditUnit::DDX_Short(CDataExchange* pDX, int nIDC, short& value, int nUnit, int nDecimals, int nWidth)
{
    Attach(pDX, nIDC, value, nUnit, nDecimals, nWidth);
    DDX_Number(pDX, this, &value, m_nUnit, kNumberShort, kNumberEdit, nDecimals, nWidth);
    KeepShown(pDX, value);
}

void CEditUnit::DDX_Int(CDataExchange* pDX, int nIDC, int& value, int nUnit, int nDecimals, int nWidth)
{
    Attach(pDX, nIDC, value, nUnit, nDecimals, nWidth);
    DDX_Number(pDX, this, &value, m_nUnit, kNumberInt, kNumberEdit, nDecimals, nWidth);
    KeepShown(pDX, value);
}

void CEditUnit::DDX_Float(CDataExchange* pDX, int nIDC, float& value, int nUnit, int nDecimals, int nWidth)
{
    Attach(pDX, nIDC, value, nUnit, nDecimals, nWidth);
    DDX_Number(pDX, this, &value, m_nUnit, kNumberFloat, kNumberEdit, nDecimals, nWidth);
    KeepShown(pDX, value);
}

void CEditUnit::DDX_Double(CDataExchange* pDX, int nIDC, double& value, int nUnit, int nDecimals, int nWidth)
{
    Attach(pDX, nIDC, value, nUnit, nDecimals, nWidth);
    DDX_Number(pDX, this, &value, m_nUnit, kNumberDouble, kNumberEdit, nDecimals, nWidth);
    KeepShown(pDX, value);
}

void CEditUnit::Attach(CDataExchange* pDX, int nIDC, double value, int nUnit, int nDecimals, int nWidth)
{
    if (!m_bAttached) {
        // The id must lead to this very control, so a wrong id, or a first call without a data
        // exchange, throws.
        QWidget* control = pDX && pDX->m_pDlgWnd ? pDX->m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
        if (control != this)
            AfxThrowNotSupportedException();
        m_bAttached = true;
        Init(nUnit, nDecimals, nWidth);
        if (m_bAttachSpin)
            AttachSpin();
    }
    // Saving leaves the fallback value alone.
    if (pDX && !pDX->m_bSaveAndValidate)
        m_dValue = value;
}

void CEditUnit::Init(int nUnit, int nDecimals, int nWidth)
{
    m_nUnit = nUnit;
    m_nDecimals = nDecimals;
    m_nWidth = nWidth;
    GetUnitRange(m_dMin, m_dMax, nUnit);
    // Starts at the value nearest to zero for a range reaching above it: 1 for 1 to 100, 0 for -50
    // to 50.
    m_dValue = m_dMin >= 0 ? m_dMin : 0;

    // Spinning wraps round only if the range starts at 0 and ends at 36000 for degrees or two pi
    // for radians. The tolerance absorbs rounding in the upper limit.
    m_bWrap = m_dMin == 0 && ((nUnit == kUnitDegrees && std::fabs(m_dMax - 36000) <= 1e-6) ||
                              (nUnit == kUnitRadians && std::fabs(m_dMax - kTwoPi) <= 1e-6));

    const UnitInfo& info = GetUnitInfo(nUnit);
    if (info.isLength) {
        // Internal lengths are base-resolution units; the table's row for
        // them carries no factor.
        const double base = GetBaseResolution();
        m_dFactor = base > 0 ? info.factor / base : 0;
    } else {
        m_dFactor = info.factor;
    }
    // One shown unit expressed in internal units: a factor of 0.01 gives a step of 100, or 10 with
    // two decimals. A zero factor gives a step of 0, so spinning changes nothing.
    m_dStep = m_dFactor != 0 && std::isfinite(m_dFactor) ? 1.0 / m_dFactor : 0;
    if (nDecimals > 1 || (info.isLength && info.factor < 5))
        m_dStep /= 10;
}

void CEditUnit::AttachSpin()
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    const QObjectList& siblings = parent->children();
    // The spin has to be the sibling directly after this control in the parent's child order;
    // otherwise the edit works without one.
    const qsizetype at = siblings.indexOf(this);
    if (at < 0 || at + 1 >= siblings.size())
        return;
    auto* spin = dynamic_cast<CKSpinButton*>(siblings[at + 1]);
    if (!spin)
        return;
    m_pSpin = spin;
    spin->SetBuddy(this);
    spin->setEnabled(isEnabled());
}

void CEditUnit::DDV_Range(CDataExchange* pDX, double value, double minimum, double maximum)
{
    // The limits are stored before the check, so later typing and spinning obey them too.
    SetRange(pDX, minimum, maximum);
    DDV_NumberRange(pDX, value, m_nUnit, minimum, maximum);
}

void CEditUnit::SetRange(CDataExchange* pDX, double minimum, double maximum)
{
    m_dMin = minimum;
    m_dMax = maximum;
    // A save updates the limits but leaves the wrap setting from the last load.
    if (pDX && pDX->m_bSaveAndValidate)
        return;
    m_bWrap = (m_nUnit == kUnitDegrees && minimum == 0 && maximum >= 35999) ||
              (m_nUnit == kUnitRadians && minimum == 0 && maximum >= kTwoPi);
}

void CEditUnit::SetUnit(int nUnit)
{
    // The quantity is read in the unit it is shown in, so a number typed
    // without an abbreviation keeps its meaning.
    double value = m_dValue;
    const bool attached = m_bAttached;
    // Before attachment there is no shown quantity to convert, so only the unit and factor change.
    if (attached)
        GetValue(value);
    m_nUnit = nUnit;
    const UnitInfo& info = GetUnitInfo(nUnit);
    const double base = GetBaseResolution();
    m_dFactor = info.isLength ? (base > 0 ? info.factor / base : 0) : info.factor;
    if (attached)
        SetValue(value);
}

bool CEditUnit::ParseInRange(double& value) const
{
    // The remembered value is tested against the limits again, as SetRange may have narrowed them
    // since it was shown.
    if (m_bShown && QLineEdit::text() == m_strShown && m_dShown >= m_dMin && m_dShown <= m_dMax) {
        value = m_dShown;
        return true;
    }
    const QByteArray text = QLineEdit::text().toUtf8();
    // The limit counts UTF-8 bytes, so a character outside ASCII uses up more than one.
    if (text.size() > kMaxText)
        return false;
    double parsed = 0;
    if (!ParseUnitValue(parsed, text.constData(), m_nUnit) || parsed < m_dMin || parsed > m_dMax)
        return false;
    value = parsed;
    return true;
}

// On failure the caller still receives a usable number, the last accepted one, together with
// false.
bool CEditUnit::GetValue(double& value) const
{
    if (ParseInRange(value))
        return true;
    value = m_dValue;
    return false;
}

QString CEditUnit::Format(double value) const
{
    char buffer[64];
    FormatUnitValue(buffer, sizeof buffer, value, m_nUnit, m_nDecimals, m_nWidth);
    return QString::fromUtf8(buffer);
}

void CEditUnit::Show(double value)
{
    setText(Format(value));
    m_bShown = true;
    // Read back from the control, so later comparisons use the text exactly as it holds it.
    m_strShown = text();
    m_dShown = value;
}

void CEditUnit::SetValue(double value)
{
    if (value >= m_dMin && value <= m_dMax) {
        Show(value);
        m_dValue = value;
    } else {
        // m_dValue is not touched here, so the last accepted value survives an out-of-range one.
        setText(QString::fromUtf8(m_strOutOfRange.GetString()));
    }
}

void CEditUnit::Notify(int nCode)
{
    SendMessageTo(parentWidget(), WM_COMMAND, MAKEWPARAM(TUIGetDlgCtrlID(this), nCode), LPARAM(this));
}

// Handles one spin step or the end of spinning. Each step reports a change, and the commit follows
// once at the end, so the parent can tell a preview from a final value.
void CEditUnit::OnSpin(UINT nSBCode, UINT, QWidget*)
{
    if (nSBCode == SB_ENDSCROLL) {
        m_bSpinning = false;
        Notify(EUN_VALUECHANGE);
        Notify(EUN_VALUECOMMIT);
        return;
    }
    m_bSpinning = true;
    double value = m_dValue;
    if (!ParseInRange(value))
        value = m_dValue;
    UINT code = nSBCode;
    if (m_bReverse && (code == SB_LINEUP || code == SB_LINEDOWN))
        code = code == SB_LINEUP ? SB_LINEDOWN : SB_LINEUP;
    if (code == SB_LINEUP)
        value += m_dStep;
    else if (code == SB_LINEDOWN)
        value -= m_dStep;
    // In a range of 0 to 36000, stepping down 100 from 0 gives -100 and then 35900, and stepping
    // up 100 from 35950 gives 36050 and then 50.
    if (m_bWrap) {
        if (value < m_dMin)
            value += m_dMax - m_dMin;
        else if (value > m_dMax)
            value -= m_dMax - m_dMin;
    }
    // Stops ranges that do not wrap at their ends, and catches a step larger than a wrapping
    // range.
    value = std::clamp(value, m_dMin, m_dMax);
    Show(value);
    Notify(EUN_VALUECHANGE);
}

// Readable text is rewritten in the standard format; text that cannot be read stays as typed. The
// parent is notified either way, but the commit waits while a spin is under way.
void CEditUnit::Validate()
{
    double value = 0;
    if (ParseInRange(value))
        SetValue(value);
    Notify(EUN_VALUECHANGE);
    if (!m_bSpinning)
        Notify(EUN_VALUECOMMIT);
}

void CEditUnit::OnKillFocus(QWidget* pNewWnd)
{
    // Moving to Cancel or to the control with kNoValidateId must not commit the text. With no
    // receiving widget the text is validated.
    if (pNewWnd) {
        const int id = TUIGetDlgCtrlID(pNewWnd);
        if (id == IDCANCEL || id == kNoValidateId)
            return;
    }
    Validate();
}

void CEditUnit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The widget taking the focus already has it when we hear of the loss.
    QWidget* gaining = QApplication::focusWidget();
    OnKillFocus(gaining == this ? nullptr : gaining);
}

void CEditUnit::keyPressEvent(QKeyEvent* event)
{
    // The arrow keys work the spin, as its buddy's keys do.
    if (m_pSpin && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        // Up is sent as -1 and Down as 1, and the line edit does not see the key.
        m_pSpin->OnChildNotify(UDN_DELTAPOS, event->key() == Qt::Key_Up ? -1 : 1, 0);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CEditUnit::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    // A held key produces repeated releases; waiting for the real one ends the spin, and so
    // commits, once.
    if (event->isAutoRepeat())
        return;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        Validate();
    else if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && m_bSpinning)
        OnSpin(SB_ENDSCROLL, 0, nullptr);
}

void CEditUnit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && m_pSpin)
        m_pSpin->setEnabled(isEnabled());
}

void CEditUnit::showEvent(QShowEvent* event)
{
    QLineEdit::showEvent(event);
    if (m_pSpin && m_pSpin->isHidden())
        m_pSpin->show();
}

void CEditUnit::hideEvent(QHideEvent* event)
{
    QLineEdit::hideEvent(event);
    // Only our own hiding, not the dialog's, hides the spin.
    if (m_pSpin && isHidden())
        m_pSpin->hide();
}

void CEditUnit::moveEvent(QMoveEvent* event)
{
    QLineEdit::moveEvent(event);
    // Moves the spin by the same distance as the edit, which keeps the gap between them.
    if (m_pSpin && event->oldPos() != event->pos())
        m_pSpin->move(m_pSpin->pos() + event->pos() - event->oldPos());
}
