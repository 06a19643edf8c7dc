/*
 * Shows the printer's marks as a checkable list with small drawn pictures and stores the ticks in
 * the job's settings. OnInitDialog builds the rows from the string table, MarkPicture and the
 * current switches; DoDataExchange copies the ticks back when saving. One index from 0 to 5 ties a
 * row to its text, picture and setting, so all three orders must agree.
 */
#include "interchange/ui/PrintOutputPage.h"

#include <QGroupBox>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

#include "platform/resources/ResourceStringTable.h"

namespace {

// The ids must stay consecutive, since the page loads row i's text as 1189 + i.
const StringEntry kStrings[] = {
    {1189, "File Information"},  {1190, "Crop marks"},    {1191, "Registration targets"},
    {1192, "Registration stars"}, {1193, "Grayscale bar"}, {1194, "Color bar"},
};
// A static object, so the texts are registered before any page is opened.
const ResourceStringRegistration kRegistration(kStrings, "print output page");

constexpr int kPicture = 24;

// The item pictures, drawn for the list: what each mark looks like.
QPixmap MarkPicture(int index)
{
    QPixmap pixmap(kPicture, kPicture);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::black, 1));
    switch (index) {
    case 0:  // a page with lines of text
        p.drawRect(5, 2, 14, 19);
        for (int y = 6; y < 19; y += 3)
            p.drawLine(8, y, 16, y);
        break;
    case 1:  // a corner's crop marks
        p.drawLine(10, 2, 10, 8);
        p.drawLine(2, 10, 8, 10);
        p.fillRect(12, 12, 10, 10, Qt::lightGray);
        break;
    case 2:  // a target
        p.drawLine(12, 2, 12, 22);
        p.drawLine(2, 12, 22, 12);
        p.drawEllipse(QPointF(12, 12), 7, 7);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(12, 12), 4, 4);
        break;
    case 3: {  // a star of wedges
        p.setBrush(Qt::black);
        // Qt counts pie angles in sixteenths of a degree. Only even k are drawn, giving eight
        // black wedges of 22.5 degrees with equal gaps: k = 2 starts at 45 degrees, passed as 720.
        for (int k = 0; k < 16; k += 2)
            p.drawPie(QRectF(2, 2, 20, 20), int(k * 22.5 * 16), int(22.5 * 16));
        break;
    }
    case 4:  // a grey ramp
        // Six steps of 51 run from 0, black, to 255, white. The frame drawn afterwards marks the
        // end of the last patch, which is white on white.
        for (int k = 0; k < 6; ++k)
            p.fillRect(2 + k * 3, 4, 3, 16, QColor::fromRgb(k * 51, k * 51, k * 51));
        p.drawRect(2, 4, 18, 16);
        break;
    default: {  // colour patches
        const QColor colours[] = {Qt::cyan, Qt::magenta, Qt::yellow, Qt::black};
        for (int k = 0; k < 4; ++k)
            p.fillRect(2 + k * 5, 4, 5, 16, colours[k]);
        break;
    }
    }
    return pixmap;
}

}  // namespace

CPrepressLb::CPrepressLb(QWidget* parent) : QListWidget(parent)
{
    setIconSize(QSize(kPicture, kPicture));
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void CPrepressLb::AddItem(const QString& text, const QPixmap& picture, BOOL bOn)
{
    // Constructing the item with the list as its parent appends it and hands it over to the list.
    auto* item = new QListWidgetItem(QIcon(picture), text, this);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(bOn ? Qt::Checked : Qt::Unchecked);
}

// An index without a row reads as off, because item() returns null for it.
BOOL CPrepressLb::GetSwitch(int index) const
{
    const QListWidgetItem* row = item(index);
    return row && row->checkState() == Qt::Checked;
}

void CPrepressLb::SetSwitch(int index, BOOL bOn)
{
    if (QListWidgetItem* row = item(index))
        row->setCheckState(bOn ? Qt::Checked : Qt::Unchecked);
}

COutputPage::COutputPage(CKPrintInfo* pSettings, QWidget* parent) : CDialog(IDD, parent), m_pSettings(pSettings)
{
    setWindowTitle(QStringLiteral("Output"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Printer Marks"), this);
    auto* groupLayout = new QVBoxLayout(group);
    m_pList = new CPrepressLb(group);
    RegisterControl(m_pList, IDC_MARKS);
    groupLayout->addWidget(m_pList);
    layout->addWidget(group);
}

// Returns the address of the setting itself, so callers read and write the job directly. The index
// is not checked and must be 0 to 5.
BOOL* COutputPage::Switch(int index) const
{
    BOOL* switches[6] = {&m_pSettings->m_bFileInfo, &m_pSettings->m_bCropMarks, &m_pSettings->m_bRegTargets,
                         &m_pSettings->m_bRegStars, &m_pSettings->m_bGreyBar,   &m_pSettings->m_bColourBar};
    return switches[index];
}

BOOL COutputPage::OnInitDialog()
{
    // Appends the rows, so it relies on running once per page; a second run would add six more.
    for (int i = 0; i < 6; ++i)
        m_pList->AddItem(QString::fromStdString(LoadResourceString(UINT(1189 + i))), MarkPicture(i), *Switch(i));
    return CDialog::OnInitDialog();
}

void COutputPage::DoDataExchange(CDataExchange* pDX)
{
    // Loading has nothing to do, as the rows got their ticks when they were added.
    if (!pDX->m_bSaveAndValidate)
        return;
    for (int i = 0; i < 6; ++i)
        *Switch(i) = m_pList->GetSwitch(i) ? TRUE : FALSE;
}
