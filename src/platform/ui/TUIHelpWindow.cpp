#include "platform/ui/TUIHelpWindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QPointer>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/ui/TUIHelp.h"

namespace {

QPointer<TUIHelpWindow>& Window()
{
    static QPointer<TUIHelpWindow> window;
    return window;
}

bool LocalPageMissing(const QUrl& url)
{
    if (url.scheme() == QLatin1String("qrc"))
        return !QFile::exists(QLatin1Char(':') + url.path());
    if (url.isLocalFile())
        return !QFile::exists(url.toLocalFile());
    return false;
}

QToolButton* AddButton(QHBoxLayout* row, QWidget* parent, const QString& text, const char* icon)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    row->addWidget(button);
    return button;
}

}  // namespace

TUIHelpWindow* TUIHelpWindow::Instance()
{
    if (!Window())
        Window() = new TUIHelpWindow;
    return Window();
}

TUIHelpWindow* TUIHelpWindow::Existing()
{
    return Window();
}

TUIHelpWindow::TUIHelpWindow()
{
    // A window of its own, kept until the program ends: closing only hides it.
    setAttribute(Qt::WA_QuitOnClose, false);
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(tr("Lumarbo Help"));
    resize(720, 560);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* row = new QHBoxLayout;
    m_pBack = AddButton(row, this, tr("&Back"), "go-previous");
    m_pForward = AddButton(row, this, tr("&Forward"), "go-next");
    QToolButton* contents = AddButton(row, this, tr("&Contents"), "help-contents");
    QToolButton* index = AddButton(row, this, tr("&Index"), "view-list-text");
    row->addStretch();
    // Opened from a dialog, the window may stand where no window manager
    // gives it a title bar of its own.
    QToolButton* closeButton = AddButton(row, this, tr("C&lose"), "window-close");
    closeButton->setObjectName(QStringLiteral("HelpClose"));
    connect(closeButton, &QToolButton::clicked, this, &QWidget::close);
    layout->addLayout(row);

    m_pBrowser = new QTextBrowser(this);
    m_pBrowser->setObjectName(QStringLiteral("HelpBrowser"));
    // Web addresses in the pages go to the desktop's browser; the pages
    // themselves stay here.
    m_pBrowser->setOpenLinks(false);
    m_pBrowser->document()->setDefaultStyleSheet(QStringLiteral(
        "h1 { font-size: x-large; } h2 { font-size: large; margin-top: 12px; }"
        " td { padding: 2px 8px 2px 0; } .nav { color: gray; }"));
    layout->addWidget(m_pBrowser);

    m_pBack->setEnabled(false);
    m_pForward->setEnabled(false);
    connect(m_pBack, &QToolButton::clicked, m_pBrowser, &QTextBrowser::backward);
    connect(m_pForward, &QToolButton::clicked, m_pBrowser, &QTextBrowser::forward);
    connect(m_pBrowser, &QTextBrowser::backwardAvailable, m_pBack, &QWidget::setEnabled);
    connect(m_pBrowser, &QTextBrowser::forwardAvailable, m_pForward, &QWidget::setEnabled);
    connect(contents, &QToolButton::clicked, this, [this] { ShowUrl(TUIHelp::ContentsUrl()); });
    connect(index, &QToolButton::clicked, this, [this] { ShowUrl(TUIHelp::IndexUrl()); });
    connect(m_pBrowser, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        const QUrl target = m_pBrowser->source().resolved(link);
        if (target.scheme() == QLatin1String("qrc") || target.isLocalFile())
            ShowUrl(target);
        else
            QDesktopServices::openUrl(target);
    });
    connect(m_pBrowser, &QTextBrowser::sourceChanged, this, [this] { UpdateTitle(); });
}

void TUIHelpWindow::ShowUrl(const QUrl& url)
{
    QUrl target = url;
    if (LocalPageMissing(target))
        target = TUIHelp::ContentsUrl();
    // A help folder of one's own without a contents page: the built-in one.
    if (LocalPageMissing(target))
        target = QUrl(QStringLiteral("qrc:/help/contents.html"));
    if (m_pBrowser->source() != target)
        m_pBrowser->setSource(target);
    UpdateTitle();
    FollowModalDialog();
    show();
    raise();
    activateWindow();
}

void TUIHelpWindow::FollowModalDialog()
{
    // A modal dialog blocks every window but its own: help opened from it
    // becomes one of its windows, so it takes the mouse and keys beside it.
    // The dialog's window is only lent: when it goes, the help stays.
    create();
    QWindow* window = windowHandle();
    QWidget* modal = QApplication::activeModalWidget();
    QWindow* owner = modal && modal != this ? modal->window()->windowHandle() : nullptr;
    if (!window || window->transientParent() == owner)
        return;
    window->setTransientParent(owner);
    // Whether a window is blocked is settled when it shows.
    if (isVisible())
        hide();
}

QUrl TUIHelpWindow::CurrentUrl() const
{
    return m_pBrowser->source();
}

QString TUIHelpWindow::PageTitle() const
{
    return m_pBrowser->documentTitle();
}

void TUIHelpWindow::UpdateTitle()
{
    const QString title = PageTitle();
    setWindowTitle(title.isEmpty() ? tr("Lumarbo Help") : tr("%1 - Lumarbo Help").arg(title));
}
