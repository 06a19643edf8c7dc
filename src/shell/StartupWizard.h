// CStartupWizard: the picture-button dialog File New shows while the
// "Startup Wizard" preference is on. From it the user opens saved work,
// makes a new picture or animation, scans, views the samples or the online
// resources. CStartupWizardBitmapButton is its button: a picture of three
// looks side by side (pressed, normal, under the mouse). It is a real
// button for the keyboard and screen readers: it takes focus with Tab and
// acts on Return, Enter, Space and the accessible press action.
#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QString>

#include <functional>
#include <map>

#include "platform/ui/CDialog.h"
#include "platform/resources/CommandIds.h"

class CStartupWizardBitmapButton : public QAbstractButton {
public:
    // The looks: under the mouse, normal, pressed.
    enum State { kHot = 0, kNormal = 1, kPressed = 2 };

    CStartupWizardBitmapButton(int nID, QWidget* parent);

    // Takes the picture and the size of one of its three looks.
    void SetPicture(const QImage& picture);
    int GetID() const { return m_nID; }
    State GetState() const { return m_state; }
    // The look of the state: pressed is the first third, normal the second,
    // under the mouse the third.
    QImage GetStateImage() const;

    // The mouse, in the button's coordinates.
    void OnMouseMove(const QPoint& point);
    void OnLButtonDown();
    void OnLButtonUp();
    // Makes the tile a check box showing the state, without acting.
    void SetCheckedQuietly(bool checked);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void SetState(State state);
    // The button's command, from the mouse, the keyboard or a screen reader.
    void Activate();

    int m_nID;
    State m_state = kNormal;
    QImage m_picture;
};

class CStartupWizard : public CDialog {
public:
    enum : UINT { IDD = 381 };
    enum : int {
        IDC_OPEN_SAVED = 1219,
        IDC_NEW_PICTURE = 1220,
        IDC_NEW_ANIMATION = 1284,
        IDC_TWAIN = 1285,
        IDC_SAMPLES = 1286,
        IDC_ONLINE = 3,
        IDC_USE_WIZARD = 1177,
        IDC_CLOSE = 2,
    };

    explicit CStartupWizard(QWidget* parent = nullptr);

    // A button's command.
    void OnCommand(int nID);
    CStartupWizardBitmapButton* GetButton(int nID) const;
    bool GetUseWizard() const { return m_bUseWizard; }

    // The new-image dialog preset from the preferences with the kind
    // (1 animation); on OK the values go back to the preferences and to the
    // application's new-document parameters, and the wizard ends with OK.
    void NewImage(int kind);

    // The samples folder when it has sample documents; false (after saying
    // why) when there are none to show.
    static bool CheckSamples(QString& folder);
    // The sample documents' names, sorted by their bytes.
    static QStringList SampleNames(const QString& folder);
    // The file system type of the storage a path is on (its nearest
    // existing folder); replaceable for tests.
    using StorageTypeProbe = std::function<QByteArray(const QString& path)>;
    static StorageTypeProbe SetStorageTypeProbe(StorageTypeProbe probe);
    static bool IsOnCD(const QString& folder);

    // Every way out stores the use-the-wizard flag.
    void done(int result) override;
    void OnOK() override;
    void OnCancel() override;

protected:
    BOOL OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateUseWizardPicture();

    std::map<int, CStartupWizardBitmapButton*> m_buttons;
    QImage m_background;
    bool m_bUseWizard = true;
};
