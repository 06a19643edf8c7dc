// CAnimationOptions: the animation options dialog. It chooses between
// looping endlessly and a fixed number of repeats (1 to 999) and changes
// the document at once, as each choice is made.
#pragma once

#include "platform/ui/TUIDialog.h"

class CCrestollDoc;
class QLineEdit;
class QRadioButton;

class CAnimationOptions : public TUIDialog {
public:
    enum : UINT { IDD = 337, kHelpContext = 68 };
    enum : int { IDC_ENDLESS = 1212, IDC_FIXED = 1213, IDC_COUNT = 1159 };

    explicit CAnimationOptions(CCrestollDoc* doc, QWidget* pParent = nullptr);

    QRadioButton* GetEndlessRadio() const { return m_pEndless; }
    QRadioButton* GetFixedRadio() const { return m_pFixed; }
    QLineEdit* GetCountEdit() const { return m_pCount; }

    void OnChooseEndless();
    void OnChooseFixed();
    void OnCountEdited();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // The edit's count, 1 to 999.
    int EditCount() const;

    CCrestollDoc* m_pDoc;
    QRadioButton* m_pEndless = nullptr;
    QRadioButton* m_pFixed = nullptr;
    QLineEdit* m_pCount = nullptr;
};
