/*
 * Sets up a slider pane for one imaging-kit effect, taking the label and range from a table by
 * effect type. The constructor creates the extra controls whatever the type and then shows only
 * those the type uses. Intensity and channel are written into this pane's own effect, while the
 * emboss direction is static in ImageLeadToolsFilter, so the picker is reloaded from there when
 * the pane is initialised or shown.
 */
#include "effects/ui/LeadToolsDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include "effects/core/ImageLeadToolsFilter.h"
#include "platform/ui/WindowMessage.h"
#include "controls/TUIDirectionCtrl.h"

namespace {

struct TypeRow {
    const char* label;
    int min, max;
};

// Indexed by effect type, so the order must follow the type numbers of ImageLeadToolsFilter.
constexpr TypeRow kRows[ImageLeadToolsFilter::TypeCount] = {
    {"Intensity", 0, 40}, {"Depth", 0, 100},     {"Percentage", 0, 100}, {"Intensity", 0, 40},
    {"Tile Size", 0, 40}, {"Levels", 2, 64},     {"Intensity", -100, 100}, {"Threshold Filter", 0, 256},
};

constexpr int kDirectionPicker = 111;

}  // namespace

CLeadToolsDialog::CLeadToolsDialog(unsigned type, QWidget* parent)
    : CSliderEditPairDialog(318, std::make_unique<ImageLeadToolsFilter>(int(type)), Caret::SelectionEnd),
      m_nType(type)
{
    if (parent)
        setParent(parent);
    auto* f = static_cast<ImageLeadToolsFilter*>(GetFilter());
    // A type past the end of the table gets a plain intensity row from 0 to 100 instead of an
    // out-of-range read.
    const TypeRow row = type < ImageLeadToolsFilter::TypeCount ? kRows[type] : TypeRow{"Intensity", 0, 100};
    // A posterize starts at its fewest levels, the others at 0.
    const int initial = type == ImageLeadToolsFilter::Posterize ? 2 : 0;
    // Written directly so that the effect agrees with the slider before the first move.
    f->m_nIntensity = initial;
    // Taken before the row is added, so that the label in its first column can be found afterwards
    // and given an id.
    const int line = Grid()->rowCount();
    AddSliderRow(QString::fromUtf8(row.label),
                 {1136, 1137, row.min, row.max, row.min, row.max, [f](int v) { f->m_nIntensity = v; }}, initial);
    if (QLayoutItem* item = Grid()->itemAtPosition(line, 0))
        RegisterControl(item->widget(), 1069);

    const int extra = Grid()->rowCount();
    m_pExtraLabel = new QLabel(type == ImageLeadToolsFilter::Noise ? QStringLiteral("Channels") : QStringLiteral("Direction"),
                               this);
    RegisterControl(m_pExtraLabel, 1063);
    Grid()->addWidget(m_pExtraLabel, extra, 0);
    m_pDirection = new TUIDirectionCtrl(this);
    m_pDirection->CreateImageLists(TUIDirectionCtrl::DrawArrowStrip(false), TUIDirectionCtrl::DrawArrowStrip(true));
    m_pDirection->SetDirection(ImageLeadToolsFilter::GetEmbossDirection());
    RegisterControl(m_pDirection, kDirectionPicker);
    // The picker and the channel list share this grid cell; the visibility calls at the end leave
    // at most one of them showing.
    Grid()->addWidget(m_pDirection, extra, 1);
    m_pChannels = new QComboBox(this);
    m_pChannels->addItems({QStringLiteral("All"), QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")});
    RegisterControl(m_pChannels, 1059);
    Grid()->addWidget(m_pChannels, extra, 1);
    // Connected after addItems, because filling an empty combo box moves its index from -1 to 0,
    // which would otherwise store a value and request a preview during construction.
    connect(m_pChannels, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, f](int index) {
        f->m_nSecondValue = index;
        RequestPreview();
    });
    const bool emboss = type == ImageLeadToolsFilter::Emboss;
    const bool noise = type == ImageLeadToolsFilter::Noise;
    m_pExtraLabel->setVisible(emboss || noise);
    m_pDirection->setVisible(emboss);
    m_pChannels->setVisible(noise);
}

BOOL CLeadToolsDialog::OnInitDialog()
{
    CSliderEditPairDialog::OnInitDialog();
    m_pDirection->SetDirection(ImageLeadToolsFilter::GetEmbossDirection());
    return TRUE;
}

void CLeadToolsDialog::showEvent(QShowEvent* event)
{
    // Another emboss may have changed the shared direction meanwhile.
    m_pDirection->SetDirection(ImageLeadToolsFilter::GetEmbossDirection());
    CSliderEditPairDialog::showEvent(event);
}

bool CLeadToolsDialog::event(QEvent* event)
{
    if (event->type() == LumarboMessageEvent::EventType()) {
        auto* message = static_cast<LumarboMessageEvent*>(event);
        // The picker reports a new direction as WM_COMMAND with its control id in the low word of
        // wParam; other messages go on to the base class.
        if (message->message() == WM_COMMAND && LOWORD(message->wParam()) == kDirectionPicker) {
            ImageLeadToolsFilter::SetEmbossDirection(m_pDirection->GetDirection());
            RequestPreview();
            message->SetResult(0);
            return true;
        }
    }
    return CSliderEditPairDialog::event(event);
}
