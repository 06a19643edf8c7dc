/*
 * Puts Windows colour values and IDOK or IDCANCEL results in front of Qt's colour dialog. DoModal
 * hands over to the runner set with SetRunner, if there is one, instead of showing the dialog.
 */
#include "platform/ui/TUIColourDialog.h"

#include "platform/framework/MessageBox.h"

namespace {

// A COLORREF keeps red in its low byte: 0x030201 is red 1, green 2, blue 3.
QColor ToQColor(COLORREF c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

COLORREF ToColorRef(const QColor& c) { return COLORREF(c.red()) | COLORREF(c.green()) << 8 | COLORREF(c.blue()) << 16; }

TUIColourDialog::Runner& TheRunner()
{
    static TUIColourDialog::Runner runner;
    return runner;
}

}  // namespace

TUIColourDialog::TUIColourDialog(COLORREF initial, QWidget* parent) : QColorDialog(ToQColor(initial), parent) {}

void TUIColourDialog::ClearCustomColours()
{
    for (int i = 0; i < kCustomColours; ++i)
        QColorDialog::setCustomColor(i, Qt::white);
    m_nNextCustom = 0;
}

void TUIColourDialog::AddCustomColour(COLORREF colour)
{
    // Slots fill in call order; once all are used, further colours are dropped until
    // ClearCustomColours starts again at 0.
    if (m_nNextCustom >= kCustomColours)
        return;
    QColorDialog::setCustomColor(m_nNextCustom++, ToQColor(colour));
}

COLORREF TUIColourDialog::GetCustomColour(int index) const
{
    return index >= 0 && index < kCustomColours ? ToColorRef(QColorDialog::customColor(index)) : 0;
}

COLORREF TUIColourDialog::GetColor() const { return ToColorRef(currentColor()); }

INT_PTR TUIColourDialog::DoModal()
{
    if (TheRunner())
        return TheRunner()(*this);
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// Returns the runner it replaces so the caller can put it back; an empty one brings back the real
// dialog.
TUIColourDialog::Runner TUIColourDialog::SetRunner(Runner runner)
{
    Runner previous = std::move(TheRunner());
    TheRunner() = std::move(runner);
    return previous;
}
