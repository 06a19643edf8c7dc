/*
 * Builds a pane whose gallery gets one cell per brush table entry, in table order, and keeps the
 * gallery fitted to the pane as it is resized. A static registration ties the dialog id to a
 * factory for the pane.
 */
#include "shell/BrushTabDlg.h"

#include <QResizeEvent>

#include <algorithm>
#include <memory>

#include "shell/ShellFactories.h"
#include "tools/BrushGallery.h"
#include "tools/BrushTable.h"

namespace {

const DialogRegistration kRegistration(CBrushTabDlg::IDD, [] { return new CBrushTabDlg(); });

}  // namespace

CBrushTabDlg::CBrushTabDlg(QWidget* pParent) : TUIDialog(IDD, 32, pParent, 0, TRUE)
{
    SetEmbedded(true);
    setMinimumSize(64, 48);
    resize(200, 130);
    InitDialog();
}

CBrushTabDlg::~CBrushTabDlg() = default;

BOOL CBrushTabDlg::OnInitDialog()
{
    m_pGallery = new CBrushGallery(this);
    // 28 x 28 cells two pixels apart, a one-pixel margin.
    m_pGallery->Create(this, 28, 28, 2, 2, 1, IDC_GALLERY);
    RegisterControl(m_pGallery, IDC_GALLERY);
    m_bGalleryFilled = true;
    BrushTable* table = GetBrushTable();
    for (int i = 0; i < table->GetSize(); ++i)
        m_pGallery->SetCell(i, std::make_unique<CBrushGalleryCell>(table->GetAt(i), kCellSize, kCellSize));
    // At the constructor's 200 x 130 this gives a gallery of 198 x 125; the clamp stops tiny panes
    // from producing negative sizes.
    m_pGallery->setGeometry(2, 5, std::max(0, width() - 2), std::max(0, height() - 5));
    return TUIDialog::OnInitDialog();
}

void CBrushTabDlg::resizeEvent(QResizeEvent* event)
{
    TUIDialog::resizeEvent(event);
    // A resize may arrive before OnInitDialog has made the gallery.
    if (m_pGallery)
        m_pGallery->setGeometry(2, 5, std::max(0, event->size().width() - 2), std::max(0, event->size().height() - 5));
}
