// CTextDlg: the modal "Add Text" dialog. The user types the text and picks
// its face, point size, bold, italic, alignment, colour and anti-aliasing.
// The font choices are the process-wide text-dialog settings, changed the
// moment the user makes them, so every new dialog starts with the last
// choices (even after Cancel).
#pragma once

#include <functional>
#include <memory>

#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"
#include "platform/ui/CDialog.h"

class CFont;
class CFontComboBox;
class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class TUIFlatButton;
struct CTextDialogSettings;

class CTextDlg : public CDialog {
public:
    enum : UINT { IDD = 363, kHelpContext = 59 };
    enum : int {
        IDC_TEXT = 275,
        IDC_POINT_SIZE = 1255,
        IDC_ANTIALIAS = 1062,
        IDC_HELP = 1219,
        IDC_FONT_LIST = 142,
        IDC_BOLD = 143,
        IDC_ITALIC = 144,
        IDC_RIGHT = 146,
        IDC_CENTRE = 149,
        IDC_LEFT = 150,
        IDC_COLOUR = 1102,
    };
    // Bytes of a face name (a LOGFONT face without its terminator).
    static constexpr int kMaxFaceBytes = LF_FACESIZE - 1;
    // Characters the size box takes.
    static constexpr int kMaxSizeChars = 3;

    explicit CTextDlg(QWidget* pParent = nullptr);
    ~CTextDlg() override;

    // The text: lines joined by "\r\n". Set before the dialog runs, read
    // after it ends.
    void SetText(const CString& text) { m_strText = text; }
    CString GetText() const { return m_strText; }

    // A new font from the settings, at the screen's resolution.
    std::unique_ptr<CFont> CreateTextFont() const;
    // 0 left, 1 centred, 2 right: the edit follows at once, keeping its text
    // and selection.
    void SetAlignment(int alignment);
    // Takes face, bold and italic of a text being edited into the settings.
    void SetLogFont(const LOGFONT* pLogFont);
    const LOGFONT* GetStoredLogFont() const { return m_pLogFont.get(); }
    void EnableColourButton(bool enable);
    int GetScreenResolution() const { return m_nScreenResolution; }

    // The settings every text dialog shares.
    static CTextDialogSettings& Settings();
    // The face name cut to kMaxFaceBytes on a whole UTF-8 character.
    static CString CutFaceName(const CString& face);

    // Runs the dialog; with a modal hook installed (tests) the hook acts on
    // the initialised dialog instead and ends it with OnOK or OnCancel.
    INT_PTR DoModal() override;
    using ModalHook = std::function<void(CTextDlg&)>;
    static ModalHook SetModalHook(ModalHook hook);

    void OnOK() override;
    void OnCancel() override;

    // The text colour; the caller sets it before and reads it after.
    COLORREF m_crColour = 0;

    QPlainTextEdit* GetTextEdit() const { return m_pEdit; }
    QComboBox* GetSizeBox() const { return m_pSize; }
    CFontComboBox* GetFontList() const { return m_pFontList; }
    TUIFlatButton* GetButton(int id) const;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void BuildControls();
    void RefreshPreview();
    void ShowAlignment(int alignment);
    void OnSizeTyped(const QString& text);
    void OnSizeChosen(int index);
    void OnFaceChosen(int index);
    void OnBold();
    void OnItalic();
    void OnColour();
    // The edit's lines into the text (on every end of the dialog).
    void TakeText();

    CString m_strText;
    CString m_strSizeText{"10"};
    bool m_bColourButtonEnabled = true;
    int m_nScreenResolution = 96;
    std::unique_ptr<CFont> m_pPreviewFont;
    std::unique_ptr<LOGFONT> m_pLogFont;

    QPlainTextEdit* m_pEdit = nullptr;
    QComboBox* m_pSize = nullptr;
    QCheckBox* m_pAntiAlias = nullptr;
    CFontComboBox* m_pFontList = nullptr;
    TUIFlatButton* m_pBold = nullptr;
    TUIFlatButton* m_pItalic = nullptr;
    TUIFlatButton* m_pLeft = nullptr;
    TUIFlatButton* m_pCentre = nullptr;
    TUIFlatButton* m_pRight = nullptr;
    TUIFlatButton* m_pColour = nullptr;
};
