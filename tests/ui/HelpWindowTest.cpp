/*
 * Checks the help pages built into the program's Qt resources, the window that shows them and the
 * search for a web browser. The page tests read the HTML directly, comparing titles with help
 * contexts and following links between pages. The window test then walks one window through
 * contents, dialog help, links, fallbacks and the index. The browser test puts small scripts on a
 * private PATH to imitate installed programs. Opener, base URL and environment belong to the whole
 * process, so the tests that change them set them back.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>

#include "UiTestApp.h"
#include "platform/ui/TUIDialog.h"
#include "platform/ui/TUIHelp.h"
#include "platform/ui/TUIHelpWindow.h"

namespace {

// A file that cannot be opened gives an empty string, whose title is empty too, so a missing page
// shows up as a title mismatch in the callers.
QString ReadPage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Lets Qt parse the HTML and returns the text of its title element, with entities such as &amp;
// already decoded.
QString TitleOf(const QString& html)
{
    TestApp();
    QTextDocument doc;
    doc.setHtml(html);
    return doc.metaInformation(QTextDocument::DocumentTitle);
}

// The built-in pages, without the context aliases.
QStringList Pages()
{
    QStringList pages;
    // Aliases are skipped because the index and contents are expected to name the real pages, not
    // the context files.
    for (const QString& name : QDir(QStringLiteral(":/help")).entryList({QStringLiteral("*.html")}, QDir::Files))
        if (!name.startsWith(QLatin1String("context-")))
            pages << name;
    return pages;
}

}  // namespace

// Every help context a dialog, pane, bar or menu item opens, with the page
// it must land on.
TEST(HelpPages, EveryHelpContextOpensItsPage)
{
    // Pairs each context number with the exact title of its page. A new context needs a row here,
    // and renaming a page means changing its row.
    const std::pair<unsigned, const char*> contexts[] = {
        {14, "Standard tool bar"}, {15, "Tools bar"}, {17, "Layer Manager pane"},
        {18, "Tool Properties pane"}, {19, "Color pane"}, {20, "Navigator pane"},
        {21, "Brush Tip pane"}, {23, "The main window"}, {32, "Custom filter"},
        {38, "Scanning (Select Source and Acquire)"}, {39, "Open"}, {42, "Print"},
        {47, "Preferences"}, {48, "Image Size"}, {50, "Contract, Expand and Feather"},
        {53, "Save Original As"}, {54, "Slice link"}, {59, "Add Text"}, {61, "Export"},
        {66, "Layer Properties"}, {68, "Animation Effects"}, {70, "Bevel and Drop Shadow"},
        {80, "Image Map link"}, {84, "Animation pane"}, {86, "Rotate"},
        {89, "Brightness and Contrast"}, {90, "Hue, Saturation and Lightness"}, {91, "Replace Color"},
        {92, "Gamma"}, {93, "Threshold"}, {96, "Histogram"}, {97, "Distortions"},
        {98, "Blur and Sharpen"}, {100, "Noise and Median"},
        {101, "Lighting, Lens Flare and Diffuse Glow"}, {102, "Posterize and Solarize"},
        {103, "Emboss"}, {104, "Mosaic"}, {105, "Fix Red Eye"}, {106, "New Image"},
        {505, "Effects Gallery"},
    };
    for (auto [context, title] : contexts) {
        const QUrl url = TUIHelp::ContextUrl(context);
        // The next step reads the page from the resources, which makes sense only for a qrc
        // address, so any other scheme stops the test.
        ASSERT_EQ(url.scheme(), QStringLiteral("qrc")) << context;
        // QFile opens resources by a leading colon instead of the qrc scheme, so the colon is put
        // before the URL's path.
        EXPECT_EQ(TitleOf(ReadPage(QLatin1Char(':') + url.path())), QString::fromUtf8(title)) << context;
    }
}

TEST(HelpPages, LinksResolveAndTheIndexNamesEveryPage)
{
    const QStringList pages = Pages();
    // With no pages the loops below would check nothing and still pass.
    ASSERT_FALSE(pages.isEmpty());
    // The capture ends at a quote or a #, so "a.html#top" yields "a.html" and "#top" yields an
    // empty target.
    const QRegularExpression href(QStringLiteral("href=\"([^\"#]*)"));
    for (const QString& page : pages) {
        const QString html = ReadPage(QStringLiteral(":/help/") + page);
        EXPECT_FALSE(TitleOf(html).isEmpty()) << page.toStdString();
        for (const auto& match : href.globalMatch(html)) {
            const QString target = match.captured(1);
            // An empty target points within the same page, and a colon marks an address with its
            // own scheme. Neither names a help file, so only relative links are checked.
            if (!target.isEmpty() && !target.contains(QLatin1Char(':'))) {
                EXPECT_TRUE(QFile::exists(QStringLiteral(":/help/") + target))
                    << page.toStdString() << " -> " << target.toStdString();
            }
        }
    }
    const QString index = ReadPage(TUIHelp::IndexUrl().path().prepend(QLatin1Char(':')));
    const QString contents = ReadPage(TUIHelp::ContentsUrl().path().prepend(QLatin1Char(':')));
    for (const QString& page : pages) {
        // The two listing pages need not list themselves or each other.
        if (page == QLatin1String("index.html") || page == QLatin1String("contents.html"))
            continue;
        // The closing quote is part of the search, so a link to an anchor inside the page does not
        // count as an entry for it.
        EXPECT_TRUE(index.contains(QStringLiteral("href=\"%1\"").arg(page))) << page.toStdString();
        EXPECT_TRUE(contents.contains(QStringLiteral("href=\"%1\"").arg(page))) << page.toStdString();
    }
}

TEST(HelpWindow, ContentsContextsAndDialogHelpShowInTheProgramsWindow)
{
    TestApp();
    // With an empty opener, ShowUrl uses the program's own window instead of handing the address
    // to a callback. The earlier opener is kept for the end of the test.
    TUIHelp::Opener previous = TUIHelp::SetOpener({});
    ASSERT_TRUE(TUIHelp::ShowUrl(TUIHelp::ContentsUrl()));
    // Kept so that later steps can show that help reuses this window rather than opening another.
    TUIHelpWindow* window = TUIHelpWindow::Existing();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->CurrentUrl(), TUIHelp::ContentsUrl());
    EXPECT_EQ(window->PageTitle(), QStringLiteral("Lumarbo Help"));
    EXPECT_FALSE(window->Browser()->toPlainText().isEmpty());

    // A dialog's Help button lands on its own page, in the same window.
    TUIDialog dialog(256, 0, nullptr, 50);
    // The dialog was built with help context 50, which the table above pairs with this title.
    dialog.OnHelp();
    EXPECT_EQ(TUIHelpWindow::Existing(), window);
    EXPECT_EQ(window->PageTitle(), QStringLiteral("Contract, Expand and Feather"));
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("Contract, Expand and Feather")));

    // Links inside a page stay in the window, and Back returns.
    emit window->Browser()->anchorClicked(QUrl(QStringLiteral("menu-select.html")));
    // The link is relative, so it resolves against the page now on show.
    EXPECT_EQ(window->PageTitle(), QStringLiteral("Select menu"));
    window->Browser()->backward();
    EXPECT_EQ(window->PageTitle(), QStringLiteral("Contract, Expand and Feather"));

    // A context without a page falls back to the contents rather than a blank window.
    TUIHelp::ShowContext(9999);
    EXPECT_EQ(window->CurrentUrl(), TUIHelp::ContentsUrl());

    // So does a help folder of one's own that lacks the page and the contents.
    TUIHelp::SetBaseUrl(QUrl(QStringLiteral("file:///nonexistent-help/")));
    // The folder does not exist, so neither the page nor the contents can be loaded from it. The
    // title below is that of the built-in contents.
    TUIHelp::ShowContext(50);
    EXPECT_EQ(window->PageTitle(), QStringLiteral("Lumarbo Help"));
    // An empty address drops the custom folder, which the index step below relies on.
    TUIHelp::SetBaseUrl(QUrl());

    TUIHelp::ShowUrl(TUIHelp::IndexUrl());
    EXPECT_EQ(window->PageTitle(), QStringLiteral("Index"));
    window->close();
    TUIHelp::SetOpener(previous);
}

// A web page for Preview in Browser goes to a browser or nowhere: xdg-open
// alone (present without any browser) does not count, a browser does.
TEST(HelpWindow, AWebBrowserIsFoundOnlyWhereOneIsInstalled)
{
    TestApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Writes an executable script that stands in for an installed program; its exit code or its
    // output is all the search can learn from it. Writing the same name again replaces the earlier
    // script.
    auto tool = [&](const QString& name, const QByteArray& body) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The shell is named by its full path, and exit and echo are built into it, so the scripts
        // run even though PATH holds only the temporary folder.
        file.write("#!/bin/sh\n" + body + "\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    // Saved before any change. A null array means the variable was unset, which differs from empty
    // and decides below between unsetting and restoring it.
    const QByteArray path = qgetenv("PATH"), browser = qgetenv("BROWSER");
    // Replaces PATH entirely, so browsers really installed on the machine cannot affect the
    // results.
    qputenv("PATH", dir.path().toLocal8Bit());
    qunsetenv("BROWSER");
    tool(QStringLiteral("xdg-open"), "exit 3");
    // This version prints nothing, so it reports no default browser.
    tool(QStringLiteral("xdg-mime"), "exit 0");
    const bool withXdgOnly = TUIHelp::HasWebBrowser();
    // The variable holds a command with an argument. No program called mybrowser exists in the
    // folder yet, so the variable alone must not count; the same setting succeeds once the script
    // is there.
    qputenv("BROWSER", "mybrowser --new-window");
    const bool withUnknownBrowser = TUIHelp::HasWebBrowser();
    tool(QStringLiteral("mybrowser"), "exit 0");
    const bool withBrowser = TUIHelp::HasWebBrowser();
    qunsetenv("BROWSER");
    // Now a default desktop entry is reported. With BROWSER unset again, this is the only sign of
    // a browser left.
    tool(QStringLiteral("xdg-mime"), "echo firefox-esr.desktop");
    const bool withDesktopDefault = TUIHelp::HasWebBrowser();
    // The environment is put back before the results are judged, which is why each answer was
    // stored in its own variable.
    qputenv("PATH", path);
    if (browser.isNull())
        qunsetenv("BROWSER");
    else
        qputenv("BROWSER", browser);
    EXPECT_FALSE(withXdgOnly);
    EXPECT_FALSE(withUnknownBrowser);
    EXPECT_TRUE(withBrowser);
    EXPECT_TRUE(withDesktopDefault);
}
