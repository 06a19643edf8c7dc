// The value box with a popup slider (the Layers pane's opacity box): a
// digits-only edit and a small button that opens a slider under the box.
// Each change of the number reaches the parent as WM_NOTIFY code 1 with an
// NMEDITEX record (old and new value); a number set by the owner
// (SetValue) is not reported.
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

#include "platform/framework/WinTypes.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIImageList.h"

class QLineEdit;
class TUIFlatButton;

struct NMEDITEX {
    NMHDR hdr;
    int nOldValue;
    int nNewValue;
};

class CEditEx : public QWidget {
public:
    enum : int { kEditId = 140, kButtonId = 1362, kNotifyCode = 1 };

    explicit CEditEx(QWidget* parent = nullptr);

    // Shows the number without reporting it, keeping the caret.
    void SetValue(int nValue);
    int GetValue() const;
    void SetRange(int nMin, int nMax)
    {
        m_nMin = nMin;
        m_nMax = nMax;
    }
    QLineEdit* GetEdit() const { return m_pEdit; }
    TUIFlatButton* GetButton() const { return m_pButton; }

    // Runs the popup slider under the box (the button's command).
    void OnPopup();

    // The picture of the popup button: a small arrow pointing down.
    static QImage PopupArrowBitmap();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnEditChange();
    void OnEditFinished();
    void SendChange(int nOld, int nNew);

    QLineEdit* m_pEdit = nullptr;
    TUIFlatButton* m_pButton = nullptr;
    TUIImageList m_images;
    QFont m_font;
    QString m_strLastNotified;
    int m_nMin = 0;
    int m_nMax = 100;
    int m_nSliderValue = 0;
    int m_nCurrent = 0;  // the last whole number the box held
    bool m_bQuiet = false;
    bool m_bInternalChange = false;
    bool m_bSliderReported = false;
};
