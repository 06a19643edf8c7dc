// CImageSliceDlg: the slice cells' link dialog ("Image Slice"), the hot-spot
// link dialog under its own template and help page.
#pragma once

#include "commands/ImageMapDlg.h"

class CImageSliceDlg : public CImageMapDlg {
public:
    enum : UINT { IDD = 1205, HELP_CONTEXT = 54 };

    explicit CImageSliceDlg(QWidget* pParent = nullptr);
};
