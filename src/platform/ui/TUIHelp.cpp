/*
 * Builds page addresses under one base URL and decides which program shows them. The base is
 * worked out anew on each call: the one set by SetBaseUrl, else the environment, else the built-in
 * resource. An installed opener takes over both ShowUrl and ShowInBrowser; without one, the first
 * chooses by the kind of address and the second needs a browser to be found. Base and opener are
 * statics shared by all callers.
 */
#include "platform/ui/TUIHelp.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

#include "platform/ui/TUIHelpWindow.h"

#include <cstdlib>

namespace {

QUrl& Base()
{
    static QUrl base;
    return base;
}

TUIHelp::Opener& OpenerRef()
{
    static TUIHelp::Opener opener;
    return opener;
}

}  // namespace

QUrl TUIHelp::GetBaseUrl()
{
    if (!Base().isEmpty())
        return Base();
    if (const char* env = std::getenv("LUMARBO_HELP_URL"); env && *env) {
        QString text = QString::fromUtf8(env);
        // Resolving replaces whatever follows the last slash: "index.html" against "/srv/help"
        // would give "/srv/index.html", against "/srv/help/" it gives "/srv/help/index.html".
        if (!text.endsWith('/'))
            text += '/';
        // A plain absolute path becomes a file URL here, which ShowUrl then keeps in the help
        // window.
        return QUrl::fromUserInput(text);
    }
    return QUrl(QStringLiteral("qrc:/help/"));
}

void TUIHelp::SetBaseUrl(const QUrl& base)
{
    Base() = base;
}

QUrl TUIHelp::ContextUrl(UINT nContext)
{
    return GetBaseUrl().resolved(QUrl(QStringLiteral("context-%1.html").arg(nContext)));
}

QUrl TUIHelp::ContentsUrl()
{
    return GetBaseUrl().resolved(QUrl(QStringLiteral("contents.html")));
}

QUrl TUIHelp::IndexUrl()
{
    return GetBaseUrl().resolved(QUrl(QStringLiteral("index.html")));
}

bool TUIHelp::ShowContext(UINT nContext)
{
    return ShowUrl(ContextUrl(nContext));
}

bool TUIHelp::ShowUrl(const QUrl& url)
{
    if (OpenerRef())
        return OpenerRef()(url);
    // Help pages show in the program's own window; web addresses go to the
    // desktop's browser.
    if (url.scheme() == QLatin1String("qrc") || url.isLocalFile()) {
        TUIHelpWindow::Instance()->ShowUrl(url);
        return true;
    }
    return QDesktopServices::openUrl(url);
}

bool TUIHelp::ShowInBrowser(const QUrl& url)
{
    if (OpenerRef())
        return OpenerRef()(url);
    return HasWebBrowser() && QDesktopServices::openUrl(url);
}

bool TUIHelp::HasWebBrowser()
{
    // xdg-open is there without any browser installed: ask which program it
    // would start for a web page.
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty() &&
        !QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty()) {
        QProcess query;
        query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                                 QStringLiteral("text/html")});
        // Blocks the caller for up to 3 seconds. Empty output means no default is set, and the
        // search goes on below.
        if (query.waitForFinished(3000) && query.exitStatus() == QProcess::NormalExit &&
            !query.readAllStandardOutput().trimmed().isEmpty())
            return true;
    }
    // BROWSER may list several commands, each with arguments: "firefox -new-tab:lynx" is looked up
    // as "firefox", then "lynx".
    for (const QString& entry : qEnvironmentVariable("BROWSER").split(':', Qt::SkipEmptyParts))
        if (!QStandardPaths::findExecutable(entry.section(' ', 0, 0, QString::SectionSkipEmpty)).isEmpty())
            return true;
    for (const char* name : {"x-www-browser", "firefox", "firefox-esr", "chromium", "google-chrome", "epiphany",
                             "konqueror", "falkon"})
        if (!QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty())
            return true;
    return false;
}

TUIHelp::Opener TUIHelp::SetOpener(Opener opener)
{
    // An empty opener brings back the default ways of opening.
    Opener previous = std::move(OpenerRef());
    OpenerRef() = std::move(opener);
    return previous;
}
