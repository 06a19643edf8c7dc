// Compound-file storage: an OLE2 structured-storage file (through libgsf)
// whose named streams are read and written through CArchives.
//
// TCFFRootStorage is the opened file itself, either for reading or for
// writing; TCFFStorage is the document's view of it, holding at most one
// open archive at a time.
#pragma once

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"

class CArchive;
class CObject;
class TCFFPreview;
class TCFFStream;
typedef struct _GsfInfile GsfInfile;
typedef struct _GsfOutfile GsfOutfile;
typedef struct _GsfOutput GsfOutput;

class TCFFRootStorage {
public:
    ~TCFFRootStorage();
    TCFFRootStorage(const TCFFRootStorage&) = delete;
    TCFFRootStorage& operator=(const TCFFRootStorage&) = delete;

    // Opens a compound file for reading; null (with the reason in *error)
    // when the file cannot be read or is not a compound file.
    static std::unique_ptr<TCFFRootStorage> OpenForRead(const char* path, CString* error = nullptr);
    // A new compound file for writing into an open stdio file, which stays
    // the caller's (it is flushed, not closed). `name` is the document's
    // path, which the storage reports as its name.
    static std::unique_ptr<TCFFRootStorage> CreateForWrite(FILE* file, const char* name,
                                                           CString* error = nullptr);

    bool IsReading() const { return m_pInfile != nullptr; }
    const CString& GetName() const { return m_strName; }
    GsfInfile* GetInfile() const { return m_pInfile; }
    GsfOutfile* GetOutfile() const { return m_pOutfile; }

    // Writing: finishes the compound file (directory and allocation tables);
    // throws a CFileException when it cannot be written. Later calls do
    // nothing.
    void Commit();
    bool IsCommitted() const { return m_bCommitted; }

private:
    TCFFRootStorage() = default;

    CString m_strName;
    GsfInfile* m_pInfile = nullptr;
    GsfOutfile* m_pOutfile = nullptr;
    GsfOutput* m_pSink = nullptr;
    bool m_bCommitted = false;
};

class TCFFStorage {
public:
    // Modes of OpenArchive and StoragePreview; bit 0 set means loading.
    enum { modeHeader = 1, modeStore = 2, modeLoad = 3 };

    // Over an opened root storage that outlives this object.
    explicit TCFFStorage(TCFFRootStorage* root, int reserved = 0);
    // Opens the file for reading and owns it (file previews); see IsOpen.
    explicit TCFFStorage(const char* path);
    ~TCFFStorage();
    TCFFStorage(const TCFFStorage&) = delete;
    TCFFStorage& operator=(const TCFFStorage&) = delete;

    bool IsOpen() const { return m_pRoot != nullptr; }
    bool IsLoading() const { return m_pRoot && m_pRoot->IsReading(); }
    TCFFRootStorage* GetRoot() const { return m_pRoot; }

    // An archive over the named stream, owned by the storage: for loading
    // (modes 1 and 3, null when the stream does not exist) or storing
    // (mode 2, creating the stream). The archive's document is `document`.
    // A previous archive is abandoned first. With bBuffered false the
    // archive reads and writes in small pieces (for a stream that is read
    // twice, the reread wastes nothing).
    CArchive* OpenArchive(const char* streamName, CObject* document, int mode, bool bBuffered = true);
    // Drops the open archive without writing anything further.
    void AbortArchive();
    // Finishes the open archive and its stream (storing: everything is
    // written, failures throw).
    void CloseArchive();
    CArchive* GetArchive() const { return m_pArchive.get(); }
    // The stream behind the open archive, or null.
    TCFFStream* GetStream() const { return m_pStream.get(); }

    // With an archive open for storing: writes out what it buffered.
    // Otherwise, when writing: finishes the compound file. Throws on failure.
    void Commit(int flags = 1);

    // The document's path.
    CString GetName() const;

    // Stores *slot (nothing when null) or, when loading, replaces *slot
    // with the stored preview (null when the file has none).
    void StoragePreview(TCFFPreview** slot, CObject* document, int mode);

    // The whole named stream, read with its size checked; false when it
    // does not exist. Throws on read errors or a stream above maxBytes.
    bool ReadStream(const char* streamName, std::vector<BYTE>& bytes, size_t maxBytes);
    // Writes a whole stream; throws on failure.
    void WriteStream(const char* streamName, const void* data, size_t size);

    // The preview's stream.
    static constexpr const char* kPreviewStream = "Preview";

private:
    void CheckRoot(bool reading) const;

    std::unique_ptr<TCFFRootStorage> m_pOwnedRoot;
    TCFFRootStorage* m_pRoot = nullptr;
    std::unique_ptr<TCFFStream> m_pStream;
    std::unique_ptr<CArchive> m_pArchive;
};
