/*
 * Builds three lens buttons and a brightness slider whose changes go straight into the lens flare
 * effect, with a preview request after each lens click.
 */
#include "effects/ui/LensFlaresDialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

#include "effects/core/ImageLensFlaresFilter.h"

CLensFlaresDialog::CLensFlaresDialog(QWidget* parent)
    : CSliderEditPairDialog(1206, std::make_unique<ImageLensFlaresFilter>(), Caret::Selection)
{
    if (parent)
        setParent(parent);
    auto* f = static_cast<ImageLensFlaresFilter*>(GetFilter());
    const int line = Grid()->rowCount();
    Grid()->addWidget(new QLabel(QStringLiteral("Lens Type"), this), line, 0);
    auto* buttons = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    const char* names[3] = {"Normal", "35mm", "105mm"};
    for (int i = 0; i < 3; ++i) {
        m_pLens[i] = new QRadioButton(QString::fromUtf8(names[i]), this);
        RegisterControl(m_pLens[i], 1275 + i);
        // The group id, 0 to 2, is the lens type that idClicked later passes on.
        group->addButton(m_pLens[i], i);
        buttons->addWidget(m_pLens[i]);
    }
    m_pLens[0]->setChecked(true);
    Grid()->addLayout(buttons, line, 1, 1, 2);
    // idClicked answers clicks and not setChecked, so the initial check above requests no preview.
    connect(group, &QButtonGroup::idClicked, this, [this, f](int lens) {
        f->m_nLensType = lens;
        RequestPreview();
    });
    // The percentage is stored as a factor: 100 becomes 1.0 and the top of 200 becomes 2.0.
    AddSliderRow(QStringLiteral("Brightness"),
                 {1046, 1278, 0, 200, 0, 200, [f](int v) { f->m_fBrightness = float(v) * 0.01f; }}, 100);
}

QRadioButton* CLensFlaresDialog::GetLensButton(int lensType) const
{
    return lensType >= 0 && lensType < 3 ? m_pLens[lensType] : nullptr;
}
