/*
 * Reads and writes OLE2 compound files through libgsf and turns its failures into error texts or
 * framework exceptions. A root holds either the reading or the writing side of one file. A
 * TCFFStorage over it opens one named stream at a time: a CArchive on a TCFFStream on a libgsf
 * child. Opening, reading or writing another stream first drops the archive still open. When
 * storing, streams are closed before the root is committed, since that commit finishes the whole
 * file.
 */
#include "platform/common/TCFFStorage.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <cstring>
#include <mutex>

#include "platform/common/TCFFPreview.h"
#include "platform/common/TCFFStream.h"
#include "platform/framework/Archive.h"

namespace {

// Both ways of making a root call this first; call_once makes the setup run a single time even
// when threads open files together.
void InitGsf()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        // Damaged files make the reader complain on the console before it
        // fails the read; the failure itself reaches the caller as an error.
        const auto quiet = [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {};
        // Only warnings and critical messages of these two domains are silenced; other levels keep
        // their handlers.
        for (const char* domain : {"libgsf:msole", "libgsf"})
            g_log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING), quiet, nullptr);
    });
}

// Takes over err and frees it even when the caller wants no text. The message is read before the
// free, and fallback serves when there is none.
void SetError(CString* error, GError* err, const char* fallback)
{
    if (error)
        *error = err && err->message ? err->message : fallback;
    if (err)
        g_error_free(err);
}

// Why a file that could be opened did not read as a compound file.
CString CompoundFileDamage(GsfInput* input)
{
    static const guint8 kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    const gsf_off_t size = gsf_input_size(input);
    if (size == 0)
        return "The file is empty.";
    guint8 head[sizeof kSignature];
    // gsf_input_seek returns TRUE on failure, hence no negation. The size test comes first, so a
    // file of 5 bytes is turned away without trying to read 8.
    if (size < gsf_off_t(sizeof head) || gsf_input_seek(input, 0, G_SEEK_SET) ||
        !gsf_input_read(input, sizeof head, head) || std::memcmp(head, kSignature, sizeof head) != 0)
        return "The file is not a compound file, the form the program's documents have.";
    return "The table of the parts it holds is damaged or cut short.";
}

}  // namespace

// --- TCFFRootStorage -------------------------------------------------------

TCFFRootStorage::~TCFFRootStorage()
{
    if (m_pInfile)
        g_object_unref(m_pInfile);
    if (m_pOutfile) {
        // An unfinished file is being abandoned: its bytes no longer matter.
        if (!m_bCommitted)
            gsf_output_close(GSF_OUTPUT(m_pOutfile));
        g_object_unref(m_pOutfile);
    }
    // Released last, because closing an unfinished compound file above can still write to it.
    if (m_pSink)
        g_object_unref(m_pSink);
}

std::unique_ptr<TCFFRootStorage> TCFFRootStorage::OpenForRead(const char* path, CString* error)
{
    InitGsf();
    GError* err = nullptr;
    GsfInput* input = gsf_input_stdio_new(path ? path : "", &err);
    if (!input) {
        SetError(error, err, "The file cannot be opened.");
        return nullptr;
    }
    GsfInfile* infile = gsf_infile_msole_new(input, &err);
    if (!infile) {
        // libgsf's words name its inner tables; the user is told plainly.
        if (err)
            g_error_free(err);
        if (error)
            *error = CompoundFileDamage(input);
        g_object_unref(input);
        return nullptr;
    }
    // The infile holds on to the input by itself; this gives up only the local reference.
    g_object_unref(input);
    std::unique_ptr<TCFFRootStorage> root(new TCFFRootStorage);
    // path is not null here: a null one was opened as an empty name above, which fails.
    root->m_strName = path;
    root->m_pInfile = infile;
    return root;
}

std::unique_ptr<TCFFRootStorage> TCFFRootStorage::CreateForWrite(FILE* file, const char* name, CString* error)
{
    InitGsf();
    // TRUE keeps the FILE open when the sink closes, as TCFFSafeSave::Commit still has to flush
    // and close it.
    GsfOutput* sink = file ? gsf_output_stdio_new_FILE(name ? name : "", file, TRUE) : nullptr;
    if (!sink) {
        SetError(error, nullptr, "The file cannot be written.");
        return nullptr;
    }
    GsfOutfile* outfile = gsf_outfile_msole_new(sink);
    if (!outfile) {
        g_object_unref(sink);
        SetError(error, nullptr, "The file cannot be written.");
        return nullptr;
    }
    std::unique_ptr<TCFFRootStorage> root(new TCFFRootStorage);
    root->m_strName = name ? name : "";
    root->m_pOutfile = outfile;
    // Kept beside the outfile so that Commit can check that the sink was closed too.
    root->m_pSink = sink;
    return root;
}

void TCFFRootStorage::Commit()
{
    if (!m_pOutfile || m_bCommitted)
        return;
    // Set before the close, so that after a throw neither a second Commit nor the destructor
    // closes the compound file again.
    m_bCommitted = true;
    const bool ok = gsf_output_close(GSF_OUTPUT(m_pOutfile));
    // Closing the compound file normally closes its sink as well.
    const bool sinkOk = gsf_output_is_closed(m_pSink) || gsf_output_close(m_pSink);
    if (!ok || !sinkOk)
        AfxThrowFileException(CFileException::hardIO, -1, m_strName);
}

// --- TCFFStorage -----------------------------------------------------------

TCFFStorage::TCFFStorage(TCFFRootStorage* root, int) : m_pRoot(root) {}

// A file that cannot be opened leaves m_pRoot null and its reason is dropped; IsOpen is then
// false, and opening a stream throws.
TCFFStorage::TCFFStorage(const char* path)
{
    m_pOwnedRoot = TCFFRootStorage::OpenForRead(path);
    m_pRoot = m_pOwnedRoot.get();
}

// An archive still open here is dropped, not finished: storing code has to call CloseArchive
// itself.
TCFFStorage::~TCFFStorage() { AbortArchive(); }

CString TCFFStorage::GetName() const { return m_pRoot ? m_pRoot->GetName() : CString(); }

// Refuses a root that runs the other way: loading from one being written throws writeOnly, storing
// into one being read throws readOnly.
void TCFFStorage::CheckRoot(bool reading) const
{
    if (!m_pRoot)
        AfxThrowFileException(CFileException::invalidFile);
    if (m_pRoot->IsReading() != reading)
        AfxThrowArchiveException(reading ? CArchiveException::writeOnly : CArchiveException::readOnly,
                                 m_pRoot->GetName());
}

// Bit 0 of mode picks the direction, so 1 and 3 load and 2 stores. A stream missing on loading is
// an ordinary null result, while one that cannot be created throws.
CArchive* TCFFStorage::OpenArchive(const char* streamName, CObject* document, int mode, bool bBuffered)
{
    AbortArchive();
    const bool loading = (mode & 1) != 0;
    CheckRoot(loading);
    const CString name = m_pRoot->GetName();
    if (loading) {
        GsfInput* input = gsf_infile_child_by_name(m_pRoot->GetInfile(), streamName);
        if (!input)
            return nullptr;
        m_pStream = std::make_unique<TCFFStream>(input, name);
        // Drops the local reference, so the stream has to hold one of its own.
        g_object_unref(input);
    } else {
        GsfOutput* output = gsf_outfile_new_child(m_pRoot->GetOutfile(), streamName, FALSE);
        if (!output)
            AfxThrowFileException(CFileException::hardIO, -1, name);
        m_pStream = std::make_unique<TCFFStream>(output, name);
        g_object_unref(output);
    }
    // The archive keeps a plain pointer to the stream, so the stream must outlive it; the member
    // order in the class sees to that on destruction.
    m_pArchive = std::make_unique<CArchive>(m_pStream.get(), loading ? CArchive::load : CArchive::store,
                                            bBuffered ? 4096 : 128);
    m_pArchive->m_pDocument = document;
    m_pArchive->m_strFileName = name;
    return m_pArchive.get();
}

// The archive goes before the stream it points to. Each is tested on its own, so this also works
// when nothing is open or when only the stream is left.
void TCFFStorage::AbortArchive()
{
    if (m_pArchive) {
        m_pArchive->Abort();
        m_pArchive.reset();
    }
    if (m_pStream) {
        m_pStream->Abort();
        m_pStream.reset();
    }
}

void TCFFStorage::CloseArchive()
{
    if (!m_pArchive)
        return;
    try {
        // Close writes out what is still buffered; a loading archive has nothing to write and is
        // simply dropped.
        if (m_pArchive->IsStoring())
            m_pArchive->Close();
        else
            m_pArchive->Abort();
        m_pArchive.reset();
        m_pStream->Close();
        m_pStream.reset();
    } catch (...) {
        // The stream's Close can throw after the archive is already gone; this clears whatever
        // remains, so the storage can open another stream.
        AbortArchive();
        throw;
    }
}

// The effect depends on what is open. In TCFFDoc, the call in SerializeContents only flushes the
// open archive, while the later one in SaveToStorage finds none and finishes the file. After that
// no stream can be added.
void TCFFStorage::Commit(int)
{
    if (m_pArchive) {
        if (m_pArchive->IsStoring())
            m_pArchive->Flush();
        return;
    }
    if (m_pRoot && !m_pRoot->IsReading())
        m_pRoot->Commit();
}

bool TCFFStorage::ReadStream(const char* streamName, std::vector<BYTE>& bytes, size_t maxBytes)
{
    AbortArchive();
    CheckRoot(true);
    GsfInput* input = gsf_infile_child_by_name(m_pRoot->GetInfile(), streamName);
    if (!input)
        return false;
    const gsf_off_t size = gsf_input_size(input);
    // Checked before the resize: with maxBytes 100, a stream of 101 bytes throws without any
    // memory being taken for it.
    bool ok = size >= 0 && ULONGLONG(size) <= maxBytes;
    if (ok) {
        bytes.resize(size_t(size));
        ok = size == 0 || gsf_input_read(input, size_t(size), bytes.data()) != nullptr;
    }
    // Released ahead of the throw below, so the failure path does not leak it.
    g_object_unref(input);
    if (!ok) {
        bytes.clear();
        AfxThrowArchiveException(CArchiveException::endOfFile, m_pRoot->GetName());
    }
    return true;
}

void TCFFStorage::WriteStream(const char* streamName, const void* data, size_t size)
{
    AbortArchive();
    CheckRoot(false);
    GsfOutput* output = gsf_outfile_new_child(m_pRoot->GetOutfile(), streamName, FALSE);
    if (!output)
        AfxThrowFileException(CFileException::hardIO, -1, m_pRoot->GetName());
    // A size of 0 skips the write but still leaves an empty stream in the file.
    const bool ok = (size == 0 || gsf_output_write(output, size, static_cast<const guint8*>(data)));
    // Closed even after a failed write, and released before either failure is thrown.
    const bool closed = gsf_output_close(output);
    g_object_unref(output);
    if (!ok || !closed)
        AfxThrowFileException(CFileException::hardIO, -1, m_pRoot->GetName());
}

void TCFFStorage::StoragePreview(TCFFPreview** slot, CObject* document, int mode)
{
    if (!slot)
        return;
    if ((mode & 1) == 0) {
        if (!*slot)
            return;
        // Written as an object pointer, so its class is stored with it and loading can make the
        // right kind of preview.
        CArchive* ar = OpenArchive(kPreviewStream, document, modeStore);
        *ar << static_cast<const CObject*>(*slot);
        CloseArchive();
        return;
    }
    // The old preview goes first, so a file without one, or a read that throws, leaves *slot null
    // and not pointing at freed memory.
    delete *slot;
    *slot = nullptr;
    CArchive* ar = OpenArchive(kPreviewStream, document, mode);
    if (!ar)
        return;
    TCFFPreview* preview = nullptr;
    try {
        *ar >> preview;
    } catch (...) {
        // Drops the half-read archive at once, so the storage holds none when the exception
        // reaches the caller.
        AbortArchive();
        throw;
    }
    CloseArchive();
    *slot = preview;
}
