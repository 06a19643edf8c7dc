/*
 * Asks for a Photo CD picture's colour mode and resolution, and lets the user pick a picture from
 * a disc overview. Both dialogs fill themselves from the library in their constructors and store
 * their answer in public members in accept(), which the filter's Run methods copy out after an
 * accepted exec(). The gallery list gets its pictures through the provider, with the open overview
 * handle as context. The overview calls used here report success as 0. A null library leaves the
 * lists empty instead of failing.
 */
#include "interchange/ui/PcdDialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CPcdOptionsDlg::CPcdOptionsDlg(PcdLibrary* pLibrary, PcdHandle hPhoto, QWidget* parent)
    : QDialog(parent), m_pLibrary(pLibrary), m_hPhoto(hPhoto)
{
    setWindowTitle("Kodak PhotoCD Options");
    auto* layout = new QVBoxLayout(this);
    auto* colours = new QGroupBox("Color", this);
    auto* colourLayout = new QVBoxLayout(colours);
    m_pColours = new QButtonGroup(this);
    const char* names[] = {"True Color", "256 Color", "16 Color", "Gray Scale"};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QRadioButton(names[i], colours);
        // The button ids run from 1 to 4 in the order of the names, and accept() stores the
        // checked id directly as the format.
        m_pColours->addButton(button, i + 1);
        colourLayout->addWidget(button);
    }
    m_pColours->button(PCD_TRUE_COLOUR)->setChecked(true);
    layout->addWidget(colours);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Resolution:", this));
    m_pResolution = new QComboBox(this);
    row->addWidget(m_pResolution, 1);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    OnInitDialog();
}

void CPcdOptionsDlg::OnInitDialog()
{
    // Clearing comes before the library test, so a repeated call refills the list rather than
    // appending to it.
    m_pResolution->clear();
    if (!m_pLibrary)
        return;
    // Starts at -1, which no entry matches; the combo box then stays on the first entry it was
    // given.
    int current = -1;
    m_pLibrary->PCDgetResolution(m_hPhoto, &current);
    uint32_t mask = 0;
    int count = 0;
    m_pLibrary->PCDgetCount(m_hPhoto, &mask, &count);
    int added = 0;
    // Each set bit of the mask is an available resolution index, and count limits how many are
    // listed. A mask of binary 10110 with a count of 3 lists the indices 1, 2 and 4.
    for (int i = 0; i < 32 && added < count; ++i) {
        if (!(mask & (1u << i)))
            continue;
        int w = 0, h = 0;
        m_pLibrary->PCDlistResolution(i, &w, &h);
        // The index travels as the item's data because the row number differs from it wherever the
        // mask has gaps: in that example row 0 is index 1.
        m_pResolution->addItem(QString::asprintf("%d x %d", w, h), i);
        if (i == current)
            m_pResolution->setCurrentIndex(m_pResolution->count() - 1);
        ++added;
    }
}

void CPcdOptionsDlg::accept()
{
    m_nResolution = m_pResolution->currentIndex() >= 0 ? m_pResolution->currentData().toInt() : 0;
    // checkedId() is -1 when no button is checked; the lower bound turns that into format 1.
    m_nFormat = std::max(1, m_pColours->checkedId());
    QDialog::accept();
}

int CPcdPictureProvider::GetItemCount(void* pContext)
{
    int16_t count = 0;
    return m_pLibrary && m_pLibrary->PCDOgetCount(pContext, &count) == 0 ? count : 0;
}

// nItem goes to the library unchanged, so the caller has to use the library's own numbering.
BOOL CPcdPictureProvider::SelectItem(void* pContext, int nItem)
{
    return m_pLibrary && m_pLibrary->PCDOsetSelect(pContext, nItem) == 0;
}

HANDLE CPcdPictureProvider::GetSelectedImage(void* pContext)
{
    HGLOBAL dib = nullptr;
    if (!m_pLibrary || m_pLibrary->PCDOloadImage(pContext, &dib) != 0)
        return nullptr;
    return dib;
}

// Gives back what GetSelectedImage returned; the library allocated the bitmap, so the library has
// to free it.
void CPcdPictureProvider::ReleaseImage(void*, HANDLE hImage)
{
    if (m_pLibrary && hImage)
        m_pLibrary->PCDfreeBitmap(hImage);
}

CPcdGalleryDlg::CPcdGalleryDlg(PcdLibrary* pLibrary, const char* pszOverviewPath, QWidget* parent)
    : QDialog(parent), m_pLibrary(pLibrary), m_provider(pLibrary)
{
    setWindowTitle("Kodak PhotoCD Gallery");
    // A failed open leaves the handle null, and the other methods test it before they use the
    // overview.
    if (m_pLibrary && m_pLibrary->PCDOopen(pszOverviewPath, &m_hOverview) != 0)
        m_hOverview = nullptr;
    auto* layout = new QVBoxLayout(this);
    m_pGallery = new CMcGalleryLb(&m_provider, m_hOverview, this);
    m_pGallery->setObjectName(QString::number(IDC_GALLERY));
    // Two columns and three rows of the smallest pictures (192 x 128).
    m_pGallery->setFixedSize(2 * 204 + 4 + m_pGallery->GetScrollBarHeight(), 3 * 140 + 4);
    layout->addWidget(m_pGallery);
    m_pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(m_pButtons);
    connect(m_pGallery, &QListWidget::itemSelectionChanged, this, [this] { UpdateOk(); });
    connect(m_pGallery, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    OnInitDialog();
}

// Closes the overview only if the constructor managed to open it.
CPcdGalleryDlg::~CPcdGalleryDlg()
{
    if (m_pLibrary && m_hOverview)
        m_pLibrary->PCDOclose(m_hOverview);
}

void CPcdGalleryDlg::OnInitDialog()
{
    m_pGallery->SetGrid(3, 2);
    if (m_hOverview) {
        m_pLibrary->PCDOsetResolution(m_hOverview, 0);
        int16_t count = 0;
        m_pLibrary->PCDOgetCount(m_hOverview, &count);
        m_pGallery->SetItemCount(count);
    }
    UpdateOk();
}

// OK passes the chosen picture on: with none chosen there is nothing to pass.
void CPcdGalleryDlg::UpdateOk()
{
    // Both tests are needed, as a Qt list can keep a current row after its selection has been
    // cleared.
    m_pButtons->button(QDialogButtonBox::Ok)->setEnabled(m_pGallery->currentRow() >= 0 &&
                                                         !m_pGallery->selectedItems().isEmpty());
}

// Reached from OK and from a double click, so it repeats the selection test. The dialog closes
// only once the library has both selected the picture and returned its file name.
void CPcdGalleryDlg::accept()
{
    const int selection = m_pGallery->currentRow();
    if (!m_hOverview || selection < 0 || m_pGallery->selectedItems().isEmpty())
        return;
    // List rows count from 0 and the library's pictures from 1: row 0 selects picture 1.
    if (m_pLibrary->PCDOsetSelect(m_hOverview, selection + 1) != 0 ||
        m_pLibrary->PCDOgetFriend(m_hOverview, &m_strFileName) != 0)
        return;
    QDialog::accept();
}

// The two results are written on OK only; after Cancel the caller's values are untouched.
bool CPhotoCDDialogFilter::RunOptionsDialog(PcdLibrary* pLibrary, PcdHandle hPhoto, int* pResolution, int* pFormat)
{
    CPcdOptionsDlg dlg(pLibrary, hPhoto, QApplication::activeWindow());
    if (dlg.exec() != QDialog::Accepted)
        return false;
    *pResolution = dlg.m_nResolution;
    *pFormat = dlg.m_nFormat;
    return true;
}

bool CPhotoCDDialogFilter::RunGalleryDialog(PcdLibrary* pLibrary, const char* pszOverviewPath, CString* pFileName)
{
    CPcdGalleryDlg dlg(pLibrary, pszOverviewPath, QApplication::activeWindow());
    if (dlg.exec() != QDialog::Accepted)
        return false;
    *pFileName = dlg.m_strFileName;
    return true;
}

std::unique_ptr<CFilter> CreatePhotoCDImportFilter()
{
    auto filter = std::make_unique<CPhotoCDDialogFilter>();
    filter->Init("Kodak Photo CD", "-,-,pcd,0,3,R,-1");
    return filter;
}
