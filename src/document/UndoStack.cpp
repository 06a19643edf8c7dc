#include "document/UndoStack.h"

#include "document/Preferences.h"
#include "document/UndoEvent.h"

IMPLEMENT_SERIAL(CUndo, CObject, VERSIONABLE_SCHEMA | CUndo::nSchema)
IMPLEMENT_DYNAMIC(CUndoStack, CObject)

uint32_t CUndoStack::s_totalSize = 0;

CUndo::~CUndo() = default;

void CUndo::AddEvent(std::unique_ptr<CUndoEvent> event)
{
    m_events.insert(m_events.begin(), std::move(event));
}

std::vector<std::unique_ptr<CUndoEvent>> CUndo::TakeEvents()
{
    return std::move(m_events);
}

int CUndo::GetSize() const
{
    int size = 0;
    for (const auto& event : m_events)
        size += event->GetSize();
    return size;
}

CUndoStack::CUndoStack() = default;

CUndoStack::~CUndoStack()
{
    ClearUndo();
    ClearRedo();
}

void CUndoStack::BeginGroup()
{
    if (m_nNesting == 0) {
        while (m_bPending)
            ManageMemory();
        m_pOpen = std::make_unique<CUndo>();
    }
    ++m_nNesting;
}

void CUndoStack::EndGroup()
{
    if (m_nNesting <= 0)
        return;
    if (--m_nNesting > 0)
        return;
    std::unique_ptr<CUndo> step = std::move(m_pOpen);
    if (step && !step->IsEmpty() && GetPreferences()->GetUndoEnabled()) {
        s_totalSize += uint32_t(step->GetSize());
        m_undo.push_front(std::move(step));
        m_bPending = true;
    }
}

void CUndoStack::AddEvent(std::unique_ptr<CUndoEvent> event, const char* name)
{
    if (!event || !m_pOpen)
        return;
    m_pOpen->AddEvent(std::move(event));
    if (name && *name && m_pOpen->GetName().IsEmpty())
        m_pOpen->SetName(name);
    ClearRedo();
}

void CUndoStack::ApplyStep(std::list<std::unique_ptr<CUndo>>& source, std::list<std::unique_ptr<CUndo>>& target)
{
    if (source.empty())
        return;
    while (m_bPending)
        ManageMemory();
    std::unique_ptr<CUndo> step = std::move(source.front());
    source.pop_front();
    s_totalSize -= uint32_t(step->GetSize());
    auto inverse = std::make_unique<CUndo>(step->GetName());
    bool lost = false;
    for (auto& event : step->TakeEvents()) {
        std::unique_ptr<CUndoEvent> back = event->Apply();
        if (back)
            inverse->AddEvent(std::move(back));
        else
            lost = true;
    }
    s_totalSize += uint32_t(inverse->GetSize());
    target.push_front(std::move(inverse));
    if (lost)
        ClearList(target);
    m_bPending = true;
}

void CUndoStack::Undo()
{
    ApplyStep(m_undo, m_redo);
}

void CUndoStack::Redo()
{
    ApplyStep(m_redo, m_undo);
}

bool CUndoStack::CanUndo() const
{
    return !m_undo.empty();
}

bool CUndoStack::CanRedo() const
{
    return !m_redo.empty();
}

CString CUndoStack::GetUndoName()
{
    return m_undo.empty() ? CString() : m_undo.front()->GetName();
}

CString CUndoStack::GetRedoName()
{
    return m_redo.empty() ? CString() : m_redo.front()->GetName();
}

void CUndoStack::ClearList(std::list<std::unique_ptr<CUndo>>& list)
{
    for (const auto& step : list)
        s_totalSize -= uint32_t(step->GetSize());
    list.clear();
}

void CUndoStack::ClearUndo()
{
    ClearList(m_undo);
}

void CUndoStack::ClearRedo()
{
    ClearList(m_redo);
}

void CUndoStack::ClearAll()
{
    ClearUndo();
    ClearRedo();
}

bool CUndoStack::ManageMemory()
{
    if (!m_undo.empty() || !m_redo.empty()) {
        if (!GetPreferences()->GetUndoEnabled())
            ClearAll();
    }
    m_bPending = false;
    return false;
}

void CUndoStack::Deactivate() {}

void CUndoStack::SaveSection(const char*) {}

void CUndoStack::LoadSection(const char*) {}
