/*
 * Plays and edits the frames of an animated document inside the export sheet. Each frame is
 * rendered into a list of colour-reduced bitmaps; showing one copies it into the sheet's bitmap
 * for the selected pane, so the sheet's own preview window does the drawing. Edits go straight to
 * the document's frames and loop settings, while the pane's option record supplies the settings
 * for the colour reduction. The bitmaps must be built before a frame can be shown or played; that
 * happens when the page becomes active, or when it gets another record while visible. Playback is
 * a small state machine driven by one timer.
 */
#include "interchange/ui/ExportAnimationDialog.h"

#include <algorithm>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "document/AnimationEffects.h"
#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/Layer.h"
#include "document/Progress.h"
#include "interchange/core/ExportPreview.h"
#include "interchange/filters/ExportOptions.h"
#include "interchange/ui/ExportOptionsDialog.h"
#include "raster/LockedLTB.h"

namespace {

// The position in this table is also the index into m_pButtons, and the code below relies on it: 3
// is Stop, 5 the end of the stepping group, 6 and 7 the two loop modes. The texts must stay in the
// same order.
constexpr UINT kButtonIds[8] = {CExportAnimationDialog::ID_FIRST,      CExportAnimationDialog::ID_PREVIOUS,
                                CExportAnimationDialog::ID_PLAY,       CExportAnimationDialog::ID_STOP,
                                CExportAnimationDialog::ID_NEXT,       CExportAnimationDialog::ID_LAST,
                                CExportAnimationDialog::ID_LOOP_COUNT, CExportAnimationDialog::ID_LOOP_ENDLESS};
const char* const kButtonTexts[8] = {"|<", "<", "Play", "Stop", ">", ">|", "Loop", "Endless"};

// atoi that saturates instead of overflowing.
long long ParseInt(const QString& text)
{
    // Accepts blanks, one sign and then digits, and stops at the first other character: "12ab"
    // gives 12, "-5" gives -5, and text with no leading number gives 0.
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // The cap of 2^40 leaves room for one more digit in 64 bits. It also lies far above kMaxDelay
    // and kMaxLoop, so an overlong number still clamps to their maximum in the callers.
    long long v = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
        v = std::min<long long>(v * 10 + (text[i].unicode() - '0'), 1LL << 40);
    return negative ? -v : v;
}

}  // namespace

CExportAnimationDialog::CExportAnimationDialog(CExportOptionsDialog* sheet, CCrestollDoc* document,
                                               ExportOptions* record)
    : QWidget(sheet), m_pSheet(sheet), m_pDocument(document), m_pRecord(record)
{
    auto* layout = new QVBoxLayout(this);
    m_pTree = new QTreeWidget(this);
    m_pTree->setHeaderHidden(true);
    m_pTree->setObjectName(QStringLiteral("151"));
    layout->addWidget(m_pTree);
    auto* transport = new QHBoxLayout;
    for (int i = 0; i < 8; ++i) {
        auto* button = new QToolButton(this);
        button->setText(QString::fromUtf8(kButtonTexts[i]));
        button->setAutoRaise(true);
        button->setObjectName(QString::number(kButtonIds[i]));
        const UINT id = kButtonIds[i];
        connect(button, &QToolButton::clicked, this, [this, id] { OnCommand(id); });
        m_pButtons[i] = button;
        transport->addWidget(button);
        if (i == 5)
            transport->addSpacing(8);
    }
    m_pButtons[7]->setToolTip(QStringLiteral("Click to repeat forever"));
    // The two loop buttons behave as a pair only because SetFixedLoop sets both checks after each
    // click; clicking the one already checked would otherwise leave neither checked.
    m_pButtons[6]->setCheckable(true);
    m_pButtons[7]->setCheckable(true);
    transport->addStretch();
    layout->addLayout(transport);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Loop"), this), 0, 0);
    m_pLoop = new QLineEdit(this);
    m_pLoop->setObjectName(QStringLiteral("1159"));
    grid->addWidget(m_pLoop, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Delay (ms)"), this), 1, 0);
    m_pDelay = new QLineEdit(this);
    m_pDelay->setObjectName(QStringLiteral("1160"));
    grid->addWidget(m_pDelay, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Disposal"), this), 2, 0);
    m_pDisposal = new QComboBox(this);
    m_pDisposal->setObjectName(QStringLiteral("1264"));
    m_pDisposal->addItems({QStringLiteral("None"), QStringLiteral("Restore Background"),
                           QStringLiteral("Restore Previous")});
    grid->addWidget(m_pDisposal, 2, 1);
    layout->addLayout(grid);

    // ShowFrame selects the tree item itself, so without the m_bLoading test it would be called
    // again from its own selection change.
    connect(m_pTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item && !m_bLoading)
            ShowFrame(item->data(0, Qt::UserRole).toInt());
    });
    // textEdited and activated report user input only, so the handlers can write a corrected value
    // back into their field without being called again.
    connect(m_pDelay, &QLineEdit::textEdited, this, [this] { OnDelayEdited(); });
    connect(m_pLoop, &QLineEdit::textEdited, this, [this] { OnLoopEdited(); });
    connect(m_pDisposal, &QComboBox::activated, this, [this](int index) { OnDisposalChosen(index); });
    connect(&m_timer, &QTimer::timeout, this, [this] { OnPlayTick(); });

    if (m_pDocument) {
        // An endless file keeps no count; looping a number of times starts at one.
        m_pLoop->setText(QString::number(std::max(m_pDocument->GetLoopCount(), 1)));
        m_pButtons[6]->setChecked(m_pDocument->IsFixedLoop());
        m_pButtons[7]->setChecked(!m_pDocument->IsFixedLoop());
        m_pLoop->setEnabled(m_pDocument->IsFixedLoop());
    }
    m_pButtons[3]->setEnabled(false);
    // The page is not visible yet, so this stores the record without rendering frames; OnSetActive
    // does that work when the page is shown.
    SetRecord(record);
}

CExportAnimationDialog::~CExportAnimationDialog()
{
    m_timer.stop();
    KitListDestroy(m_bitmaps);
}

QToolButton* CExportAnimationDialog::GetButton(UINT id) const
{
    for (int i = 0; i < 8; ++i)
        if (kButtonIds[i] == id)
            return m_pButtons[i];
    return nullptr;
}

bool CExportAnimationDialog::OnSetActive()
{
    BuildFrameBitmaps();
    FillTree();
    ShowFrame(0);
    if (m_pRecord && m_pDocument)
        m_pRecord->nLoopCount = m_pDocument->GetFrameCount();
    return true;
}

// The record belongs to the sheet and is only pointed at, so it must stay valid until another one
// is set. A hidden page skips the rendering, because OnSetActive rebuilds the frames anyway.
void CExportAnimationDialog::SetRecord(ExportOptions* record)
{
    m_pRecord = record;
    if (m_pRecord && m_pDocument)
        m_pRecord->nLoopCount = m_pDocument->GetFrameCount();
    if (isVisible()) {
        BuildFrameBitmaps();
        ShowFrame(m_nCurrent);
    }
}

// Rendering stops at the first frame that fails, so the list can be shorter than the document. The
// frames before it stay usable, and ShowFrame ignores an index that has no bitmap.
void CExportAnimationDialog::BuildFrameBitmaps()
{
    KitListDestroy(m_bitmaps);
    if (!m_pDocument)
        return;
    const int count = m_pDocument->GetFrameCount();
    SetProgressText("Generating Animation");
    ExportOptions options;
    if (m_pRecord)
        options = *m_pRecord;
    // The sheet marks its animation records as EXPORT_ANIMATED_GIF; the reduction is asked for
    // plain GIF. The change is made on a copy, so the pane's record keeps its format.
    options.nFormat = EXPORT_GIF;
    for (int i = 0; i < count; ++i) {
        // Rendered from the frame's entries: the document stays as it was.
        std::unique_ptr<CLayer> frame = RenderFrameFromEntries(m_pDocument, m_pDocument->GetFrame(i));
        KitBitmap bitmap;
        if (!frame || KitCopyBitmap(bitmap, frame->GetImage()->kitBitmap) != KIT_SUCCESS)
            break;
        // The rendered layer has been copied, so it is released before the colour reduction rather
        // than held until the end of the pass.
        frame.reset();
        ReducePanePreviewColours(bitmap, options, true);
        KitListAppendMove(m_bitmaps, std::move(bitmap), m_pDocument->GetFrame(i)->GetDelay(), 0);
        SendProgressMessage(WPARAM(i + 1), LPARAM(count));
    }
    EndProgress();
}

void CExportAnimationDialog::FillTree()
{
    // Clearing and filling the tree can change its current item; the flag keeps those changes from
    // showing a frame halfway through.
    m_bLoading = true;
    m_pTree->clear();
    const int count = m_pDocument ? m_pDocument->GetFrameCount() : 0;
    for (int i = 0; i < count; ++i) {
        auto* item = new QTreeWidgetItem(m_pTree);
        item->setText(0, QStringLiteral("%1 %2 %3 %4").arg("Frame").arg(i + 1).arg("of").arg(count));
        item->setData(0, Qt::UserRole, i);
    }
    m_bLoading = false;
}

const KitBitmap* CExportAnimationDialog::GetFrameBitmap(int index) const
{
    return index >= 0 && index < m_bitmaps.Count() ? &m_bitmaps.items[size_t(index)].bitmap : nullptr;
}

// An index without a bitmap leaves the current frame unchanged. The bitmap is copied into the
// sheet because the preview keeps a pointer to it, and the list here is destroyed at each rebuild.
void CExportAnimationDialog::ShowFrame(int index)
{
    const KitBitmap* bitmap = GetFrameBitmap(index);
    if (!bitmap)
        return;
    if (m_pSheet) {
        const int pane = m_pSheet->m_nSelected;
        KitCopyBitmap(m_pSheet->m_paneBitmaps[pane], *bitmap);
        m_pSheet->m_pPreview[pane]->SetBitmap(&m_pSheet->m_paneBitmaps[pane], false);
    }
    m_nCurrent = index;
    m_bLoading = true;
    if (QTreeWidgetItem* item = m_pTree->topLevelItem(index))
        m_pTree->setCurrentItem(item);
    m_bLoading = false;
    ShowFrameInfo();
}

void CExportAnimationDialog::ShowFrameInfo()
{
    CFrame* frame = m_pDocument ? m_pDocument->GetFrame(m_nCurrent) : nullptr;
    if (!frame)
        return;
    m_pDelay->setText(QString::number(frame->GetDelay()));
    // The combo index is the stored disposal value, so a value outside 0 to 2 is shown as the
    // nearest entry; the frame itself is not changed by this.
    m_pDisposal->setCurrentIndex(std::clamp(frame->GetDisposal(), 0, 2));
}

// Stepping wraps at both ends: with 5 frames, Previous on index 0 shows index 4 and Next on index
// 4 shows index 0. With no frames, Last asks for index -1, which ShowFrame ignores.
void CExportAnimationDialog::OnCommand(UINT id)
{
    const int count = m_pDocument ? m_pDocument->GetFrameCount() : 0;
    switch (id) {
    case ID_PREVIOUS:
        if (count > 0)
            ShowFrame(m_nCurrent - 1 < 0 ? count - 1 : m_nCurrent - 1);
        break;
    case ID_NEXT:
        if (count > 0)
            ShowFrame(m_nCurrent + 1 >= count ? 0 : m_nCurrent + 1);
        break;
    case ID_FIRST: ShowFrame(0); break;
    case ID_LAST: ShowFrame(count - 1); break;
    case ID_PLAY: OnPlay(); break;
    case ID_STOP: OnStop(); break;
    case ID_LOOP_COUNT: SetFixedLoop(true); break;
    case ID_LOOP_ENDLESS: SetFixedLoop(false); break;
    default: break;
    }
}

// Stop is enabled exactly when the other buttons are not. The loop field comes back only if the
// fixed loop is checked, since an endless loop has no count to edit.
void CExportAnimationDialog::EnableTransport(bool enable)
{
    for (int i = 0; i < 8; ++i)
        m_pButtons[i]->setEnabled(kButtonIds[i] == ID_STOP ? !enable : enable);
    m_pLoop->setEnabled(enable && m_pButtons[6]->isChecked());
    m_pDelay->setEnabled(enable);
}

// A filled bitmap list implies a document, as BuildFrameBitmaps adds nothing without one; that is
// why the document is used here unchecked. Playback starts at the current frame, so the first pass
// can be shorter than the later ones.
void CExportAnimationDialog::OnPlay()
{
    if (m_bPlaying || m_bitmaps.Count() == 0)
        return;
    EnableTransport(false);
    // A limit of -1 means endless. An empty loop field parses as 0 and is raised to one pass.
    m_nLoopLimit = m_pButtons[7]->isChecked() ? -1 : int(std::clamp<long long>(ParseInt(m_pLoop->text()), 1, kMaxLoop));
    m_nLoopsDone = 0;
    m_bPlaying = true;
    ShowFrame(m_nCurrent);
    CFrame* frame = m_pDocument->GetFrame(m_nCurrent);
    // A delay of 100 gives 11 ticks. The added tick keeps the count above zero for a delay of 0.
    m_nTicksLeft = (frame ? frame->GetDelay() : 0) / 10 + 1;
    m_timer.start(kTickMs);
}

void CExportAnimationDialog::OnPlayTick()
{
    if (!m_bPlaying)
        return;
    if (--m_nTicksLeft > 0)
        return;
    // Reaching the end of the bitmaps counts as one finished pass. With 3 frames and a limit of 2,
    // the first wrap makes the count 1 and goes on at frame 0; the second makes it 2, shows frame
    // 0 and stops.
    int next = m_nCurrent + 1;
    if (next >= m_bitmaps.Count()) {
        next = 0;
        if (m_nLoopLimit != -1 && ++m_nLoopsDone >= m_nLoopLimit) {
            ShowFrame(0);
            OnStop();
            return;
        }
    }
    ShowFrame(next);
    CFrame* frame = m_pDocument->GetFrame(next);
    m_nTicksLeft = (frame ? frame->GetDelay() : 0) / 10 + 1;
}

// Callers use this without asking whether anything plays: the sheet calls it when the tab or pane
// changes and when it closes.
void CExportAnimationDialog::OnStop()
{
    m_timer.stop();
    m_bPlaying = false;
    EnableTransport(true);
}

// An empty field is left alone so that the user can clear it and type a new number; the frame
// keeps its old delay meanwhile. Out-of-range input is corrected at once: "1000000" becomes 999999
// and "-5" becomes 0.
void CExportAnimationDialog::OnDelayEdited()
{
    const QString text = m_pDelay->text();
    CFrame* frame = m_pDocument ? m_pDocument->GetFrame(m_nCurrent) : nullptr;
    if (text.isEmpty() || !frame)
        return;
    const int delay = int(std::clamp<long long>(ParseInt(text), 0, kMaxDelay));
    frame->SetDelay(delay);
    if (delay != ParseInt(text) || !text[0].isDigit())
        m_pDelay->setText(QString::number(delay));
    m_pDocument->SetModifiedFlag(TRUE);
}

void CExportAnimationDialog::OnLoopEdited()
{
    const QString text = m_pLoop->text();
    if (text.isEmpty() || !m_pDocument)
        return;
    // A stored count of 0 would loop forever: a fixed loop plays at least once.
    const int loop = int(std::clamp<long long>(ParseInt(text), 1, kMaxLoop));
    m_pDocument->SetLoopCount(loop);
    // Comparing the text rather than the number also tidies spellings such as "007", which becomes
    // "7".
    if (QString::number(loop) != text)
        m_pLoop->setText(QString::number(loop));
    m_pDocument->SetModifiedFlag(TRUE);
}

void CExportAnimationDialog::OnDisposalChosen(int index)
{
    CFrame* frame = m_pDocument ? m_pDocument->GetFrame(m_nCurrent) : nullptr;
    if (!frame || index < 0)
        return;
    frame->SetDisposal(index);
    m_pDocument->SetModifiedFlag(TRUE);
}

void CExportAnimationDialog::SetFixedLoop(bool fixed)
{
    if (!m_pDocument)
        return;
    m_pDocument->SetFixedLoop(fixed);
    // A fixed loop plays at least once (an endless file keeps no count).
    if (fixed && m_pDocument->GetLoopCount() < 1) {
        m_pDocument->SetLoopCount(1);
        m_pLoop->setText(QStringLiteral("1"));
    }
    m_pDocument->SetModifiedFlag(TRUE);
    m_pButtons[6]->setChecked(fixed);
    m_pButtons[7]->setChecked(!fixed);
    // During playback the field stays locked; OnStop later enables it according to the button
    // checked here.
    m_pLoop->setEnabled(fixed && !m_bPlaying);
}
