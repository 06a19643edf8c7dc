// The Preferences sheet and its five pages: Undo, Transparency, Plugins,
// Layout and Startup. Each page is a dialog of its own inside the sheet's
// tabs, with data exchange between its fields and its controls; the sheet
// exchanges a page when the user leaves it and every opened page on OK.
// RunPreferences fills the pages from the preferences and the machine's
// plug-in folder, runs the sheet and stores what it returns.
#pragma once

#include <functional>

#include "platform/framework/String.h"
#include "platform/ui/CDialog.h"

class CEditUnit;
class CSliderCtrlEx;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// A page of the sheet: keys that end a dialog go to the sheet, and the
// swatches it paints open the colour dialog on a double click.
class CPreferencesPage : public CDialog {
public:
    CPreferencesPage(UINT nIDTemplate, const char* caption);

    const CString& GetCaption() const { return m_strCaption; }

    // A colour swatch: the colour inside a one-pixel black frame.
    static void PaintSwatch(QPainter& painter, const QRect& rect, COLORREF colour);
    // The colour dialog on the colour with the program's custom colours;
    // true with the chosen colour on OK.
    static bool PickColour(QWidget* parent, COLORREF& colour);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A frame control that only marks out a painted area: hidden, its
    // rectangle kept.
    QRect TakeFrame(int nID);

private:
    CString m_strCaption;
};

class CUndoPage : public CPreferencesPage {
public:
    enum : UINT { IDD = 372 };
    enum : int {
        IDC_ENABLE = 1177,
        IDC_PERCENTAGE = 1327,
        IDC_COMPRESSION = 1004,
        IDC_USE_DISK = 1326,
        IDC_DISK_SIZE = 1160,
        IDC_LABEL_FIRST = 1328,  // 1328..1332 follow the undo switch
        IDC_LABEL_LAST = 1332,
        IDC_DISK_LABEL = 1333,   // 1333 and 1334 follow both switches
        IDC_DISK_UNIT = 1334,
    };
    // The disk size is stored in bytes in a signed 32-bit value.
    static constexpr int kMaxDiskMegabytes = 2047;

    explicit CUndoPage(QWidget* pParent = nullptr);

    int m_bUndo = 1;
    int m_bUseDisk = 1;
    int m_nMemoryPercentage = 50;
    UINT m_nCompression = 5;
    int m_nMaxDiskSize = 128;  // megabytes

    // Applies the enable rule to the controls.
    void UpdateControls();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void OnCheck();

    QCheckBox* m_pEnable;
    QCheckBox* m_pUseDisk;
    CEditUnit* m_pPercentage;
    CEditUnit* m_pDiskSize;
    CSliderCtrlEx* m_pCompression;
};

class CTransparencyPage : public CPreferencesPage {
public:
    enum : UINT { IDD = 374 };
    enum : int { IDC_GRID_SIZE = 1337, IDC_COLOUR1 = 1338, IDC_COLOUR2 = 1339, IDC_PREVIEW = 1340 };
    static constexpr int kGridSizes[3] = {8, 16, 32};

    explicit CTransparencyPage(QWidget* pParent = nullptr);

    int m_nGridSize = 8;
    COLORREF m_crColour1 = 0x00FFFF;
    COLORREF m_crColour2 = 0xFF00FF;

    // The combo's index for a size (sizes it does not list show as the
    // first) and the size of an index.
    static int IndexOfSize(int size);
    static int SizeOfIndex(int index);

    QRect GetSwatchRect(int n) const { return n == 0 ? m_rcColour1 : m_rcColour2; }
    QRect GetPreviewRect() const { return m_rcPreview; }
    // The preview's pixels: the checkerboard in the page's size and colours.
    QImage RenderPreview() const;
    // Opens the colour dialog for swatch 0 or 1.
    void EditColour(int n);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QComboBox* m_pGridSize;
    QRect m_rcColour1, m_rcColour2, m_rcPreview;
};

class CPluginsPage : public CPreferencesPage {
public:
    enum : UINT { IDD = 373 };
    enum : int { IDC_FOLDER = 1280, IDC_BROWSE = 1220 };

    explicit CPluginsPage(QWidget* pParent = nullptr);

    CString m_strFolder;

    // Replaces the folder chooser (tests); returns the previous one. It
    // answers the chosen folder, or an empty text when cancelled.
    using FolderChooser = std::function<QString(QWidget* parent, const QString& title, const QString& initial)>;
    static FolderChooser SetFolderChooser(FolderChooser chooser);
    void OnBrowse();

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    QLineEdit* m_pFolder;
};

class CLayoutPage : public CPreferencesPage {
public:
    enum : UINT { IDD = 376 };
    enum : int {
        IDC_RULER_UNIT = 1271,
        IDC_SPACING_X = 1272,
        IDC_SPACING_Y = 1273,
        IDC_GRID_COLOUR = 1343,
        IDC_UNIT_X = 1344,
        IDC_UNIT_Y = 1345,
    };

    explicit CLayoutPage(QWidget* pParent = nullptr);

    // The ruler unit as a unit code (the choices stand for 7, 1, 0 and 3;
    // no choice gives 7), and the choice for a code.
    int GetRulerUnit() const;
    void SetRulerUnit(int nUnit);
    float GetGridSpacingX() const { return m_fGridSpacingX; }
    void SetGridSpacingX(float spacing) { m_fGridSpacingX = spacing; }
    float GetGridSpacingY() const { return m_fGridSpacingY; }
    void SetGridSpacingY(float spacing) { m_fGridSpacingY = spacing; }
    COLORREF GetGridColour() const { return m_crGridColour; }
    void SetGridColour(COLORREF colour) { m_crGridColour = colour; }

    int m_nRulerUnit = -1;  // the combo's choice
    QRect GetSwatchRect() const { return m_rcColour; }
    void EditColour();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void OnUnitChanged();
    void ShowUnitNames();

    float m_fGridSpacingX = 0;
    float m_fGridSpacingY = 0;
    COLORREF m_crGridColour = 0xFF0000;
    QComboBox* m_pUnit;
    CEditUnit* m_pSpacingX;
    CEditUnit* m_pSpacingY;
    QLabel* m_pUnitX;
    QLabel* m_pUnitY;
    QRect m_rcColour;
};

class CStartupPage : public CPreferencesPage {
public:
    enum : UINT { IDD = 398 };
    enum : int { IDC_USE_WIZARD = 1177, IDC_VIEW_ONLINE = 1178, IDC_DAYS = 1342 };

    explicit CStartupPage(QWidget* pParent = nullptr);

    BOOL GetUseWizard() const { return m_bUseWizard; }
    void SetUseWizard(BOOL on) { m_bUseWizard = on; }

    int m_bViewOnline = 0;
    int m_nDays = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    int m_bUseWizard = 0;
};

// The sheet: the pages as tabs, OK, Cancel and Help.
class CPreferencesSheet : public QDialog {
public:
    static constexpr UINT kHelpContext = 47;

    explicit CPreferencesSheet(QWidget* pParent = nullptr);
    ~CPreferencesSheet() override;

    CUndoPage m_undoPage;
    CTransparencyPage m_transparencyPage;
    CPluginsPage m_pluginsPage;
    CLayoutPage m_layoutPage;
    CStartupPage m_startupPage;

    QTabWidget* GetTabs() const { return m_pTabs; }
    CPreferencesPage* GetPage(int index) const;
    // Exchanges every page that was opened; on a refusal that page comes
    // forward and FALSE is answered.
    BOOL SaveOpenedPages();

    // Runs the sheet (IDOK or IDCANCEL); tests answer through the runner.
    INT_PTR DoModal();
    using Runner = std::function<INT_PTR(CPreferencesSheet&)>;
    static Runner SetRunner(Runner runner);

    void accept() override;

private:
    void OnPageChanged(int index);

    QTabWidget* m_pTabs;
    int m_nCurrent = 0;
};

// The Preferences command: fills the sheet from the preferences, runs it
// and on OK stores every value back and brings the open views up to date.
void RunPreferences(QWidget* pParent);
