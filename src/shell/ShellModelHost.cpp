/*
 * Answers the model's requests by running dialogs or passing calls on to the main window. The
 * dialog methods take values by reference and write them back only when the user accepts. The
 * progress calls look the frame up afresh each time instead of keeping a pointer to it.
 */
#include "shell/ShellModelHost.h"

#include <QFileDialog>

#include "commands/NewImageDlg.h"
#include "commands/TextCt.h"
#include "document/NewImageDialog.h"
#include "platform/framework/MessageBox.h"
#include "shell/ClipboardSink.h"
#include "shell/CrestollView.h"
#include "shell/MainFrame.h"
#include "controls/MainWnd.h"

namespace {

// Null when there is no main window or it is of another class; the progress methods then do
// nothing.
CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

}  // namespace

CCrestollDoc* CShellModelHost::GetActiveDocument()
{
    CCrestollView* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

bool CShellModelHost::AskSaveAsPath(CCrestollDoc&, CString& path)
{
    const QString chosen = QFileDialog::getSaveFileName(AfxGetMainWnd(), QStringLiteral("Save As"),
                                                        QString::fromUtf8(path.GetString()),
                                                        QStringLiteral("Lumarbo documents (*.vkp);;All files (*)"));
    // Cancelling gives an empty name, and the caller's path stays as it was.
    if (chosen.isEmpty())
        return false;
    // The path travels as UTF-8 in both directions, so names outside ASCII survive the round trip.
    path = CString(chosen.toUtf8().constData());
    return true;
}

int CShellModelHost::RunNewImageDialog(CNewImageValues& values)
{
    CNewImageDlg dlg(AfxGetMainWnd());
    dlg.m_nWidth = values.width;
    dlg.m_nHeight = values.height;
    dlg.m_nResolution = values.resolution;
    dlg.m_nSizeUnit = values.sizeUnit;
    dlg.m_nResolutionUnit = values.resolutionUnit;
    dlg.m_nBackground = values.background;
    dlg.m_bAnimation = values.animation;
    // An embedded picture is never an animation.
    dlg.m_bHideAnimation = values.embedding;
    // Every result but OK leaves before the copy back, so the caller's values stay untouched.
    if (dlg.DoModal() != IDOK)
        return IDCANCEL;
    values.width = dlg.m_nWidth;
    values.height = dlg.m_nHeight;
    values.resolution = dlg.m_nResolution;
    values.sizeUnit = dlg.m_nSizeUnit;
    values.resolutionUnit = dlg.m_nResolutionUnit;
    values.background = dlg.m_nBackground;
    // The dialog was loaded with the caller's animation value even when the choice is hidden, so
    // embedding forces 0 here instead of trusting what the dialog still holds.
    values.animation = values.embedding ? 0 : dlg.m_bAnimation;
    return 1;
}

bool CShellModelHost::RunTextDialog(CTextDialogData& data) { return CTextCt::RunAddTextDialog(data); }

bool CShellModelHost::PutOnClipboard(std::vector<ClipboardFormatData> formats)
{
    return PutFormatsOnClipboard(std::move(formats));
}

void CShellModelHost::SetProgressText(const char* text)
{
    if (CMainFrame* frame = Frame())
        frame->SetProgressText(text);
}

void CShellModelHost::SendProgress(WPARAM step, LPARAM total)
{
    if (CMainFrame* frame = Frame())
        frame->SendProgress(step, total);
}

void CShellModelHost::EndProgress()
{
    if (CMainFrame* frame = Frame())
        frame->EndProgress();
}
