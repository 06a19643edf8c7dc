// The Separations page of the print options: whether to print colour
// separations, which plates, and the halftone screen set with its angle and
// frequency per plate. The set named "Custom" can be edited and is kept in
// the machine's "Screens" settings.
#pragma once

#include <QTreeWidget>

#include <functional>
#include <vector>

#include "document/KPrintInfo.h"
#include "platform/framework/String.h"
#include "platform/ui/CDialog.h"

class CEditUnit;
class QCheckBox;
class QComboBox;
class QPushButton;

// One halftone screen set: an angle and a frequency per plate.
struct CScreen {
    CString m_strName;
    double m_dAngle[4] = {0, 0, 0, 0};
    double m_dFrequency[4] = {0, 0, 0, 0};
};

// The screen sets of the "Screens" settings, in their stored order; sets
// that do not read as 8 numbers are left out.
std::vector<CScreen> ReadScreenSets();
// The text a set is stored as: 8 numbers "%f" separated by commas.
CString FormatScreenSet(const CScreen& screen);

// The four plates with their switches and the shown set's screens.
class CColourSeparationLb : public QTreeWidget {
public:
    explicit CColourSeparationLb(QWidget* parent = nullptr);

    void SetPlates(const BOOL plates[4]);
    BOOL GetPlate(int index) const;
    void SetPlate(int index, BOOL bOn);
    void ShowScreen(const CScreen* pScreen);
    const CScreen* GetScreen() const { return m_pScreen; }

private:
    const CScreen* m_pScreen = nullptr;
};

class CScreenPropertiesDlg : public CDialog {
public:
    enum : UINT { IDD = 1264 };
    enum : int { IDC_ANGLE = 4172, IDC_FREQUENCY = 4168 };

    explicit CScreenPropertiesDlg(QWidget* parent = nullptr);

    double m_dAngle = 45;
    double m_dFrequency = 60;

    CEditUnit* GetAngleEdit() const { return m_pAngle; }
    CEditUnit* GetFrequencyEdit() const { return m_pFrequency; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CEditUnit* m_pAngle;
    CEditUnit* m_pFrequency;
};

class CColourSepOptionsPage : public CDialog {
public:
    enum : UINT { IDD = 1256 };
    enum : int {
        IDC_SEPARATIONS = 4164,
        IDC_PLATES = 4162,
        IDC_SCREENS = 4163,
        IDC_PROPERTIES = 4167,
    };

    // bPostScript: the chosen printer takes the program's PostScript;
    // without it separations cannot be printed.
    CColourSepOptionsPage(CKPrintInfo* pSettings, bool bPostScript, QWidget* parent = nullptr);

    // Runs the screen dialog; tests answer it. IDOK keeps its values.
    using ScreenDialogRunner = std::function<INT_PTR(CScreenPropertiesDlg& dialog)>;
    static ScreenDialogRunner SetScreenDialogRunner(ScreenDialogRunner runner);

    void OnSeparations();
    void OnScreenChanged();
    void OnProperties();

    QCheckBox* GetSeparationsBox() const { return m_pSeparations; }
    CColourSeparationLb* GetPlateList() const { return m_pPlates; }
    QComboBox* GetScreensBox() const { return m_pScreens; }
    QPushButton* GetPropertiesButton() const { return m_pProperties; }
    std::vector<CScreen>& GetScreens() { return m_screens; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CScreen* ChosenScreen();
    void UpdateControls();

    CKPrintInfo* m_pSettings;
    bool m_bPostScript;
    std::vector<CScreen> m_screens;
    QCheckBox* m_pSeparations;
    CColourSeparationLb* m_pPlates;
    QComboBox* m_pScreens;
    QPushButton* m_pProperties;
};
