// TUIFilePreviewDialog: a file dialog with a picture preview beside the
// file list: one bitmap, or a list of bitmaps played in turn. The dialog
// tells derived classes about the file under the selection; they decide
// what to show.
#pragma once

#include <QFileDialog>
#include <QImage>

#include <vector>

class QLabel;
class QTimer;
class QVBoxLayout;

class TUIFilePreviewWnd;

class TUIFilePreviewDialog : public QFileDialog {
public:
    static constexpr int kPreviewSize = 100;

    TUIFilePreviewDialog(QWidget* parent, bool bOpen);

    void SetPreviewBitmap(const QImage& image);
    // Plays the pictures in turn, each for delay milliseconds.
    void SetPreviewList(std::vector<QImage> images, int delay = 200);
    void ClearPreview();
    QImage GetPreviewImage() const;
    int GetPreviewListCount() const { return int(m_list.size()); }

protected:
    // The current file changed (empty for none).
    virtual void OnFileNameChange(const QString& path);
    // The column below the preview, for derived controls.
    QVBoxLayout* PreviewColumn() const { return m_pColumn; }

private:
    QLabel* m_pPreview;
    QVBoxLayout* m_pColumn;
    QTimer* m_pTimer;
    std::vector<QImage> m_list;
    size_t m_nShown = 0;
};
