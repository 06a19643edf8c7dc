// The document/view core: a document owns its data, knows the views that show
// it and tells them about changes. The shell's views implement CView; a
// document knows nothing about windows.
#pragma once

#include <vector>

#include "platform/framework/Object.h"
#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"

class CDocument;

class CView {
public:
    virtual ~CView();

    CDocument* GetDocument() const { return m_pDocument; }

    // A change was made by `sender` (null: by the document itself).
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) = 0;

private:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
};

class CDocument : public CObject {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument() = default;
    ~CDocument() override;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCTSTR title);
    const CString& GetPathName() const { return m_strPathName; }
    // Sets the path and, as the framework does, the title from its file name.
    virtual void SetPathName(LPCTSTR path, BOOL addToRecentList = TRUE);

    virtual BOOL IsModified();
    virtual void SetModifiedFlag(BOOL modified = TRUE);

    // Views: a view is detached from its old document when added to another.
    void AddView(CView* view);
    void RemoveView(CView* view);
    const std::vector<CView*>& GetViews() const { return m_views; }
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

    // An embedded document (served to another program) has no file of its own.
    virtual BOOL IsEmbedded() const { return FALSE; }

    // Lifecycle. The base versions empty the document (DeleteContents) and
    // clear the modified mark; reading and writing files is the subclass's.
    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(LPCTSTR path);
    virtual BOOL OnSaveDocument(LPCTSTR path);
    virtual void OnCloseDocument();
    virtual void DeleteContents();
    // Asked before closing: true when the document may close (nothing to save
    // by default).
    virtual BOOL SaveModified();

private:
    CString m_strTitle;
    CString m_strPathName;
    BOOL m_bModified = FALSE;
    std::vector<CView*> m_views;
};
