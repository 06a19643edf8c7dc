// CMemFile: a file in memory, growable or over a caller's fixed buffer.
#pragma once

#include "platform/framework/File.h"

#include <vector>

class CMemFile : public CFile {
    DECLARE_DYNAMIC(CMemFile)
public:
    // A growable file; the block grows in steps of nGrowBytes.
    explicit CMemFile(UINT nGrowBytes = 1024);
    // A file over the caller's buffer (its size is the file's length).
    // With nGrowBytes 0 the buffer is used in place and cannot grow;
    // otherwise it must come from malloc and the file takes it over.
    CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    ~CMemFile() override;

    void Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    // Hands the block over (malloc'd unless it was attached fixed) and
    // leaves the file empty. GetLength before Detach gives its size.
    BYTE* Detach();

    // A copy of the file's bytes.
    std::vector<BYTE> GetBytes() const;
    const BYTE* GetData() const { return m_lpBuffer; }

    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetPosition() const override { return m_nPosition; }
    ULONGLONG GetLength() const override { return m_nFileSize; }
    void SetLength(ULONGLONG dwNewLen) override;
    void Flush() override {}
    void Close() override;
    void Abort() override;

private:
    void GrowFile(size_t nNewLen);
    void FreeBlock();

    UINT m_nGrowBytes;
    size_t m_nPosition = 0;
    size_t m_nBufferSize = 0;
    size_t m_nFileSize = 0;
    BYTE* m_lpBuffer = nullptr;
    bool m_bAutoDelete = true;
};
