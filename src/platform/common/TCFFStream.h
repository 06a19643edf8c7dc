// A stream of a compound file seen as a CFile, so that a CArchive can read or
// write it directly. Reads never go past the stream's end; a failed read or
// write of the underlying file is a CFileException.
#pragma once

#include "platform/framework/File.h"

typedef struct _GsfInput GsfInput;
typedef struct _GsfOutput GsfOutput;

class TCFFStream : public CFile {
    DECLARE_DYNAMIC(TCFFStream)
public:
    // Takes a reference of its own on the stream. `name` names the file in
    // error messages.
    TCFFStream(GsfInput* input, const char* name);
    TCFFStream(GsfOutput* output, const char* name);
    ~TCFFStream() override;

    bool IsReading() const { return m_pInput != nullptr; }

    // A format number the writer may note for its own readers; kept with the
    // stream object only.
    void SetVersion(int version) { m_nVersion = version; }
    int GetVersion() const { return m_nVersion; }

    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG dwNewLen) override;
    void Flush() override {}
    // Writing: finishes the stream; a failure throws. Reading: releases it.
    void Close() override;
    // Releases the stream without finishing it; never throws.
    void Abort() override;

private:
    GsfInput* m_pInput = nullptr;
    GsfOutput* m_pOutput = nullptr;
    int m_nVersion = 0;
};
