#include "shell/CrestollApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QThread>
#include <QScreen>

#include <cstdio>

#include "Libraries/General/RegistryKey.h"
#include "Libraries/General/ResString.h"
#include "document/AppServices.h"
#include "document/CrestollDoc.h"
#include "document/DocParams.h"
#include "document/NativeFormat.h"
#include "commands/AboutDlg.h"
#include "document/Preferences.h"
#include "document/Progress.h"
#include "effects/core/PluginManager.h"
#include "document/UndoEvent.h"
#include "document/UndoStack.h"
#include "document/UndoSwapFile.h"
#include "interchange/filters/FilterList.h"
#include "interchange/ui/PcdDialogs.h"
#include "platform/common/TCAppRegistry.h"
#include "platform/framework/MessageBox.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/TUIIdleDriver.h"
#include "platform/ui/WindowMessage.h"
#include "raster/LockedLTB.h"
#include "raster/Selection.h"
#include "shell/ChildFrame.h"
#include "interchange/filters/Filter.h"
#include "shell/CrestollView.h"
#include "shell/CrestollViewPrint.h"
#include "shell/MainFrame.h"
#include "shell/TWAINSourceManager.h"
#include "controls/MainWnd.h"
#include "shell/ShellModelHost.h"
#include "shell/SplashWnd.h"
#include "tools/BaseMt.h"
#include "tools/BrushTable.h"
#include "tools/ToolManager.h"

namespace {

CCrestollApp* g_pApp = nullptr;

// Names registered for the rest of the program from static initialisation
// on.
const CResString kDirectories(202);
const CResString kPluginRootDir(228);
const CResString kPlugins(229);
const CResString kNoneCategory(226);
const CResString kDefaultCategory(227);
constexpr int kIdsLowColour = 545;
const char kGifSupportOff[] =
    "GIF pictures are not enabled on this computer: the machine setting \"GIF Support\" is off.";

QMessageBox::Icon IconOf(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// The program's prompts as Qt message boxes; the answer in the prompt's
// own button numbers.
int ShowMessageBox(const CString& text, UINT type, UINT)
{
    QMessageBox box(IconOf(type), QStringLiteral("Lumarbo"), QString::fromUtf8(text.GetString()),
                    QMessageBox::NoButton, AfxGetMainWnd());
    // Prompts carry file names and other outside text: never markup.
    box.setTextFormat(Qt::PlainText);
    struct B {
        QMessageBox::StandardButton button;
        int answer;
    };
    std::vector<B> buttons;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: buttons = {{QMessageBox::Ok, IDOK}}; break;
    }
    for (const B& b : buttons)
        box.addButton(b.button);
    const size_t def = (type & MB_DEFMASK) >> 8;
    if (def < buttons.size())
        box.setDefaultButton(buttons[def].button);
    const auto pressed = QMessageBox::StandardButton(box.exec());
    for (const B& b : buttons)
        if (b.button == pressed)
            return b.answer;
    // Closing the box counts as its cancel button, or its only one.
    return buttons.size() > 1 ? IDCANCEL : IDOK;
}

}  // namespace

// ---- command line

CCommandLineInfo CCommandLineInfo::Parse(const QStringList& arguments)
{
    CCommandLineInfo info;
    bool print = false;
    for (const QString& arg : arguments) {
        const QString a = arg.toLower();
        if (a == "-p" || a == "/p" || a == "--print") {
            print = true;
        } else if (a == "/embedding" || a == "-embedding") {
            info.shell = Embedding;
            info.showSplash = false;
        } else if (a == "/automation" || a == "-automation") {
            info.shell = Automation;
            info.showSplash = false;
        } else if (arg.startsWith('-') && arg.size() > 1) {
            info.error = arg;
        } else {
            info.files << arg;
        }
    }
    if (info.shell == Embedding || info.shell == Automation)
        return info;
    if (print)
        info.shell = FilePrint;
    else if (!info.files.isEmpty())
        info.shell = FileOpen;
    return info;
}

// ---- the application

CCrestollApp::CCrestollApp() { g_pApp = this; }

CCrestollApp::~CCrestollApp()
{
    if (m_bHookInstalled && qApp)
        qApp->removeEventFilter(this);
    m_pIdle.reset();
    // Document windows go before the frame that shows them.
    if (m_pMainFrame) {
        for (QMdiSubWindow* sub : m_pMainFrame->GetMDIClient()->subWindowList())
            delete sub;
        m_pMainFrame.reset();
    }
    if (m_bHooksInstalled)
        RemoveDocumentHooks();
    // Modules stay loaded while anything could call into them.
    DestroyPluginManager();
    if (g_pApp == this)
        g_pApp = nullptr;
}

CCrestollApp* CCrestollApp::Instance() { return g_pApp; }
CDocumentOpener* GetDocumentOpener() { return g_pApp; }

void CCrestollApp::SetNewDocParams(const CDocParams& params) { ::SetNewDocParams(params); }
void CCrestollApp::GetNewDocParams(CDocParams& params) { ::GetNewDocParams(params); }

QString CCrestollApp::DefaultPluginFolder(const QString& programPath)
{
    // By name only: the folders need not exist.
    const QString programFolder = QFileInfo(programPath).absolutePath();
    QString path = QFileInfo(programFolder).path();
    if (!path.endsWith('/'))
        path += '/';
    return path + QString::fromUtf8(kPlugins.GetText());
}

void CCrestollApp::SetUpPluginFolder()
{
    CRegistryKey* machine = GetRegistryKey(2);
    if (!machine)
        return;
    CString folder;
    if (!machine->ReadString(kDirectories.GetText(), kPluginRootDir.GetText(), folder)) {
        folder = CString(DefaultPluginFolder(QCoreApplication::applicationFilePath()).toUtf8().constData());
        // The machine settings are read-only for users; the default holds.
        machine->WriteString(kDirectories.GetText(), kPluginRootDir.GetText(), folder.GetString());
    }
    CPluginManager* manager = GetPluginManager();
    if (folder.IsEmpty() || !manager)
        return;
    // The scan runs before there is a window to show a message over; what
    // it says waits for the main window.
    MessageBoxHandler previous = SetMessageBoxHandler([this](const CString& text, UINT type, UINT) {
        m_scanMessages.emplace_back(text, type);
        return IDOK;
    });
    manager->Scan(folder);
    SetMessageBoxHandler(std::move(previous));
}

void CCrestollApp::InstallDocumentHooks()
{
    // Every service the levels below ask of the window, installed here.
    m_bHooksInstalled = true;
    m_pModelHost = std::make_unique<CShellModelHost>();
    m_pModelHost->Install();
    // A handler installed before start-up (scripted answers) stays.
    m_previousMessageBox = SetMessageBoxHandler(ShowMessageBox);
    if (m_previousMessageBox)
        SetMessageBoxHandler(m_previousMessageBox);
    // The picture filters' progress (imaging kit, Photo CD) goes to the
    // frame's progress pane like the document's own.
    SetFilterProgressHandler([](UINT message, WPARAM step, LPARAM total) {
        TUIMDIFrameWnd* frame = AfxGetMainWnd();
        if (!frame)
            return;
        if (QThread::currentThread() == frame->thread())
            SendMessageTo(frame, message, step, total);
        else
            PostMessageTo(frame, message, step, total);
    });
}

void CCrestollApp::RemoveDocumentHooks()
{
    m_pModelHost.reset();
    SetMessageBoxHandler(m_previousMessageBox);
    SetFilterProgressHandler(nullptr);
}

void CCrestollApp::PostCommand(UINT id)
{
    m_posted.push_back(id);
    PostMessageTo(m_pMainFrame.get(), WM_COMMAND, id, 0);
}

bool CCrestollApp::InitInstance(const QStringList& arguments)
{
    const CCommandLineInfo info = CCommandLineInfo::Parse(arguments);
    // A start that keeps the frame hidden shows no splash either.
    CSplashWnd::EnableSplash(info.showSplash && m_bShowMainWindow);

    // A first start stores hundreds of defaults (filters, preferences, tool
    // settings, bars): each settings file is written once, when the frame
    // is built, instead of once per value.
    SettingsStore::DeferredSaves startupSettings;
    TCAppRegistry::Instance()->InitInstance("Software\\Tamsk", "Software\\Tamsk\\Common", "Lumarbo", "6.0", "Misc");
    CreateRegistryKeys("Lumarbo", "6.0");
    // Swap files of an instance that was killed would stay for ever.
    CUndoSwapFile::RemoveLeftovers();
    CreateFilterList();
    // Photo CD import needs its dialogs, so it joins the registry here.
    if (CFilterList* filters = GetFilterList(); filters && CFilterList::FindFilterByExtension("x.pcd", filters->GetImportFilters()) < 0) {
        filters->AddImportFilter(CreatePhotoCDImportFilter());
        filters->SortFilters();
    }
    CreatePluginManager(CString(kNoneCategory.GetText()), CString(kDefaultCategory.GetText()), kProgressMessage);
    SetUpPluginFolder();

    MapCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    MapCommand(ID_APP_EXIT, [this] {
        if (m_pMainFrame)
            m_pMainFrame->close();
    });
    MapCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    InstallDocumentHooks();

    CPreferences* prefs = GetPreferences();
    prefs->RegisterConfigurable(GetBrushTable(), 0);
    prefs->LoadAll();
    prefs->SetSaveOnExit(true);

    qApp->installEventFilter(this);
    m_bHookInstalled = true;

    m_pMainFrame = std::make_unique<CMainFrame>();
    AfxSetMainWnd(m_pMainFrame.get());
    m_pMainFrame->SetFallbackTarget(this);
    if (!m_pMainFrame->LoadFrame())
        return false;
    CSplashWnd::ShowSplash(m_pMainFrame.get());
    m_pMainFrame->setAcceptDrops(true);
    m_pMainFrame->SetUpBars();
    if (CPluginManager* manager = GetPluginManager())
        manager->InstallCallbacks(uintptr_t(m_pMainFrame->winId()));
    startupSettings.Finish();

    if (info.shell == CCommandLineInfo::Embedding || info.shell == CCommandLineInfo::Automation)
        return true;

    m_pIdle = std::make_unique<TUIIdleDriver>([this](LONG count) { return BOOL(OnIdle(count)); });

    if (info.shell == CCommandLineInfo::FilePrint) {
        // Each file goes to the default printer without the dialog; then the
        // program ends without showing its window.
        for (const QString& file : info.files) {
            CCrestollDoc* doc = OpenDocumentFile(file);
            if (!doc)
                return false;
            for (CView* view : std::vector<CView*>(doc->GetViews()))
                if (auto* crestollView = dynamic_cast<CCrestollView*>(view)) {
                    crestollView->OnFilePrintDirect();
                    // Nothing is shown: say where the pages went.
                    const std::string& where = LastPrintDestination();
                    if (where.empty())
                        std::fprintf(stderr, "%s was not printed\n", file.toLocal8Bit().constData());
                    else
                        std::printf("%s printed to %s\n", file.toLocal8Bit().constData(), where.c_str());
                    std::fflush(stdout);
                    break;
                }
        }
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return true;
    }

    if (m_bShowMainWindow) {
        if (m_pMainFrame->windowState() & Qt::WindowMaximized)
            m_pMainFrame->showMaximized();
        else
            m_pMainFrame->show();
        m_pMainFrame->setFocus();
    }
    for (const auto& [text, type] : m_scanMessages)
        AfxMessageBox(text, type);
    m_scanMessages.clear();
    // Document windows are sized from the frame's area, so it shows first.
    const bool startupNew = info.shell == CCommandLineInfo::FileNew && prefs->GetStartupWizard();
    // A file that does not open has said why; the program stays up without
    // it, as after File > Open.
    if (info.shell == CCommandLineInfo::FileOpen)
        for (const QString& file : info.files)
            OpenDocumentFile(file);

    if (QScreen* screen = QGuiApplication::primaryScreen(); screen && screen->depth() < 16 && m_bShowMainWindow)
        AfxMessageBox(CString(CResString(kIdsLowColour).GetText()));

    // The scanner session: the scan commands and the wizard's scan button
    // need SANE.
    OpenTWAINSession();

    if (startupNew)
        PostCommand(ID_FILE_NEW);
    PostCommand(ID_UPDATE_CHECK);
    PostCommand(ID_ONLINE_RESOURCES);
    return true;
}

int CCrestollApp::ExitInstance()
{
    CPreferences* prefs = GetPreferences();
    if (prefs->GetSaveOnExit())
        prefs->SaveAll();
    if (m_bHookInstalled && qApp) {
        qApp->removeEventFilter(this);
        m_bHookInstalled = false;
    }
    return 0;
}

bool CCrestollApp::OnIdle(long count)
{
    ToolManager* tools = GetToolManager();
    if (CBaseMt* tool = tools->GetCurrentTool(); tool && tool->IsDragging())
        return false;
    if (TUIIdleDriver::FrameworkIdle(count, m_pMainFrame.get()))
        return true;
    if (tools->OnIdle())
        return true;
    if (CCrestollDoc* doc = GetActiveMDIDocument(); doc && doc->GetUndoStack() && doc->GetUndoStack()->ManageMemory())
        return true;
    // Saves and other changes of name or of the modified mark that sent no
    // update: the captions catch up here (each is set only when its text
    // changes).
    if (m_pMainFrame)
        for (QMdiSubWindow* sub : m_pMainFrame->GetMDIClient()->subWindowList())
            if (auto* child = dynamic_cast<CChildFrame*>(sub))
                child->OnUpdateFrameTitle(TRUE);
    if (CCrestollView* view = GetActiveView())
        view->UpdateMarquee();
    return false;
}

void CCrestollApp::OnAppAbout()
{
    CAboutDlg about;
    about.DoModal();
}

// ---- the Tab key

bool CCrestollApp::FilterHookedKey(int key, Qt::KeyboardModifiers modifiers, bool, QObject* focus)
{
    // Shift+Tab arrives as Backtab; it is the same key.
    if ((key != Qt::Key_Tab && key != Qt::Key_Backtab) || (modifiers & Qt::ControlModifier) || !m_pMainFrame)
        return false;
    // Inside a dialog, docked pane or box, Tab moves between its controls.
    for (QObject* o = focus; o; o = o->parent())
        if (qobject_cast<QDialog*>(o))
            return false;
    m_pMainFrame->TogglePalettes();
    return true;
}

bool KeyboardHookProc(QObject* watched, QEvent* event)
{
    CCrestollApp* app = CCrestollApp::Instance();
    if (!app || event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // One decision per key press: the event reaches the hook once for the
    // window and once for the focus widget.
    QWidget* focus = QApplication::focusWidget();
    QObject* target = focus ? focus : watched;
    return watched == target && app->FilterHookedKey(key->key(), key->modifiers(), key->isAutoRepeat(), target);
}

bool CCrestollApp::eventFilter(QObject* watched, QEvent* event)
{
    // A view's marquee tick only marks the ants due; the idle step draws
    // them, so the tick must wake it as input does.
    if (event->type() == QEvent::Timer && m_pIdle)
        if (auto* view = dynamic_cast<CCrestollView*>(watched))
            if (CCrestollDoc* doc = view->GetDocument(); doc && doc->GetSelection() && !doc->GetSelection()->IsEmpty())
                m_pIdle->Restart();
    if (KeyboardHookProc(watched, event))
        return true;
    return QObject::eventFilter(watched, event);
}

// ---- documents

CCrestollView* CCrestollApp::CreateDocumentWindow(CCrestollDoc* doc)
{
    auto* view = new CCrestollView();
    doc->AddView(view);
    auto* frame = new CChildFrame(view);
    frame->OnUpdateFrameTitle(TRUE);
    if (m_pMainFrame)
        m_pMainFrame->GetMDIClient()->addSubWindow(frame);
    view->OnCreate();
    frame->show();
    view->OnInitialUpdate();
    return view;
}

CCrestollDoc* CCrestollApp::OpenDocumentFile(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (m_pMainFrame) {
        for (QMdiSubWindow* sub : m_pMainFrame->GetMDIClient()->subWindowList()) {
            auto* child = dynamic_cast<CChildFrame*>(sub);
            CCrestollDoc* doc = child ? child->GetDocument() : nullptr;
            if (doc && QFileInfo(QString::fromUtf8(doc->GetPathName().GetString())).absoluteFilePath() == absolute) {
                m_pMainFrame->GetMDIClient()->setActiveSubWindow(sub);
                return doc;
            }
        }
    }
    const CString file(absolute.toUtf8().constData());
    // The document refuses a GIF without a word while the machine has GIF
    // pictures off; every open the user starts comes here, so say why here.
    if (QFileInfo(absolute).isFile() && QFileInfo(absolute).suffix().compare("gif", Qt::CaseInsensitive) == 0 &&
        IsGifSupportInstalled() == 0) {
        NativeFormat::ReportSaveLoadFailure(file, false, kGifSupportOff);
        return nullptr;
    }
    auto doc = std::make_unique<CCrestollDoc>();
    // The document reports its own failures.
    if (!doc->OnOpenDocument(file))
        return nullptr;
    doc->SetPathName(file);
    doc->SetModifiedFlag(FALSE);
    CCrestollDoc* opened = doc.release();
    CreateDocumentWindow(opened);
    return opened;
}

namespace {

CString NextUntitledTitle()
{
    static int untitled = 0;
    return CString(QStringLiteral("Untitled%1").arg(++untitled).toUtf8().constData());
}

}  // namespace

CCrestollDoc* CCrestollApp::OnFileNew()
{
    auto doc = std::make_unique<CCrestollDoc>();
    if (!doc->OnNewDocument())
        return nullptr;
    doc->SetTitle(NextUntitledTitle());
    CCrestollDoc* made = doc.release();
    CreateDocumentWindow(made);
    return made;
}

CCrestollDoc* CCrestollApp::NewDocumentFromBitmap(std::unique_ptr<LockedLTB> bitmap, bool transparent)
{
    auto doc = std::make_unique<CCrestollDoc>();
    if (!doc->NewFromBitmap(std::move(bitmap), transparent))
        return nullptr;
    doc->SetTitle(NextUntitledTitle());
    doc->SetModifiedFlag(TRUE);
    CCrestollDoc* made = doc.release();
    CreateDocumentWindow(made);
    return made;
}

