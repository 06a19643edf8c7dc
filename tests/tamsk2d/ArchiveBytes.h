// Archives objects to bytes and back through the framework's archive.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/framework/Archive.h"
#include "platform/framework/MemFile.h"

namespace t2dtest {

// Stores objects into a memory file through an archive, loads them back from bytes, and turns
// bytes into spaced hex text and back. The storing helpers close the archive before they take the
// file's bytes, so buffered data is written out first.
inline std::vector<BYTE> StoreObject(const CObject* object)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.WriteObject(object);
        ar.Close();
    }
    return file.GetBytes();
}

template <class STORE>
std::vector<BYTE> StoreWith(STORE&& store)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        store(ar);
        ar.Close();
    }
    return file.GetBytes();
}

// Runs load over an archive reading bytes.
template <class LOAD>
void LoadWith(std::vector<BYTE> bytes, LOAD&& load)
{
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    load(ar);
}

inline std::string Hex(const std::vector<BYTE>& bytes)
{
    std::string s;
    char buf[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The space goes in front, so 10 and 255 give "0A FF" with nothing trailing.
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
        s += buf;
    }
    return s;
}

inline std::vector<BYTE> FromHex(const std::string& hex)
{
    std::vector<BYTE> out;
    std::istringstream in(hex);
    unsigned v;
    // Reading stops at the first word that is not hex.
    while (in >> std::hex >> v)
        out.push_back(BYTE(v));
    return out;
}

} // namespace t2dtest
