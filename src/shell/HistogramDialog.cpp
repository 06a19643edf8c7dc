/*
 * Counts how often each of 256 levels occurs in one channel of a layer and shows the result as a
 * graph, a colour ramp and figures. OnInitDialog swaps two placeholders for the graph and the
 * ramp, then Compute runs CountLevels, derives the mean and deviation, hands the data to both
 * widgets and writes the texts through UpdateData. Mouse moves over either widget return to the
 * dialog as messages whose x OnMouseAt takes directly as the level, so both must stay kLevels
 * pixels wide. The graph reads m_histogram in place, so that vector must not move or go away while
 * the graph points at it.
 */
#include "shell/HistogramDialog.h"

#include <QComboBox>
#include <QCursor>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "platform/framework/MessageBox.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIHelp.h"
#include "platform/ui/WindowMessage.h"
#include "raster/LockedLTB.h"
#include "raster/Selection.h"
#include "shell/HelpButton.h"
#include "tools/ToolCursor.h"

namespace {

constexpr int kHistogramCursor = 136;

// A COLORREF holds red in its lowest byte, then green, then blue: 0x0000FF is pure red.
QColor ToQColor(COLORREF c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

void SetHistogramCursor(QWidget* w)
{
    QCursor cursor;
    // The cross stands in when the tool cursor can't be loaded.
    if (LoadToolCursor(kHistogramCursor, &cursor))
        w->setCursor(cursor);
    else
        w->setCursor(Qt::CrossCursor);
}

// The level of a pixel's channel; bytes blue, green, red, alpha.
inline int Level(const uint8_t* p, int channel)
{
    // Channel 3 is the plain average of the three colours, rounded down, with alpha left out: 10,
    // 20 and 31 give 61 / 3 = 20.
    switch (channel) {
    case 0: return p[2];
    case 1: return p[1];
    case 2: return p[0];
    default: return (p[0] + p[1] + p[2]) / 3;
    }
}

}  // namespace

// ---- graph

TUIHistogramGraphWnd::TUIHistogramGraphWnd(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt reports moves only while a button is held, and the level readout would
    // not follow a free mouse.
    setMouseTracking(true);
    // Qt skips erasing the background for this attribute, so paintEvent must cover the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TUIHistogramGraphWnd::SetData(const int* values, int count, COLORREF pen)
{
    // Keeps the pointer and copies nothing. A positive count needs a non-null array; a count of 0
    // makes the graph forget the old one. The maximum is taken here, so values changed in place
    // later need another SetData.
    m_pValues = count > 0 ? values : nullptr;
    m_nCount = m_pValues ? count : 0;
    m_crPen = pen;
    m_nMax = m_nCount ? *std::max_element(values, values + count) : 0;
    update();
}

void TUIHistogramGraphWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const int w = width();
    const int h = height();
    // Nothing counted draws nothing (and divides by nothing).
    if (!m_pValues || m_nCount <= 0 || m_nMax <= 0 || w <= 0)
        return;
    painter.setPen(ToQColor(m_crPen));
    for (int i = 0; i < w; ++i) {
        // Spreads the values over the width: with 256 values and 256 columns, column i shows value
        // i, while at 512 columns two neighbours share one. The 64-bit product keeps the
        // multiplication from overflowing.
        const int value = m_pValues[int64_t(m_nCount) * i / w];
        // With a maximum of 1000 and a height of 120, a value of 500 gives 60 pixels, rows 60 to
        // 119. A value of 8 gives 0.96, which truncates to 0 and draws no line.
        const int length = int(double(value) / m_nMax * h);
        if (length > 0)
            painter.drawLine(i, h - 1, i, h - length);
    }
}

void TUIHistogramGraphWnd::mouseMoveEvent(QMouseEvent* event)
{
    // The x is in the graph's own coordinates; the dialog's event() passes it to OnMouseAt.
    SendMessageTo(parentWidget(), WM_HISTOGRAM_GRAPH_X, WPARAM(event->position().toPoint().x()), 0);
}

void TUIHistogramGraphWnd::enterEvent(QEnterEvent*) { SetHistogramCursor(this); }
void TUIHistogramGraphWnd::leaveEvent(QEvent*) { unsetCursor(); }

// ---- scale bar

TUIHistogramScaleBar::TUIHistogramScaleBar(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TUIHistogramScaleBar::SetColours(COLORREF start, COLORREF end)
{
    // Split to match ToQColor's byte order, red lowest; paintEvent joins the bytes again with RGB.
    m_start[0] = BYTE(start & 0xFF);
    m_start[1] = BYTE((start >> 8) & 0xFF);
    m_start[2] = BYTE((start >> 16) & 0xFF);
    m_end[0] = BYTE(end & 0xFF);
    m_end[1] = BYTE((end >> 8) & 0xFF);
    m_end[2] = BYTE((end >> 16) & 0xFF);
    update();
}

COLORREF TUIHistogramScaleBar::ColourAt(COLORREF start, COLORREF end, int x, int w)
{
    COLORREF out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = int((start >> shift) & 0xFF);
        const int b = int((end >> shift) & 0xFF);
        // 16.16 fixed point: the start plus x steps of (b - a) / w.
        const int64_t step = w > 0 ? (int64_t(b - a) << 16) / w : 0;
        const int64_t value = (int64_t(a) << 16) + step * x;
        out |= COLORREF(std::clamp<int64_t>(value >> 16, 0, 255)) << shift;
    }
    return out;
}

void TUIHistogramScaleBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const COLORREF start = RGB(m_start[0], m_start[1], m_start[2]);
    const COLORREF end = RGB(m_end[0], m_end[1], m_end[2]);
    const int w = width();
    for (int x = 0; x < w; ++x) {
        // Covers the full widget column by column, as WA_OpaquePaintEvent requires.
        painter.setPen(ToQColor(ColourAt(start, end, x, w)));
        painter.drawLine(x, 0, x, height() - 1);
    }
}

void TUIHistogramScaleBar::mouseMoveEvent(QMouseEvent* event)
{
    SendMessageTo(parentWidget(), WM_HISTOGRAM_SCALE_X, WPARAM(event->position().toPoint().x()), 0);
}

void TUIHistogramScaleBar::enterEvent(QEnterEvent*) { SetHistogramCursor(this); }
void TUIHistogramScaleBar::leaveEvent(QEvent*) { unsetCursor(); }

// ---- dialog

TUIHistogramDialog::TUIHistogramDialog(QWidget* pParent) : CHintEnableDialog(IDD, pParent)
{
    setWindowTitle(QStringLiteral("Histogram"));
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* channelRow = new QHBoxLayout;
    auto* channelLabel = new QLabel(QStringLiteral("&Channel:"), this);
    channelRow->addWidget(channelLabel);
    m_pChannel = new QComboBox(this);
    channelLabel->setBuddy(m_pChannel);
    // The order is the channel number used by Level, GraphColour and ScaleEndColour, so index 0
    // must stay red and 3 luminosity.
    for (const char* name : {"Red", "Green", "Blue", "Luminosity"})
        m_pChannel->addItem(QString::fromUtf8(name));
    RegisterControl(m_pChannel, IDC_CHANNEL);
    channelRow->addWidget(m_pChannel);
    channelRow->addStretch(1);
    left->addLayout(channelRow);

    // Placeholders the graph and the ramp take the places of.
    auto* graphPlace = new QWidget(this);
    // One pixel per level; OnInitDialog copies this size to the graph.
    graphPlace->setFixedSize(kLevels, 120);
    RegisterControl(graphPlace, IDC_GRAPH_PLACE);
    auto* scalePlace = new QWidget(this);
    scalePlace->setFixedSize(kLevels, 12);
    RegisterControl(scalePlace, IDC_SCALE_PLACE);
    left->addWidget(graphPlace);
    left->addWidget(scalePlace);

    auto* figures = new QGridLayout;
    // Puts a caption in the given column and its value label in the next. The id registered here
    // is how DoDataExchange finds the label.
    auto field = [&](int id, const char* text, int row, int column) {
        figures->addWidget(new QLabel(QString::fromUtf8(text), this), row, column);
        auto* value = new QLabel(QStringLiteral("0"), this);
        value->setMinimumWidth(70);
        RegisterControl(value, id);
        figures->addWidget(value, row, column + 1);
    };
    field(IDC_MEAN, "Mean:", 0, 0);
    field(IDC_DEVIATION, "Std Dev:", 1, 0);
    field(IDC_PIXELS, "Pixels:", 2, 0);
    field(IDC_LEVEL, "Level:", 0, 2);
    field(IDC_COUNT, "Count:", 1, 2);
    // Kept under the graph, as the dialog has always shown them.
    auto* median = new QLabel(QStringLiteral("0"), this);
    RegisterControl(median, IDC_MEDIAN);
    median->hide();
    auto* percentile = new QLabel(QStringLiteral("0"), this);
    RegisterControl(percentile, IDC_PERCENTILE);
    percentile->hide();
    left->addLayout(figures);
    top->addLayout(left);

    auto* buttons = new QVBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    RegisterControl(ok, IDOK);
    auto* help = new CHelpButton(QStringLiteral("&Help"), this);
    RegisterControl(help, 1219);
    connect(help, &QPushButton::clicked, this, [] { TUIHelp::ShowContext(kHelpContext); });
    buttons->addWidget(ok);
    buttons->addWidget(help);
    buttons->addStretch(1);
    top->addLayout(buttons);

    // activated comes from the user's choice and not from setting the index in code, so
    // UpdateData(FALSE) inside Compute does not start another count.
    connect(m_pChannel, &QComboBox::activated, this, [this] { OnSelchangeChannel(); });
}

TUIHistogramDialog::~TUIHistogramDialog()
{
    // The graph, a child, goes after the counts: it forgets them first.
    if (m_pGraph)
        m_pGraph->SetData(nullptr, 0, 0);
}

COLORREF TUIHistogramDialog::GraphColour(int channel)
{
    switch (channel) {
    case 0: return RGB(255, 100, 100);
    case 1: return RGB(50, 170, 50);
    case 2: return RGB(100, 100, 255);
    default: return RGB(120, 120, 120);
    }
}

COLORREF TUIHistogramDialog::ScaleEndColour(int channel)
{
    switch (channel) {
    case 0: return RGB(255, 0, 0);
    case 1: return RGB(0, 255, 0);
    case 2: return RGB(0, 0, 255);
    default: return RGB(255, 255, 255);
    }
}

// Builds the two widgets before the base class runs and before Compute, which feeds them.
BOOL TUIHistogramDialog::OnInitDialog()
{
    auto replace = [this](int placeId, QWidget* widget, int id) {
        QWidget* place = GetDlgItem(placeId);
        if (place) {
            widget->setFixedSize(place->size());
            // replaceWidget hands back the layout item of the replaced widget, and the caller owns
            // it. Deleting the item leaves the placeholder alive as a child of the dialog, hence
            // the hide() below.
            if (QLayout* l = layout())
                delete l->replaceWidget(place, widget, Qt::FindChildrenRecursively);
            place->hide();
        }
        // The ramp passes 0 and gets no control id.
        if (id)
            RegisterControl(widget, id);
        widget->show();
    };
    m_pGraph = new TUIHistogramGraphWnd(this);
    replace(IDC_GRAPH_PLACE, m_pGraph, IDC_GRAPH);
    m_pScale = new TUIHistogramScaleBar(this);
    replace(IDC_SCALE_PLACE, m_pScale, 0);
    m_histogram.assign(kLevels, 0);
    const BOOL result = CHintEnableDialog::OnInitDialog();
    // Fetches the channel from the combo box, because Compute counts whatever m_nChannel holds.
    UpdateData(TRUE);
    Compute();
    return result;
}

// The texts go one way, from members to labels; the channel index goes both ways.
void TUIHistogramDialog::DoDataExchange(CDataExchange* pDX)
{
    auto text = [pDX](int id, CString& value) {
        // Static texts: shown only, never read back.
        if (QWidget* w = pDX->m_pDlgWnd->GetDlgItem(id))
            if (auto* label = qobject_cast<QLabel*>(w)) {
                if (!pDX->m_bSaveAndValidate)
                    label->setText(QString::fromUtf8(value.GetString()));
            }
    };
    text(IDC_COUNT, m_strCount);
    text(IDC_MEAN, m_strMean);
    text(IDC_MEDIAN, m_strMedian);
    text(IDC_PERCENTILE, m_strPercentile);
    text(IDC_LEVEL, m_strLevel);
    text(IDC_DEVIATION, m_strDeviation);
    text(IDC_PIXELS, m_strPixels);
    DDX_CBIndex(pDX, IDC_CHANNEL, m_nChannel);
}

namespace {

// Counts one row span of 32-bit pixels into four interleaved tables, so
// that runs of equal levels do not wait on each other's increments. The
// mask, when there is one, starts at x0.
template <int Channel>
void CountSpan(const uint8_t* row, const uint8_t* mask, int x0, int x1, std::array<std::array<int, 256>, 4>& tables,
               int64_t& counted)
{
    int lane = 0;
    for (int x = x0; x < x1; ++x) {
        // A non-zero mask byte counts the pixel in full, so a partly selected pixel weighs as much
        // as a fully selected one.
        if (mask && !mask[x - x0])
            continue;
        ++tables[size_t(lane)][size_t(Level(row + size_t(x) * 4, Channel))];
        // Cycles 0, 1, 2, 3, 0 and moves on only for counted pixels. Which table holds a pixel
        // does not matter, since CountLevels adds the four together.
        lane = (lane + 1) & 3;
        ++counted;
    }
}

}  // namespace

int64_t TUIHistogramDialog::CountLevels(const CLayer* layer, const CSelection* selection, int channel,
                                        std::vector<int>& counts)
{
    // Done before the early return, so a caller gets 256 zeros even when there is no usable image.
    counts.assign(kLevels, 0);
    const LockedLTB* image = layer ? dynamic_cast<const LockedLTB*>(layer->GetImage()) : nullptr;
    if (!image)
        return 0;
    channel = std::clamp(channel, 0, 3);
    const KitBitmap& kit = image->kitBitmap;
    const int w = image->GetWidth();
    const int h = image->GetHeight();
    // 32-bit pixels are read in place; other formats are converted row by row below.
    const bool direct = kit.bitsPerPixel == 32 && kit.pixels;
    const CPoint pos = layer->GetPosition();
    // An empty selection means the whole layer, not no pixels.
    const bool all = !selection || selection->IsEmpty();
    const CRect bounds = all ? CRect() : selection->GetBoundsRect();
    const uint8_t* mask = all ? nullptr : selection->GetMask();
    auto tables = std::make_unique<std::array<std::array<int, 256>, 4>>();
    for (auto& t : *tables)
        t.fill(0);
    int64_t counted = 0;
    std::vector<uint8_t> converted;
    for (int y = 0; y < h; ++y) {
        int x0 = 0, x1 = w;
        const uint8_t* maskRow = nullptr;
        if (!all) {
            // The selection is in canvas pixels: a layer pixel sits at its
            // own position plus the layer's.
            const int64_t dy = int64_t(y) + pos.y;
            // With the layer at y = -10 and the selection's top at 0, layer rows 0 to 9 are
            // skipped.
            if (dy < bounds.top || dy >= bounds.bottom)
                continue;
            // Turns the selection's sides into layer columns and cuts them to the image. For a
            // selection from 50 to 80, a layer at 20 and a width of 40, the span is 30 to 40, the
            // right side being cut from 60.
            x0 = int(std::clamp<int64_t>(int64_t(bounds.left) - pos.x, 0, w));
            x1 = int(std::clamp<int64_t>(int64_t(bounds.right) - pos.x, 0, w));
            if (x0 >= x1)
                continue;
            // The mask holds one byte per pixel of the bounds, starting at their top left corner.
            // With the layer at 60 and the selection's left at 50, x0 is 0 and reading starts 10
            // bytes into the mask row.
            maskRow = mask + size_t(dy - bounds.top) * size_t(bounds.Width()) +
                      size_t(int64_t(x0) + pos.x - bounds.left);
        }
        const uint8_t* row = nullptr;
        if (direct) {
            row = kit.Row(y);
        } else {
            // Other depths read through the pixel accessor (0xAABBGGRR).
            converted.resize(size_t(w) * 4);
            // Fills just the columns that CountSpan will read, at their normal offsets, so x
            // indexes this buffer as it does a real row.
            for (int x = x0; x < x1; ++x) {
                const uint32_t p = image->GetPixel(x, y);
                uint8_t* q = converted.data() + size_t(x) * 4;
                // Reorders to blue, green, red, alpha, the layout Level expects.
                q[0] = uint8_t(p >> 16);
                q[1] = uint8_t(p >> 8);
                q[2] = uint8_t(p);
                q[3] = uint8_t(p >> 24);
            }
            row = converted.data();
        }
        // Choosing the channel once per row makes it a compile-time constant inside the pixel
        // loop.
        switch (channel) {
        case 0: CountSpan<0>(row, maskRow, x0, x1, *tables, counted); break;
        case 1: CountSpan<1>(row, maskRow, x0, x1, *tables, counted); break;
        case 2: CountSpan<2>(row, maskRow, x0, x1, *tables, counted); break;
        default: CountSpan<3>(row, maskRow, x0, x1, *tables, counted); break;
        }
    }
    for (int i = 0; i < kLevels; ++i)
        counts[size_t(i)] = (*tables)[0][size_t(i)] + (*tables)[1][size_t(i)] + (*tables)[2][size_t(i)] +
                            (*tables)[3][size_t(i)];
    return counted;
}

void TUIHistogramDialog::Compute()
{
    if (m_histogram.size() != size_t(kLevels))
        m_histogram.assign(kLevels, 0);
    // Keeps an index outside the list, such as -1 for no choice, from reaching the colour and
    // count functions.
    const int channel = std::clamp(m_nChannel, 0, 3);
    m_nPixels = CountLevels(m_pLayer, m_pDoc ? m_pDoc->GetSelection() : nullptr, channel, m_histogram);
    m_dMean = 0;
    m_dDeviation = 0;
    if (m_nPixels > 0) {
        // 255 times the pixel count passes the 32-bit limit at about 8.4 million white pixels.
        int64_t sum = 0;
        for (int i = 0; i < kLevels; ++i)
            sum += int64_t(i) * m_histogram[size_t(i)];
        // One pixel at level 10 and one at 30 give a mean of 20 and a deviation of sqrt((100 +
        // 100) / 2) = 10. The divisor is the full count, not the count less one. With nothing
        // counted both stay 0.
        m_dMean = double(sum) / double(m_nPixels);
        // Around the exact mean, level by level.
        double squares = 0;
        for (int i = 0; i < kLevels; ++i) {
            const double d = i - m_dMean;
            squares += d * d * m_histogram[size_t(i)];
        }
        m_dDeviation = std::sqrt(squares / double(m_nPixels));
    }
    char buffer[64];
    // %g shows six significant digits, so 127.123456 appears as 127.123.
    std::snprintf(buffer, sizeof buffer, "%g", m_dMean);
    m_strMean = buffer;
    std::snprintf(buffer, sizeof buffer, "%g", m_dDeviation);
    m_strDeviation = buffer;
    std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(m_nPixels));
    m_strPixels = buffer;
    // Needed after each count, as SetData also refreshes the maximum and the colour. Both widgets
    // are null until OnInitDialog has made them.
    if (m_pGraph)
        m_pGraph->SetData(m_histogram.data(), kLevels, GraphColour(channel));
    if (m_pScale)
        m_pScale->SetColours(RGB(0, 0, 0), ScaleEndColour(channel));
    UpdateData(FALSE);
}

void TUIHistogramDialog::OnSelchangeChannel()
{
    // Must come first: Compute reads m_nChannel, not the combo box.
    UpdateData(TRUE);
    Compute();
}

void TUIHistogramDialog::OnMouseAt(int x)
{
    // While a button is held, moves outside the widget still arrive, with x below 0 or past the
    // last column. Those leave the last reading in place.
    if (x < 0 || x >= kLevels || m_histogram.size() != size_t(kLevels))
        return;
    m_strLevel.Format("%d", x);
    m_strCount.Format("%d", m_histogram[size_t(x)]);
    UpdateData(FALSE);
}

bool TUIHistogramDialog::event(QEvent* e)
{
    if (e->type() == LumarboMessageEvent::EventType()) {
        auto* m = static_cast<LumarboMessageEvent*>(e);
        // Both widgets are as wide as there are levels, so one handler serves the two messages.
        if (m->message() == TUIHistogramGraphWnd::WM_HISTOGRAM_GRAPH_X ||
            m->message() == TUIHistogramScaleBar::WM_HISTOGRAM_SCALE_X) {
            // The cast back to int restores a negative x, which OnMouseAt then rejects.
            OnMouseAt(int(m->wParam()));
            m->SetResult(0);
            return true;
        }
    }
    return CHintEnableDialog::event(e);
}
