// Archive round trips against golden bytes.
#pragma once

#include <functional>
#include <vector>

#include "platform/framework/Archive.h"
#include "platform/framework/MemFile.h"

inline std::vector<BYTE> StoreBytes(const std::function<void(CArchive&)>& body)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        body(ar);
        // Closing flushes buffered output into the file, so the bytes taken below are complete.
        ar.Close();
    }
    return file.GetBytes();
}

// What body or Close throws reaches the caller, which lets tests expect an exception for bad
// bytes.
inline void LoadBytes(std::vector<BYTE> bytes, const std::function<void(CArchive&)>& body)
{
    CMemFile file(bytes.data(), UINT(bytes.size()), 0);
    CArchive ar(&file, CArchive::load);
    body(ar);
    ar.Close();
}
