// CCrestollApp: the application object. It brings the program up (settings,
// filters, preferences, the Tab-key filter, the main frame, the files given
// on the command line), feeds idle time to the current tool, the active
// document's undo stack and the active view, and takes the program down.
// It is also the document template: it makes a document window (child
// frame and view) for every new or opened document.
#pragma once

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

#include "commands/DocumentOpener.h"
#include "platform/framework/MessageBox.h"
#include "platform/framework/String.h"
#include "platform/ui/TUICmdMap.h"
#include "platform/resources/CommandIds.h"

class CCrestollDoc;
class CCrestollView;
class QEvent;
class CDocParams;
class CMainFrame;
class CShellModelHost;
class LockedLTB;
class TUIIdleDriver;

// The clipboard format of selections: the format known elsewhere as
// "Tamsk Lumarbo 6.0 Selection", under the MIME name X11 and Wayland
// clipboards carry. A constant, so it is there before any start-up code.
inline constexpr char SelectionClipboardFormat[] = "application/x-tamsk-lumarbo-6.0-selection";

// The application's keyboard hook on the thread's events: hands each key
// press once to CCrestollApp::FilterHookedKey; true when the key is eaten.
// Key releases always pass.
bool KeyboardHookProc(QObject* watched, QEvent* event);

// What the command line asks for.
struct CCommandLineInfo {
    enum Shell { FileNew, FileOpen, FilePrint, FileNothing, Embedding, Automation };
    Shell shell = FileNew;
    QStringList files;
    bool showSplash = true;
    // An argument the program does not know; start-up reports it.
    QString error;

    static CCommandLineInfo Parse(const QStringList& arguments);
};

class CCrestollApp : public QObject, public TUICmdMap, public CDocumentOpener {
public:
    CCrestollApp();
    ~CCrestollApp() override;
    // The one instance, or null.
    static CCrestollApp* Instance();

    // Start-up; false ends the program. arguments: without the program
    // name.
    bool InitInstance(const QStringList& arguments);
    // Exit: saves the preferences when asked to; returns the exit code.
    int ExitInstance();
    // The idle step; true while more idle time is wanted.
    bool OnIdle(long count);

    CMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }
    // The commands posted to the main frame at start-up, in order.
    const std::vector<UINT>& GetPostedCommands() const { return m_posted; }
    // Whether the frame is shown at the end of start-up (tests keep it
    // hidden).
    void SetShowMainWindow(bool show) { m_bShowMainWindow = show; }

    // --- documents
    CCrestollDoc* OpenDocumentFile(const QString& path) override;
    CCrestollDoc* OnFileNew() override;
    CCrestollDoc* NewDocumentFromBitmap(std::unique_ptr<LockedLTB> bitmap, bool transparent) override;
    // Makes the window for a document (the view takes no ownership; the
    // document goes with its last window).
    CCrestollView* CreateDocumentWindow(CCrestollDoc* doc);

    // ID_APP_ABOUT: the About box, modal.
    void OnAppAbout();

    static void SetNewDocParams(const CDocParams& params);
    static void GetNewDocParams(CDocParams& params);

    // The Tab key: true when the key was taken (panes hidden or restored).
    bool FilterHookedKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat, QObject* focus);

    // The plug-in folder for a program at programPath when none is set:
    // "Plugins" beside the program's folder.
    static QString DefaultPluginFolder(const QString& programPath);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The services the levels below ask of the window (the model host, the
    // message box, the picture filters' progress), installed in one place
    // at start-up and taken out as the program goes.
    void InstallDocumentHooks();
    void RemoveDocumentHooks();
    void PostCommand(UINT id);
    void SetUpPluginFolder();

    std::unique_ptr<CMainFrame> m_pMainFrame;
    std::unique_ptr<TUIIdleDriver> m_pIdle;
    std::vector<UINT> m_posted;
    bool m_bHookInstalled = false;
    bool m_bShowMainWindow = true;
    bool m_bHooksInstalled = false;
    std::unique_ptr<CShellModelHost> m_pModelHost;
    MessageBoxHandler m_previousMessageBox;
    // What the plug-in scan had to say, held until the main window is up.
    std::vector<std::pair<CString, UINT>> m_scanMessages;
};
