// CShellModelHost: the program's side of the model host. The model's
// dialogs, prompts and progress are the window's: the Save As file dialog,
// New Image, the text dialog, the desktop clipboard, the main frame's
// progress pane, and the active window's document.
#pragma once

#include "document/ModelHost.h"

class CShellModelHost : public CModelHost {
public:
    CCrestollDoc* GetActiveDocument() override;
    bool AskSaveAsPath(CCrestollDoc& doc, CString& path) override;
    int RunNewImageDialog(CNewImageValues& values) override;
    bool RunTextDialog(CTextDialogData& data) override;
    bool PutOnClipboard(std::vector<ClipboardFormatData> formats) override;
    // To the main frame while there is one.
    void SetProgressText(const char* text) override;
    void SendProgress(WPARAM step, LPARAM total) override;
    void EndProgress() override;
};
