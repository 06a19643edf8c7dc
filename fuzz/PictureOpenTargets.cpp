// The document's open path for every picture type: what File > Open and the
// command line do with a picture file, metafiles included.
#include "Fuzzer.h"

#include "Libraries/General/RegistryKey.h"
#include "Libraries/WindowsObjects/EnhMetafile.h"
#include "Libraries/WindowsObjects/Metafile.h"
#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "platform/imagingkit/KitBitmap.h"
#include "platform/imagingkit/KitBitmapList.h"
#include "platform/imagingkit/KitFile.h"
#include "platform/settings/SettingsStore.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fuzz {
namespace {

// The first input byte picks the file's extension (mutations move inputs
// between types); the rest is the file.
const char* const kExtensions[] = {"png", "jpg", "gif", "tif", "bmp", "wmf", "emf", "tga", "pcx", "pict"};
constexpr size_t kExtensionCount = sizeof kExtensions / sizeof kExtensions[0];

// Pictures up to this many pixels are opened; larger ones are within the
// kit's limits but would only make the run slow (several surfaces each).
constexpr int64_t kMaxPixels = int64_t(1) << 24;

// The machine settings the open path reads: GIF support.
void Setup()
{
    static const bool done = [] {
        const char* root = std::getenv("LUMARBO_SETTINGS_ROOT");
        if (root) {
            std::filesystem::create_directories(std::string(root) + "/machine");
            std::ofstream(std::string(root) + "/machine/Lumarbo-6.0.reg")
                << "Windows Registry Editor Version 5.00\n\n"
                   "[HKEY_LOCAL_MACHINE\\Software\\Tamsk\\Lumarbo\\6.0\\Install]\n"
                   "\"GIF Support\"=dword:00000001\n";
        }
        SettingsStore::ResetForTests();
        CreateRegistryKeys("Lumarbo", "6.0");
        return true;
    }();
    (void)done;
}

KitBitmap Picture(int width, int height, bool alpha)
{
    KitBitmap b;
    KitCreateBitmap(b, width, height, 32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = b.Row(y) + x * 4;
            p[0] = uint8_t(x * 23);
            p[1] = uint8_t(y * 41);
            p[2] = uint8_t((x ^ y) * 9);
            p[3] = alpha ? uint8_t(x * 255 / width) : 255;
        }
    return b;
}

Bytes Tagged(size_t extension, Bytes file)
{
    file.insert(file.begin(), uint8_t(extension));
    return file;
}

Bytes Saved(int format, int bits, bool alpha = false)
{
    Bytes out;
    KitSaveMemory(out, Picture(19, 11, alpha), format, bits);
    return out;
}

Bytes SavedList(const char* extension, int format)
{
    KitBitmapList list;
    list.width = 16;
    list.height = 12;
    for (int i = 0; i < 4; ++i) {
        KitBitmap frame = Picture(9 - i, 7, false);
        KitListAppendMove(list, std::move(frame), 5 + i, i, i * 2, i);  // every disposal
    }
    const std::string path = ScratchPath(extension);
    KitSaveFileList(path, list, format, 8);
    return ReadFile(path);
}

// A 3 x 2 OS/2 1.x bitmap at 8 bits with a four-entry palette.
Bytes Os2Bitmap()
{
    Bytes b = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 14 + 12 + 12, 0, 0, 0, 12, 0, 0, 0, 3, 0, 2, 0, 1, 0, 8, 0};
    for (int i = 0; i < 4; ++i)
        b.insert(b.end(), {uint8_t(i * 60), uint8_t(255 - i * 60), uint8_t(i * 20)});
    b.insert(b.end(), {0, 1, 2, 0, 3, 2, 1, 0});
    b[2] = uint8_t(b.size());
    return b;
}

// Whether the picture is small enough to open here.
bool Affordable(const std::string& path)
{
    KitFileInfo info;
    if (KitGetFileInfo(path, info) == KIT_SUCCESS)
        return int64_t(info.width) * info.height <= kMaxPixels;
    std::unique_ptr<CGdiFile> pictures[] = {std::make_unique<CMetafile>(), std::make_unique<CEnhMetafile>()};
    for (auto& picture : pictures) {
        if (!picture->LoadFromFile(path.c_str()))
            continue;
        const CRect bounds = picture->GetBoundsAt(96);
        return (int64_t(bounds.right) - bounds.left) * (int64_t(bounds.bottom) - bounds.top) <= kMaxPixels;
    }
    return true;
}

Register open({"open-picture",
               [] {
                   Setup();
                   return std::vector<Bytes>{
                       Tagged(0, Saved(KIT_FORMAT_PNG, 32, true)),
                       Tagged(0, Saved(KIT_FORMAT_PNG, 8)),
                       Tagged(1, Saved(KIT_FORMAT_JPEG, 24)),
                       Tagged(2, SavedList("gif", KIT_FORMAT_GIF)),
                       Tagged(3, SavedList("tif", KIT_FORMAT_TIFF)),
                       Tagged(4, Saved(KIT_FORMAT_BMP, 24)),
                       Tagged(4, Saved(KIT_FORMAT_BMP_RLE, 8)),
                       Tagged(4, Os2Bitmap()),
                       Tagged(5, RecordedPicture("wmf")),
                       Tagged(6, RecordedPicture("emf")),
                       Tagged(7, Saved(KIT_FORMAT_TGA, 32, true)),
                       Tagged(8, Saved(KIT_FORMAT_PCX, 8)),
                       Tagged(9, Saved(KIT_FORMAT_PICT, 24)),
                   };
               },
               [](const Bytes& input) {
                   Setup();
                   if (input.empty())
                       return;
                   const std::string path = ScratchPath(kExtensions[input[0] % kExtensionCount]);
                   WriteFile(path, Bytes(input.begin() + 1, input.end()));
                   if (!Affordable(path))
                       return;
                   CCrestollDoc doc;
                   if (!doc.OnOpenDocument(path.c_str()))
                       return;
                   // Use what was read: every layer composited.
                   std::unique_ptr<CLayer> flat = doc.FlattenToNewLayer();
                   if (flat)
                       (void)flat->GetPixel(CPoint(0, 0));
               }});

}  // namespace
}  // namespace fuzz
