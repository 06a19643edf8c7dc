// What the model asks of the program around it: the active document, the
// Save As, New Image and text dialogs, the clipboard and the status bar's
// progress. The shell implements one host and installs it at start-up;
// without a host every service gives its quiet answer (no document, Save
// As and the text dialog cancelled, New Image accepted as preset, nothing
// on the clipboard, no progress shown).
//
// Hosts stack: one installed over another answers the services it
// overrides and leaves the others to the one below (a test's scripted Save
// As over the running program's host).
#pragma once

#include <vector>

#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"

class CCrestollDoc;
struct CNewImageValues;
struct CTextDialogData;
struct ClipboardFormatData;

class CModelHost {
public:
    CModelHost() = default;
    // Uninstalls the host.
    virtual ~CModelHost();
    CModelHost(const CModelHost&) = delete;
    CModelHost& operator=(const CModelHost&) = delete;

    // The active window's document; null without one.
    virtual CCrestollDoc* GetActiveDocument();
    // Asks for the path to save `doc` under; `path` comes in holding the
    // proposed name. False when the user cancels.
    virtual bool AskSaveAsPath(CCrestollDoc& doc, CString& path);
    // The New Image dialog preset with `values`: 1 (OK) with the chosen
    // values in them, anything else for Cancel.
    virtual int RunNewImageDialog(CNewImageValues& values);
    // The text dialog with `data` as presets: true with data filled on OK.
    virtual bool RunTextDialog(CTextDialogData& data);
    // Puts the rendered formats on the clipboard as one entry; false when
    // the clipboard did not take them.
    virtual bool PutOnClipboard(std::vector<ClipboardFormatData> formats);
    // The status bar's progress: a text, the progress message to the main
    // window (wParam step or percent, lParam total), the end.
    virtual void SetProgressText(const char* text);
    virtual void SendProgress(WPARAM step, LPARAM total);
    virtual void EndProgress();

    // Puts this host on top of the installed ones (nothing when it is
    // installed already).
    void Install();
    // Takes this host out, wherever it stands.
    void Uninstall();
    bool IsInstalled() const { return m_bInstalled; }

private:
    // The host below this one: it answers what this one does not override.
    CModelHost* m_pBelow = nullptr;
    bool m_bInstalled = false;
};

// The host on top, or one with the quiet answers when none is installed.
CModelHost& GetModelHost();
