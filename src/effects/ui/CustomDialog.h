// The custom kernel pane: the library of named 7 x 7 kernels with Add and
// Delete, the current kernel's name, divisor and bias, and its weight
// grid. Typing previews a second after the last change.
#pragma once

#include <array>

#include "effects/ui/FilterDialog.h"

class ImageCustomFilter;
struct ImageCustomKernel;
class QListWidget;
class QPushButton;

class CCustomDialog : public CFilterDialog {
public:
    enum : int {
        IDC_LIST = 1079,
        IDC_NAME = 1085,
        IDC_DIVISOR = 1074,
        IDC_BIAS = 1075,
        IDC_ADD = 1360,
        IDC_DELETE = 1361,
        IDC_WEIGHT = 1082,
    };

    CCustomDialog();

    ImageCustomFilter* Custom() const;
    // The weight edit at column c, row r (weight element c * 7 + r).
    QLineEdit* GetWeightEdit(int c, int r) const { return m_weights[size_t(c * 7 + r)]; }
    QListWidget* GetList() const { return m_pList; }

    void OnSelectionChanged();
    void OnAdd();
    void OnDelete();
    void OnNameChanged();
    void OnDivisorOrBiasChanged();
    void OnDivisorOrBiasFinished();
    void OnWeightChanged();

private:
    void FillList(const CString& select);
    void ShowKernel(ImageCustomKernel* kernel);

    QListWidget* m_pList = nullptr;
    QLineEdit* m_pName = nullptr;
    QLineEdit* m_pDivisor = nullptr;
    QLineEdit* m_pBias = nullptr;
    QPushButton* m_pDelete = nullptr;
    std::array<QLineEdit*, 49> m_weights{};
    bool m_bFilling = false;
};
