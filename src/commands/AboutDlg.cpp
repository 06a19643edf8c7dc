/*
 * Builds the About box and runs the small click sequence that reveals its second picture. The
 * constructor lays out both pictures and the texts, and OnInitDialog hides the second one before
 * the base class starts the dialog. From then on m_nCorners collects the corners clicked so far,
 * and the mouse and key handlers show or hide the picture.
 */
#include "commands/AboutDlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/framework/MessageBox.h"
#include "platform/resources/ResourceIcon.h"
#include "platform/ui/CmdUI.h"

namespace {

constexpr int kCorner = 50;

// The hidden picture: the program's icon on a field of its colours.
QPixmap HiddenPicture()
{
    QPixmap pixmap(96, 96);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient glow(48, 48, 48);
    glow.setColorAt(0, QColor(255, 230, 120));
    // The glow reaches alpha 0 at the radius of 48, so the disc fades into the transparent pixmap
    // without a visible edge.
    glow.setColorAt(1, QColor(255, 120, 40, 0));
    p.setBrush(glow);
    p.setPen(Qt::NoPen);
    p.drawEllipse(0, 0, 96, 96);
    LoadProgramIcon().paint(&p, QRect(16, 16, 64, 64));
    return pixmap;
}

}  // namespace

CAboutDlg::CAboutDlg() : CDialog(IDD, nullptr)
{
    setWindowTitle(QStringLiteral("About Lumarbo"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout();
    auto* picture = new QLabel(this);
    picture->setPixmap(LoadProgramIcon().pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop);
    top->addWidget(picture);
    auto* texts = new QVBoxLayout();
    texts->addWidget(new QLabel(QStringLiteral("Lumarbo Version 6.0"), this));
    texts->addWidget(new QLabel(QStringLiteral("A layered raster photo and picture editor."), this));
    texts->addWidget(new QLabel(QStringLiteral("Copyright \u00A9 the Lumarbo developers"), this));
    top->addLayout(texts, 1);
    m_pHidden = new QLabel(this);
    m_pHidden->setPixmap(HiddenPicture());
    TUISetDlgCtrlID(m_pHidden, IDC_HIDDEN_PICTURE);
    top->addWidget(m_pHidden);
    layout->addLayout(top);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(ok);
    layout->addLayout(row);
    RegisterControl(ok, IDOK);
    // The picture keeps its room while hidden, so the box does not jump.
    QSizePolicy keep = m_pHidden->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_pHidden->setSizePolicy(keep);
}

BOOL CAboutDlg::OnInitDialog()
{
    m_pHidden->hide();
    return CDialog::OnInitDialog();
}

void CAboutDlg::mousePressEvent(QMouseEvent* event)
{
    // Bit 1 stands for the left corner and bit 2 for the right, so the order does not matter and
    // the same corner twice counts once. A right click at (10, 10) gives 1; one 10 pixels from the
    // right and top edges then gives 3, which shows the picture and starts the count again.
    if (event->button() == Qt::RightButton) {
        const QPoint at = event->position().toPoint();
        if (at.x() < kCorner && at.y() < kCorner)
            m_nCorners |= 1;
        else if (at.x() > width() - kCorner && at.y() < kCorner)
            m_nCorners |= 2;
        else
            m_nCorners = 0;
        if (m_nCorners == 3) {
            m_pHidden->show();
            m_nCorners = 0;
        } else {
            m_pHidden->hide();
        }
        return;
    }
    // m_nCorners is left alone here, so a left click between the two corner clicks does not break
    // the sequence.
    if (event->button() == Qt::LeftButton)
        m_pHidden->hide();
    CDialog::mousePressEvent(event);
}

void CAboutDlg::keyPressEvent(QKeyEvent* event)
{
    m_pHidden->hide();
    CDialog::keyPressEvent(event);
}
