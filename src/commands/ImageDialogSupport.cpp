/*
 * Supplies the building blocks of the image dialogs: controls created and registered under their
 * ids, a button column, grid rows, and the checks that turn typed lengths into valid pixel sizes.
 * Controls get the dialog as parent, so Qt deletes them with it. The order in which controls are
 * created matters, since AddRow finds a field's spin button by its place among the siblings.
 */
#include "commands/ImageDialogSupport.h"
#include "platform/framework/MessageBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ui/CDialog.h"
#include "platform/ui/TUIHelp.h"
#include "platform/ui/WindowMessage.h"
#include "controls/EditUnit.h"
#include "shell/HelpButton.h"
#include "controls/KSpinButton.h"
#include "controls/NumberExchange.h"
#include "Libraries/General/Units.h"

namespace ImageDialogs {

FieldGroup::FieldGroup(const char* title, QWidget* parent) : QGroupBox(QString::fromUtf8(title), parent) {}

// Passes messages from controls inside the group to the group's parent and hands back the answer,
// so a dialog receives them as if the controls sat directly on it.
bool FieldGroup::event(QEvent* e)
{
    if (e->type() == LumarboMessageEvent::EventType()) {
        auto* m = static_cast<LumarboMessageEvent*>(e);
        m->SetResult(SendMessageTo(parentWidget(), m->message(), m->wParam(), m->lParam()));
        return true;
    }
    return QGroupBox::event(e);
}

int PixelsFromLength(double pixels) { return TruncToInt(pixels + std::fabs(pixels) * 1e-6); }

CEditUnit* AddUnitEdit(CDialog* dlg, int id)
{
    auto* edit = new CEditUnit(dlg);
    // The edit adopts the sibling made right after it as its spin button.
    new CKSpinButton(dlg);
    edit->setMinimumWidth(90);
    dlg->RegisterControl(edit, id);
    return edit;
}

QComboBox* AddCombo(CDialog* dlg, int id, std::initializer_list<const char*> items)
{
    auto* combo = new QComboBox(dlg);
    for (const char* item : items)
        combo->addItem(QString::fromUtf8(item));
    dlg->RegisterControl(combo, id);
    return combo;
}

// An id of 0 marks a label that the dialog never looks up, so it is not registered.
QLabel* AddLabel(CDialog* dlg, int id, const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text), dlg);
    if (id)
        dlg->RegisterControl(label, id);
    return label;
}

// The returned layout has no parent yet; the caller must add it to the dialog's layout.
QBoxLayout* AddButtonColumn(CDialog* dlg, UINT helpContext)
{
    auto* column = new QVBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), dlg);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dlg);
    auto* help = new CHelpButton(QStringLiteral("&Help"), dlg);
    dlg->RegisterControl(ok, IDOK);
    dlg->RegisterControl(cancel, IDCANCEL);
    dlg->RegisterControl(help, IDC_HELP);
    QObject::connect(help, &QPushButton::clicked, dlg, [helpContext] { TUIHelp::ShowContext(helpContext); });
    column->addWidget(ok);
    column->addWidget(cancel);
    column->addWidget(help);
    column->addStretch(1);
    return column;
}

void AddRow(QGridLayout* grid, int row, QWidget* label, QWidget* field, QWidget* extra)
{
    grid->addWidget(label, row, 0);
    if (auto* text = qobject_cast<QLabel*>(label))
        text->setBuddy(field);
    auto* box = new QHBoxLayout;
    box->setSpacing(0);
    box->addWidget(field);
    // The spin button made right after a unit edit sits at its right.
    if (auto* edit = dynamic_cast<CEditUnit*>(field)) {
        // Qt lists children in creation order, so anything created between edit and spin button
        // would break this lookup, and the spin button would be left out of the row.
        const QObjectList& siblings = edit->parentWidget()->children();
        const qsizetype at = siblings.indexOf(edit);
        if (at >= 0 && at + 1 < siblings.size())
            if (auto* spin = dynamic_cast<CKSpinButton*>(siblings[at + 1]))
                box->addWidget(spin);
    }
    grid->addLayout(box, row, 1);
    if (extra)
        grid->addWidget(extra, row, 2);
}

void CheckPixelSize(CDataExchange* pDX, int widthId, int heightId, long long width, long long height)
{
    if (!pDX->m_bSaveAndValidate)
        return;
    // Each side is limited by the other: with a limit of 1,000,000 pixels, a height of 2000 would
    // allow a width of 500. Raising the height to at least 1 avoids dividing by zero when the
    // field holds 0.
    const long long otherForWidth = std::max(1LL, height);
    const long long maxWidth = std::min(kMaxSide, std::max(1LL, kMaxPixels / otherForWidth));
    if (width < 1 || width > maxWidth) {
        // The field is named before the range check, so that a failure is tied to the right edit.
        pDX->PrepareEditCtrl(widthId);
        DDV_NumberRange(pDX, double(width), kUnitInteger, 1, double(maxWidth));
    }
    const long long maxHeight = std::min(kMaxSide, std::max(1LL, kMaxPixels / std::max(1LL, width)));
    if (height < 1 || height > maxHeight) {
        pDX->PrepareEditCtrl(heightId);
        DDV_NumberRange(pDX, double(height), kUnitInteger, 1, double(maxHeight));
    }
}

int TruncToInt(double value)
{
    // NaN is the one value unequal to itself; it becomes 0. The limits are tested before the cast,
    // because converting an out-of-range double to int is undefined in C++.
    if (!(value == value))
        return 0;
    const double t = std::trunc(value);
    if (t <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (t >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(t);
}

}  // namespace ImageDialogs
