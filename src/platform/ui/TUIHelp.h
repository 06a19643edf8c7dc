// Help: the help page of a context number, shown in the program's help
// window. Pages live under a base URL (default qrc:/help/, the pages built
// into the program, or $LUMARBO_HELP_URL) as "context-<number>.html"; the
// contents and index pages are "contents.html" and "index.html".
#pragma once

#include <QUrl>

#include <functional>

#include "platform/framework/WinTypes.h"

class TUIHelp {
public:
    using Opener = std::function<bool(const QUrl&)>;

    static QUrl GetBaseUrl();
    static void SetBaseUrl(const QUrl& base);  // empty: back to the default
    static QUrl ContextUrl(UINT nContext);
    static QUrl ContentsUrl();
    static QUrl IndexUrl();

    // Opens the context's page; false when a web address could not be opened.
    static bool ShowContext(UINT nContext);
    static bool ShowUrl(const QUrl& url);
    // Opens a page in the desktop's web browser, never in the help window;
    // false when no program to show web pages is found.
    static bool ShowInBrowser(const QUrl& url);
    static bool HasWebBrowser();

    // Replaces QDesktopServices::openUrl (tests); returns the previous one.
    static Opener SetOpener(Opener opener);
};
