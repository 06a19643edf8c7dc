/*
 * Keeps a document's title, path, modified flag and list of views. AddView and RemoveView change
 * the list and the view's back pointer together, and both destructors break the link, so neither
 * side keeps a pointer to a destroyed one. Views are not owned and are never deleted here. The
 * open and save handlers ignore the path and only reset state.
 */
#include "platform/framework/Document.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CDocument, CObject)

CView::~CView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

CDocument::~CDocument()
{
    for (CView* view : m_views)
        view->m_pDocument = nullptr;
}

void CDocument::SetTitle(LPCTSTR title) { m_strTitle = title ? title : ""; }

void CDocument::SetPathName(LPCTSTR path, BOOL /*addToRecentList*/)
{
    m_strPathName = path ? path : "";
    // "/docs/a.txt" gives the title "a.txt"; a path without a slash becomes the title whole.
    const char* full = m_strPathName.GetString();
    const char* slash = std::strrchr(full, '/');
    SetTitle(slash ? slash + 1 : full);
}

BOOL CDocument::IsModified() { return m_bModified; }

void CDocument::SetModifiedFlag(BOOL modified) { m_bModified = modified ? TRUE : FALSE; }

void CDocument::AddView(CView* view)
{
    if (!view || view->m_pDocument == this)
        return;
    // Leaving the former document first keeps a view in one list at a time.
    if (view->m_pDocument)
        view->m_pDocument->RemoveView(view);
    m_views.push_back(view);
    view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view)
{
    auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    view->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject)
{
    // A view may detach itself while being told; walk a copy.
    const std::vector<CView*> views = m_views;
    for (CView* view : views) {
        // An earlier OnUpdate may have removed or destroyed this view, so its pointer is looked up
        // in the live list before it is used.
        if (view != sender && std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnUpdate(sender, hint, hintObject);
    }
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCTSTR /*path*/)
{
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR /*path*/)
{
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    // RemoveView erases from m_views, which would invalidate a loop running over it directly.
    const std::vector<CView*> views = m_views;
    for (CView* view : views)
        RemoveView(view);
    DeleteContents();
}

void CDocument::DeleteContents() {}

BOOL CDocument::SaveModified() { return TRUE; }
