/*
 * Adds a column with a framed picture to the right of Qt's own file dialog. Both setters write to
 * the same label; a list also keeps its images and a timer that steps through them, while a single
 * bitmap or a clear stops the timer and drops the list. A selection change only calls the virtual
 * OnFileNameChange, which does nothing here, so a derived class chooses the picture by calling the
 * setters.
 */
#include "platform/ui/TUIFilePreviewDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

TUIFilePreviewDialog::TUIFilePreviewDialog(QWidget* parent, bool bOpen) : QFileDialog(parent)
{
    // Must come before layout() is used below: a native dialog has no Qt grid to add the column
    // to.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    auto* side = new QWidget(this);
    m_pColumn = new QVBoxLayout(side);
    m_pColumn->setContentsMargins(4, 0, 0, 0);
    m_pPreview = new QLabel(side);
    m_pPreview->setObjectName("preview");
    m_pPreview->setFixedSize(kPreviewSize + 4, kPreviewSize + 4);
    m_pPreview->setAlignment(Qt::AlignCenter);
    m_pPreview->setFrameShape(QFrame::StyledPanel);
    m_pColumn->addWidget(m_pPreview);
    m_pColumn->addStretch(1);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(side, 0, grid->columnCount(), grid->rowCount(), 1);
    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, [this] {
        if (m_list.empty())
            return;
        // Wraps round: with 3 images the index runs 0, 1, 2, 0.
        m_nShown = (m_nShown + 1) % m_list.size();
        m_pPreview->setPixmap(QPixmap::fromImage(m_list[m_nShown]));
    });
    connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) { OnFileNameChange(path); });
}

void TUIFilePreviewDialog::SetPreviewBitmap(const QImage& image)
{
    m_pTimer->stop();
    m_list.clear();
    m_pPreview->setPixmap(QPixmap::fromImage(image));
}

void TUIFilePreviewDialog::SetPreviewList(std::vector<QImage> images, int delay)
{
    m_list = std::move(images);
    m_nShown = 0;
    if (m_list.empty()) {
        ClearPreview();
        return;
    }
    m_pPreview->setPixmap(QPixmap::fromImage(m_list.front()));
    // A delay of 0 becomes 20 ms, so the timer cannot fire on every pass of the event loop.
    m_pTimer->start(std::max(delay, 20));
}

void TUIFilePreviewDialog::ClearPreview()
{
    m_pTimer->stop();
    m_list.clear();
    m_pPreview->clear();
}

QImage TUIFilePreviewDialog::GetPreviewImage() const { return m_pPreview->pixmap().toImage(); }

void TUIFilePreviewDialog::OnFileNameChange(const QString&) {}
