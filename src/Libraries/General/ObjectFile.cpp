/*
 * Turns objects into bytes and back in memory, with the file routines as a layer on top. Saving
 * builds the complete byte image before it touches the disk; loading reads the complete file
 * before the object sees any of it. Both directions use the same archive code, so a settings value
 * and an object file with the same bytes load alike.
 */
#include "Libraries/General/ObjectFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <string>

#include "Libraries/General/FileName.h"
#include "Libraries/General/PathFunctions.h"
#include "platform/framework/Archive.h"
#include "platform/framework/Exception.h"
#include "platform/framework/MemFile.h"
#include "platform/framework/Object.h"
#include "platform/framework/SafeFile.h"

namespace {

constexpr int kArchiveBufferSize = 4096;
constexpr UINT kMemFileGrowth = 512;

}  // namespace

std::vector<BYTE> StoreObjectToBytes(CObject* object)
{
    CMemFile file(kMemFileGrowth);
    {
        CArchive ar(&file, CArchive::store, kArchiveBufferSize);
        ar << WORD(object->GetRuntimeClass()->m_wSchema & 0xFFFF);
        object->Serialize(ar);
        // Close flushes the archive's 4096-byte buffer into the memory file, so it must come
        // before GetBytes.
        ar.Close();
    }
    return file.GetBytes();
}

bool LoadObjectFromBytes(CObject* object, const BYTE* data, size_t size)
{
    // The memory file takes its size as a UINT, so a larger size is refused here instead of being
    // cut by the cast.
    if (!object || (!data && size > 0) || size > 0xFFFFFFFFu)
        return false;
    try {
        // The archive only reads, so the caller's bytes serve in place.
        CMemFile file(const_cast<BYTE*>(data), UINT(size), 0);
        CArchive ar(&file, CArchive::load, kArchiveBufferSize);
        WORD stored = 0;
        ar >> stored;
        const CRuntimeClass* rtc = object->GetRuntimeClass();
        // A class with plain schema 3 loads only data whose first word is 3. With
        // VERSIONABLE_SCHEMA set the test is skipped and Serialize has to deal with the stored
        // number.
        if ((rtc->m_wSchema & VERSIONABLE_SCHEMA) == 0 && stored != WORD(rtc->m_wSchema & 0xFFFF))
            AfxThrowArchiveException(CArchiveException::badSchema, rtc->m_lpszClassName);
        // Must precede Serialize, which may ask the archive for the schema.
        ar.SetObjectSchema(stored);
        object->Serialize(ar);
        ar.Close();
        return true;
    } catch (const std::exception&) {
        // The framework's exceptions and memory exhaustion alike.
        return false;
    }
}

bool SaveObjectToFile(CObject* object, const CFileName& fileName)
{
    if (!object || fileName.IsEmpty())
        return false;
    // Serialize may throw, so it runs before the file is opened.
    const std::vector<BYTE> bytes = StoreObjectToBytes(object);

    CSafeFile file;
    // Commit is reached only after the open and the complete write have succeeded.
    return file.Open(fileName) && file.Write(bytes.data(), bytes.size()) && file.Commit();
}

bool LoadObjectFromFile(CObject* object, const CFileName& fileName)
{
    if (!object || fileName.IsEmpty())
        return false;
    const int fd = open(fileName, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::vector<BYTE> bytes;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) <= kMaxObjectFileBytes;
    if (ok) {
        // Read to the end rather than trusting the size: the file may change.
        BYTE chunk[65536];
        for (;;) {
            const ssize_t n = read(fd, chunk, sizeof chunk);
            if (n < 0) {
                // A signal interrupted the read before any data came; it is simply repeated.
                if (errno == EINTR)
                    continue;
                ok = false;
                break;
            }
            if (n == 0)
                break;
            // The limit is checked again on the bytes really read, since the file can grow after
            // fstat.
            if (bytes.size() + size_t(n) > kMaxObjectFileBytes) {
                ok = false;
                break;
            }
            bytes.insert(bytes.end(), chunk, chunk + n);
        }
    }
    close(fd);
    return ok && LoadObjectFromBytes(object, bytes.data(), bytes.size());
}

bool SaveObjectToFile(const char*, const void*, CObject* object, const CFileName& fileName)
{
    return SaveObjectToFile(object, fileName);
}

bool LoadObjectFromFile(const char*, const void*, CObject* object, const CFileName& fileName)
{
    return LoadObjectFromFile(object, fileName);
}
