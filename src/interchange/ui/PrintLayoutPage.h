// The Layout page of the print options: scale or reduce to fit, tiling with
// its overlap, and a live sketch of the sheet or tiles with the picture.
#pragma once

#include <QRect>
#include <QString>

#include <optional>
#include <vector>

#include "document/KPrintInfo.h"
#include "platform/ui/CDialog.h"
#include "controls/CheckPane.h"

class CEditUnit;
class QCheckBox;
class QRadioButton;

// What the sketch draws inside a pane: the picture's rectangle and the
// grid of sheets (one sheet, or tiles across x down).
struct LayoutSketch {
    bool blank = true;  // too small or nothing laid out: white only
    QRect image;
    QRect grid;         // the sheet or the whole tile grid
    int columns = 1;
    int rows = 1;
};
LayoutSketch ComputeLayoutSketch(const CKPrintInfo& settings, const QRect& pane);

class CLayoutPane : public CCheckPane {
public:
    CLayoutPane(CKPrintInfo* pSettings, CPrintInfo* pInfo, QWidget* parent = nullptr);

    // The printer the layout is computed for; none keeps the settings'
    // last layout.
    void SetPrinter(const std::optional<PrinterDescription>& printer) { m_printer = printer; }
    void DrawContent(QPainter* pDC, const QRect& rect) override;
    // The settings laid out for the printer, the settings left as they are.
    CKPrintInfo Relayout() const;

private:
    CKPrintInfo* m_pSettings;
    CPrintInfo* m_pInfo;
    std::optional<PrinterDescription> m_printer;
};

class CPrintLayoutPage : public CDialog {
public:
    enum : UINT { IDD = 1263 };
    enum : int {
        IDC_SCALE = 139,
        IDC_OVERLAP = 2259,
        IDC_SCALE_RADIO = 2170,
        IDC_FIT_RADIO = 2171,
        IDC_TILE = 2261,
        IDC_PREVIEW = 4183,
    };

    CPrintLayoutPage(CKPrintInfo* pSettings, CPrintInfo* pInfo, QWidget* parent = nullptr);
    ~CPrintLayoutPage() override;

    CLayoutPane* GetPane() const { return m_pPane; }
    CEditUnit* GetScaleEdit() const { return m_pScale; }
    CEditUnit* GetOverlapEdit() const { return m_pOverlap; }
    QRadioButton* GetScaleRadio() const { return m_pScaleRadio; }
    QRadioButton* GetFitRadio() const { return m_pFitRadio; }
    QCheckBox* GetTileBox() const { return m_pTile; }

    // A control changed: the usable edits follow, the sketch repaints.
    void OnChange();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void UpdateControls();
    // The settings from what the controls hold now, valid or not.
    void TakeControls();

    CKPrintInfo* m_pSettings;
    int m_nFit = 0;
    int m_nScale = 100;
    int m_nOverlap = 0;
    int m_bTile = 0;
    bool m_bLoading = false;
    CEditUnit* m_pScale;
    CEditUnit* m_pOverlap;
    QRadioButton* m_pScaleRadio;
    QRadioButton* m_pFitRadio;
    QCheckBox* m_pTile;
    CLayoutPane* m_pPane;
};
