// CUndoStack: a document's undo and redo lists of user steps. Events recorded
// between the outermost BeginGroup and EndGroup form one step.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "Libraries/General/Configurable.h"
#include "platform/framework/Object.h"
#include "platform/framework/String.h"

class CUndoEvent;

// One user step: its menu name and its events, newest first.
class CUndo : public CObject {
    DECLARE_SERIAL(CUndo)
public:
    static constexpr int nSchema = 10;

    CUndo() = default;
    explicit CUndo(const CString& name) : m_strName(name) {}
    ~CUndo() override;
    CUndo(const CUndo&) = delete;
    CUndo& operator=(const CUndo&) = delete;

    const CString& GetName() const { return m_strName; }
    void SetName(const CString& name) { m_strName = name; }
    bool IsEmpty() const { return m_events.empty(); }
    int GetEventCount() const { return int(m_events.size()); }
    // Puts the event at the head (it is applied first).
    void AddEvent(std::unique_ptr<CUndoEvent> event);
    // Hands the events over, head first.
    std::vector<std::unique_ptr<CUndoEvent>> TakeEvents();
    int GetSize() const;

private:
    CString m_strName;
    std::vector<std::unique_ptr<CUndoEvent>> m_events;  // head first
};

class CUndoStack : public CObject, public CConfigurable {
    DECLARE_DYNAMIC(CUndoStack)
public:
    CUndoStack();
    ~CUndoStack() override;
    CUndoStack(const CUndoStack&) = delete;
    CUndoStack& operator=(const CUndoStack&) = delete;

    void BeginGroup();
    void EndGroup();
    // Inside a group: the event goes to the open step (null is ignored);
    // the step takes the first non-empty name; the redo list is cleared.
    void AddEvent(std::unique_ptr<CUndoEvent> event, const char* name);
    void Undo();
    void Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    CString GetUndoName();
    CString GetRedoName();
    void ClearUndo();
    void ClearRedo();
    void ClearAll();
    // The idle step; true while more idle work remains.
    bool ManageMemory();
    // Another document became active.
    void Deactivate();

    int GetGroupNesting() const { return m_nNesting; }
    int GetUndoCount() const { return int(m_undo.size()); }
    int GetRedoCount() const { return int(m_redo.size()); }

    // Bytes held in memory by the steps of every stack.
    static uint32_t s_totalSize;

    // The stack keeps no settings of its own.
    void SaveSection(const char* section) override;
    void LoadSection(const char* section) override;

private:
    // Runs the step's events head first into a new step of inverses pushed
    // on target; a missing inverse makes target unusable.
    void ApplyStep(std::list<std::unique_ptr<CUndo>>& source, std::list<std::unique_ptr<CUndo>>& target);
    static void ClearList(std::list<std::unique_ptr<CUndo>>& list);

    std::list<std::unique_ptr<CUndo>> m_undo;  // most recent at the front
    std::list<std::unique_ptr<CUndo>> m_redo;
    int m_nNesting = 0;
    std::unique_ptr<CUndo> m_pOpen;
    bool m_bPending = false;
};
