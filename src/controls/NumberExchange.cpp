/*
 * Moves a number between a control's text and a member whose type is told only by a storage code.
 * Both directions pass through a double: loading widens the member, formats it in the unit and
 * shows the text, while saving parses the text and narrows the result back. The member is written
 * only once parsing and narrowing have both succeeded. The range check judges a value the caller
 * passes in, so it belongs after the exchange that stored it.
 */
#include "controls/NumberExchange.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <cmath>
#include <limits>

#include "Libraries/General/Units.h"
#include "platform/framework/MessageBox.h"
#include "platform/ui/CDialog.h"

namespace {

// The cast is unchecked, so nStorage must name the real type behind pValue. Any code other than
// the first three is read as a double.
double LoadMember(const void* pValue, int nStorage)
{
    switch (nStorage) {
    case kNumberShort: return *static_cast<const short*>(pValue);
    case kNumberInt: return *static_cast<const int*>(pValue);
    case kNumberFloat: return *static_cast<const float*>(pValue);
    default: return *static_cast<const double*>(pValue);
    }
}

// False when the member's type cannot hold the value.
bool StoreMember(void* pValue, int nStorage, double value)
{
    // NaN has to go first: its comparisons are all false, so it would slip through the range tests
    // below and reach an integer conversion that is undefined for it.
    if (!std::isfinite(value))
        return false;
    switch (nStorage) {
    case kNumberShort: {
        // Truncating before the test lets 32767.9 into a short as 32767, while 32768 is refused.
        const double t = std::trunc(value);
        if (t < std::numeric_limits<short>::min() || t > std::numeric_limits<short>::max())
            return false;
        *static_cast<short*>(pValue) = short(t);
        return true;
    }
    case kNumberInt: {
        const double t = std::trunc(value);
        if (t < std::numeric_limits<int>::min() || t > std::numeric_limits<int>::max())
            return false;
        *static_cast<int*>(pValue) = int(t);
        return true;
    }
    case kNumberFloat: {
        // A finite double beyond float's range, such as 1e39, turns infinite here and is refused.
        const float f = float(value);
        if (!std::isfinite(f))
            return false;
        *static_cast<float*>(pValue) = f;
        return true;
    }
    default:
        *static_cast<double*>(pValue) = value;
        return true;
    }
}

// A list without a current item gives an empty text. A widget that does not match its kind falls
// through to the line edit test, and gives an empty text if it is not one either.
QString ControlText(QWidget* pCtrl, int nControlKind)
{
    if (nControlKind == kNumberListBox) {
        if (auto* list = qobject_cast<QListWidget*>(pCtrl))
            return list->currentItem() ? list->currentItem()->text() : QString();
    } else if (nControlKind == kNumberComboBox) {
        if (auto* combo = qobject_cast<QComboBox*>(pCtrl))
            return combo->currentText();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(pCtrl))
        return edit->text();
    return QString();
}

void ShowText(QWidget* pCtrl, int nControlKind, const QString& text)
{
    if (nControlKind == kNumberListBox) {
        if (auto* list = qobject_cast<QListWidget*>(pCtrl)) {
            // This match ignores case. When nothing matches, the old selection stays.
            const auto found = list->findItems(text, Qt::MatchFixedString);
            if (!found.isEmpty())
                list->setCurrentItem(found.first());
            return;
        }
    } else if (nControlKind == kNumberComboBox) {
        if (auto* combo = qobject_cast<QComboBox*>(pCtrl)) {
            const int index = combo->findText(text, Qt::MatchExactly);
            // A text missing from the list can still be shown in an editable combo box; a fixed
            // one keeps its selection.
            if (index >= 0)
                combo->setCurrentIndex(index);
            else if (combo->isEditable())
                combo->setEditText(text);
            return;
        }
    }
    if (auto* edit = qobject_cast<QLineEdit*>(pCtrl))
        edit->setText(text);
}

} // namespace

void DDX_Number(CDataExchange* pDX, QWidget* pCtrl, void* pValue, int nUnit, int nStorage, int nControlKind,
                int nDecimals, int nWidth)
{
    if (!pDX || !pValue)
        return;
    pDX->PrepareCtrl(pCtrl);
    if (!pDX->m_bSaveAndValidate) {
        char buffer[64];
        FormatUnitValue(buffer, sizeof buffer, LoadMember(pValue, nStorage), nUnit, nDecimals, nWidth);
        ShowText(pCtrl, nControlKind, QString::fromUtf8(buffer));
        return;
    }
    const QByteArray text = ControlText(pCtrl, nControlKind).toUtf8();
    double value = 0;
    if (!ParseUnitValue(value, text.constData(), nUnit) || !StoreMember(pValue, nStorage, value)) {
        AfxMessageBox(CString("Please enter a number."), MB_ICONEXCLAMATION);
        pDX->Fail();
    }
}

void DDV_NumberRange(CDataExchange* pDX, double value, int nUnit, double minimum, double maximum)
{
    // Both bounds are allowed values. NaN fails both comparisons and is therefore reported as out
    // of range.
    if (!pDX || !pDX->m_bSaveAndValidate || (value >= minimum && value <= maximum))
        return;
    char buffer[256];
    FormatUnitsToBuffer(buffer, sizeof buffer, "Please enter a number between %U and %U", nUnit, minimum, nUnit,
                        maximum);
    AfxMessageBox(CString(buffer), MB_ICONEXCLAMATION);
    pDX->Fail();
}
