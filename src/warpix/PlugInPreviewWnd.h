#pragma once
// The dialog's "Image Preview": paints the working picture at a view offset
// that the user drags with the left button.

#include "platform/framework/WinTypes.h"

#include <QPoint>
#include <QWidget>

class PlugInDialog;

class PlugInPreviewWnd : public QWidget {
public:
    explicit PlugInPreviewWnd(PlugInDialog* dialog, QWidget* parent = nullptr);

    void SetImage(const BITMAPINFOHEADER* dib);
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    void RedrawNow() { repaint(); }
    QPoint GetViewOffset() const { return m_offset; }
    bool IsDragging() const { return m_dragging; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void ClampOffset();
    void MoveBy(const QPoint& pos);

    PlugInDialog* m_dialog;
    const BITMAPINFOHEADER* m_image = nullptr;
    bool m_dragging = false;
    QPoint m_last;
    QPoint m_offset;
};
