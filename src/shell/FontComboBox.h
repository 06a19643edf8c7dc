// The font list that shows each face in its own font: the installed font
// families (fontconfig's), "Arial" chosen when present.
#pragma once

#include <QComboBox>

class CFontComboBox : public QComboBox {
public:
    explicit CFontComboBox(QWidget* parent = nullptr);

    // Fills the list once; later calls do nothing.
    void Fill();
    bool IsFilled() const { return m_bFilled; }

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_bFilled = false;
};
