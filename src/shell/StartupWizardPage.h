// The look the start-up wizard's dialogs share: a picture pane on the left,
// the dialog's own controls and a hint pane on the right, and "Finish" and
// "<< Back" buttons (relabelled "&OK" and "&Cancel" where the dialog is not
// part of the wizard). Also the compound-file preview window the open and
// samples dialogs show a document's picture in.
#pragma once

#include <QImage>
#include <QWidget>

#include <vector>

#include "platform/ui/CDialog.h"

class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

// A picture, or a list of pictures played in turn, centred on a plain
// ground.
class TUITCFFPreviewWnd : public QWidget {
public:
    explicit TUITCFFPreviewWnd(QWidget* parent = nullptr);

    void SetBitmap(const QImage& image);
    void SetImageList(std::vector<QImage> images, int delay = 200);
    void Clear();
    // The picture shown now (null for none).
    QImage GetImage() const;
    int GetImageCount() const { return int(m_images.size()); }

    // The preview of a file: the stored preview of a document of the
    // program's own format; else through the imaging kit, a single page
    // reduced to fit 100 x 100 or the pages of a multi-page picture.
    // Nothing for a file that is neither.
    void ShowFile(const QString& path);
    // Only the stored preview of a document of the program's own format.
    void ShowStoredPreview(const QString& path);

    static constexpr int kPreviewSize = 100;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QImage> m_images;
    size_t m_nShown = 0;
    QTimer* m_pTimer;
};

class CStartupWizardPage : public CDialog {
public:
    enum : int { IDC_HINT = 5009 };

    CStartupWizardPage(UINT nIDTemplate, const QString& title, QWidget* parent);

    // The column the dialog's own controls go into, above the hint pane.
    QVBoxLayout* Body() const { return m_pBody; }
    QLabel* GetHintPane() const { return m_pHint; }
    QPushButton* GetOKButton() const { return m_pOK; }
    QPushButton* GetCancelButton() const { return m_pCancel; }
    // "&OK" and "&Cancel" in place of "Finish" and "<< Back".
    void RelabelButtons();
    // Adds a Help button opening the help context.
    void AddHelpButton(int nID, UINT context);

private:
    QVBoxLayout* m_pBody;
    QLabel* m_pHint;
    QPushButton* m_pOK;
    QPushButton* m_pCancel;
};
