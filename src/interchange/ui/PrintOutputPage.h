// The Output page of the print options: the six printer's marks as a check
// list with a picture per item.
#pragma once

#include <QListWidget>

#include "document/KPrintInfo.h"
#include "platform/ui/CDialog.h"

// A check list with a picture per item; a click in an item's check column
// toggles its switch.
class CPrepressLb : public QListWidget {
public:
    explicit CPrepressLb(QWidget* parent = nullptr);

    void AddItem(const QString& text, const QPixmap& picture, BOOL bOn);
    BOOL GetSwitch(int index) const;
    void SetSwitch(int index, BOOL bOn);
};

class COutputPage : public CDialog {
public:
    enum : UINT { IDD = 1262 };
    enum : int { IDC_MARKS = 4182 };

    explicit COutputPage(CKPrintInfo* pSettings, QWidget* parent = nullptr);

    CPrepressLb* GetList() const { return m_pList; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    BOOL* Switch(int index) const;

    CKPrintInfo* m_pSettings;
    CPrepressLb* m_pList;
};
