/*
 * Puts the layer's current placement into the move filter when the pane opens, and otherwise only
 * shows a hint. The constructor hands the filter to the base class, and OnInitDialog loads it from
 * the current frame's entry for the current layer.
 */
#include "effects/ui/MoveDialog.h"

#include <QGridLayout>
#include <QLabel>

#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/Layer.h"
#include "effects/core/ImageMoveFilter.h"

CMoveDialog::CMoveDialog(QWidget* parent) : CFilterDialog(317, std::make_unique<ImageMoveFilter>())
{
    if (parent)
        setParent(parent, Qt::Widget);
    auto* text = new QLabel(QStringLiteral("Drag the handle in the preview window to adjust the position of the layer."),
                            this);
    text->setWordWrap(true);
    Grid()->addWidget(text, 0, 0, 1, 3);
}

ImageMoveFilter* CMoveDialog::GetMoveFilter() const { return static_cast<ImageMoveFilter*>(GetFilter()); }

BOOL CMoveDialog::OnInitDialog()
{
    CFilterDialog::OnInitDialog();
    // Start from where the layer stands in the current frame.
    CCrestollDoc* doc = GetDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    CFrame* frame = doc ? doc->GetCurrentFrame() : nullptr;
    if (layer && frame) {
        // An index of -1 means the frame has no entry for this layer; the filter then keeps its
        // initial state.
        const int index = frame->GetLayerIndex(layer->GetId());
        if (index != -1)
            GetMoveFilter()->ReadFromFrameEntry(frame->GetEntry(index));
    }
    return TRUE;
}
