// CMoveDialog: the move effect's pane. It has no controls of its own: the
// user drags the layer's outline in the preview.
#pragma once

#include "effects/ui/FilterDialog.h"

class ImageMoveFilter;

class CMoveDialog : public CFilterDialog {
public:
    explicit CMoveDialog(QWidget* parent = nullptr);
    ImageMoveFilter* GetMoveFilter() const;

protected:
    BOOL OnInitDialog() override;
};
