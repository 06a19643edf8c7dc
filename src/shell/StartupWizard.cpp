/*
 * Builds a dialog of picture tiles from one table and turns each press into a command. Mouse,
 * keyboard and accessible presses all end in the tile's Activate, which hands the tile's id to
 * OnCommand; that runs the matching sub-dialog modally and ends the wizard only if the sub-dialog
 * was accepted. NewImage ends it with IDOK once the new document's parameters are set, while the
 * other tiles end it with IDCANCEL even after success. The use-the-wizard flag lives in
 * m_bUseWizard and reaches the preferences only on closing. The samples functions find the folder
 * in the registry and may ask for a disc.
 */
#include "shell/StartupWizard.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStorageInfo>
#include <QStyle>

#include <algorithm>

#include "Libraries/General/RegistryKey.h"
#include "commands/NewImageDlg.h"
#include "document/DocParams.h"
#include "document/Preferences.h"
#include "platform/framework/MessageBox.h"
#include "platform/resources/ResourcePicture.h"
#include "platform/resources/ResourceStringTable.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/WindowMessage.h"
#include "shell/CrestollApp.h"
#include "shell/StartupWizardOnlineResources.h"
#include "shell/StartupWizardOpen.h"
#include "shell/StartupWizardView.h"
#include "shell/TWAINSourceDialog.h"
#include "shell/TWAINSourceManager.h"

namespace {

constexpr UINT kIdsNoSamplesDir = 379;
constexpr UINT kIdsNoSampleFiles = 380;
constexpr UINT kIdsSamplesCdTitle = 381;
constexpr UINT kIdsInsertSamplesCd = 382;
constexpr UINT kBackground = 492;
constexpr UINT kUseWizardClear = 499;
constexpr UINT kUseWizardSet = 501;
constexpr int kClientWidth = 640;
constexpr int kClientHeight = 460;

// One tile. The size is missing because SetPicture takes it from the picture, and the caption is
// not painted: it serves as the accessible name and the tool tip.
struct ButtonPlace {
    int id;
    UINT picture;
    QPoint position;
    const char* caption;
};
// OnInitDialog creates the tiles in this order and later looks up IDC_TWAIN and IDC_USE_WIZARD by
// id, so both rows must stay.
const ButtonPlace kButtons[] = {
    {CStartupWizard::IDC_OPEN_SAVED, 493, {346, 4}, "Open Saved Work"},
    {CStartupWizard::IDC_NEW_PICTURE, 495, {501, 4}, "Create New Picture"},
    {CStartupWizard::IDC_NEW_ANIMATION, 498, {488, 158}, "Create New Animation"},
    {CStartupWizard::IDC_TWAIN, 496, {480, 266}, "Import from TWAIN"},
    {CStartupWizard::IDC_SAMPLES, 494, {321, 340}, "View Samples"},
    {CStartupWizard::IDC_ONLINE, 497, {182, 340}, "Online Resources"},
    {CStartupWizard::IDC_USE_WIZARD, kUseWizardSet, {0, 425}, "Use the Startup Wizard next time"},
    {CStartupWizard::IDC_CLOSE, 500, {532, 425}, "Cancel"},
};

QString Text(UINT id) { return QString::fromStdString(LoadResourceString(id)); }

// Gives an empty type when not even the root of the path exists.
QByteArray StorageType(const QString& path)
{
    // A folder that is not there (no disc in the drive) is judged by the
    // nearest folder that is.
    QFileInfo info(path);
    // With only /media present, /media/disc/samples is tried first, then /media/disc, then /media,
    // which ends the loop.
    while (!info.exists()) {
        const QString parent = info.absolutePath();
        // A root is its own parent; without this test a missing drive would keep the loop running
        // for ever.
        if (parent == info.absoluteFilePath())
            return {};
        info = QFileInfo(parent);
    }
    return QStorageInfo(info.absoluteFilePath()).fileSystemType();
}

// Holds the replacement probe. It is empty until SetStorageTypeProbe fills it, and while it is
// empty IsOnCD uses StorageType.
CStartupWizard::StorageTypeProbe& Probe()
{
    static CStartupWizard::StorageTypeProbe probe;
    return probe;
}

}  // namespace

// ---- button

CStartupWizardBitmapButton::CStartupWizardBitmapButton(int nID, QWidget* parent) : QAbstractButton(parent), m_nID(nID)
{
    // Without tracking, Qt reports moves only while a mouse button is held, and hovering would not
    // light the tile.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    TUISetDlgCtrlID(this, nID);
    // Space and the accessible press action come through clicked(), a
    // check tile's toggle action through toggled(); the mouse keeps its own
    // three looks (OnLButtonUp).
    QObject::connect(this, &QAbstractButton::clicked, this, [this] {
        // One press of a checkable tile emits both toggled() and clicked(). Acting on both would
        // run the command twice and flip the flag straight back.
        if (!isCheckable())
            Activate();
    });
    QObject::connect(this, &QAbstractButton::toggled, this, [this] { Activate(); });
}

void CStartupWizardBitmapButton::SetCheckedQuietly(bool checked)
{
    // setChecked() has no effect on a button that is not checkable, so this comes first.
    setCheckable(true);
    // Otherwise toggled() would call Activate, whose command flips the flag and comes back here.
    const QSignalBlocker quiet(this);
    setChecked(checked);
}

// A wizard parent is called directly, any other parent gets WM_COMMAND. The command may run a
// modal dialog, so this can return much later, with the wizard already ended.
void CStartupWizardBitmapButton::Activate()
{
    if (auto* wizard = dynamic_cast<CStartupWizard*>(parentWidget()))
        wizard->OnCommand(m_nID);
    else if (parentWidget())
        SendMessageTo(parentWidget(), WM_COMMAND, WPARAM(m_nID), 0);
}

void CStartupWizardBitmapButton::keyPressEvent(QKeyEvent* event)
{
    // Enter on the number pad carries KeypadModifier, so it counts as unmodified. Return with
    // Ctrl, Alt or Shift goes to the base class.
    if (!event->modifiers() || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
    }
    QAbstractButton::keyPressEvent(event);
}

void CStartupWizardBitmapButton::SetPicture(const QImage& picture)
{
    m_picture = picture;
    // The three looks lie side by side: a picture 480 wide makes a tile 160 wide. A null picture
    // keeps the earlier size, and nothing is drawn.
    if (!picture.isNull())
        setFixedSize(picture.width() / 3, picture.height());
    update();
}

QImage CStartupWizardBitmapButton::GetStateImage() const
{
    if (m_picture.isNull())
        return {};
    const int w = m_picture.width() / 3;
    // The enum's values are not the order in the picture: kPressed (2) is third 0, kNormal (1) is
    // third 1 and kHot (0) is third 2. With looks 160 wide, the hot one starts at x = 320.
    const int look = m_state == kPressed ? 0 : m_state == kNormal ? 1 : 2;
    return m_picture.copy(look * w, 0, w, m_picture.height());
}

void CStartupWizardBitmapButton::SetState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    // Painted at once, not at the next pass of the event loop, so the new look is visible before a
    // command that follows takes over.
    repaint();
}

// Moving off a pressed tile cancels the press: the state falls to kNormal, coming back makes it
// kHot, and OnLButtonUp then does nothing.
void CStartupWizardBitmapButton::OnMouseMove(const QPoint& point)
{
    const bool inside = rect().contains(point);
    if (inside && m_state == kNormal)
        SetState(kHot);
    else if (!inside && m_state != kNormal)
        SetState(kNormal);
}

// Only a hot tile can be pressed, which is why mousePressEvent reports the position first.
void CStartupWizardBitmapButton::OnLButtonDown()
{
    if (m_state == kHot)
        SetState(kPressed);
}

void CStartupWizardBitmapButton::OnLButtonUp()
{
    if (m_state != kPressed)
        return;
    // The state is settled before the command runs, since that may open a modal dialog or end the
    // wizard.
    SetState(kHot);
    // The mouse handlers do not call the base class, so no clicked() follows and the command runs
    // once.
    Activate();
}

void CStartupWizardBitmapButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Held down by Space: the pressed look.
    const State shown = isDown() ? kPressed : m_state;
    // Space sets isDown() but leaves m_state alone, so GetStateImage would give the wrong look;
    // the pressed third is then cut out directly.
    if (shown == m_state || m_picture.isNull()) {
        p.drawImage(0, 0, GetStateImage());
    } else {
        const int w = m_picture.width() / 3;
        p.drawImage(QPoint(0, 0), m_picture.copy(0, 0, w, m_picture.height()));
    }
    if (hasFocus()) {
        // The style's dotted focus frame vanishes on the dark tiles: a bright
        // ring over a dark one shows on every part of the picture.
        const QRect ring = rect().adjusted(3, 3, -4, -4);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(16, 32, 64), 4));
        p.drawRect(ring);
        // Two pixels over four leave one dark pixel on either side of the bright line.
        p.setPen(QPen(QColor(255, 210, 60), 2));
        p.drawRect(ring);
    }
}

void CStartupWizardBitmapButton::mouseMoveEvent(QMouseEvent* event) { OnMouseMove(event->position().toPoint()); }

void CStartupWizardBitmapButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A click without a move before it (a tablet, a test) still presses.
    OnMouseMove(event->position().toPoint());
    OnLButtonDown();
}

void CStartupWizardBitmapButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A release outside the tile first drops the state to kNormal here, so OnLButtonUp does not
    // run the command.
    OnMouseMove(event->position().toPoint());
    OnLButtonUp();
}

void CStartupWizardBitmapButton::leaveEvent(QEvent*)
{
    // Qt keeps the mouse on a pressed button; otherwise leaving is a move
    // off it.
    if (m_state != kPressed)
        SetState(kNormal);
}

// ---- wizard

CStartupWizard::CStartupWizard(QWidget* parent) : CDialog(IDD, parent)
{
    setWindowTitle(QStringLiteral("Startup Wizard"));
}

// Creates the tiles first, because the steps after the loop look them up in m_buttons. The tiles
// are children of the dialog, which deletes them; the map only refers to them.
BOOL CStartupWizard::OnInitDialog()
{
    for (const ButtonPlace& place : kButtons) {
        auto* button = new CStartupWizardBitmapButton(place.id, this);
        button->setAccessibleName(QString::fromUtf8(place.caption));
        button->setToolTip(QString::fromUtf8(place.caption));
        button->SetPicture(LoadResourcePicture(place.picture));
        button->move(place.position);
        button->show();
        m_buttons[place.id] = button;
    }
    UpdateUseWizardPicture();
    // Set once, when the dialog opens. OnCommand tests for the session again, as it can be called
    // without the tile.
    m_buttons[IDC_TWAIN]->setEnabled(HasTWAINSession());
    m_background = LoadResourcePicture(kBackground);
    setFixedSize(kClientWidth, kClientHeight);
    // Centred on the owner only while that is visible; otherwise the position is left alone.
    if (QWidget* owner = parentWidget(); owner && owner->isVisible()) {
        QRect area(QPoint(0, 0), size());
        area.moveCenter(owner->geometry().center());
        move(area.topLeft());
    }
    return TRUE;
}

// Uses find rather than [], which would add a null entry for an unknown id. Before OnInitDialog
// every id gives null.
CStartupWizardBitmapButton* CStartupWizard::GetButton(int nID) const
{
    auto it = m_buttons.find(nID);
    return it == m_buttons.end() ? nullptr : it->second;
}

void CStartupWizard::UpdateUseWizardPicture()
{
    if (auto* button = GetButton(IDC_USE_WIZARD)) {
        button->SetPicture(LoadResourcePicture(m_bUseWizard ? kUseWizardSet : kUseWizardClear));
        // A check box to a screen reader.
        button->SetCheckedQuietly(m_bUseWizard);
    }
}

void CStartupWizard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The picture is stretched to 640 by 480, but the client area is 460 high, so its lowest 20
    // rows are cut off.
    if (!m_background.isNull())
        p.drawImage(QRect(0, 0, 640, 480), m_background);
}

// done, OnOK and OnCancel all write the same flag, so if one of them leads to another, the second
// write changes nothing.
void CStartupWizard::done(int result)
{
    GetPreferences()->SetStartupWizard(m_bUseWizard);
    CDialog::done(result);
}

void CStartupWizard::OnOK()
{
    GetPreferences()->SetStartupWizard(m_bUseWizard);
    CDialog::OnOK();
}

void CStartupWizard::OnCancel()
{
    GetPreferences()->SetStartupWizard(m_bUseWizard);
    CDialog::OnCancel();
}

void CStartupWizard::OnCommand(int nID)
{
    switch (nID) {
    case IDC_OPEN_SAVED: {
        CStartupWizardOpen open(this);
        // The page has already handed the file to the application, so the wizard ends with
        // IDCANCEL; IDOK would stand for a new document, as in NewImage. Backing out of the page
        // keeps the wizard open.
        if (open.DoModal() == IDOK)
            EndDialog(IDCANCEL);
        break;
    }
    case IDC_NEW_PICTURE:
        NewImage(0);
        break;
    case IDC_NEW_ANIMATION:
        NewImage(CDocParams::kAnimation);
        break;
    case IDC_TWAIN: {
        if (!HasTWAINSession())
            break;
        CSelectTWAINSourceDialog source(this, true);
        if (source.DoModal() != IDOK)
            break;
        // Posted rather than sent, so the wizard is ended before the parent takes up the command.
        if (parentWidget())
            PostMessageTo(parentWidget(), WM_COMMAND, ID_FILE_ACQUIRE, 0);
        EndDialog(IDCANCEL);
        break;
    }
    case IDC_SAMPLES: {
        QString folder;
        // CheckSamples has told the user the reason itself, so the wizard just stays open.
        if (!CheckSamples(folder))
            break;
        CStartupWizardView view(folder, this);
        if (view.DoModal() == IDOK)
            EndDialog(IDCANCEL);
        break;
    }
    case IDC_ONLINE: {
        CStartupWizardOnlineResourcesDialog online(this, true);
        if (online.DoModal() == IDOK)
            EndDialog(IDCANCEL);
        break;
    }
    case IDC_USE_WIZARD:
        // Changes only the member; the preferences follow when the wizard closes.
        m_bUseWizard = !m_bUseWizard;
        UpdateUseWizardPicture();
        break;
    case IDC_CLOSE:
        EndDialog(IDCANCEL);
        break;
    default:
        break;
    }
}

void CStartupWizard::NewImage(int kind)
{
    CPreferences* prefs = GetPreferences();
    CNewImageDlg dlg(this);
    dlg.m_nWidth = prefs->GetImageWidth();
    dlg.m_nHeight = prefs->GetImageHeight();
    dlg.m_nResolution = prefs->GetImageResolution();
    dlg.m_nBackground = prefs->GetImageBackground();
    dlg.m_nSizeUnit = prefs->GetImageUnits();
    dlg.m_nResolutionUnit = prefs->GetResolutionUnits();
    dlg.m_bAnimation = kind;
    // Cancelling leaves the preferences untouched and returns to the wizard.
    if (dlg.DoModal() != IDOK)
        return;
    prefs->SetImageWidth(dlg.m_nWidth);
    prefs->SetImageHeight(dlg.m_nHeight);
    prefs->SetImageResolution(dlg.m_nResolution);
    prefs->SetImageBackground(dlg.m_nBackground);
    prefs->SetImageUnits(dlg.m_nSizeUnit);
    prefs->SetResolutionUnits(dlg.m_nResolutionUnit);
    // Set before EndDialog, so the parameters are in place when the caller sees IDOK. The kind is
    // read back from the dialog, not taken from the argument.
    CCrestollApp::SetNewDocParams(
        CDocParams(1, dlg.m_nWidth, dlg.m_nHeight, dlg.m_nResolution, dlg.m_nBackground, dlg.m_bAnimation));
    EndDialog(IDOK);
}

// ---- samples

CStartupWizard::StorageTypeProbe CStartupWizard::SetStorageTypeProbe(StorageTypeProbe probe)
{
    // Returned so that the caller can put it back later. The moved-from function has no defined
    // content until the next line assigns it.
    StorageTypeProbe previous = std::move(Probe());
    Probe() = std::move(probe);
    return previous;
}

// Case does not matter, so "UDF" and "udf" both count. An empty type, from a path with no existing
// root, is not a CD.
bool CStartupWizard::IsOnCD(const QString& folder)
{
    const QByteArray type = (Probe() ? Probe()(folder) : StorageType(folder)).toLower();
    return type == "iso9660" || type == "udf";
}

// A missing folder gives an empty list, which CheckSamples treats like a folder without samples.
QStringList CStartupWizard::SampleNames(const QString& folder)
{
    // "x.VKP" and "x.vkp" are both samples, whatever the file system.
    QStringList names = QDir(folder).entryList(QDir::Files);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString& n) { return !n.endsWith(QStringLiteral(".vkp"), Qt::CaseInsensitive); }),
                names.end());
    // Byte order puts capitals first: "B.vkp" comes before "a.vkp".
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    return names;
}

bool CStartupWizard::CheckSamples(QString& folder)
{
    CRegistryKey* machine = GetRegistryKey(2);
    CString stored;
    // No key, no value and an empty value all mean that no folder is set, and share one message.
    if (!machine || !machine->ReadString("Directories", "SamplesDir", stored) || stored.IsEmpty()) {
        AfxMessageBox(kIdsNoSamplesDir, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    folder = QString::fromUtf8(stored.GetString());
    if (!SampleNames(folder).isEmpty())
        return true;
    // Retrying makes sense only for a disc that can be changed; any other folder without samples
    // ends here.
    if (!IsOnCD(folder)) {
        AfxMessageBox(kIdsNoSampleFiles, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    CString title;
    machine->ReadStringDefault(title, "Directories", "SamplesDirTitle", Text(kIdsSamplesCdTitle).toUtf8().constData());
    const QString prompt = Text(kIdsInsertSamplesCd).arg(QString::fromUtf8(title.GetString()));
    // The folder is read again after each Retry, so the loop ends as soon as samples appear; any
    // other answer gives up.
    while (SampleNames(folder).isEmpty())
        if (AfxMessageBox(CString(prompt.toUtf8().constData()), MB_RETRYCANCEL | MB_ICONEXCLAMATION) != IDRETRY)
            return false;
    return true;
}
