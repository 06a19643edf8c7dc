/*
 * Common base of the effect panes: it owns the filter, lays out the rows and turns user input into
 * parameters and preview requests. A slider move arrives as a WM_HSCROLL message in event(),
 * typing arrives through Qt signals; either way the value is stored, OnValueChanged is called and
 * a preview follows, at once or after a timer. The pane reaches its host through messages to the
 * parent widget and, for the preview window, a cast to CCommonFilterDialog, so it copes with a
 * parent of another class. The pane array at the end owns its panes and walks them with a cursor.
 */
#include "effects/ui/FilterDialog.h"

#include <algorithm>
#include <climits>

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "effects/ui/CommonFilterDialog.h"
#include "platform/ui/WindowMessage.h"
#include "controls/SliderCtrlEx.h"

// Reads the leading whole number and ignores the rest: " -12px" gives -12, and text without a
// number gives 0.
int FilterAtoi(const QString& text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long v = 0;
    // Stopping at 2 to the 40th keeps the next multiplication in range and is still beyond int, so
    // 99999999999 ends as INT_MAX.
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
        v = std::min<long long>(v * 10 + (text[i].unicode() - '0'), 1LL << 40);
    return int(std::clamp<long long>(negative ? -v : v, INT_MIN, INT_MAX));
}

CFilterDialog::CFilterDialog(UINT nIDTemplate, std::unique_ptr<ImageFilter> filter)
    : CHintEnableDialog(nIDTemplate, nullptr), m_pFilter(std::move(filter))
{
    if (m_pFilter)
        m_pFilter->SetOwnerDialog(this);
    m_pGrid = new QGridLayout(this);
    // With a single shot, each restart puts the preview off again, so a burst of typing leads to
    // one preview after the last key.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { RequestPreview(); });
}

CFilterDialog::~CFilterDialog()
{
    // The effect may be deleted later by whoever took it; it no longer
    // has a dialog.
    if (m_pFilter)
        m_pFilter->SetOwnerDialog(nullptr);
}

void CFilterDialog::SetFilter(std::unique_ptr<ImageFilter> filter)
{
    // Destroys the previous filter, so no row may still store into it afterwards.
    m_pFilter = std::move(filter);
    if (m_pFilter)
        m_pFilter->SetOwnerDialog(this);
}

bool CFilterDialog::CreatePane(const CRect& rect, QWidget* parent)
{
    // Qt::Widget turns the dialog into an embedded child. Changing the parent also hides it, so
    // the caller has to show the pane.
    setParent(parent, Qt::Widget);
    InitDialog();
    move(rect.left, rect.top);
    return true;
}

std::unique_ptr<CLayer> CFilterDialog::ApplyFilter(int left, int top, int right, int bottom, bool commit)
{
    return m_pFilter ? m_pFilter->Apply(left, top, right, bottom, commit) : nullptr;
}

void CFilterDialog::ApplyToFrameEntry(CFrameEntry* entry)
{
    if (m_pFilter)
        m_pFilter->ApplyToFrameEntry(entry);
}

void CFilterDialog::ApplyInterpolatedToFrameEntry(CFrameEntry* entry, CFilterDialog* other, int t)
{
    if (!m_pFilter || !other)
        return;
    // The blend is a temporary filter, gone after this call. If none can be made the entry stays
    // as it is.
    if (std::unique_ptr<ImageFilter> mid = m_pFilter->Interpolate(other->GetFilter(), float(t)))
        mid->ApplyToFrameEntry(entry);
}

std::unique_ptr<CLayer> CFilterDialog::ApplyInterpolated(int left, int top, int right, int bottom, bool commit,
                                                         CFilterDialog* other, int t)
{
    if (!m_pFilter || !other)
        return nullptr;
    std::unique_ptr<ImageFilter> mid = m_pFilter->Interpolate(other->GetFilter(), float(t));
    if (!mid)
        return nullptr;
    // The blended filter is a separate object, so it is given the document and layer before it is
    // applied.
    mid->SetTarget(m_pDocument, m_pDocument ? m_pDocument->GetCurrentLayer() : nullptr);
    return mid->Apply(left, top, right, bottom, commit);
}

void CFilterDialog::DocumentToLayer(CPoint& point)
{
    // The message carries the address of the caller's point, which the host converts in place.
    SendMessageTo(parentWidget(), WM_FILTER_DOCUMENT_TO_LAYER, WPARAM(&point), 0);
}

void CFilterDialog::OnShowPane() {}

int CFilterDialog::GetApplyState() { return 1; }

void CFilterDialog::ForwardOK() { SendMessageTo(parentWidget(), WM_COMMAND, 1, 0); }

void CFilterDialog::OnOK() { ForwardOK(); }

// The pane does not close itself: command 2 is Cancel and command 1, sent by ForwardOK, is OK.
void CFilterDialog::OnCancel() { SendMessageTo(parentWidget(), WM_COMMAND, 2, 0); }

BOOL CFilterDialog::OnInitDialog()
{
    CHintEnableDialog::OnInitDialog();
    if (m_pFilter)
        setWindowTitle(QString::fromUtf8(m_pFilter->GetName().GetString()));
    return TRUE;
}

CImagePreviewWnd* CFilterDialog::GetPreviewWindow() const
{
    // A live effect is previewed on the layer itself, so there is no window; callers must expect
    // null.
    if (m_pFilter && m_pFilter->IsLivePreview())
        return nullptr;
    auto* host = dynamic_cast<CCommonFilterDialog*>(parentWidget());
    return host ? host->GetPreviewWindow() : nullptr;
}

float CFilterDialog::GetPreviewZoom() const
{
    auto* host = dynamic_cast<CCommonFilterDialog*>(parentWidget());
    return host && !(m_pFilter && m_pFilter->IsLivePreview()) ? host->GetPreviewZoom() : 1.0f;
}

LockedLTB* CFilterDialog::GetCurrentLayerImage() const
{
    CLayer* layer = m_pDocument ? m_pDocument->GetCurrentLayer() : nullptr;
    return layer ? layer->GetImage() : nullptr;
}

void CFilterDialog::RestartPreviewTimer(int milliseconds) { m_timer.start(milliseconds); }

bool CFilterDialog::GetApplyEffect() const
{
    // A pane without this check counts as switched on.
    auto* check = qobject_cast<QCheckBox*>(GetDlgItem(1359));
    return !check || check->isChecked();
}

CString CFilterDialog::GetFilterName() const { return m_pFilter ? m_pFilter->GetName() : CString(); }

void CFilterDialog::GetPreviewOrigin(CPoint& origin, float& zoom) const
{
    // Without a preview window the caller gets the identity mapping: no offset and a zoom of 1.
    origin = CPoint(0, 0);
    zoom = 1.0f;
    if (CImagePreviewWnd* preview = GetPreviewWindow()) {
        origin = preview->GetImageOrigin();
        zoom = preview->GetZoom();
    }
}

void CFilterDialog::RedrawPreview()
{
    if (CImagePreviewWnd* preview = GetPreviewWindow())
        preview->Redraw();
}

void CFilterDialog::RequestPreview()
{
    // Drops a preview still waiting from typing, which would otherwise repeat this one.
    m_timer.stop();
    SendMessageTo(parentWidget(), WM_FILTER_PARAMETERS_CHANGED, 0, 0);
}

void CFilterDialog::CapturePreviewMouse(CImagePreviewWnd* window)
{
    if (window)
        window->grabMouse();
}

void CFilterDialog::ReleasePreviewMouse()
{
    if (CImagePreviewWnd* preview = GetPreviewWindow())
        preview->releaseMouse();
}

// Null when the id is unknown or belongs to another kind of control.
CSliderCtrlEx* CFilterDialog::GetSlider(int id) const { return dynamic_cast<CSliderCtrlEx*>(GetDlgItem(id)); }

QLineEdit* CFilterDialog::GetEdit(int id) const { return qobject_cast<QLineEdit*>(GetDlgItem(id)); }

CFilterDialog::SliderRow& CFilterDialog::AddSliderRow(const QString& label, SliderRow row, int initial)
{
    // The row lives on the heap because the lambdas below keep a reference to it; growing m_rows
    // moves the pointers but not the rows.
    auto owned = std::make_unique<SliderRow>(std::move(row));
    SliderRow& r = *owned;
    // Read once, before the label is added, so that label, slider and edit share one line.
    const int line = m_pGrid->rowCount();
    m_pGrid->addWidget(new QLabel(label, this), line, 0);
    // An id of 0 leaves the control out, so slider or edit can be null in the handlers.
    if (r.sliderId) {
        r.slider = new CSliderCtrlEx(this);
        r.slider->SetRange(r.sliderMin, r.sliderMax);
        r.slider->setValue(std::clamp(initial, r.sliderMin, r.sliderMax));
        RegisterControl(r.slider, r.sliderId);
        m_pGrid->addWidget(r.slider, line, 1);
    }
    if (r.editId) {
        r.edit = new QLineEdit(this);
        r.edit->setMaximumWidth(60);
        r.edit->setText(r.typedText ? r.typedText(initial) : QString::number(initial));
        RegisterControl(r.edit, r.editId);
        m_pGrid->addWidget(r.edit, line, 2);
        // textEdited is emitted for the user's typing but not for setText, so texts written by the
        // pane itself do not loop back.
        connect(r.edit, &QLineEdit::textEdited, this, [this, &r] { OnEditChanged(r); });
        connect(r.edit, &QLineEdit::editingFinished, this, [this, &r] { OnEditFinished(r); });
    }
    m_rows.push_back(std::move(owned));
    return r;
}

QCheckBox* CFilterDialog::AddCheck(int id, const QString& text, bool checked, std::function<void(bool)> changed)
{
    auto* check = new QCheckBox(text, this);
    check->setChecked(checked);
    RegisterControl(check, id);
    m_pGrid->addWidget(check, m_pGrid->rowCount(), 0, 1, 3);
    connect(check, &QCheckBox::clicked, this, [this, changed](bool on) {
        if (changed)
            changed(on);
        RequestPreview();
    });
    return check;
}

// A drag sends TB_THUMBTRACK, which lies above TB_THUMBPOSITION: each step stores the value and
// updates the edit, and the preview waits for the release. Arrow and page steps have lower codes
// and preview at once.
void CFilterDialog::OnSliderScroll(SliderRow& row, int code, int position)
{
    (void)position;
    const int value = row.slider->GetPos();
    if (row.store)
        row.store(value);
    if (row.edit)
        row.edit->setText(row.sliderText ? row.sliderText(value) : QString::number(value));
    // Comes after the store, since the overrides read the filter.
    OnValueChanged(row);
    // Dragging previews only when the thumb is released.
    if (code >= 0 && code <= TB_THUMBPOSITION)
        RequestPreview();
}

bool CFilterDialog::ParseTyped(const SliderRow& row, const QString& text, int& value)
{
    if (row.parse)
        return row.parse(text, value);
    const QString t = text.trimmed();
    // Empty text or a lone sign is a number still being typed, not a 0.
    if (t.isEmpty() || t == QStringLiteral("-") || t == QStringLiteral("+"))
        return false;
    value = FilterAtoi(t);
    return true;
}

void CFilterDialog::OnEditChanged(SliderRow& row)
{
    // The text itself is left alone while typing, even when out of range; OnEditFinished corrects
    // it.
    int typed = 0;
    if (!ParseTyped(row, row.edit->text(), typed))
        return;
    // Clamped twice, to the edit's range for the filter and then to the slider's for the thumb:
    // with 0 to 999 and a slider ending at 200, a typed 1500 stores 999 and puts the slider at
    // 200.
    const int value = std::clamp(typed, row.editMin, row.editMax);
    if (row.slider)
        row.slider->SetPosAndRedraw(std::clamp(value, row.sliderMin, row.sliderMax));
    if (row.store)
        row.store(value);
    OnValueChanged(row);
    RestartPreviewTimer(row.timerMs);
}

void CFilterDialog::OnEditFinished(SliderRow& row)
{
    int typed = 0;
    QString shown;
    // Only the text is put right here; OnEditChanged has already stored the value.
    if (ParseTyped(row, row.edit->text(), typed)) {
        const int value = std::clamp(typed, row.editMin, row.editMax);
        shown = row.typedText ? row.typedText(value) : QString::number(value);
    } else if (row.slider) {
        // Left unfinished: the value it had comes back.
        const int value = row.slider->GetPos();
        shown = row.sliderText ? row.sliderText(value) : QString::number(value);
    } else {
        return;
    }
    if (shown != row.edit->text())
        RewriteTyped(row, shown);
}

void CFilterDialog::RewriteTyped(SliderRow& row, const QString& shown)
{
    // setText moves the caret to the end, so it is put back, limited to the new length: 4 in
    // "1500" becomes 3 in "999".
    const int caret = row.edit->cursorPosition();
    row.edit->setText(shown);
    row.edit->setCursorPosition(std::min(caret, int(shown.size())));
}

// The pane has no buttons of its own: Enter is the host's OK (a plain
// dialog would swallow it looking for a default button).
void CFilterDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter on the number pad always carries KeypadModifier and still counts as plain; with Ctrl
    // or Shift the key goes to the base class.
    const bool plain = !event->modifiers() || (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        ForwardOK();
        return;
    }
    CHintEnableDialog::keyPressEvent(event);
}

bool CFilterDialog::event(QEvent* event)
{
    if (event->type() == LumarboMessageEvent::EventType()) {
        auto* message = static_cast<LumarboMessageEvent*>(event);
        if (message->message() == WM_HSCROLL) {
            // The pointer is only compared with the pane's own sliders; a message from another one
            // falls through to the base class.
            auto* slider = reinterpret_cast<CSliderCtrlEx*>(message->lParam());
            for (auto& row : m_rows)
                if (row->slider && row->slider == slider) {
                    OnSliderScroll(*row, int(LOWORD(message->wParam())), int(HIWORD(message->wParam())));
                    message->SetResult(0);
                    return true;
                }
        }
    }
    return CHintEnableDialog::event(event);
}

CFilterDialogArray::~CFilterDialogArray()
{
    // The array owns the panes, so a pane must not be deleted elsewhere while it is listed.
    while (!m_panes.empty()) {
        delete m_panes.front();
        m_panes.erase(m_panes.begin());
    }
}

CFilterDialog* CFilterDialogArray::First()
{
    m_nIndex = 0;
    return m_panes.empty() ? nullptr : m_panes.front();
}

CFilterDialog* CFilterDialogArray::Next()
{
    // The index goes on growing past the end, where GetAt returns null; First has to be called to
    // start over.
    ++m_nIndex;
    return GetAt(m_nIndex);
}

CFilterDialog* CFilterDialogArray::GetAt(int index) const
{
    return index >= 0 && index < int(m_panes.size()) ? m_panes[size_t(index)] : nullptr;
}
