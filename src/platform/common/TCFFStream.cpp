/*
 * Adapts one libgsf input or output to the CFile interface. Whichever of the two pointers is set
 * decides the direction: Read needs the input, Write needs the output, and the position and length
 * calls ask the input first. Failures reported by libgsf's return values become CFileExceptions
 * that carry the stream's name. Close finishes an output and then drops the reference, while
 * Abort, which the destructor also runs, only drops it.
 */
#include "platform/common/TCFFStream.h"

#include <gsf/gsf-input.h>
#include <gsf/gsf-output.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(TCFFStream, CFile)

TCFFStream::TCFFStream(GsfInput* input, const char* name) : m_pInput(input)
{
    g_object_ref(input);
    m_strFileName = name ? name : "";
}

TCFFStream::TCFFStream(GsfOutput* output, const char* name) : m_pOutput(output)
{
    g_object_ref(output);
    m_strFileName = name ? name : "";
}

TCFFStream::~TCFFStream() { Abort(); }

UINT TCFFStream::Read(void* lpBuf, UINT nCount)
{
    if (!m_pInput)
        AfxThrowFileException(CFileException::accessDenied, -1, m_strFileName);
    const gsf_off_t left = gsf_input_remaining(m_pInput);
    // The remaining count is raised to at least zero before it is narrowed, so n never exceeds
    // nCount: asking for 100 bytes with 30 left reads 30, and at the end the result is 0 rather
    // than an exception.
    const UINT n = UINT(std::min<gsf_off_t>(nCount, std::max<gsf_off_t>(left, 0)));
    if (n == 0)
        return 0;
    if (!gsf_input_read(m_pInput, n, static_cast<guint8*>(lpBuf)))
        AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName);
    return n;
}

void TCFFStream::Write(const void* lpBuf, UINT nCount)
{
    if (!m_pOutput)
        AfxThrowFileException(CFileException::accessDenied, -1, m_strFileName);
    if (nCount && !gsf_output_write(m_pOutput, nCount, static_cast<const guint8*>(lpBuf)))
        AfxThrowFileException(CFileException::hardIO, -1, m_strFileName);
}

ULONGLONG TCFFStream::Seek(LONGLONG lOff, UINT nFrom)
{
    const GSeekType whence = nFrom == begin ? G_SEEK_SET : nFrom == current ? G_SEEK_CUR : G_SEEK_END;
    // Both return TRUE on failure.
    const bool failed = m_pInput ? gsf_input_seek(m_pInput, lOff, whence)
                        : m_pOutput ? gsf_output_seek(m_pOutput, lOff, whence)
                                    : true;
    if (failed)
        AfxThrowFileException(CFileException::badSeek, -1, m_strFileName);
    return GetPosition();
}

ULONGLONG TCFFStream::GetPosition() const
{
    if (m_pInput)
        return ULONGLONG(gsf_input_tell(m_pInput));
    if (m_pOutput)
        return ULONGLONG(gsf_output_tell(m_pOutput));
    return 0;
}

ULONGLONG TCFFStream::GetLength() const
{
    if (m_pInput)
        return ULONGLONG(std::max<gsf_off_t>(gsf_input_size(m_pInput), 0));
    if (m_pOutput)
        return ULONGLONG(std::max<gsf_off_t>(gsf_output_size(m_pOutput), 0));
    return 0;
}

void TCFFStream::SetLength(ULONGLONG) { AfxThrowNotSupportedException(); }

void TCFFStream::Close()
{
    if (m_pOutput) {
        GsfOutput* output = m_pOutput;
        // The member is cleared before closing, so that a throw below leaves nothing for the
        // destructor's Abort to release a second time.
        m_pOutput = nullptr;
        const bool ok = gsf_output_close(output);
        g_object_unref(output);
        if (!ok)
            AfxThrowFileException(CFileException::hardIO, -1, m_strFileName);
    }
    Abort();
}

void TCFFStream::Abort()
{
    if (m_pInput) {
        g_object_unref(m_pInput);
        m_pInput = nullptr;
    }
    if (m_pOutput) {
        g_object_unref(m_pOutput);
        m_pOutput = nullptr;
    }
}
