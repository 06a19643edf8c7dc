/*
 * Fills a combo box with the blend modes and translates between list positions and blend-mode
 * codes. The table kRows drives everything: its order is the list order, and its codes are what
 * GetBlendMode returns and SetBlendMode searches for. CreateInPlace must have filled the box
 * before a mode can be selected in it.
 */
#include "controls/BlendModeCb.h"

#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIDialog.h"

namespace {

struct BlendRow {
    const char* text;
    int code;
};

// A row's index is its list position, so moving a row moves the menu entry but keeps its code:
// Dissolve sits at position 1 and has code 13.
const BlendRow kRows[CBlendModeCb::kModes] = {
    {"Normal", 0},      {"Dissolve", 13},   {"Multiply", 1},  {"Screen", 4},    {"Overlay", 14},
    {"Soft Light", 11}, {"Hard Light", 12}, {"Dodge", 2},     {"Burn", 3},      {"Lighten", 5},
    {"Darken", 6},      {"Difference", 9},  {"Exclusion", 10}, {"Hue", 7},      {"Saturation", 8},
    {"Color", 15},      {"Lightness", 16},
};

QWidget* FindControl(QWidget* root, int nID)
{
    for (QWidget* w : root->findChildren<QWidget*>())
        if (TUIGetDlgCtrlID(w) == nID)
            return w;
    return nullptr;
}

} // namespace

QFont GetWndFont(const QWidget* pWnd) { return pWnd ? pWnd->font() : QFont(); }

CBlendModeCb::CBlendModeCb(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    // The panes show it without a label.
    setAccessibleName(QStringLiteral("Blend Mode"));
}

int CBlendModeCb::CodeAt(int nPosition) { return nPosition >= 0 && nPosition < kModes ? kRows[nPosition].code : 0; }

const char* CBlendModeCb::TextAt(int nPosition)
{
    return nPosition >= 0 && nPosition < kModes ? kRows[nPosition].text : "";
}

BOOL CBlendModeCb::CreateInPlace(QWidget* pDialog, int nID)
{
    QWidget* placeholder = pDialog ? FindControl(pDialog, nID) : nullptr;
    if (!placeholder || placeholder == this)
        return 0;
    // The placeholder may sit in a nested container, and its geometry is relative to that parent,
    // so the box must join the same parent.
    QWidget* parent = placeholder->parentWidget();
    const QRect rect = placeholder->geometry();
    placeholder->hide();
    // The hidden placeholder gives up its id so lookups by id find the list.
    TUISetDlgCtrlID(placeholder, 0);
    setParent(parent);
    // The list drops down on its own; the box keeps the placeholder's size.
    setGeometry(rect);
    setFont(GetWndFont(parent));
    // Clearing first keeps a repeated call from listing the modes twice.
    clear();
    for (const BlendRow& row : kRows)
        addItem(QString::fromUtf8(row.text));
    setCurrentIndex(0);
    if (auto* dlg = dynamic_cast<TUIDialog*>(pDialog))
        dlg->RegisterControl(this, nID);
    else
        TUISetDlgCtrlID(this, nID);
    raise();
    // Qt hides a widget when setParent is called, so it has to be shown again.
    show();
    return 1;
}

int CBlendModeCb::GetBlendMode(const QComboBox* pCombo)
{
    if (!pCombo)
        return 0;
    // An empty selection has index -1, which CodeAt turns into 0.
    return CodeAt(pCombo->currentIndex());
}

void CBlendModeCb::SetBlendMode(QComboBox* pCombo, int nMode)
{
    if (!pCombo)
        return;
    // Stopping at count() keeps the index valid for a combo that holds fewer rows than the table.
    for (int position = 0; position < kModes && position < pCombo->count(); ++position) {
        if (kRows[position].code == nMode) {
            pCombo->setCurrentIndex(position);
            return;
        }
    }
}
