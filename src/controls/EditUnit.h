// The edit through which dialogs show and take a number in a measurement
// unit. Values are internal units (see Units.h); the edit formats them with
// the unit's abbreviation, parses typed text with or without one, keeps a
// range, steps with an adopted spin button and wraps full turns of angles.
// A value the edit wrote itself reads back exactly while its text stays as
// written: the shown text is rounded to the unit's decimals, and reading
// it back would change a value the user never touched.
// Its parent hears WM_COMMAND with EUN_VALUECHANGE after each change and
// EUN_VALUECOMMIT when an entry is finished.
#pragma once

#include <QLineEdit>
#include <QPointer>

#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"

class CDataExchange;
class CKSpinButton;

enum : int {
    EUN_VALUECHANGE = 0x0F00,
    EUN_VALUECOMMIT = 0x0F01,
};

class CEditUnit : public QLineEdit {
public:
    explicit CEditUnit(QWidget* parent = nullptr);
    ~CEditUnit() override;

    // The control with this id must be this edit; the dialog creates and
    // registers it like any control. Each also runs DDX_Number.
    void DDX_Short(CDataExchange* pDX, int nIDC, short& value, int nUnit, int nDecimals = -1, int nWidth = -1);
    void DDX_Int(CDataExchange* pDX, int nIDC, int& value, int nUnit, int nDecimals = -1, int nWidth = -1);
    void DDX_Float(CDataExchange* pDX, int nIDC, float& value, int nUnit, int nDecimals = -1, int nWidth = -1);
    void DDX_Double(CDataExchange* pDX, int nIDC, double& value, int nUnit, int nDecimals = -1, int nWidth = -1);

    // First time: checks the control is this edit (else the framework's
    // not-supported exception), Init and AttachSpin. When loading, value
    // becomes the last good value.
    void Attach(CDataExchange* pDX, int nIDC, double value, int nUnit, int nDecimals, int nWidth);
    void Init(int nUnit, int nDecimals, int nWidth);
    // Adopts the next sibling as the spin button when it is one.
    void AttachSpin();

    void DDV_Range(CDataExchange* pDX, double value, double minimum, double maximum);
    // Wrap is worked out again only while loading.
    void SetRange(CDataExchange* pDX, double minimum, double maximum);
    void SetUnit(int nUnit);

    // The parsed text when it is a number within the range; otherwise
    // false with the last good value. More than 63 characters are not a
    // number.
    bool GetValue(double& value) const;
    void SetValue(double value);

    virtual void OnSpin(UINT nSBCode, UINT nPos, QWidget* pScrollBar);
    virtual void OnKillFocus(QWidget* pNewWnd);
    void Validate();

    int GetUnit() const { return m_nUnit; }
    int GetDecimals() const { return m_nDecimals; }
    double GetMinimum() const { return m_dMin; }
    double GetMaximum() const { return m_dMax; }
    double GetLastValue() const { return m_dValue; }
    double GetStep() const { return m_dStep; }
    double GetDisplayFactor() const { return m_dFactor; }
    bool IsWrapping() const { return m_bWrap; }
    bool IsSpinning() const { return m_bSpinning; }
    CKSpinButton* GetSpin() const { return m_pSpin; }

    static constexpr int kNoValidateId = 12323;

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void Notify(int nCode);
    bool ParseInRange(double& value) const;
    QString Format(double value) const;
    // Writes the value's text and remembers both.
    void Show(double value);
    // After an exchange: loading remembers the text written for value;
    // saving takes the remembered value back while the text is unchanged.
    template <class T>
    void KeepShown(CDataExchange* pDX, T& value);

    int m_nUnit = -1;
    int m_nDecimals = -1;
    int m_nWidth = -1;
    double m_dMin = 0;
    double m_dMax = 0;
    double m_dValue = 0;
    double m_dStep = 0;
    double m_dFactor = 0;
    QPointer<CKSpinButton> m_pSpin;
    bool m_bAttachSpin = true;
    bool m_bWrap = false;
    bool m_bSpinning = false;
    bool m_bReverse = false;
    CString m_strOutOfRange;
    bool m_bAttached = false;
    bool m_bShown = false;
    QString m_strShown;
    double m_dShown = 0;
};
