// The compound-file document template: a document (over the framework's
// document class) whose file is an OLE2 compound file holding the summary
// information, a stored preview and the document's own streams.
//
// Opening reads the whole file or fails: on any error the contents are
// emptied and the open reports the error. Saving writes a complete new file
// beside the target and renames it over the old one only once it is
// committed, so a failure leaves the old file as it was.
#pragma once

#include <exception>
#include <memory>
#include <new>
#include <string>

#include "platform/common/TCAppRegistry.h"
#include "platform/common/TCFFPreview.h"
#include "platform/common/TCFFSafeSave.h"
#include "platform/common/TCFFStorage.h"
#include "platform/common/TCFFSummaryInfo.h"
#include "platform/common/TCFileName.h"
#include "platform/common/TCResString.h"
#include "platform/framework/Archive.h"
#include "platform/framework/Exception.h"

// Runs a load or save step; false, with the error's text, when it throws.
// Every way a step can fail ends here, so no exception leaves a half-done
// open or save unreported.
template <class Step>
bool TCFFRunGuarded(CString& failure, Step&& step)
{
    try {
        step();
        return true;
    } catch (const CException& e) {
        failure = e.GetErrorMessage();
    } catch (const std::bad_alloc&) {
        failure = CMemoryException().GetErrorMessage();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    return false;
}

template <class BASE>
class TCFFDoc : public BASE {
public:
    TCFFDoc() : m_pSummaryInfo(new TCFFSummaryInfo) {}
    ~TCFFDoc() override
    {
        delete m_pPreview;
        delete m_pSummaryInfo;
    }

    BOOL OnOpenDocument(LPCTSTR path) override
    {
        m_strLastError.Empty();
        CString error;
        std::unique_ptr<TCFFRootStorage> root = TCFFRootStorage::OpenForRead(path, &error);
        if (!root) {
            ReportSaveLoadException(path, nullptr, FALSE, error);
            return FALSE;
        }
        this->DeleteContents();
        CString failure;
        if (!TCFFRunGuarded(failure, [&] { LoadFromStorage(root.get()); })) {
            // Nothing of a partial read stays behind.
            this->DeleteContents();
            ResetStoredInfo();
            ReportSaveLoadException(path, nullptr, FALSE, failure);
            return FALSE;
        }
        this->SetModifiedFlag(FALSE);
        return TRUE;
    }

    BOOL OnSaveDocument(LPCTSTR path) override
    {
        m_strLastError.Empty();
        CString error;
        TCFFSafeSave file;
        if (!file.Create(path, &error)) {
            ReportSaveLoadException(path, nullptr, TRUE, error);
            return FALSE;
        }
        std::unique_ptr<TCFFRootStorage> root = TCFFRootStorage::CreateForWrite(file.GetFile(), path, &error);
        if (!root) {
            ReportSaveLoadException(path, nullptr, TRUE, error);
            return FALSE;
        }
        CString failure;
        const bool ok = TCFFRunGuarded(failure, [&] {
            SaveToStorage(root.get());
            root->Commit();
            root.reset();
            file.Commit();
        });
        if (!ok) {
            root.reset();
            file.Abandon();
            ReportSaveLoadException(path, nullptr, TRUE, failure);
            return FALSE;
        }
        this->SetModifiedFlag(FALSE);
        return TRUE;
    }

    // Reads the document from an opened compound file.
    virtual void LoadFromStorage(TCFFRootStorage* root)
    {
        TCFFStorage storage(root, 0);
        StorageLoadSave(storage, TCFFStorage::modeLoad);
    }

    // Writes the document; with an object only the embedding hook runs.
    virtual void SaveToStorage(TCFFRootStorage* root, CObject* object = nullptr)
    {
        TCFFStorage storage(root, 0);
        if (object) {
            OnSaveEmbedding(storage, object);
            return;
        }
        // Notes the folder saved into, where the next file dialog starts.
        if (TCAppRegistry* app = TCAppRegistry::Instance()) {
            if (TCRegistry* registry = app->GetRegistry(TCAppRegistry::userApplication)) {
                const std::string name = storage.GetName().GetString();
                const size_t slash = name.rfind('/');
                if (slash != std::string::npos)
                    registry->Set(TCResString(TCResString::kCurrentFolderSection),
                                  TCResString(TCResString::kCurrentFolderValue),
                                  name.substr(0, slash == 0 ? 1 : slash).c_str());
            }
        }
        StorageLoadSave(storage, TCFFStorage::modeStore);
        storage.Commit(1);
    }

    virtual void StorageLoadSave(TCFFStorage& storage, int mode)
    {
        if ((mode & 1) == 0)
            BuildPreview();
        WriteSummaryInfo(storage, mode);
        storage.StoragePreview(&m_pPreview, this, mode);
        SerializeContents(storage, mode);
    }

    virtual void WriteSummaryInfo(TCFFStorage& storage, int mode)
    {
        if (mode & 1) {
            m_pSummaryInfo->ReadFromStorage(storage);
            return;
        }
        m_pSummaryInfo->SetRevNumber(m_pSummaryInfo->GetRevNumber() + 1);
        m_pSummaryInfo->SetNumberOfPages(GetPageCount());
        m_pSummaryInfo->SetSaveTime();
        m_pSummaryInfo->SetLastAuthor();
        m_pSummaryInfo->SetTitle(TCFileName::GetName(storage.GetName()));
        m_pSummaryInfo->WriteToStorage(storage);
    }

    // The document's own streams; by default its Serialize in "Contents".
    virtual void SerializeContents(TCFFStorage& storage, int mode)
    {
        CArchive* ar = storage.OpenArchive("Contents", this, mode, true);
        if (!ar)
            return;
        this->Serialize(*ar);
        if ((mode & 1) == 0)
            storage.Commit(1);
        storage.CloseArchive();
    }

    // Makes m_pPreview (and the summary's thumbnail) before a save.
    virtual void BuildPreview() {}
    virtual int GetPageCount() { return 1; }
    // Saving on behalf of an embedded item.
    virtual void OnSaveEmbedding(TCFFStorage&, CObject*) {}

    // Tells about a failed open or save; the base notes the message for
    // GetLastErrorMessage. `e` may be null when only a text is known.
    virtual void ReportSaveLoadException(LPCTSTR path, const CException* e, BOOL saving, const CString& text)
    {
        (void)saving;
        CString message = e ? e->GetErrorMessage() : text;
        if (message.IsEmpty())
            message = "The file could not be read or written.";
        m_strLastError = CString(path ? path : "") + ": " + message;
    }
    const CString& GetLastErrorMessage() const { return m_strLastError; }

    TCFFPreview* m_pPreview = nullptr;
    TCFFSummaryInfo* m_pSummaryInfo;

private:
    void ResetStoredInfo()
    {
        delete m_pPreview;
        m_pPreview = nullptr;
        delete m_pSummaryInfo;
        m_pSummaryInfo = new TCFFSummaryInfo;
    }

    CString m_strLastError;
};
