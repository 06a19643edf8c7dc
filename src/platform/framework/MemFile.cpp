/*
 * Keeps a file's bytes in one heap block or in a caller's buffer. Read and Write work at
 * m_nPosition; m_nFileSize is the length and m_nBufferSize the capacity, which the length doesn't
 * exceed. Writes past the capacity go through GrowFile, which may move the block, so a pointer
 * from GetData doesn't outlast them. Closing lets go of the contents, so they must be taken out
 * first with GetBytes or Detach.
 */
#include "platform/framework/MemFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

IMPLEMENT_DYNAMIC(CMemFile, CFile)

CMemFile::CMemFile(UINT nGrowBytes) : m_nGrowBytes(nGrowBytes)
{
}

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) : m_nGrowBytes(nGrowBytes)
{
    Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile()
{
    FreeBlock();
}

void CMemFile::FreeBlock()
{
    if (m_bAutoDelete)
        std::free(m_lpBuffer);
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
}

void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
{
    FreeBlock();
    m_lpBuffer = lpBuffer;
    m_nBufferSize = lpBuffer ? nBufferSize : 0;
    m_nFileSize = m_nBufferSize;
    m_nPosition = 0;
    m_nGrowBytes = nGrowBytes;
    // A fixed buffer stays the caller's; a growable one is taken over.
    m_bAutoDelete = nGrowBytes != 0;
}

BYTE* CMemFile::Detach()
{
    BYTE* p = m_lpBuffer;
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    // From here the file owns whatever it allocates next, and a formerly fixed file gets a step so
    // it can grow.
    m_bAutoDelete = true;
    if (m_nGrowBytes == 0)
        m_nGrowBytes = 1024;
    return p;
}

std::vector<BYTE> CMemFile::GetBytes() const
{
    return m_lpBuffer ? std::vector<BYTE>(m_lpBuffer, m_lpBuffer + m_nFileSize) : std::vector<BYTE>();
}

void CMemFile::GrowFile(size_t nNewLen)
{
    if (nNewLen <= m_nBufferSize)
        return;
    if (m_nGrowBytes == 0 || !m_bAutoDelete)
        AfxThrowMemoryException();  // a fixed buffer cannot grow
    size_t nNewBufferSize = m_nBufferSize;
    // Steps of 1024 from empty run 1024, 2048, 3072, 4608, 6912, so a length of 5000 gets a block
    // of 6912.
    while (nNewBufferSize < nNewLen) {
        if (nNewBufferSize > std::numeric_limits<size_t>::max() - m_nGrowBytes)
            AfxThrowMemoryException();
        // Steps grow with the file so that large files grow geometrically.
        nNewBufferSize += std::max<size_t>(m_nGrowBytes, nNewBufferSize / 2);
    }
    BYTE* p = static_cast<BYTE*>(std::realloc(m_lpBuffer, nNewBufferSize));
    // On failure realloc leaves the old block alone, and m_lpBuffer still holds it.
    if (!p)
        AfxThrowMemoryException();
    m_lpBuffer = p;
    m_nBufferSize = nNewBufferSize;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount)
{
    // The position may lie past the end, where the subtraction below would wrap.
    if (m_nPosition >= m_nFileSize || nCount == 0)
        return 0;
    const size_t n = std::min<size_t>(nCount, m_nFileSize - m_nPosition);
    std::memcpy(lpBuf, m_lpBuffer + m_nPosition, n);
    m_nPosition += n;
    return UINT(n);
}

void CMemFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    const size_t nEnd = m_nPosition + nCount;
    GrowFile(nEnd);
    // A seek past the end leaves a gap of unset bytes. With length 10, position 20 and 4 bytes to
    // write, bytes 10 to 19 become zero and the length 24.
    if (m_nPosition > m_nFileSize)
        std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
    std::memcpy(m_lpBuffer + m_nPosition, lpBuf, nCount);
    m_nPosition = nEnd;
    m_nFileSize = std::max(m_nFileSize, nEnd);
}

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LONGLONG base = 0;
    if (nFrom == current)
        base = LONGLONG(m_nPosition);
    else if (nFrom == end)
        base = LONGLONG(m_nFileSize);
    const LONGLONG pos = base + lOff;
    if (pos < 0)
        AfxThrowFileException(CFileException::badSeek, -1, m_strFileName);
    m_nPosition = size_t(pos);
    return ULONGLONG(pos);
}

void CMemFile::SetLength(ULONGLONG dwNewLen)
{
    if (dwNewLen > std::numeric_limits<size_t>::max() / 2)
        AfxThrowMemoryException();
    const size_t nNewLen = size_t(dwNewLen);
    if (nNewLen > m_nBufferSize)
        GrowFile(nNewLen);
    if (nNewLen > m_nFileSize)
        std::memset(m_lpBuffer + m_nFileSize, 0, nNewLen - m_nFileSize);
    m_nFileSize = nNewLen;
    // Unlike CFile, shortening pulls the position back to the new end.
    m_nPosition = std::min(m_nPosition, m_nFileSize);
}

void CMemFile::Close()
{
    FreeBlock();
}

void CMemFile::Abort()
{
    FreeBlock();
}
