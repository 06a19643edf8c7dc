/*
 * Lays out tool option bars row by row in a form layout, swaps a placeholder for the blend-mode
 * list, and greys controls that no handler serves. Builder registers controls under their ids, and
 * DisableUnservedControls later walks the bar's children by those ids, so it has to run after the
 * rows exist. CreateBlendModeCb likewise needs the placeholder row already in the layout.
 */
#include "tools/OptionBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <vector>

#include "controls/BlendModeCb.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIDialog.h"

namespace OptionBar {

namespace {

// Numbers in the bars have at most five digits.
int EditWidth(const QWidget* edit) { return edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 8; }

// The notifications a controller may take from the control.
std::vector<int> NotifyCodes(const QWidget* control)
{
    if (qobject_cast<const QLineEdit*>(control))
        return {EN_CHANGE, EN_KILLFOCUS};
    if (qobject_cast<const QComboBox*>(control))
        return {CBN_SELCHANGE, CBN_CLOSEUP};
    return {BN_CLICKED};
}

}  // namespace

Builder::Builder(TUIDialog* pBar) : m_pBar(pBar), m_pForm(new QFormLayout(pBar))
{
    m_pForm->setContentsMargins(6, 6, 6, 6);
    m_pForm->setHorizontalSpacing(6);
    m_pForm->setVerticalSpacing(4);
    m_pForm->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    m_pForm->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void Builder::AddRow(const char* label, std::initializer_list<Item> items)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    for (const Item& item : items) {
        QWidget* w = nullptr;
        switch (item.kind) {
        case Item::Text:
            w = new QLabel(QString::fromUtf8(item.text), m_pBar);
            break;
        case Item::Edit: {
            auto* edit = new QLineEdit(m_pBar);
            edit->setFixedWidth(EditWidth(edit));
            edit->setAlignment(Qt::AlignRight);
            w = edit;
            break;
        }
        case Item::Check:
            w = new QCheckBox(QString::fromUtf8(item.text), m_pBar);
            break;
        case Item::Combo:
            w = new QComboBox(m_pBar);
            break;
        }
        // Plain texts carry id 0 and are not registered with the bar.
        if (item.id > 0)
            m_pBar->RegisterControl(w, item.id);
        row->addWidget(w);
    }
    // The stretch takes the leftover width, so the items stay packed to the left.
    row->addStretch(1);
    if (label)
        m_pForm->addRow(new QLabel(QString::fromUtf8(label), m_pBar), row);
    else
        m_pForm->addRow(row);
}

QWidget* Builder::AddBlendModePlaceholder()
{
    auto* placeholder = new QWidget(m_pBar);
    placeholder->setFixedSize(120, 22);
    TUISetDlgCtrlID(placeholder, IDC_BLEND_MODE);
    m_pForm->addRow(placeholder);
    return placeholder;
}

void Builder::AddMessage(const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text), m_pBar);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    m_pForm->addRow(label);
}

// The combo is created before the layout is touched, so a failure leaves the placeholder's row as
// it was. replaceWidget hands back the old layout item, which the caller then owns; deleting that
// item does not delete the placeholder widget.
BOOL CreateBlendModeCb(TUIDialog* pBar, CBlendModeCb& combo, QWidget* pPlaceholder)
{
    if (!pPlaceholder || !combo.CreateInPlace(pBar, IDC_BLEND_MODE))
        return FALSE;
    // The list takes the placeholder's place in the layout too, so it moves
    // with the bar's other rows.
    if (QLayout* layout = pBar->layout())
        delete layout->replaceWidget(pPlaceholder, &combo);
    combo.setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return TRUE;
}

void DisableUnservedControls(TUIDialog* pBar)
{
    for (QWidget* w : pBar->findChildren<QWidget*>()) {
        // Labels and widgets without a positive id take no part; they get no fallback and keep
        // their enabled state.
        const int id = TUIGetDlgCtrlID(w);
        if (id <= 0 || qobject_cast<QLabel*>(w))
            continue;
        std::vector<int> codes = NotifyCodes(w);
        // Reached only when no observing controller took the update.
        pBar->MapUpdateCommandUI(UINT(id), [pBar, id, codes](CCmdUI* pCmdUI) {
            BOOL served = FALSE;
            for (int code : codes) {
                // As in MFC, passing a handler info asks whether a handler exists without running
                // it. One hit is enough: for an edit box, EN_KILLFOCUS is tried only when
                // EN_CHANGE found no handler.
                AFX_CMDHANDLERINFO info;
                served = served || pBar->OnCmdMsg(UINT(id), code, nullptr, &info);
            }
            pCmdUI->Enable(served);
        });
    }
}

}  // namespace OptionBar
