/*
 * Builds the Distort dialog in code, previews a filter on a private copy of the host's bitmap and
 * copies the result back on Apply Filter. SetDib must come first; DoModal then calls OnInitDialog,
 * which makes the copy and fills the controls, before the event loop starts. From there the
 * slider, edge and colour handlers pass their values to m_list and ask for a new preview at the
 * current origin. A non-null m_working also serves as the sign that setup has got far enough for
 * control signals to be acted on.
 */
#include "warpix/PlugInDialog.h"

#include "warpix/PlugInDib.h"
#include "warpix/PlugInPreviewWnd.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <cstring>
#include <new>

PlugInDialog::PlugInDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Distort"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    BuildControls();
}

PlugInDialog::~PlugInDialog()
{
    // The list's renderer and preview still point at the working copy.
    m_list.SetPreviewWindow(nullptr);
    // Members are destroyed in reverse order of declaration, so m_workingBlock is freed before
    // m_list. Without this reset the list would hold a dangling pointer during its own
    // destruction.
    m_list.SetWorkingDib(nullptr);
}

QRect PlugInDialog::DialogRect(int x, int y, int w, int h) const
{
    // Dialog units: a quarter of the average character width across, an
    // eighth of the character height down.
    const QFontMetrics fm(font());
    const int baseX = std::max(1, fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52);
    const int baseY = std::max(1, fm.height());
    // With baseX 8 and baseY 16, the rectangle (4, 146, 40, 8) becomes (8, 292, 80, 16) in pixels.
    // Integer division rounds down, so a very small height can come out as 0.
    return QRect(x * baseX / 4, y * baseY / 8, w * baseX / 4, h * baseY / 8);
}

void PlugInDialog::BuildControls()
{
    resize(DialogRect(0, 0, 293, 205).size());

    auto* frame = new QFrame(this); // 1003
    frame->setFrameShape(QFrame::Box);
    frame->setGeometry(DialogRect(4, 4, 285, 134));
    // Shares the frame's geometry and is created after it, so it is stacked above the frame.
    m_preview = new PlugInPreviewWnd(this, this);
    m_preview->setGeometry(frame->geometry());

    m_label1 = new QLabel(QStringLiteral("Slider 1"), this);
    m_label1->setGeometry(DialogRect(4, 146, 40, 8));
    m_slider1 = new QSlider(Qt::Horizontal, this);
    m_slider1->setGeometry(DialogRect(47, 143, 95, 14));
    m_label2 = new QLabel(QStringLiteral("Slider 2"), this);
    m_label2->setGeometry(DialogRect(149, 145, 40, 8));
    m_slider2 = new QSlider(Qt::Horizontal, this);
    m_slider2->setGeometry(DialogRect(194, 143, 95, 14));

    auto* edgeLabel = new QLabel(QStringLiteral("Edge Pixels"), this);
    edgeLabel->setGeometry(DialogRect(4, 165, 38, 8));
    m_edge = new QComboBox(this);
    m_edge->addItems({QStringLiteral("Repeat"), QStringLiteral("Wrap"), QStringLiteral("Fill")});
    m_edge->setGeometry(DialogRect(52, 162, 86, 12));
    m_colour = new QPushButton(QStringLiteral("Colour"), this);
    m_colour->setGeometry(DialogRect(142, 162, 27, 13));
    // Stays hidden until OnEdgeModeChanged sees the Fill mode.
    m_colour->hide();

    auto* line = new QFrame(this); // 1012
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // One unit of height is only 2 pixels at a font height of 16; the adjustment adds one more for
    // the sunken line.
    line->setGeometry(DialogRect(2, 181, 289, 1).adjusted(0, 0, 0, 1));

    auto* ok = new QPushButton(QStringLiteral("Apply Filter"), this);
    ok->setGeometry(DialogRect(186, 187, 50, 14));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setGeometry(DialogRect(239, 187, 50, 14));

    // Controls the template has but never shows; they still work.
    m_filters = new QComboBox(this);
    m_filters->setGeometry(DialogRect(4, 189, 70, 12));
    m_filters->hide();
    auto* methodLabel = new QLabel(QStringLiteral("Distortion Method"), this);
    methodLabel->setGeometry(DialogRect(4, 184, 57, 8));
    methodLabel->hide();
    m_quality = new QSlider(Qt::Horizontal, this);
    m_quality->setGeometry(DialogRect(89, 188, 89, 13));
    m_quality->hide();
    auto* qualityLabel = new QLabel(QStringLiteral("Preview Quality"), this);
    qualityLabel->setGeometry(DialogRect(38, 193, 50, 8));
    qualityLabel->hide();
    m_dynamic = new QCheckBox(QStringLiteral("Dynamic Preview"), this);
    m_dynamic->setGeometry(DialogRect(32, 191, 67, 10));
    m_dynamic->setChecked(true);
    m_dynamic->hide();
    m_filteringCheck = new QCheckBox(QStringLiteral("Filtering"), this);
    m_filteringCheck->setGeometry(DialogRect(18, 191, 42, 10));
    m_filteringCheck->setChecked(true);
    m_filteringCheck->hide();
    auto* box = new QFrame(this); // 1005
    box->setFrameShape(QFrame::Box);
    box->setGeometry(DialogRect(4, 190, 12, 11));
    box->hide();

    // A thumb being dragged previews coarsely; a release or any other
    // change previews at full resolution.
    for (QSlider* s : {m_slider1, m_slider2, m_quality}) {
        connect(s, &QSlider::sliderMoved, this, [this] { OnHScroll(true); });
        connect(s, &QSlider::sliderReleased, this, [this] { OnHScroll(false); });
        // Keyboard and wheel changes arrive here without a drag. While the thumb is down
        // sliderMoved already does the work, and before the working copy exists there is nothing
        // to render.
        connect(s, &QSlider::valueChanged, this, [this, s] {
            if (!s->isSliderDown() && m_working)
                OnHScroll(false);
        });
    }
    connect(m_filters, &QComboBox::currentIndexChanged, this, [this] {
        if (m_working)
            OnFilterChanged();
    });
    connect(m_edge, &QComboBox::currentIndexChanged, this, [this] {
        if (m_working)
            OnEdgeModeChanged();
    });
    connect(m_colour, &QPushButton::clicked, this, [this] { OnColour(); });
    connect(m_dynamic, &QCheckBox::clicked, this, [this] { OnDynamicPreview(); });
    connect(m_filteringCheck, &QCheckBox::clicked, this, [this] { OnFiltering(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QSlider* PlugInDialog::GetSlider(int id) const
{
    switch (id) {
    case 1004: return m_slider1;
    case 1008: return m_slider2;
    case 1009: return m_quality;
    default: return nullptr;
    }
}

bool PlugInDialog::OnInitDialog()
{
    if (!warpix::IsUsableDib(m_callerDib))
        return false;
    {
        // The first item added moves the index from -1 to 0 and would emit currentIndexChanged.
        // The blocker matters when this method runs again with m_working already set.
        const QSignalBlocker block(m_filters);
        m_filters->clear();
        CString name;
        for (bool more = m_list.GetFirstName(name); more; more = m_list.GetNextName(name))
            m_filters->addItem(QString::fromStdString(name.GetStdString()));
    }
    m_list.SetPreviewWindow(m_preview);

    const uint64_t bytes = sizeof(BITMAPINFOHEADER) + warpix::DibPixelBytes(m_callerDib);
    // Header and pixels share one block, so a single memcpy fills it. The nothrow form turns a
    // lack of memory into a false result instead of an exception.
    m_workingBlock.reset(new (std::nothrow) unsigned char[size_t(bytes)]);
    if (!m_workingBlock)
        return false;
    std::memcpy(m_workingBlock.get(), m_callerDib, size_t(bytes));
    m_working = reinterpret_cast<BITMAPINFOHEADER*>(m_workingBlock.get());
    if (!m_list.SetWorkingDib(m_working)) {
        // The list must let go of the block before it is freed, and a null m_working keeps the
        // guarded handlers idle.
        m_list.SetWorkingDib(nullptr);
        m_working = nullptr;
        m_workingBlock.reset();
        return false;
    }
    m_list.SetSourceDib(m_callerDib);

    {
        // Each of these setters could emit a signal and start a preview from half-prepared
        // controls.
        const QSignalBlocker b0(m_filters), b1(m_slider1), b2(m_slider2), b3(m_quality), b4(m_edge);
        m_filters->setCurrentIndex(m_filterId);
        m_filterIndex = m_filterId;
        m_slider1->setRange(0, 36);
        m_slider2->setRange(0, 36);
        m_quality->setRange(0, 2);
        m_edge->setCurrentIndex(0);
    }
    // Called directly because the signals above were blocked; it loads the filter's parameters and
    // draws the first preview.
    OnFilterChanged();
    return true;
}

int PlugInDialog::DoModal()
{
    if (!OnInitDialog())
        return QDialog::Rejected;
    return exec();
}

void PlugInDialog::RenderPreview(int step)
{
    m_list.RenderPreview(m_originX, m_originY, step);
}

void PlugInDialog::OnFilterChanged()
{
    m_filterIndex = m_filters->currentIndex();
    m_list.SelectByName(CString(m_filters->currentText().toStdString()));
    {
        // Without the blockers, the first setValue could run OnHScroll, which writes all three
        // sliders to the list. Parameters 1 and 2 would then be overwritten with the previous
        // filter's slider values before they are read here.
        const QSignalBlocker b1(m_slider1), b2(m_slider2), b3(m_quality);
        m_slider1->setValue(int(m_list.GetParameter(0)));
        m_slider2->setValue(int(m_list.GetParameter(1)));
        m_quality->setValue(int(m_list.GetParameter(2)));
    }
    m_label1->setText(QString::fromStdString(m_list.GetParameterName(0).GetStdString()));
    m_label2->setText(QString::fromStdString(m_list.GetParameterName(1).GetStdString()));
    m_list.ParametersChanged();
    RenderPreview(1);
}

void PlugInDialog::OnHScroll(bool thumbTrack)
{
    m_list.SetParameter(0, uint32_t(m_slider1->value()));
    m_list.SetParameter(1, uint32_t(m_slider2->value()));
    m_list.SetParameter(2, uint32_t(m_quality->value()));
    m_list.ParametersChanged();
    // With dynamic preview off, a drag still stores its values, and the release then renders them.
    if (thumbTrack && !m_dynamicPreview)
        return;
    RenderPreview(thumbTrack ? 3 : 1);
}

void PlugInDialog::OnEdgeModeChanged()
{
    // The combo index is used directly as the edge mode, so the order of the items must match the
    // renderer's numbering.
    const int mode = m_edge->currentIndex();
    m_list.SetEdgeMode(mode);
    m_list.SetFillColour(m_fillColour);
    RenderPreview(1);
    m_colour->setVisible(mode == PlugInRenderer::Fill);
}

void PlugInDialog::OnColour()
{
    const QColor c = QColorDialog::getColor(Qt::black, this);
    // Cancelling the colour dialog yields an invalid colour, which leaves the old fill colour and
    // edge mode in place.
    if (!c.isValid())
        return;
    // Blue goes in the low byte and red in the third: red 255, green 128, blue 0 gives 0xFF8000.
    m_fillColour = uint32_t(c.blue()) | (uint32_t(c.green()) << 8) | (uint32_t(c.red()) << 16);
    m_list.SetEdgeMode(PlugInRenderer::Fill);
    m_list.SetFillColour(m_fillColour);
    RenderPreview(1);
}

void PlugInDialog::OnDynamicPreview()
{
    m_dynamicPreview = m_dynamic->isChecked() ? 1 : 0;
    m_filtering = m_filteringCheck->isChecked() ? 1 : 0;
}

void PlugInDialog::OnFiltering()
{
    OnDynamicPreview();
    m_list.RenderPreview(0, 0, 1);
}

void PlugInDialog::OnOK()
{
    if (!m_working || !m_callerDib)
        return reject();
    // The working copy may hold just a coarse preview from a drag, so the result is rendered
    // before it is copied back.
    m_list.RenderAll();
    // Uses the same size formula as the allocation in OnInitDialog, so the host must not change
    // its header while the dialog is open.
    std::memcpy(m_callerDib, m_working, size_t(sizeof(BITMAPINFOHEADER) + warpix::DibPixelBytes(m_callerDib)));
    accept();
}

// Takes the picture's offset relative to the preview, zero or negative, and stores it as a
// positive origin. For a picture 500 wide in a 300 wide preview, x = -250 would leave a gap at the
// right, so it becomes -200 and the origin 200.
void PlugInDialog::SetRenderOrigin(int x, int y, bool dragging)
{
    if (!m_callerDib)
        return;
    const int W = warpix::DibWidth(m_callerDib);
    const int H = warpix::DibHeight(m_callerDib);
    const int pw = m_preview->ClientWidth();
    const int ph = m_preview->ClientHeight();
    x = std::min(x, 0);
    y = std::min(y, 0);
    if (W + x < pw)
        x = pw - W;
    if (H + y < ph)
        y = ph - H;
    // Has to follow the gap check, which gives a narrower picture a positive offset: 200 wide in
    // 300 yields 100, and this puts it back to 0.
    if (W < pw)
        x = 0;
    if (H < ph)
        y = 0;
    m_originX = std::abs(x);
    m_originY = std::abs(y);
    RenderPreview(dragging ? 3 : 1);
    // Paints at once, where update() would only queue it, so the view keeps up with a drag.
    repaint();
}
