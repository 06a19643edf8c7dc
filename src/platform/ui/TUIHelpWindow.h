// The program's own help window: the pages built into the program (or those
// under another help folder), shown in a text browser with Back, Forward,
// Contents and Index, so help needs no web browser.
#pragma once

#include <QUrl>
#include <QWidget>

class QTextBrowser;
class QToolButton;

class TUIHelpWindow : public QWidget {
public:
    // The one help window, created on first use; null before that.
    static TUIHelpWindow* Instance();
    static TUIHelpWindow* Existing();

    // Shows the page (the contents page when a local page is missing) and
    // brings the window to the front, usable beside a modal dialog that is
    // open.
    void ShowUrl(const QUrl& url);

    QUrl CurrentUrl() const;
    QString PageTitle() const;
    QTextBrowser* Browser() const { return m_pBrowser; }

private:
    TUIHelpWindow();
    void UpdateTitle();
    void FollowModalDialog();

    QTextBrowser* m_pBrowser = nullptr;
    QToolButton* m_pBack = nullptr;
    QToolButton* m_pForward = nullptr;
};
