/*
 * Mixes a foreground and a background colour in one of four colour models, with sliders, number
 * boxes and a spectrum to pick from. The two colours are held as RGB; the mode decides how they
 * are split into channels. Data flows two ways: RefreshSliders goes from the edited colour to the
 * controls, while ApplySliders goes from the slider positions to the edited colour. Both announce
 * the change as a command. Signal blockers keep a value written by the code from coming back as an
 * edit. A mode change must set the slider ranges before it loads positions.
 */
#include "shell/ColourPropertiesDlg.h"

#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

#include "Libraries/General/ColourConvert.h"
#include "controls/RegColourTable.h"
#include "document/Preferences.h"
#include "platform/framework/MessageBox.h"
#include "platform/gdi/DC.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIColourDialog.h"
#include "platform/ui/TUIFlatButton.h"
#include "shell/ColourSwatchWnd.h"
#include "shell/ShellFactories.h"
#include "controls/SliderCtrlEx.h"

namespace {

const DialogRegistration kRegistration(CColourPropertiesDlg::IDD, [] { return new CColourPropertiesDlg(); });

const int kSliderIds[4] = {CColourPropertiesDlg::IDC_SLIDER_1, CColourPropertiesDlg::IDC_SLIDER_2,
                           CColourPropertiesDlg::IDC_SLIDER_3, CColourPropertiesDlg::IDC_SLIDER_4};
const int kBoxIds[4] = {CColourPropertiesDlg::IDC_BOX_1, CColourPropertiesDlg::IDC_BOX_2,
                        CColourPropertiesDlg::IDC_BOX_3, CColourPropertiesDlg::IDC_BOX_4};

struct ModeInfo {
    int sliders;          // how many are shown
    int max[4];           // ranges 0..max
    const char* labels[4];
    const char* names[4];  // channel names of the status hints
    const char* caption;
};
// Indexed by m_nMode, so the row order must match the MODE_ values. Those values also serve as the
// offset from ID_COLOUR_RGB and as the model number passed to ColourValue. The entries for hidden
// channels still matter: their max is set as a slider range.
const ModeInfo kModes[4] = {
    {3, {255, 255, 255, 255}, {"R", "G", "B", ""}, {"Red", "Green", "Blue", ""}, "Color Mode - RGB"},
    {4, {100, 100, 100, 100}, {"C", "M", "Y", "K"}, {"Cyan", "Magenta", "Yellow", "Black"}, "Color Mode - CMYK"},
    {3, {360, 100, 100, 255}, {"H", "S", "L", ""}, {"Hue", "Saturation", "Luminance", ""}, "Color Mode - HSL"},
    {1, {255, 255, 255, 255}, {"K", "", "", ""}, {"Gray", "", "", ""}, "Color Mode - Grayscale"},
};

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

CString FormatInt(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%i", value);
    return CString(text);
}

// The mode button's small down arrow and the swap button's two arrows.
QIcon ModeArrowIcon()
{
    QPixmap pixmap(9, 6);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygon({QPoint(0, 1), QPoint(9, 1), QPoint(4, 6)}));
    return QIcon(pixmap);
}

QIcon SwapIcon()
{
    QPixmap pixmap(11, 11);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.drawLine(2, 1, 8, 1);
    p.drawLine(9, 1, 9, 8);
    p.drawLine(0, 1, 3, 0);
    p.drawLine(0, 1, 3, 3);
    p.drawLine(9, 10, 7, 7);
    p.drawLine(9, 10, 11, 7);
    return QIcon(pixmap);
}

DWORD Pack(int mode, const int v[4])
{
    switch (mode) {
    case CColourPropertiesDlg::MODE_RGB: return RGB(v[0], v[1], v[2]);
    case CColourPropertiesDlg::MODE_CMYK: return ColourValue::PackCMYK(v[0], v[1], v[2], v[3]);
    case CColourPropertiesDlg::MODE_HSL: return ColourValue::PackHSL(v[0], v[1], v[2]);
    default: return DWORD(v[0] & 0xFF);
    }
}

}  // namespace

// Creates the channel controls and the caption before InitDialog, because OnInitDialog and the
// methods it calls use them without a null check. The saved set starts with the colours from the
// preferences, so it holds usable colours before anything else is saved.
CColourPropertiesDlg::CColourPropertiesDlg(QWidget* pParent) : TUIDialog(IDD, 32, pParent, 0, TRUE)
{
    SetEmbedded(true);
    setMinimumSize(150, 138);
    resize(210, 138);
    CPreferences* prefs = GetPreferences();
    m_crFore = prefs->GetForeColour();
    m_crBack = prefs->GetBackColour();
    m_saved = {m_nMode, m_crFore, m_crBack};
    for (int i = 0; i < 4; ++i) {
        m_pLabels[i] = new QLabel(this);
        TUISetDlgCtrlID(m_pLabels[i], IDC_LABEL_1 + i);
        m_pSliders[i] = new CSliderCtrlEx(this);
        m_pSliders[i]->setOrientation(Qt::Horizontal);
        RegisterControl(m_pSliders[i], kSliderIds[i]);
        m_pBoxes[i] = new QLineEdit(this);
        m_pBoxes[i]->setMaxLength(12);
        RegisterControl(m_pBoxes[i], kBoxIds[i]);
        MapSliderPos(UINT(kSliderIds[i]), [this](UINT, int) { OnSliderScroll(); });
        MapControlNotify(UINT(kBoxIds[i]), EN_CHANGE, [this] { OnBoxChanged(); });
        QObject::connect(m_pBoxes[i], &QLineEdit::editingFinished, this, [this, i] { OnBoxFinished(i); });
    }
    m_pCaption = new QLabel(this);
    TUISetDlgCtrlID(m_pCaption, IDC_CAPTION);
    m_pHoverTimer = new QTimer(this);
    m_pHoverTimer->setInterval(100);
    // Polls every 100 ms whether the cursor is still over the spectrum. Once it has left, the
    // timer stops and -1 marks the preview as absent; 0 could not serve, since it is black.
    QObject::connect(m_pHoverTimer, &QTimer::timeout, this, [this] {
        if (m_pSpectrum && m_pSpectrum->rect().contains(m_pSpectrum->mapFromGlobal(QCursor::pos())))
            return;
        m_pHoverTimer->stop();
        m_nPreview = -1;
        update(m_rcPreview);
    });

    MapCommandRange(ID_COLOUR_RGB, ID_COLOUR_GRAYSCALE, [this](UINT nID) { OnColourMode(nID); });
    MapUpdateCommandUIRange(ID_COLOUR_RGB, ID_COLOUR_GRAYSCALE,
                            [this](CCmdUI* ui) { ui->SetCheck(int(ui->m_nID - ID_COLOUR_RGB) == m_nMode); });
    MapCommand(ID_SWITCH_COLOURS, [this] { SwapColours(); });
    GetMessageMap().MapMessage(WM_COLOUR_TAB_UPDATE, [this](WPARAM w, LPARAM l) {
        SetColour(COLORREF(w), l ? 1 : 0);
        return LRESULT(0);
    });
    GetMessageMap().MapMessage(WM_SLIDER_PAINTCHANNEL, [this](WPARAM w, LPARAM l) {
        PaintChannel(int(w), reinterpret_cast<CDC*>(l));
        return LRESULT(1);
    });
    InitDialog();
}

CColourPropertiesDlg::~CColourPropertiesDlg() = default;

BOOL CColourPropertiesDlg::OnInitDialog()
{
    for (CSliderCtrlEx* slider : m_pSliders) {
        const QSignalBlocker quiet(slider);
        slider->SetRange(0, 255);
        slider->SetPaintedChannel(true);
    }
    m_pModeButton = new TUIFlatButton(this);
    m_pModeButton->Create("", 0, QRect(), this, ID_SET_COLOUR_MODE);
    m_pModeButton->SetImage(ModeArrowIcon());
    m_pModeButton->SetToolTipText("Set Color Mode");
    m_pModeButton->setAccessibleName(QStringLiteral("Set Color Mode"));
    m_pSwitchButton = new TUIFlatButton(this);
    m_pSwitchButton->Create("", 0, QRect(), this, ID_SWITCH_COLOURS);
    m_pSwitchButton->SetImage(SwapIcon());
    m_pSwitchButton->SetToolTipText("Switch Colors");
    m_pSwitchButton->setAccessibleName(QStringLiteral("Switch Colors"));
    m_pSpectrum = new CColourSwatchWnd(this);
    TUISetDlgCtrlID(m_pSpectrum, IDC_SPECTRUM);
    m_pSpectrum->SetPickHandler([this](COLORREF c, int button) { OnSpectrumPick(c, button); });
    m_pSpectrum->SetHoverHandler([this](COLORREF c) { OnSpectrumHover(c); });
    Layout();
    // Has to come before RefreshSliders: it sets each range for the current mode, and only then do
    // the positions have a range to fit. A hue of 300 would not fit the 0 to 255 set above.
    ShowModeControls();
    RefreshSliders();
    return TUIDialog::OnInitDialog();
}

void CColourPropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
    TUIDialog::DoDataExchange(pDX);
    for (int i = 0; i < 4; ++i) {
        // Loading the controls is not an edit of them.
        const QSignalBlocker quietBox(m_pBoxes[i]);
        const QSignalBlocker quietSlider(m_pSliders[i]);
        DDX_Text(pDX, kBoxIds[i], m_strBox[i]);
        DDX_SliderEx(pDX, kSliderIds[i], m_nPos[i]);
    }
}

CSliderCtrlEx* CColourPropertiesDlg::GetSlider(int index) const
{
    return index >= 0 && index < 4 ? m_pSliders[index] : nullptr;
}
QLineEdit* CColourPropertiesDlg::GetBox(int index) const { return index >= 0 && index < 4 ? m_pBoxes[index] : nullptr; }
QLabel* CColourPropertiesDlg::GetLabel(int index) const { return index >= 0 && index < 4 ? m_pLabels[index] : nullptr; }

// Reads leading blanks, one optional sign and the digits up to the first other character: "12x"
// gives 12, and text without digits gives 0.
int CColourPropertiesDlg::ParseSaturating(const char* text)
{
    if (!text)
        return 0;
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    long long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        value = value * 10 + (*text - '0');
        // Capping inside the loop keeps value * 10 from overflowing however long the text is. The
        // cap is one above INT_MAX so that a negative number can reach INT_MIN: "-99999999999"
        // stops at 2147483648 and ends as -2147483648, while the same digits without the sign are
        // clamped to 2147483647.
        if (value > 1LL + INT_MAX)
            value = 1LL + INT_MAX;
    }
    if (negative)
        value = -value;
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// ---- layout and painting

void CColourPropertiesDlg::Layout()
{
    // Sized for the tab's height of 82 dialog units.
    const int w = width();
    m_rcFore = QRect(4, 4, 24, 18);
    m_rcBack = QRect(16, 22, 24, 18);
    m_rcPreview = QRect(4, 44, 36, 6);
    m_rcSpectrum = QRect(46, 4, std::max(0, w - 50), 46);
    if (m_pSwitchButton)
        m_pSwitchButton->setGeometry(29, 4, 14, 14);
    if (m_pSpectrum)
        m_pSpectrum->setGeometry(m_rcSpectrum);
    if (m_pModeButton)
        m_pModeButton->setGeometry(4, 53, 16, 14);
    m_pCaption->setGeometry(22, 53, std::max(0, w - 26), 14);
    // Rows are 17 pixels apart; the fourth runs from 121 to 137 and just fits the minimum height
    // of 138.
    for (int i = 0; i < 4; ++i) {
        const int y = 70 + i * 17;
        m_pLabels[i]->setGeometry(4, y, 12, 16);
        m_pSliders[i]->setGeometry(16, y, std::max(0, w - 60), 16);
        m_pBoxes[i]->setGeometry(std::max(0, w - 42), y, 38, 16);
    }
}

void CColourPropertiesDlg::resizeEvent(QResizeEvent* event)
{
    TUIDialog::resizeEvent(event);
    Layout();
}

void CColourPropertiesDlg::paintEvent(QPaintEvent* event)
{
    TUIDialog::paintEvent(event);
    QPainter p(this);
    const QColor light = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    auto sunken = [&](const QRect& r) {
        p.setPen(shadow);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(light);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    };
    auto swatch = [&](const QRect& r, COLORREF c, bool edited) {
        p.fillRect(r.adjusted(1, 1, -1, -1), ToQColor(c));
        if (edited) {
            p.setPen(Qt::white);
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(0, 0, -1, -1));
        } else {
            sunken(r);
        }
    };
    // The edited swatch is drawn last, over the other.
    if (m_bEditingFore) {
        swatch(m_rcBack, m_crBack, false);
        swatch(m_rcFore, m_crFore, true);
    } else {
        swatch(m_rcFore, m_crFore, false);
        swatch(m_rcBack, m_crBack, true);
    }
    if (m_nPreview >= 0) {
        COLORREF c = COLORREF(m_nPreview);
        if (m_nMode == MODE_GREY)
            c = QuantiseColour(c);
        p.fillRect(m_rcPreview.adjusted(1, 1, -1, -1), ToQColor(c));
        sunken(m_rcPreview);
    }
}

// Fills the slider's channel with one-pixel columns, each in the colour that belongs to that
// position while the other channels keep m_nPos, apart from the fixed values used for HSL. m_nPos
// must therefore be current before a slider repaints. An unknown ID or a null DC paints nothing.
void CColourPropertiesDlg::PaintChannel(int nSliderID, CDC* pDC)
{
    int index = -1;
    for (int i = 0; i < 4; ++i)
        if (kSliderIds[i] == nSliderID)
            index = i;
    if (index < 0 || !pDC)
        return;
    const QRect interior = m_pSliders[index]->GetChannelInterior();
    const int n = interior.width();
    if (n <= 0 || interior.height() <= 0)
        return;
    const ModeInfo& info = kModes[m_nMode];
    int v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = int(m_nPos[i]);
    for (int col = 0; col < n; ++col) {
        int c[4] = {v[0], v[1], v[2], v[3]};
        // Column 50 of 100 in an RGB slider gives 50 / 100 * 255 = 127. The last column, 99, gives
        // 252, so the maximum itself is not painted.
        const int value = int(double(col) / n * info.max[index]);
        c[index] = value;
        COLORREF colour;
        if (m_nMode == MODE_HSL) {
            // Hue at full saturation and middle lightness; saturation at
            // middle lightness.
            if (index == 0)
                c[1] = 100, c[2] = 50;
            else if (index == 1)
                c[2] = 50;
            colour = ColourValue(Pack(MODE_HSL, c), ColourValue::modelHSL).ToRGB();
        } else if (m_nMode == MODE_GREY) {
            colour = RGB(value, value, value);
        } else {
            colour = ColourValue(Pack(m_nMode, c), m_nMode).ToRGB();
        }
        pDC->FillSolidRect(interior.left() + col, interior.top(), 1, interior.height(), colour);
    }
}

// ---- colour state

void CColourPropertiesDlg::Announce(UINT nID) { ReflectOnCmdMsg(nID, CN_COMMAND, nullptr, nullptr); }

// Takes the colour through the current model's whole-number steps and back to RGB, so the result
// is a colour the sliders can show. In RGB mode it only loses its top byte.
COLORREF CColourPropertiesDlg::QuantiseColour(COLORREF colour) const
{
    const ColourValue rgb(colour & 0xFFFFFF, ColourValue::modelRGB);
    switch (m_nMode) {
    case MODE_CMYK: return ColourValue(rgb.ToCMYK(), ColourValue::modelCMYK).ToRGB();
    case MODE_HSL: return ColourValue(rgb.ToHSL(), ColourValue::modelHSL).ToRGB();
    case MODE_GREY: return ColourValue(rgb.ToGrey() & 0xFF, ColourValue::modelGrey).ToRGB();
    default: return colour & 0xFFFFFF;
    }
}

// Edited() is taken by reference, so outside RGB mode the edited colour itself is replaced by its
// value in the current model. Loading the sliders can thus change the colour slightly, and the
// swatch then agrees with the positions shown. Unused channels are set to 0.
void CColourPropertiesDlg::RefreshSliders()
{
    COLORREF& colour = Edited();
    const ColourValue rgb(colour & 0xFFFFFF, ColourValue::modelRGB);
    int v[4] = {0, 0, 0, 0};
    switch (m_nMode) {
    case MODE_RGB:
        v[0] = GetRValue(colour), v[1] = GetGValue(colour), v[2] = GetBValue(colour);
        break;
    case MODE_CMYK: {
        const DWORD cmyk = rgb.ToCMYK();
        v[0] = int(cmyk >> 24 & 0xFF), v[1] = int(cmyk >> 16 & 0xFF), v[2] = int(cmyk >> 8 & 0xFF),
        v[3] = int(cmyk & 0xFF);
        colour = ColourValue(cmyk, ColourValue::modelCMYK).ToRGB();
        break;
    }
    case MODE_HSL: {
        const DWORD hsl = rgb.ToHSL();
        // Hue runs to 360 and needs more than a byte: 0x012C6432 splits into hue 300, saturation
        // 100 and lightness 50.
        v[0] = int(hsl >> 16 & 0xFFFF), v[1] = int(hsl >> 8 & 0xFF), v[2] = int(hsl & 0xFF);
        colour = ColourValue(hsl, ColourValue::modelHSL).ToRGB();
        break;
    }
    default: {
        const int grey = int(rgb.ToGrey() & 0xFF);
        v[0] = grey;
        colour = ColourValue(DWORD(grey), ColourValue::modelGrey).ToRGB();
        break;
    }
    }
    for (int i = 0; i < 4; ++i) {
        m_nPos[i] = UINT(v[i]);
        m_strBox[i] = FormatInt(v[i]);
    }
    ShowPositions();
    update();
    Announce(ID_COLOUR_CHANGED);
}

// Copies m_nPos and m_strBox to the controls with signals blocked; otherwise loading the first
// channel could run OnSliderScroll or OnBoxChanged, which read all four while the rest still hold
// old values.
void CColourPropertiesDlg::ShowPositions()
{
    for (int i = 0; i < 4; ++i) {
        const QSignalBlocker quietSlider(m_pSliders[i]);
        const QSignalBlocker quietBox(m_pBoxes[i]);
        m_pSliders[i]->SetPosAndRedraw(int(m_nPos[i]));
        const QString text = QString::fromUtf8(m_strBox[i].GetString());
        // setText moves the cursor to the end and drops the undo history, so a box whose text
        // already matches is left alone.
        if (m_pBoxes[i]->text() != text)
            m_pBoxes[i]->setText(text);
        // A channel's painted colours can depend on the other channels, so a slider that has not
        // moved needs repainting too.
        m_pSliders[i]->update();
    }
}

// Takes all four positions as they stand and computes the edited colour from them. It does not
// derive the positions back from the colour: in HSL a saturation of 0 makes every hue the same
// grey, and the way back would lose the hue the user set. The boxes are left to the callers.
void CColourPropertiesDlg::ApplySliders()
{
    int v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = m_pSliders[i]->GetPos();
    for (int i = 0; i < 4; ++i)
        m_nPos[i] = UINT(v[i]);
    Edited() = ColourValue(Pack(m_nMode, v), m_nMode).ToRGB();
    update();
    for (CSliderCtrlEx* slider : m_pSliders)
        slider->update();
    Announce(ID_COLOUR_CHANGED);
}

void CColourPropertiesDlg::OnSliderScroll()
{
    for (int i = 0; i < 4; ++i) {
        m_strBox[i] = FormatInt(m_pSliders[i]->GetPos());
        const QSignalBlocker quiet(m_pBoxes[i]);
        m_pBoxes[i]->setText(QString::fromUtf8(m_strBox[i].GetString()));
    }
    ApplySliders();
}

// Handles an edit of any box by reading all four. Typing 300 for red moves the slider to 255 and
// stores "255" in m_strBox while the box still shows 300. Text without digits, such as "x", counts
// as 0.
void CColourPropertiesDlg::OnBoxChanged()
{
    for (int i = 0; i < 4; ++i) {
        const QByteArray text = m_pBoxes[i]->text().trimmed().toUtf8();
        // Not a number yet: the channel keeps its value.
        if (text.isEmpty() || text == "-" || text == "+")
            continue;
        CSliderCtrlEx* slider = m_pSliders[i];
        const int value = std::clamp(ParseSaturating(text.constData()), slider->minimum(), slider->maximum());
        // The box keeps what is typed until it loses focus ("300" on its
        // way to "30" is not cut to "255").
        m_strBox[i] = FormatInt(value);
        const QSignalBlocker quiet(slider);
        slider->SetPosAndRedraw(value);
    }
    ApplySliders();
}

// Replaces what was typed with the value in use: 300 for red becomes 255, and an emptied box gets
// its last value back.
void CColourPropertiesDlg::OnBoxFinished(int index)
{
    const QString shown = QString::fromUtf8(m_strBox[index].GetString());
    if (m_pBoxes[index]->text() != shown) {
        const QSignalBlocker quiet(m_pBoxes[index]);
        m_pBoxes[index]->setText(shown);
    }
}

void CColourPropertiesDlg::OnColourMode(UINT nID)
{
    const int mode = int(nID) - ID_COLOUR_RGB;
    if (mode < MODE_RGB || mode > MODE_GREY)
        return;
    // Must run before m_nMode changes, because it reads the slider positions in the old model. It
    // announces the colour once, and RefreshSliders below announces it again.
    ApplySliders();
    m_nMode = mode;
    ShowModeControls();
    // Both colours take the new model's precision: switching to greyscale
    // turns both grey.
    COLORREF& other = m_bEditingFore ? m_crBack : m_crFore;
    other = QuantiseColour(other);
    RefreshSliders();
}

void CColourPropertiesDlg::ShowModeControls()
{
    const ModeInfo& info = kModes[m_nMode];
    for (int i = 0; i < 4; ++i) {
        const bool shown = i < info.sliders;
        {
            // A narrower range can move the slider, as when 255 in RGB meets CMYK's limit of 100.
            // Unblocked, that would run OnSliderScroll and mix a colour from half-converted
            // channels.
            const QSignalBlocker quiet(m_pSliders[i]);
            m_pSliders[i]->SetRange(0, info.max[i]);
        }
        m_pSliders[i]->setVisible(shown);
        m_pBoxes[i]->setVisible(shown);
        m_pLabels[i]->setVisible(shown);
        m_pLabels[i]->setText(QString::fromUtf8(info.labels[i]));
        // Each model names its channels: the slider and the box are read
        // by the channel's name.
        if (shown) {
            m_pSliders[i]->setAccessibleName(QString::fromUtf8(info.names[i]));
            m_pBoxes[i]->setAccessibleName(QString::fromUtf8(info.names[i]));
        }
        m_pSliders[i]->setToolTip(QString());
        m_pBoxes[i]->setToolTip(QString());
        m_pSliders[i]->setStatusTip(shown ? QStringLiteral("Drag to set %1 value").arg(QString::fromUtf8(info.names[i]))
                                          : QString());
    }
    m_pCaption->setText(QString::fromUtf8(info.caption));
}

// A zero "which" sets the foreground, anything else the background. The sliders follow the edited
// swatch, so setting the other colour leaves them on the edited one.
void CColourPropertiesDlg::SetColour(COLORREF colour, int which)
{
    (which ? m_crBack : m_crFore) = colour & 0xFFFFFF;
    // Both shown in the current model; the edited one through the sliders.
    COLORREF& other = m_bEditingFore ? m_crBack : m_crFore;
    other = QuantiseColour(other);
    RefreshSliders();
}

// Button 1 sets the background; any other button sets the edited colour, so while the background
// is edited every pick goes there. ID_SPECTRUM_PICKED follows the ID_COLOUR_CHANGED that SetColour
// sends, when the new colour is already stored.
void CColourPropertiesDlg::OnSpectrumPick(COLORREF colour, int button)
{
    OnSpectrumHover(colour);
    SetColour(colour, button == 1 || !m_bEditingFore ? 1 : 0);
    Announce(ID_SPECTRUM_PICKED);
    update();
}

void CColourPropertiesDlg::OnSpectrumHover(COLORREF colour)
{
    m_nPreview = colour & 0xFFFFFF;
    update(m_rcPreview);
    // start() restarts a running timer, so the check waits until 100 ms have passed without a
    // hover.
    m_pHoverTimer->start();
}

void CColourPropertiesDlg::SelectSwatch(int which)
{
    m_bEditingFore = which == 0;
    RefreshSliders();
}

// The edited swatch stays the same one, so the sliders load the colour that just moved into it.
void CColourPropertiesDlg::SwapColours()
{
    std::swap(m_crFore, m_crBack);
    update();
    RefreshSliders();
}

// Nothing is stored unless the dialog ends with IDOK; a cancel also skips reading the colour table
// back. After a double click the swatch is already selected, because Qt delivers a press first.
void CColourPropertiesDlg::EditSwatchColour(int which)
{
    TUIColourDialog dialog(which ? m_crBack : m_crFore, this);
    CRegColourTable* table = GetRegColourTable();
    table->FillColourDialog(dialog);
    if (dialog.DoModal() != IDOK)
        return;
    (which ? m_crBack : m_crFore) = dialog.GetColor() & 0xFFFFFF;
    m_bEditingFore = which == 0;
    table->ReadColourDialog(dialog);
    RefreshSliders();
}

// Returns 0 for the foreground, 1 for the background and -1 for neither. The order of the tests
// mirrors paintEvent, which draws the edited swatch last.
int CColourPropertiesDlg::SwatchAt(const QPoint& point) const
{
    // The edited swatch lies on top.
    const QRect first = m_bEditingFore ? m_rcFore : m_rcBack;
    if (first.contains(point))
        return m_bEditingFore ? 0 : 1;
    const QRect second = m_bEditingFore ? m_rcBack : m_rcFore;
    if (second.contains(point))
        return m_bEditingFore ? 1 : 0;
    return -1;
}

void CColourPropertiesDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        if (const int which = SwatchAt(event->position().toPoint()); which >= 0) {
            SelectSwatch(which);
            return;
        }
    TUIDialog::mousePressEvent(event);
}

void CColourPropertiesDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        if (const int which = SwatchAt(event->position().toPoint()); which >= 0) {
            EditSwatchColour(which);
            return;
        }
    TUIDialog::mouseDoubleClickEvent(event);
}
