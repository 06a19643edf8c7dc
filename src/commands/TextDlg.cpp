/*
 * Runs the Add Text dialog on settings that outlive it. BuildControls creates and connects the
 * controls, and OnInitDialog fills them from the settings and the caller's text. The handlers for
 * face, size, bold and italic write the settings first and then call RefreshPreview, which builds
 * its font from them through CreateTextFont, as the caller does afterwards. Text and colour belong
 * to the single dialog: TakeText copies the edit into m_strText on OK and on Cancel, before the
 * base class ends the dialog.
 */
#include "commands/TextDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Libraries/WindowsObjects/StdObjects.h"
#include "controls/RegColourTable.h"
#include "document/TextDialogHook.h"
#include "platform/framework/MessageBox.h"
#include "platform/framework/MulDiv.h"
#include "platform/gdi/GdiConstants.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIColourDialog.h"
#include "platform/ui/TUIFlatButton.h"
#include "platform/ui/TUIHelp.h"
#include "shell/FontComboBox.h"

namespace {

// A static inside the function is constructed on first use, so the hook can be set whatever the
// order of static initialisation.
CTextDlg::ModalHook& Hook()
{
    static CTextDlg::ModalHook hook;
    return hook;
}

const int kPointSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

enum class Picture { Bold, Italic, Left, Centre, Right, Colour };

// The buttons' 16 x 16 pictures, drawn here rather than loaded.
QIcon ButtonIcon(Picture picture, COLORREF colour = 0)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    auto letter = [&p](const char* text, bool bold, bool italic) {
        QFont font(QStringLiteral("Serif"));
        font.setPixelSize(14);
        font.setBold(bold);
        font.setItalic(italic);
        p.setFont(font);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromLatin1(text));
    };
    auto lines = [&p](int align) {
        const int widths[] = {12, 8, 12, 6};
        for (int i = 0; i < 4; ++i) {
            const int w = widths[i];
            // Lines keep a margin of 2 pixels: a width of 8 starts at 2 when left, 4 when centred
            // and 6 when right, where it ends at 13.
            const int x = align == 0 ? 2 : align == 1 ? (16 - w) / 2 : 14 - w;
            p.drawLine(x, 3 + i * 3, x + w - 1, 3 + i * 3);
        }
    };
    switch (picture) {
    case Picture::Bold: letter("B", true, false); break;
    case Picture::Italic: letter("I", false, true); break;
    case Picture::Left: lines(0); break;
    case Picture::Centre: lines(1); break;
    case Picture::Right: lines(2); break;
    case Picture::Colour:
        p.fillRect(2, 2, 12, 12, QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
        // With a one-pixel pen a rectangle of 11 covers 12 pixels, so the outline falls on the
        // edge of the fill.
        p.drawRect(2, 2, 11, 11);
        break;
    }
    return QIcon(pixmap);
}

// "\r\n" (or a lone "\r") is the stored line break; the edit uses "\n".
QString ToEditText(const CString& text)
{
    QString s = QString::fromUtf8(text.GetString());
    // Pairs go first; otherwise the lone "\r" step would turn each "\r\n" into two line breaks.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

CString FromEditText(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return CString(s.toUtf8().constData());
}

// The family of a font-list item: the list names a family that several
// foundries offer as "Family [Foundry]", which no font lookup knows.
CString FaceOfItem(const QString& item)
{
    QString face = item;
    const qsizetype bracket = face.lastIndexOf(QStringLiteral(" ["));
    // "Sans [Foundry]" becomes "Sans". An item that starts with the bracket is left whole, since
    // cutting it would leave no name.
    if (bracket > 0 && face.endsWith(QLatin1Char(']')))
        face.truncate(bracket);
    return CTextDlg::CutFaceName(CString(face.toUtf8().constData()));
}

// A positive whole number, or 0.
int PositiveNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // Empty text, letters, an overflowing number and "-3" all give 0, which the callers take as no
    // new size.
    return ok && value > 0 ? value : 0;
}

QFont PreviewQFont(const LOGFONT& lf)
{
    QFont font;
    // The length is bounded because a face that fills the array has no terminator.
    const size_t length = strnlen(lf.lfFaceName, LF_FACESIZE);
    if (length > 0)
        font.setFamily(QString::fromUtf8(lf.lfFaceName, int(length)));
    // LOGFONT heights from CreateTextFont are negative, while Qt wants a positive pixel size; a
    // height of 0 becomes 1.
    font.setPixelSize(std::clamp(int(std::abs(lf.lfHeight)), 1, 1000));
    font.setWeight(QFont::Weight(std::clamp(int(lf.lfWeight), 1, 1000)));
    font.setItalic(lf.lfItalic != 0);
    return font;
}

}  // namespace

CTextDlg::CTextDlg(QWidget* pParent) : CDialog(IDD, pParent)
{
    setWindowTitle(QStringLiteral("Add Text"));
    m_nScreenResolution = GetScreenDpi().cy;
    BuildControls();
}

CTextDlg::~CTextDlg() = default;

CTextDialogSettings& CTextDlg::Settings()
{
    return GetTextDialogSettings();
}

CString CTextDlg::CutFaceName(const CString& face)
{
    const std::string s(face.GetString());
    // n is the first byte left out. If a three-byte character starts at byte 30, byte 31 is a
    // continuation byte, so n steps back to 30 and the whole character goes. The size test keeps
    // s[n] within the string.
    size_t n = std::min(s.size(), size_t(kMaxFaceBytes));
    // Back off continuation bytes so a character is never cut in two.
    if (n < s.size())
        while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
            --n;
    return CString(s.substr(0, n).c_str());
}

CTextDlg::ModalHook CTextDlg::SetModalHook(ModalHook hook)
{
    // The previous hook is handed back so that the caller can restore it.
    ModalHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

INT_PTR CTextDlg::DoModal()
{
    InitDialog();
    if (Hook()) {
        // Preset so that a hook which ends without calling OnOK or OnCancel counts as Cancel.
        setResult(IDCANCEL);
        // A copy is run, so the hook may replace or remove itself through SetModalHook without
        // destroying the function being executed.
        ModalHook hook = Hook();
        hook(*this);
        return result();
    }
    return exec();
}

void CTextDlg::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    layout->addLayout(bar);

    m_pFontList = new CFontComboBox(this);
    m_pFontList->setEditable(false);
    m_pFontList->setMinimumWidth(180);
    RegisterControl(m_pFontList, IDC_FONT_LIST);
    bar->addWidget(m_pFontList, 1);

    m_pSize = new QComboBox(this);
    m_pSize->setEditable(true);
    m_pSize->setInsertPolicy(QComboBox::NoInsert);
    for (int size : kPointSizes)
        m_pSize->addItem(QString::number(size));
    // Up to three digits, and never a leading 0: only sizes above 0.
    m_pSize->lineEdit()->setMaxLength(kMaxSizeChars);
    m_pSize->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9][0-9]{0,2}")), m_pSize));
    m_pSize->setMinimumContentsLength(3);
    RegisterControl(m_pSize, IDC_POINT_SIZE);
    bar->addWidget(m_pSize);

    // The buttons are made in the order of the calls below, which is also their order in the bar.
    auto button = [this, bar](TUIFlatButton*& target, int id, const QIcon& icon, const char* tip, bool toggles) {
        target = new TUIFlatButton(this);
        target->SetImage(icon);
        target->setIconSize(QSize(16, 16));
        target->SetToolTipText(tip);
        target->setCheckable(toggles);
        RegisterControl(target, id);
        bar->addWidget(target);
    };
    button(m_pBold, IDC_BOLD, ButtonIcon(Picture::Bold), "Bold", true);
    button(m_pItalic, IDC_ITALIC, ButtonIcon(Picture::Italic), "Italic", true);
    button(m_pLeft, IDC_LEFT, ButtonIcon(Picture::Left), "Left", true);
    button(m_pCentre, IDC_CENTRE, ButtonIcon(Picture::Centre), "Centre", true);
    button(m_pRight, IDC_RIGHT, ButtonIcon(Picture::Right), "Right", true);
    button(m_pColour, IDC_COLOUR, ButtonIcon(Picture::Colour, m_crColour), "Colour", false);

    m_pEdit = new QPlainTextEdit(this);
    m_pEdit->setMinimumSize(360, 140);
    RegisterControl(m_pEdit, IDC_TEXT);
    layout->addWidget(m_pEdit, 1);

    auto* bottom = new QHBoxLayout;
    layout->addLayout(bottom);
    m_pAntiAlias = new QCheckBox(QStringLiteral("Anti-Aliased"), this);
    RegisterControl(m_pAntiAlias, IDC_ANTIALIAS);
    bottom->addWidget(m_pAntiAlias);
    bottom->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    RegisterControl(ok, IDOK);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    RegisterControl(cancel, IDCANCEL);
    auto* help = new QPushButton(QStringLiteral("&Help"), this);
    help->setAutoDefault(false);
    RegisterControl(help, IDC_HELP);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    bottom->addWidget(help);

    // Connected only after the sizes are added: an editable box takes its first item as its text,
    // and OnSizeTyped would store that 8 as the shared size.
    connect(m_pSize, &QComboBox::editTextChanged, this, [this](const QString& text) { OnSizeTyped(text); });
    connect(m_pSize, &QComboBox::activated, this, [this](int index) { OnSizeChosen(index); });
    // The activated signal comes only from the user's choice, so the setCurrentIndex calls in
    // OnInitDialog do not reach OnFaceChosen.
    connect(m_pFontList, &QComboBox::activated, this, [this](int index) { OnFaceChosen(index); });
    // The clicked signal is used because setChecked does not emit it; the handlers can set the
    // button state without calling themselves again.
    connect(m_pBold, &QToolButton::clicked, this, [this] { OnBold(); });
    connect(m_pItalic, &QToolButton::clicked, this, [this] { OnItalic(); });
    connect(m_pLeft, &QToolButton::clicked, this, [this] { SetAlignment(0); });
    connect(m_pCentre, &QToolButton::clicked, this, [this] { SetAlignment(1); });
    connect(m_pRight, &QToolButton::clicked, this, [this] { SetAlignment(2); });
    connect(m_pColour, &QToolButton::clicked, this, [this] { OnColour(); });
    connect(help, &QPushButton::clicked, this, [] { TUIHelp::ShowContext(kHelpContext); });
}

TUIFlatButton* CTextDlg::GetButton(int id) const
{
    // Null when the id belongs to another kind of control, such as IDC_TEXT.
    return dynamic_cast<TUIFlatButton*>(GetDlgItem(id));
}

BOOL CTextDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CTextDialogSettings& settings = Settings();
    m_pColour->setEnabled(m_bColourButtonEnabled);
    m_pColour->SetImage(ButtonIcon(Picture::Colour, m_crColour));
    m_pBold->setChecked(settings.bold);
    m_pItalic->setChecked(settings.italic);
    // Taken again here, so the font follows the screen as it is when the dialog starts.
    m_nScreenResolution = GetScreenDpi().cy;

    // Items are compared by their cut family name, ignoring case, and the first match wins.
    int face = -1;
    for (int i = 0; i < m_pFontList->count() && !settings.faceName.IsEmpty() && face < 0; ++i)
        if (FaceOfItem(m_pFontList->itemText(i)).CompareNoCase(settings.faceName.GetString()) == 0)
            face = i;
    // A stored face that the list lacks stays in the settings, so editing a text does not change
    // its font unasked.
    if (face >= 0) {
        m_pFontList->setCurrentIndex(face);
    } else if (settings.faceName.IsEmpty() && m_pFontList->count() > 0) {
        // The text uses the face the list shows, not a hidden default.
        m_pFontList->setCurrentIndex(0);
        settings.faceName = FaceOfItem(m_pFontList->itemText(0));
    }
    {
        // Blocked because setEditText would otherwise run OnSizeTyped, which stores the size and
        // refreshes the preview.
        const QSignalBlocker block(m_pSize);
        m_pSize->setEditText(QString::number(settings.lastPointSize));
    }
    SetAlignment(settings.lastAlignment);
    m_pEdit->setPlainText(ToEditText(m_strText));
    RefreshPreview();
    // With the old text selected, typing replaces it.
    m_pEdit->selectAll();
    m_pEdit->setFocus();
    return FALSE;
}

void CTextDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    CTextDialogSettings& settings = Settings();
    // The size string is only filled on the way to the controls. On the way back it is not stored,
    // because OnSizeTyped and OnSizeChosen have already done so; anti-aliasing, which has no
    // handler, is stored here.
    if (!pDX->m_bSaveAndValidate)
        m_strSizeText.Format("%d", settings.lastPointSize);
    DDX_Text(pDX, IDC_POINT_SIZE, m_strSizeText);
    int antiAlias = settings.lastAntiAlias ? 1 : 0;
    DDX_Check(pDX, IDC_ANTIALIAS, antiAlias);
    if (pDX->m_bSaveAndValidate)
        settings.lastAntiAlias = antiAlias != 0;
}

std::unique_ptr<CFont> CTextDlg::CreateTextFont() const
{
    const CTextDialogSettings& settings = Settings();
    LOGFONT lf{};
    // A negative LOGFONT height means character height rather than cell height. 12 points at 96
    // dots per inch give -16.
    lf.lfHeight = -MulDiv(settings.lastPointSize, m_nScreenResolution, 72);
    lf.lfWeight = settings.bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = settings.italic ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = ANTIALIASED_QUALITY;
    const CString face = CutFaceName(settings.faceName);
    // The cut name has at most kMaxFaceBytes bytes and lf starts zeroed, so the terminator is
    // already in place.
    std::memcpy(lf.lfFaceName, face.GetString(), size_t(face.GetLength()));
    auto font = std::make_unique<CFont>();
    font->CreateFontIndirect(&lf);
    return font;
}

void CTextDlg::SetAlignment(int alignment)
{
    // Values out of range are pulled to the nearest end, 7 to 2 and -1 to 0, so what is stored
    // below stays valid.
    alignment = std::clamp(alignment, 0, 2);
    if (m_pEdit) {
        // The edit takes the alignment as it stands: text, selection and
        // scroll position stay.
        const QTextCursor cursor = m_pEdit->textCursor();
        QTextOption option = m_pEdit->document()->defaultTextOption();
        option.setAlignment(alignment == 1 ? Qt::AlignHCenter : alignment == 2 ? Qt::AlignRight : Qt::AlignLeft);
        m_pEdit->document()->setDefaultTextOption(option);
        m_pEdit->setTextCursor(cursor);
        m_pEdit->ensureCursorVisible();
        ShowAlignment(alignment);
    }
    Settings().lastAlignment = alignment;
}

// Makes the three buttons act as one choice. A click on the checked button has just unchecked it,
// and this checks it again.
void CTextDlg::ShowAlignment(int alignment)
{
    m_pLeft->setChecked(alignment == 0);
    m_pCentre->setChecked(alignment == 1);
    m_pRight->setChecked(alignment == 2);
}

void CTextDlg::SetLogFont(const LOGFONT* pLogFont)
{
    if (!pLogFont)
        return;
    // The whole LOGFONT is kept for GetStoredLogFont; the settings take only three things from it,
    // and the point size is not among them.
    if (!m_pLogFont)
        m_pLogFont = std::make_unique<LOGFONT>();
    *m_pLogFont = *pLogFont;
    CTextDialogSettings& settings = Settings();
    settings.faceName = CutFaceName(CString(std::string(pLogFont->lfFaceName, strnlen(pLogFont->lfFaceName, LF_FACESIZE)).c_str()));
    // Any weight above normal counts as bold: 500 sets the flag, and CreateTextFont then builds
    // the font with FW_BOLD.
    settings.bold = pLogFont->lfWeight > FW_NORMAL;
    settings.italic = pLogFont->lfItalic != 0;
}

void CTextDlg::EnableColourButton(bool enable)
{
    // Remembered as well as applied, because OnInitDialog sets the button from this flag.
    m_bColourButtonEnabled = enable;
    if (m_pColour)
        m_pColour->setEnabled(enable);
}

// Reads the shared settings, so a caller must change them first. The edit shows the text at the
// pixel height of the font the caller will get.
void CTextDlg::RefreshPreview()
{
    m_pPreviewFont = CreateTextFont();
    LOGFONT lf{};
    if (m_pPreviewFont->GetLogFont(&lf))
        m_pEdit->setFont(PreviewQFont(lf));
}

void CTextDlg::OnSizeTyped(const QString& text)
{
    // Anything but a positive number keeps the size chosen before.
    if (const int size = PositiveNumber(text)) {
        // Runs on each change of the text, so typing 24 passes through size 2; emptying the box
        // leaves the last size in force.
        Settings().lastPointSize = size;
        RefreshPreview();
    }
}

void CTextDlg::OnSizeChosen(int index)
{
    if (const int size = PositiveNumber(m_pSize->itemText(index))) {
        Settings().lastPointSize = size;
        RefreshPreview();
    }
}

void CTextDlg::OnFaceChosen(int index)
{
    // Qt uses a negative index for no item.
    if (index < 0)
        return;
    Settings().faceName = FaceOfItem(m_pFontList->itemText(index));
    RefreshPreview();
}

void CTextDlg::OnBold()
{
    CTextDialogSettings& settings = Settings();
    settings.bold = !settings.bold;
    // The click has already toggled the button. Setting it from the settings keeps the two in step
    // even if they differed before.
    m_pBold->setChecked(settings.bold);
    RefreshPreview();
}

void CTextDlg::OnItalic()
{
    CTextDialogSettings& settings = Settings();
    settings.italic = !settings.italic;
    m_pItalic->setChecked(settings.italic);
    RefreshPreview();
}

void CTextDlg::OnColour()
{
    TUIColourDialog dialog(m_crColour, this);
    GetRegColourTable()->FillColourDialog(dialog);
    if (dialog.DoModal() != IDOK)
        return;
    // Reached only after OK, so Cancel leaves the colour table and the text colour as they were.
    GetRegColourTable()->ReadColourDialog(dialog);
    m_crColour = dialog.GetColor();
    m_pColour->SetImage(ButtonIcon(Picture::Colour, m_crColour));
    m_pEdit->viewport()->update();
}

void CTextDlg::TakeText()
{
    // Converts back to "\r\n", the form SetText expects, so text can go round unchanged in its
    // line breaks.
    m_strText = FromEditText(m_pEdit->toPlainText());
}

void CTextDlg::OnOK()
{
    TakeText();
    CDialog::OnOK();
}

void CTextDlg::OnCancel()
{
    // The typed text is kept on Cancel too, so GetText returns it although DoModal does not report
    // IDOK.
    TakeText();
    CDialog::OnCancel();
}
