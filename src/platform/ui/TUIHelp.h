// Help: the help page of a context number, opened in the user's browser.
// Pages live under a base URL (default file:///usr/share/doc/lumarbo/help/,
// or $LUMARBO_HELP_URL) as "context-<number>.html"; the contents and index
// pages are "index.html" and "search.html".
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

    // Opens the context's page; false when the browser could not be started.
    static bool ShowContext(UINT nContext);
    static bool ShowUrl(const QUrl& url);

    // Replaces QDesktopServices::openUrl (tests); returns the previous one.
    static Opener SetOpener(Opener opener);
};
