// The font list that shows each face in its own font: the installed font
// families (fontconfig's), "Arial" chosen when present.
#pragma once

#include <QComboBox>

class CFontComboBox : public QComboBox {
public:
    explicit CFontComboBox(QWidget* parent = nullptr);

    // Fills the list once; later calls do nothing.
    void Fill();
    // The names the list shows for the font database's families: a family
    // alone, with its foundry ("Family [Foundry]") only where two real
    // foundries offer it; fontconfig's unknown foundry ("UKWN") is none.
    static QStringList DisplayFamilies(const QStringList& families);
    bool IsFilled() const { return m_bFilled; }

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_bFilled = false;
};
