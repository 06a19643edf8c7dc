/*
 * Edits the scale, fit, tile and overlap settings of a print job and draws a small sketch of the
 * result. Each change of a control goes through OnChange into the shared settings, and the pane
 * then lays out a copy of them for the printer and paints it. ComputeLayoutSketch is the pure
 * geometry between the two, from laid out sizes to pixel rectangles. The strict check of the
 * values comes later, in DoDataExchange when it saves; until then entries are only clamped.
 */
#include "interchange/ui/PrintLayoutPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "Libraries/General/Units.h"
#include "platform/framework/MessageBox.h"
#include "controls/EditUnit.h"
#include "controls/KSpinButton.h"

namespace {
// Pixels kept free on each side of the sketch, which leaves room for the picture's shadow.
constexpr int kMargin = 10;
constexpr QRgb kGridGrey = 0xFFC0C0C0;
}  // namespace

// Scales sheet and picture by one common factor so that their proportions stay true. For a 220 x
// 220 pane at the origin, paper of 2000 x 3000 and a picture of 1000 x 1000, the area is 200 x 200
// and k is 15; the sheet becomes 133 x 200 at (43, 10) and the picture 66 x 66 at (76, 77).
LayoutSketch ComputeLayoutSketch(const CKPrintInfo& s, const QRect& pane)
{
    LayoutSketch sketch;
    const QRect area = pane.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const int pw = s.m_sizePaper.cx, ph = s.m_sizePaper.cy;
    const int iw = s.m_sizeImage.cx, ih = s.m_sizeImage.cy;
    // A pane under 20 pixels, or nothing laid out, shows white only.
    if (area.width() <= 0 || area.height() <= 0 || pw <= 0 || ph <= 0 || iw < 0 || ih < 0)
        return sketch;
    sketch.blank = false;
    const int aw = area.width(), ah = area.height();

    // Reduce to fit wins over tiling: with both set, a single sheet is drawn.
    if (!s.m_bTile || s.m_bReduceToFit) {
        // k in floating point: a picture smaller than the pane would make
        // a whole-number k 0.
        const double k = std::max(double(std::max(pw, iw)) / aw, double(std::max(ph, ih)) / ah);
        const int sw = int(pw / k), sh = int(ph / k);
        const int imw = int(iw / k), imh = int(ih / k);
        int sx, ix, sy, iy;
        if (imw < sw) {
            sx = area.left() + (aw - sw) / 2;
            ix = sx + (sw - imw) / 2;
        } else {
            // A picture at least as wide as the sheet is centred itself and the sheet shares its
            // left edge, so the excess shows on the right. The height works the same way, with the
            // excess at the bottom.
            ix = area.left() + (aw - imw) / 2;
            sx = ix;
        }
        if (imh < sh) {
            sy = area.top() + (ah - sh) / 2;
            iy = sy + (sh - imh) / 2;
        } else {
            iy = area.top() + (ah - imh) / 2;
            sy = iy;
        }
        sketch.grid = QRect(sx, sy, sw, sh);
        sketch.image = QRect(ix, iy, imw, imh);
        return sketch;
    }

    const int c = std::max(1, s.m_nTilesAcross), d = std::max(1, s.m_nTilesDown);
    int tw, th, gx, gy;
    // Whichever direction is tighter sets the tile size, and the other follows from the paper's
    // proportions. With 3 x 2 tiles of 200 x 300 paper in a 200 x 200 area both ratios are 3, so
    // the height decides: th is 100, tw is 66, and the 198 pixel grid is centred across.
    if (double(c) * pw / aw > double(d) * ph / ah) {
        tw = aw / c;
        th = int(int64_t(tw) * ph / pw);
        gx = area.left();
        gy = area.top() + (ah - th * d) / 2;
    } else {
        th = ah / d;
        tw = int(int64_t(th) * pw / ph);
        gy = area.top();
        gx = area.left() + (aw - tw * c) / 2;
    }
    // At least 1, because the overlap is divided by it below.
    const int scale = std::max(1, s.m_nScale);
    // Every seam between tiles adds one overlap, divided by the scale percentage. An overlap of 10
    // at scale 50 counts 20 a seam, so 40 for three columns; with a picture width of 500 that
    // gives 540 * 66 / 200 = 178 pixels.
    const int64_t w = (int64_t(s.m_sizeOverlap.cx) * 100 / scale * (c - 1) + iw) * tw / pw;
    const int64_t h = (int64_t(s.m_sizeOverlap.cy) * 100 / scale * (d - 1) + ih) * th / ph;
    sketch.columns = c;
    sketch.rows = d;
    sketch.grid = QRect(gx, gy, tw * c, th * d);
    // The cap is applied in 64 bits, before the conversion to int could overflow.
    sketch.image = QRect(gx, gy, int(std::min<int64_t>(w, 1 << 20)), int(std::min<int64_t>(h, 1 << 20)));
    return sketch;
}

// ---- CLayoutPane

CLayoutPane::CLayoutPane(CKPrintInfo* pSettings, CPrintInfo* pInfo, QWidget* parent)
    : CCheckPane(parent), m_pSettings(pSettings), m_pInfo(pInfo)
{
    SetData(FALSE);
    setMinimumSize(160, 160);
}

CKPrintInfo CLayoutPane::Relayout() const
{
    // Works on a copy, since this runs at each repaint and must not disturb the job's settings.
    CKPrintInfo layout = m_pSettings ? *m_pSettings : CKPrintInfo();
    if (!m_printer || !layout.m_pDoc)
        return layout;
    // A printer without a printable area was reported when the job began:
    // the sketch then keeps the last layout quietly.
    MessageBoxHandler previous = SetMessageBoxHandler([](const CString&, UINT, UINT) { return IDOK; });
    layout.ComputePageLayout(*m_printer, m_pInfo);
    // Has to be put back before returning, or later messages would be answered with OK unseen.
    SetMessageBoxHandler(previous);
    return layout;
}

void CLayoutPane::DrawContent(QPainter* pDC, const QRect& rect)
{
    pDC->fillRect(rect, Qt::white);
    if (!m_pSettings)
        return;
    const LayoutSketch sketch = ComputeLayoutSketch(Relayout(), rect);
    if (sketch.blank)
        return;
    pDC->save();
    // The picture's shadow, drawn first so that the white picture covers all but its right and
    // bottom edges.
    pDC->fillRect(sketch.image.translated(3, 3), Qt::black);
    pDC->fillRect(sketch.image, Qt::white);
    pDC->setPen(QPen(Qt::black, 1));
    pDC->setBrush(Qt::NoBrush);
    // One pixel smaller, because drawRect with a one pixel pen reaches one pixel beyond the
    // rectangle's size.
    pDC->drawRect(sketch.image.adjusted(0, 0, -1, -1));
    pDC->setPen(QPen(QColor(kGridGrey), 1));
    const QRect& g = sketch.grid;
    const int tw = g.width() / sketch.columns, th = g.height() / sketch.rows;
    // Drawn after the picture, so the sheet edges stay visible across it. There is one line more
    // than there are rows or columns, to close the grid.
    for (int row = 0; row <= sketch.rows; ++row)
        pDC->drawLine(g.left(), g.top() + row * th, g.left() + sketch.columns * tw, g.top() + row * th);
    for (int column = 0; column <= sketch.columns; ++column)
        pDC->drawLine(g.left() + column * tw, g.top(), g.left() + column * tw, g.top() + sketch.rows * th);
    pDC->restore();
}

// ---- CPrintLayoutPage

CPrintLayoutPage::CPrintLayoutPage(CKPrintInfo* pSettings, CPrintInfo* pInfo, QWidget* parent)
    : CDialog(IDD, parent), m_pSettings(pSettings)
{
    setWindowTitle(QStringLiteral("Layout"));
    auto* top = new QHBoxLayout(this);
    auto* fields = new QVBoxLayout;

    auto* sizeGroup = new QGroupBox(QStringLiteral("Size"), this);
    auto* sizeGrid = new QGridLayout(sizeGroup);
    m_pScaleRadio = new QRadioButton(QStringLiteral("&Scale:"), sizeGroup);
    m_pFitRadio = new QRadioButton(QStringLiteral("Reduce to &fit"), sizeGroup);
    m_pScale = new CEditUnit(sizeGroup);
    RegisterControl(m_pScaleRadio, IDC_SCALE_RADIO);
    RegisterControl(m_pFitRadio, IDC_FIT_RADIO);
    RegisterControl(m_pScale, IDC_SCALE);
    sizeGrid->addWidget(m_pScaleRadio, 0, 0);
    sizeGrid->addWidget(m_pScale, 0, 1);
    sizeGrid->addWidget(m_pFitRadio, 1, 0, 1, 2);
    fields->addWidget(sizeGroup);

    auto* tileGroup = new QGroupBox(QStringLiteral("Tiling"), this);
    auto* tileGrid = new QGridLayout(tileGroup);
    m_pTile = new QCheckBox(QStringLiteral("&Tile"), tileGroup);
    m_pOverlap = new CEditUnit(tileGroup);
    RegisterControl(m_pTile, IDC_TILE);
    RegisterControl(m_pOverlap, IDC_OVERLAP);
    tileGrid->addWidget(m_pTile, 0, 0, 1, 2);
    auto* overlapLabel = new QLabel(QStringLiteral("&Overlap:"), tileGroup);
    overlapLabel->setBuddy(m_pOverlap);
    tileGrid->addWidget(overlapLabel, 1, 0);
    tileGrid->addWidget(m_pOverlap, 1, 1);
    fields->addWidget(tileGroup);
    fields->addStretch(1);
    top->addLayout(fields);

    m_pPane = new CLayoutPane(pSettings, pInfo, this);
    RegisterControl(m_pPane, IDC_PREVIEW);
    top->addWidget(m_pPane, 1);

    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{m_pScaleRadio, m_pFitRadio, m_pTile})
        connect(button, &QAbstractButton::toggled, this, [this] { OnChange(); });
    for (CEditUnit* edit : {m_pScale, m_pOverlap})
        connect(edit, &QLineEdit::textChanged, this, [this] { OnChange(); });
}

CPrintLayoutPage::~CPrintLayoutPage() = default;

// Copies the settings to the members first, as the base class moves the members into the controls.
BOOL CPrintLayoutPage::OnInitDialog()
{
    m_nFit = m_pSettings->m_bReduceToFit ? 1 : 0;
    m_nScale = std::clamp(m_pSettings->m_nScale, 1, 10000);
    m_nOverlap = m_pSettings->m_nOverlapX;
    m_bTile = m_pSettings->m_bTile ? 1 : 0;
    // Filling the controls fires their change signals; without this flag OnChange would write half
    // filled controls back into the settings.
    m_bLoading = true;
    const BOOL result = CDialog::OnInitDialog();
    m_bLoading = false;
    // Needed here because OnChange returned early while loading.
    UpdateControls();
    return result;
}

void CPrintLayoutPage::DoDataExchange(CDataExchange* pDX)
{
    // The radio buttons are read before the scale, and the tile box before the overlap, because
    // the range checks depend on them.
    DDX_Radio(pDX, IDC_SCALE_RADIO, m_nFit);
    m_pScale->DDX_Int(pDX, IDC_SCALE, m_nScale, kUnitPercent);
    // A disabled edit holds whatever it held: only the used ones are checked.
    if (!pDX->m_bSaveAndValidate || m_nFit == 0)
        m_pScale->DDV_Range(pDX, m_nScale, 1, 10000);
    DDX_Check(pDX, IDC_TILE, m_bTile);
    m_pOverlap->DDX_Int(pDX, IDC_OVERLAP, m_nOverlap, kUnitDefault);
    if (!pDX->m_bSaveAndValidate || m_bTile)
        m_pOverlap->DDV_Range(pDX, m_nOverlap, 0, 14400);
    if (pDX->m_bSaveAndValidate) {
        m_pSettings->m_bReduceToFit = m_nFit == 1;
        // The clamp also covers a value from a disabled edit, which skipped the range check.
        m_pSettings->m_nScale = std::clamp(m_nScale, 1, 10000);
        m_pSettings->m_nOverlapX = m_pSettings->m_nOverlapY = std::clamp(m_nOverlap, 0, 14400);
        m_pSettings->m_bTile = m_bTile != 0;
        // Relayout copies the settings, so they must be stored before this test. A refusal
        // therefore leaves the new values in them.
        if (m_pSettings->m_bTile && !m_pSettings->m_bReduceToFit && m_pPane->Relayout().OverlapTooLarge()) {
            AfxMessageBox(CString(kOverlapTooLargeMessage), MB_OK | MB_ICONEXCLAMATION);
            pDX->PrepareEditCtrl(IDC_OVERLAP);
            pDX->Fail();
        }
    }
}

void CPrintLayoutPage::UpdateControls()
{
    m_pScale->setEnabled(m_pScaleRadio->isChecked());
    m_pOverlap->setEnabled(m_pTile->isChecked());
}

// Runs while the user types, so it shows no message: an unreadable entry keeps the previous
// setting and one out of range is clamped, a scale of 0 becoming 1.
void CPrintLayoutPage::TakeControls()
{
    m_pSettings->m_bReduceToFit = m_pFitRadio->isChecked();
    m_pSettings->m_bTile = m_pTile->isChecked();
    double value = 0;
    if (m_pScale->GetValue(value))
        m_pSettings->m_nScale = std::clamp(int(value), 1, 10000);
    if (m_pOverlap->GetValue(value))
        m_pSettings->m_nOverlapX = m_pSettings->m_nOverlapY = std::clamp(int(value), 0, 14400);
}

void CPrintLayoutPage::OnChange()
{
    if (m_bLoading)
        return;
    UpdateControls();
    // Must come before the repaint, as the pane draws from the same settings object.
    TakeControls();
    m_pPane->update();
}
