// Helpers for golden-byte tests: run a store or a load through a CArchive
// over memory, and write byte fixtures as hex text ("01 ff 0a00").
#pragma once

#include "platform/framework/Archive.h"
#include "platform/framework/MemFile.h"

#include <cctype>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ArchiveBytes {

// Parses hex text; blanks, line breaks, commas and '|' separate nothing and
// may be used freely for readability.
inline std::vector<BYTE> Hex(std::string_view text)
{
    std::vector<BYTE> out;
    int high = -1;
    for (char c : text) {
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else if (std::isspace(static_cast<unsigned char>(c)) || c == ',' || c == '|') continue;
        else throw std::invalid_argument("ArchiveBytes::Hex: bad character");
        if (high < 0) {
            high = v;
        } else {
            out.push_back(BYTE(high << 4 | v));
            high = -1;
        }
    }
    if (high >= 0)
        throw std::invalid_argument("ArchiveBytes::Hex: odd number of digits");
    return out;
}

// Lower-case hex with a blank between bytes, for readable test failures.
inline std::string ToHex(const std::vector<BYTE>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i) s += ' ';
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

// Bytes of a string written as it is (for class names in fixtures).
inline std::vector<BYTE> Text(std::string_view text)
{
    return std::vector<BYTE>(text.begin(), text.end());
}

inline std::vector<BYTE> Concat(std::initializer_list<std::vector<BYTE>> parts)
{
    std::vector<BYTE> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Runs `store` on a storing archive and returns the bytes written.
inline std::vector<BYTE> Store(const std::function<void(CArchive&)>& store)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        store(ar);
        ar.Close();
    }
    return file.GetBytes();
}

// Runs `load` on a loading archive over the bytes and returns how many
// bytes were left unread. Archive exceptions reach the caller.
inline size_t Load(const std::vector<BYTE>& bytes, const std::function<void(CArchive&)>& load)
{
    std::vector<BYTE> copy(bytes);
    CMemFile file(copy.empty() ? nullptr : copy.data(), UINT(copy.size()));
    CArchive ar(&file, CArchive::load);
    load(ar);
    const size_t left = size_t(ar.GetBytesLeft());
    ar.Close();
    return left;
}

// The object's own Serialize output (no class record).
inline std::vector<BYTE> SerializeToBytes(CObject& object)
{
    return Store([&](CArchive& ar) { object.Serialize(ar); });
}

// Loads the object's own Serialize form; returns the bytes left unread.
// nSchema is what the object sees through GetObjectSchema.
inline size_t SerializeFromBytes(CObject& object, const std::vector<BYTE>& bytes, UINT nSchema = UINT(-1))
{
    return Load(bytes, [&](CArchive& ar) {
        ar.SetObjectSchema(nSchema);
        object.Serialize(ar);
    });
}

// The object as WriteObject stores it (tag, class record, body).
inline std::vector<BYTE> SaveObject(const CObject* object)
{
    return Store([&](CArchive& ar) { ar.WriteObject(object); });
}

// Reads one object written by WriteObject; it must be a T (badClass
// otherwise). Null for a stored null object.
template <class T>
std::unique_ptr<T> LoadObject(const std::vector<BYTE>& bytes, size_t* pLeft = nullptr)
{
    T* p = nullptr;
    const size_t left = Load(bytes, [&](CArchive& ar) { ar >> p; });
    if (pLeft)
        *pLeft = left;
    return std::unique_ptr<T>(p);
}

} // namespace ArchiveBytes
