// A borderless pale-yellow tip showing a text near the cursor, sized to
// its text. A click on it hides it.
#pragma once

#include <QString>
#include <QWidget>

#include "platform/framework/WinTypes.h"

class CStatusTip : public QWidget {
public:
    CStatusTip();

    BOOL Create(QWidget* pOwner);
    void MoveTo(int x, int y);
    void Show(bool bShow);
    // Resizes the tip to the text (its width and height + 6) at once.
    void SetWindowText(const QString& text);
    QString GetWindowText() const { return m_text; }

    static QColor Background() { return QColor(0xFF, 0xFF, 0xE6); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_text;
};
