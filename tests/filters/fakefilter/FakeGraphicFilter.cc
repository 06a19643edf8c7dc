// A stand-in for an outside graphics-filter library. What it reports is set
// through the environment: FAKE_FILTER_KIND (2 import, 4 export) is the
// answer of ordinal 1, FAKE_FILTER_RESULT the answer of ordinal 2. It keeps
// the path and picture it was given for the test to look at.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Libraries/General/DllLoader.h"
#include "Libraries/WindowsObjects/GlobalMemory.h"
#include "Libraries/WindowsObjects/MetafileHandles.h"

namespace {

int EnvInt(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : 0;
}

struct PictInfo {
    void* hMetafile;
    int32_t left, top, right, bottom, inch;
};

std::string g_path;
bool g_gotMetafile = false;

// The smallest Windows metafile: its header and the end record.
HMETAFILE MakeMetafile()
{
    const uint16_t words[] = {1, 9, 0x0300, 12, 0, 0, 3, 0, 0, /* end record */ 3, 0, 0};
    std::vector<BYTE> bytes(sizeof words);
    std::memcpy(bytes.data(), words, sizeof words);
    return SetMetaFileBitsEx(UINT(bytes.size()), bytes.data());
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int FakeFilterInfo(short, const char*, void** phPrefMem, uint32_t)
{
    *phPrefMem = GlobalAlloc(GHND, 64);
    return EnvInt("FAKE_FILTER_KIND");
}

// Import passes (dc, file block, picture, preferences), export (file block,
// picture, preferences).
__attribute__((visibility("default"))) int FakeFilterConvert(void* a, void* b, void* c, void*)
{
    const bool import = EnvInt("FAKE_FILTER_KIND") == 2;
    const uint8_t* block = static_cast<const uint8_t*>(import ? b : a);
    auto* pict = static_cast<PictInfo*>(import ? c : b);
    g_path = reinterpret_cast<const char*>(block + 12);
    const int result = EnvInt("FAKE_FILTER_RESULT");
    if (import && result == 0) {
        pict->hMetafile = MakeMetafile();
        pict->left = 0;
        pict->top = 0;
        pict->right = 2880;
        pict->bottom = 1440;
        pict->inch = 1440;
    }
    if (!import)
        g_gotMetafile = pict->hMetafile != nullptr;
    return result;
}

__attribute__((visibility("default"))) int EscapeSetup(void*, int, int, void*, void*, int)
{
    return 0;
}

__attribute__((visibility("default"))) const char* FakeFilterLastPath()
{
    return g_path.c_str();
}

__attribute__((visibility("default"))) int FakeFilterGotMetafile()
{
    return g_gotMetafile ? 1 : 0;
}

__attribute__((visibility("default"))) extern const DllOrdinalName DllOrdinalNames[] = {
    {1, "FakeFilterInfo"},
    {2, "FakeFilterConvert"},
    {0, nullptr},
};
}
