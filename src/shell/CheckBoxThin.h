// A thin check box: a one-pixel frame and a check mark, checked by a press
// (release and double click do nothing), which reports WM_COMMAND (its id,
// code 0) to the parent.
#pragma once

#include <QAbstractButton>

class CCheckBoxThin : public QAbstractButton {
public:
    explicit CCheckBoxThin(QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(11, 11); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
