/*
 * Builds the tab that shows a document's frames as a strip, edits their delay and the loop count,
 * and paces playback. Most buttons do no work themselves: they become frame commands sent to the
 * main window, which act on the active document. During playback a timer counts ticks up to a
 * threshold taken from the current frame's delay, then sends the next-frame command and reads the
 * new frame's delay. The tick counts are process-wide, while the loop count and remembered tool
 * belong to the dialog. Handlers look up the active document afresh and do without one if no view
 * is active.
 */
#include "shell/AnimationDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/UpdateHints.h"
#include "platform/ui/TUIFlatButton.h"
#include "platform/ui/TUIImageList.h"
#include "platform/ui/WindowMessage.h"
#include "shell/CrestollApp.h"
#include "shell/MainFrame.h"
#include "controls/MainWnd.h"
#include "shell/PreviewList.h"
#include "shell/ShellFactories.h"
#include "tools/BaseCt.h"
#include "tools/ToolManager.h"

namespace {

const DialogRegistration kRegistration(CAnimationDialog::IDD, [] { return new CAnimationDialog(); });

constexpr int kButtonWidth = 26;
constexpr int kButtonHeight = 23;
constexpr int kEffectsWidth = 82;
constexpr int kListTop = 30;

// Process-wide: playback picks up where the last one left these.
int g_nTickCounter = 0;
// Counted in ticks. At 0 the next tick during playback already makes a step.
int g_nTickThreshold = 0;

enum Glyph { kGlyphFirst, kGlyphPrevious, kGlyphStop, kGlyphPlay, kGlyphNext, kGlyphLast, kGlyphCaptions };

// The transport pictures, drawn at the button images' 19 x 19.
QIcon GlyphIcon(Glyph glyph)
{
    QPixmap pixmap(19, 19);
    // A new QPixmap has undefined content, so it must be cleared before the glyph is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    // Draws an arrowhead 8 wide and 11 high whose left edge is at x, centred on y 9.5, the middle
    // of the 19-pixel picture.
    auto triangle = [&p](bool right, qreal x) {
        QPainterPath path;
        if (right) {
            path.moveTo(x, 4);
            path.lineTo(x + 8, 9.5);
            path.lineTo(x, 15);
        } else {
            path.moveTo(x + 8, 4);
            path.lineTo(x, 9.5);
            path.lineTo(x + 8, 15);
        }
        path.closeSubpath();
        p.drawPath(path);
    };
    switch (glyph) {
    case kGlyphFirst:
        // The bar spans x 4 to 6 and the arrow 7 to 15. The glyph for the last frame mirrors this,
        // with its arrow at 4 to 12 and its bar at 13 to 15.
        p.drawRect(QRectF(4, 4, 2, 11));
        triangle(false, 7);
        break;
    case kGlyphPrevious: triangle(false, 5); break;
    case kGlyphStop: p.drawRect(QRectF(5, 5, 9, 9)); break;
    case kGlyphPlay: triangle(true, 6); break;
    case kGlyphNext: triangle(true, 6); break;
    case kGlyphLast:
        triangle(true, 4);
        p.drawRect(QRectF(13, 4, 2, 11));
        break;
    case kGlyphCaptions:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.drawRect(QRectF(3.5, 2.5, 12, 9));
        p.setPen(QPen(QColor(4, 11, 148), 2));
        p.drawLine(QPointF(4, 15), QPointF(15, 15));
        break;
    }
    return QIcon(pixmap);
}

// Null unless a view is active, so each caller has to test the result.
CCrestollDoc* ActiveDocument()
{
    return CBaseCt::GetActiveView() ? CBaseCt::GetActiveDocument() : nullptr;
}

}  // namespace

CAnimationDialog::CAnimationDialog(QWidget* pParent) : TUIDialog(IDD, 32, pParent, 0, TRUE)
{
    SetEmbedded(true);
    setMinimumSize(330, 150);
    resize(sizeHint());
    m_timer.setInterval(kTickMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { OnTimerTick(); });
    // Strip notifications go the way of commands: to the controllers first.
    GetMessageMap().MapMessage(WM_NOTIFY, [this](WPARAM, LPARAM l) {
        return SendNotify(reinterpret_cast<NMHDR*>(l));
    });
    // Answers -1 without a document, which cannot be mistaken for frame 0.
    GetMessageMap().MapMessage(WM_GET_CURRENT_FRAME, [](WPARAM, LPARAM) {
        CCrestollDoc* doc = ActiveDocument();
        return LRESULT(doc ? doc->GetCurrentFrameIndex() : -1);
    });
    const std::pair<int, UINT> commands[] = {{IDC_NEW, ID_FRAME_NEW},           {IDC_DELETE, ID_FRAME_DELETE},
                                             {IDC_FIRST, ID_FRAME_FIRST},       {IDC_PREVIOUS, ID_FRAME_PREVIOUS},
                                             {IDC_NEXT, ID_FRAME_NEXT},         {IDC_LAST, ID_FRAME_LAST}};
    for (auto [button, command] : commands) {
        // Before C++20 a lambda cannot capture a structured binding, hence the plain copy. It is
        // captured by value because the handler outlives the loop.
        const UINT id = command;
        MapCommand(UINT(button), [this, id] { SendToFrame(id); });
    }
    // Play and stop have handlers of their own because they also switch tools, and play restarts
    // the loop count.
    MapCommand(IDC_PLAY, [this] { OnPlay(); });
    MapCommand(IDC_STOP, [this] { OnStop(); });
    // Comes after the mappings, so messages and commands raised while the controls are built
    // already find their handlers.
    InitDialog();
}

CAnimationDialog::~CAnimationDialog() = default;

// Null when the main window is missing or of another class, or when the tab has not been made; the
// cast passes a null window through.
CAnimationDialog* CAnimationDialog::GetFramesTab()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return frame ? dynamic_cast<CAnimationDialog*>(frame->GetDialog(IDD)) : nullptr;
}

void CAnimationDialog::StopFramesTabTimer()
{
    if (CAnimationDialog* tab = GetFramesTab())
        tab->StopTimer();
}

// The dialog is the button's Qt parent and so deletes it; m_buttons only keeps pointers for
// GetButton. The size given here is provisional, as Layout or OnInitDialog sets the final
// geometry.
TUIFlatButton* CAnimationDialog::AddButton(int nID, const QIcon& icon, const char* caption, const char* tip)
{
    auto* button = new TUIFlatButton(this);
    button->Create(caption, 0, QRect(0, 0, kButtonWidth, kButtonHeight), this, UINT(nID));
    if (!icon.isNull())
        button->SetImage(icon);
    button->SetToolTipText(tip);
    m_buttons.push_back(button);
    return button;
}

BOOL CAnimationDialog::OnInitDialog()
{
    // Stays hidden: Layout reads its top left corner as the origin of the frame strip.
    m_pListPlaceholder = new QWidget(this);
    m_pListPlaceholder->setGeometry(2, kListTop, 200, 80);
    TUISetDlgCtrlID(m_pListPlaceholder, IDC_LIST_PLACEHOLDER);
    m_pListPlaceholder->hide();
    m_pList = new CPreviewList(this);
    m_pList->Create(0, RECT{2, kListTop, 202, kListTop + 80}, this, IDC_FRAME_LIST);
    m_pList->show();

    auto* delayLabel = new QLabel(QStringLiteral("Delay:"), this);
    delayLabel->setGeometry(4, 6, 36, 19);
    // The edits are the tab's own: only what the user types changes the
    // document (textEdited), while the controllers' update handlers may
    // still show values in them.
    m_pDelay = new QLineEdit(this);
    m_pDelay->setGeometry(42, 5, 56, 21);
    TUISetDlgCtrlID(m_pDelay, IDC_DELAY);
    QObject::connect(m_pDelay, &QLineEdit::textEdited, this, [this](const QString& t) { OnDelayEdited(t); });
    m_pDelay->setAccessibleName(QStringLiteral("Delay"));
    m_pDelay->setAccessibleDescription(QStringLiteral("Milliseconds"));
    auto* msLabel = new QLabel(QStringLiteral("ms"), this);
    msLabel->setGeometry(100, 6, 20, 19);

    TUIImageList images;
    images.Create(308, 19, 19, 0xFF00FF);
    TUIFlatButton* fixed = AddButton(IDC_FIXED_LOOP, QIcon(), "Loop", "Click for fixed number of repeats\nFixed Loop");
    fixed->setGeometry(124, 4, 40, kButtonHeight);
    m_pLoopCount = new QLineEdit(this);
    m_pLoopCount->setGeometry(166, 5, 36, 21);
    TUISetDlgCtrlID(m_pLoopCount, IDC_LOOP_COUNT);
    m_pLoopCount->setAccessibleName(QStringLiteral("Loop Count"));
    QObject::connect(m_pLoopCount, &QLineEdit::textEdited, this, [this](const QString& t) { OnLoopCountEdited(t); });
    TUIFlatButton* endless =
        AddButton(IDC_ENDLESS_LOOP, QIcon(), "Loop Forever", "Click to repeat forever\nEndless Loop");
    endless->setGeometry(206, 4, 84, kButtonHeight);
    // Gets no geometry here because its width depends on the dialog's; Layout sets it.
    m_pTotalTime = new QLabel(this);
    TUISetDlgCtrlID(m_pTotalTime, IDC_TOTAL_TIME);

    TUIFlatButton* effects = AddButton(
        IDC_EFFECTS, QIcon(), " Effects...",
        "Click to display Animation Effects dialog for defining transitions between frames");
    effects->setFixedWidth(kEffectsWidth);
    AddButton(IDC_NEW, images.GetIcon(12), "Add", "Click to clone selected frame as a new frame\nNew Frame");
    AddButton(IDC_DELETE, images.GetIcon(7), "Delete", "Click to delete selected frame(s)\nDelete Frame");
    TUIFlatButton* captions = AddButton(int(ID_FRAME_CAPTIONS), GlyphIcon(kGlyphCaptions), "Show Labels",
                                        "Click to toggle frame captions on/off\nShow/Hide Captions");
    // Has to precede SetCaptionsShown below, since Qt ignores setChecked on a button that is not
    // checkable.
    captions->setCheckable(true);
    AddButton(IDC_FIRST, GlyphIcon(kGlyphFirst), "Start", "Click to select first frame of sequence\nFirst Frame");
    AddButton(IDC_PREVIOUS, GlyphIcon(kGlyphPrevious), "Prev",
              "Click to select previous frame of sequence\nPrevious Frame");
    AddButton(IDC_STOP, GlyphIcon(kGlyphStop), "Stop", "Click to halt playback\nStop");
    AddButton(IDC_PLAY, GlyphIcon(kGlyphPlay), "Play", "Click to play sequence\nPlay");
    AddButton(IDC_NEXT, GlyphIcon(kGlyphNext), "Next", "Click to select next frame of sequence\nNext Frame");
    AddButton(IDC_LAST, GlyphIcon(kGlyphLast), "End", "Click to select last frame of sequence\nLast Frame");
    // Needs both the strip and the captions button, so it follows their creation.
    SetCaptionsShown(true);
    Layout(width(), height());
    return TUIDialog::OnInitDialog();
}

// Null for an unknown id. Layout uses the result untested, so the ids it lists must be added in
// OnInitDialog.
TUIFlatButton* CAnimationDialog::GetButton(int nID) const
{
    for (TUIFlatButton* button : m_buttons)
        if (int(button->GetDlgCtrlID()) == nID)
            return button;
    return nullptr;
}

void CAnimationDialog::resizeEvent(QResizeEvent* event)
{
    TUIDialog::resizeEvent(event);
    Layout(width(), height());
}

// Places the strip between the top row and the bottom buttons, filling the bottom row from both
// ends. At the minimum width of 330 the left group ends at 2 + 82 + 3 * 26 = 162 and the right
// group starts at 328 - 6 * 26 = 172, so they stay 10 pixels apart. A wider button or an extra one
// needs a larger minimum size.
void CAnimationDialog::Layout(int cx, int cy)
{
    // A resize can arrive before OnInitDialog has made the controls.
    if (!m_pList)
        return;
    const QPoint origin = m_pListPlaceholder->geometry().topLeft();
    // At a height of 200 the strip is 200 - 31 - 30 = 139 high and ends at 169, 4 pixels above the
    // buttons at 173. The lower bound of 1 keeps the size positive in a tiny window.
    m_pList->setGeometry(origin.x(), origin.y(), std::max(1, cx - 2 - origin.x()), std::max(1, cy - 31 - origin.y()));
    m_pTotalTime->setGeometry(296, 6, std::max(0, cx - 300), 19);
    const int y = cy - kButtonHeight - 4;
    int left = 2;
    for (int id : {int(IDC_EFFECTS), int(IDC_NEW), int(IDC_DELETE), int(ID_FRAME_CAPTIONS)}) {
        TUIFlatButton* button = GetButton(id);
        const int w = id == IDC_EFFECTS ? kEffectsWidth : kButtonWidth;
        button->setGeometry(left, y, w, kButtonHeight);
        left += w;
    }
    // Works leftwards from the right edge, which is why the ids are listed from last to first.
    int right = cx - 2;
    for (int id : {int(IDC_LAST), int(IDC_NEXT), int(IDC_PLAY), int(IDC_STOP), int(IDC_PREVIOUS), int(IDC_FIRST)}) {
        right -= kButtonWidth;
        GetButton(id)->setGeometry(right, y, kButtonWidth, kButtonHeight);
    }
}

// OnTimerTick reads the current frame straight after this call, so the command must be carried out
// before it returns. Without a main window it is dropped.
void CAnimationDialog::SendToFrame(UINT nID)
{
    if (TUIMDIFrameWnd* frame = AfxGetMainWnd())
        SendMessageTo(frame, WM_COMMAND, WPARAM(nID), 0);
}

// Setting equal text again would still move the cursor to the end and clear the selection and undo
// history, which would disturb someone typing. setText does not emit textEdited, so the edit
// handlers are not called back.
void CAnimationDialog::SetEditText(QLineEdit* edit, const QString& text)
{
    if (edit && edit->text() != text)
        edit->setText(text);
}

// ---- playback

void CAnimationDialog::StartTimer() { m_timer.start(); }
void CAnimationDialog::StopTimer() { m_timer.stop(); }

int CAnimationDialog::GetTickCounter() { return g_nTickCounter; }
int CAnimationDialog::GetTickThreshold() { return g_nTickThreshold; }

void CAnimationDialog::ResetTickState()
{
    g_nTickCounter = 0;
    g_nTickThreshold = 0;
}

void CAnimationDialog::OnPlay()
{
    // Must be read before the zoom command, which changes the selected tool; OnStop goes back to
    // this one.
    m_nPreviousTool = GetToolManager()->GetSelectedId();
    SendToFrame(ID_TOOL_ZOOM);
    CCrestollDoc* doc = ActiveDocument();
    if (!doc)
        return;
    m_nLoops = 0;
    doc->SetPlaying(true);
    SendToFrame(ID_FRAME_PLAY);
}

// Stops playback first and then restores the tool remembered by OnPlay; 0 means there is none to
// restore.
void CAnimationDialog::OnStop()
{
    SendToFrame(ID_FRAME_STOP);
    if (m_nPreviousTool)
        SendToFrame(UINT(m_nPreviousTool));
}

void CAnimationDialog::OnTimerTick()
{
    ++g_nTickCounter;
    CCrestollDoc* doc = ActiveDocument();
    if (!doc)
        return;
    // The counter also runs while nothing plays, so the first tick after play may step at once if
    // enough ticks have already gone by.
    if (g_nTickCounter >= g_nTickThreshold && doc->IsPlaying()) {
        g_nTickCounter = 0;
        // Tested before the step, so a pass counts as finished only once the last frame's own
        // delay has run out.
        if (doc->GetFrameCount() > 0 && doc->GetCurrentFrameIndex() == doc->GetFrameCount() - 1) {
            ++m_nLoops;
            // With a fixed count of 2 the first pass leaves m_nLoops at 1 and playback goes on;
            // the second makes it 2 and stops it. The test for -1 is needed because any loop
            // number is at least -1, which would end playback after one pass.
            if (m_nLoops >= doc->GetLoopCount() && doc->GetLoopCount() != -1 && doc->IsFixedLoop())
                OnStop();
        }
        // The step to the first frame is made even when playback just
        // ended.
        SendToFrame(ID_FRAME_NEXT);
        if (const CFrame* frame = doc->GetCurrentFrame()) {
            // Integer division drops the remainder: a delay of 120 gives 2, so the next step comes
            // on the second tick. A delay below 50 gives 0 and steps on the very next tick.
            g_nTickThreshold = frame->GetDelay() / 50;
            SetEditText(m_pDelay, QString::number(frame->GetDelay()));
        }
    }
    // Reached on every tick that finds a document, whether it is playing or not.
    if (CCrestollApp* app = CCrestollApp::Instance())
        app->OnIdle(0);
}

// ---- frame information

CString CAnimationDialog::FormatTotalTime(int totalMs)
{
    // For 83045 the rest is 23045, shown as "1m : 23.045s"; the precision of 3 pads the
    // milliseconds with zeros.
    const int rest = totalMs % 60000;
    CString text;
    text.Format("%im : %i.%.3is", totalMs / 60000, rest / 1000, rest % 1000);
    return text;
}

// Text without leading digits reads as 0 and is then raised to lo if needed: "12ab" gives 12,
// while "abc" gives 0 as a delay but 1 as a loop count.
int CAnimationDialog::ParseClamped(const QString& text, int lo, int hi)
{
    // atoi's reading: leading blanks, a sign, then digits up to the first
    // other character; saturated instead of overflowing.
    const QByteArray bytes = text.toUtf8();
    // QByteArray ends its data with a zero byte, which stops the scans below. The array must stay
    // alive as long as p is used.
    const char* p = bytes.constData();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    long long value = 0;
    // Capping each step at 2 to the power 40 keeps the next multiplication by 10 far from
    // overflow, yet the cap lies above any int, so the final clamp still returns hi for a very
    // long number.
    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min(value * 10 + (*p - '0'), 1LL << 40);
    if (negative)
        value = -value;
    return int(std::clamp<long long>(value, lo, hi));
}

// Without a current frame the old values stay on display. During playback the delay box is locked
// and the total is left alone, which saves summing over the frames at each step.
void CAnimationDialog::UpdateFrameInfo()
{
    CCrestollDoc* doc = ActiveDocument();
    const CFrame* current = doc ? doc->GetCurrentFrame() : nullptr;
    if (!current)
        return;
    m_pDelay->setEnabled(!doc->IsPlaying());
    SetEditText(m_pDelay, QString::number(current->GetDelay()));
    if (!doc->IsPlaying()) {
        // Summed in 64 bits because many long delays can exceed an int; the total is then cut to
        // the largest int that FormatTotalTime can take.
        long long total = 0;
        for (int i = 0; i < doc->GetFrameCount(); ++i)
            total += doc->GetFrame(i)->GetDelay();
        const int shown = int(std::min<long long>(total, 0x7FFFFFFF));
        m_pTotalTime->setText(QString::fromUtf8(FormatTotalTime(shown).GetString()));
    }
}

// Applies the typed delay to the selected frames. An empty box counts as unfinished typing and
// changes nothing.
void CAnimationDialog::OnDelayEdited(const QString& text)
{
    CCrestollDoc* doc = ActiveDocument();
    if (text.isEmpty() || !doc)
        return;
    const int value = ParseClamped(text, 0, kMaxDelay);
    std::vector<CFrame*> frames;
    for (int i = 0; i < m_pList->GetItemCount(); ++i)
        if (m_pList->IsSelected(i))
            if (CFrame* frame = doc->GetFrameById(m_pList->GetItem(i)->nReference))
                frames.push_back(frame);
    // Nothing picked in the strip: the frame on screen is meant.
    if (frames.empty() && doc->GetCurrentFrame())
        frames.push_back(doc->GetCurrentFrame());
    bool changed = false;
    for (CFrame* frame : frames) {
        // Compared before SetDelay, as afterwards the values would match; one differing frame is
        // enough to set the flag.
        changed = changed || frame->GetDelay() != value;
        frame->SetDelay(value);
    }
    update();
    // Shows the value really used, so a number above kMaxDelay turns into the maximum as it is
    // typed.
    SetEditText(m_pDelay, QString::number(value));
    // A delay is part of the picture: closing must ask.
    if (changed)
        doc->SetModifiedFlag(TRUE);
    doc->BeginUndoGroup();
    doc->UpdateAllViewsAndItems(kHintOperationDone);
    doc->EndUndoGroup();
}

void CAnimationDialog::OnLoopCountEdited(const QString& text)
{
    CCrestollDoc* doc = ActiveDocument();
    if (text.isEmpty() || !doc)
        return;
    // The lower bound of 1 means the endless value -1 cannot be typed: "-1" is stored as 1. Unlike
    // the delay, the clamped number is not written back to the box.
    const int value = ParseClamped(text, 1, kMaxLoopCount);
    // Entering the same count again does not mark the document as modified.
    if (doc->GetLoopCount() != value) {
        doc->SetLoopCount(value);
        doc->SetModifiedFlag(TRUE);
    }
}

// Keeps the flag, the button's checked state and the strip in step, so captions should be switched
// through here. It tolerates a missing button or strip.
void CAnimationDialog::SetCaptionsShown(bool bShow)
{
    m_bCaptions = bShow;
    if (TUIFlatButton* button = GetButton(int(ID_FRAME_CAPTIONS)))
        button->setChecked(bShow);
    if (m_pList)
        m_pList->SetShowCaptions(bShow);
}
