// The graphic-filter registry's import, over the imaging kit's codecs.
#include "Fuzzer.h"

#include "Libraries/General/RegistryKey.h"
#include "Libraries/WindowsObjects/GdiFile.h"
#include "interchange/filters/Filter.h"
#include "interchange/filters/FilterLeadTools.h"
#include "interchange/filters/FilterList.h"
#include "platform/gdi/ImageDC.h"
#include "platform/imagingkit/KitBitmap.h"
#include "platform/imagingkit/KitBitmapList.h"
#include "platform/imagingkit/KitFile.h"

#include <QImage>

#include <memory>

namespace fuzz {
namespace {

// Width and height must be at least 2, since the ramps divide by width - 1 and height - 1.
KitBitmap Gradient(int width, int height)
{
    KitBitmap b;
    KitCreateBitmap(b, width, height, 32);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = b.Row(y);
        for (int x = 0; x < width; ++x) {
            // Runs from 0 in the first column to 255 in the last: at width 23, x = 11 gives 11 *
            // 255 / 22 = 127.
            row[x * 4 + 0] = uint8_t(x * 255 / (width - 1));
            row[x * 4 + 1] = uint8_t(y * 255 / (height - 1));
            // Wraps past 255: at the far corner of a 23 by 11 picture, (22 + 10) * 9 = 288 is
            // stored as 32.
            row[x * 4 + 2] = uint8_t((x + y) * 9);
            // The first three columns get 0 and the rest 255, so formats that keep a fourth
            // channel have both values to store.
            row[x * 4 + 3] = uint8_t(x < 3 ? 0 : 255);
        }
    }
    return b;
}

// The registry with the kit's filters for the formats read here.
CFilterList& Filters()
{
    // Built on first use and then shared by every import target, so the filters are added only
    // once. The keys and the list have to exist before GetFilterList is called.
    static CFilterList* list = [] {
        CreateRegistryKeys("Lumarbo", "6.0");
        CreateFilterList();
        CFilterList* l = GetFilterList();
        const char* descriptors[][2] = {
            {"Portable Network Graphics", "L,-,PNG,75,0,R"}, {"CompuServe GIF", "L,-,GIF,2,0,R"},
            {"Tagged Image File", "L,-,TIF,3,0,R"},          {"JPEG", "L,-,JPG,10,0,R"},
            {"PC Paintbrush", "L,-,PCX,1,0,R"},              {"Targa", "L,-,TGA,4,0,R"},
        };
        for (auto& d : descriptors)
            l->AddImportFilter(CreateFilter(d[0], d[1]));
        return l;
    }();
    return *list;
}

// The default width does not fill whole units: 23 pixels at 24 bits are 69 bytes, which a BMP row
// pads to 72, and at 1 bit they leave one bit of the third byte unused.
Bytes Saved(int format, int bitsPerPixel, int width = 23, int height = 11)
{
    Bytes out;
    KitSaveMemory(out, Gradient(width, height), format, bitsPerPixel);
    return out;
}

// Imports as the program does (the filter by content, then by extension) and
// draws what was read.
void ImportAndDraw(const std::string& extension, const Bytes& input)
{
    // The extension is fixed for each target while the content is mutated, so the two may
    // disagree.
    const std::string path = ScratchPath(extension);
    WriteFile(path, input);
    CGdiFile* picture = nullptr;
    int flag = 0;
    Filters().Import(path.c_str(), &picture, 0, &flag);
    // Owned straight after the call, so the early return below frees the picture too. Success is
    // judged by the pointer and IsValid, not by what Import returns.
    std::unique_ptr<CGdiFile> owned(picture);
    if (!owned || !owned->IsValid())
        return;
    QImage image(40, 30, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it is cleared before anything is drawn over it.
    image.fill(0);
    // Draws into the image, which is declared first and so outlives it.
    CImageDC dc(&image);
    owned->Draw(&dc, CRect(0, 0, 40, 30));
}

// Adds the filter set-up in front of the caller's sample maker and pairs it with ImportAndDraw.
// Nothing is encoded until main asks for the samples.
void Define(const char* name, const char* extension, std::function<std::vector<Bytes>()> samples)
{
    // Local to the function so that it exists when the start-up code below first calls Define. The
    // target itself lives on in the map that Register fills.
    static std::vector<std::unique_ptr<Register>> keep;
    // A copy, captured by value, because the reader runs long after Define has returned.
    const std::string ext = extension;
    keep.push_back(std::make_unique<Register>(
        Target{name, [samples] {
                   Filters();
                   return samples();
               },
               [ext](const Bytes& input) { ImportAndDraw(ext, input); }}));
}

// The value is of no interest; initialising it registers the targets before main looks one up.
// Names must be unique, as the map keeps the first target and drops a later one of the same name.
const bool defined = [] {
    Define("import-png", "png", [] { return std::vector<Bytes>{Saved(KIT_FORMAT_PNG, 32), Saved(KIT_FORMAT_PNG, 8)}; });
    Define("import-gif", "gif", [] { return std::vector<Bytes>{Saved(KIT_FORMAT_GIF, 8)}; });
    Define("import-bmp", "bmp", [] {
        return std::vector<Bytes>{Saved(KIT_FORMAT_BMP, 24), Saved(KIT_FORMAT_BMP, 4), Saved(KIT_FORMAT_BMP_RLE, 8),
                                  Saved(KIT_FORMAT_BMP, 1)};
    });
    Define("import-tiff", "tif", [] {
        return std::vector<Bytes>{Saved(KIT_FORMAT_TIFF, 24), Saved(KIT_FORMAT_TIFF_LZW, 24),
                                  Saved(KIT_FORMAT_TIFF_PACKBITS, 8), Saved(KIT_FORMAT_TIFF, 32)};
    });
    Define("import-jpeg", "jpg", [] { return std::vector<Bytes>{Saved(KIT_FORMAT_JPEG, 24)}; });
    Define("import-pcx", "pcx", [] { return std::vector<Bytes>{Saved(KIT_FORMAT_PCX, 8), Saved(KIT_FORMAT_PCX, 24)}; });
    Define("import-tga", "tga", [] { return std::vector<Bytes>{Saved(KIT_FORMAT_TGA, 24), Saved(KIT_FORMAT_TGA, 32)}; });
    Define("import-wmf", "wmf", [] { return std::vector<Bytes>{RecordedPicture("wmf")}; });
    Define("import-emf", "emf", [] { return std::vector<Bytes>{RecordedPicture("emf")}; });
    return true;
}();

// Registered directly, not through Define, because it has its own reader: the animation import is
// called without the filter list and nothing is drawn.
Register animation({"import-gif-animation",
                    [] {
                        KitBitmapList frames;
                        for (int i = 0; i < 3; ++i) {
                            KitBitmap frame = Gradient(12, 10);
                            // Moves 0x40 up one byte per frame: 0xFF000040, 0xFF004000,
                            // 0xFF400000. No two frames are alike.
                            KitFillBitmap(frame, 0xFF000000u | (0x40u << (8 * i)));
                            // The frame is moved into the list and must not be used afterwards.
                            // The numbers vary too: 5, 0, 0, 0, then 6, 1, 1, 2, then 7, 2, 2, 4.
                            KitListAppendMove(frames, std::move(frame), 5 + i, i, i, 2 * i);
                        }
                        const std::string path = ScratchPath("gif");
                        KitSaveFileList(path, frames, KIT_FORMAT_GIF, 8);
                        // Read into memory here, so the reader may later overwrite the same path.
                        return std::vector<Bytes>{ReadFile(path)};
                    },
                    [](const Bytes& input) {
                        const std::string path = ScratchPath("gif");
                        WriteFile(path, input);
                        KitBitmapList frames;
                        int loop = 0;
                        CFilterLeadTools::ImportAnimation(path.c_str(), frames, loop);
                    }});

}  // namespace
}  // namespace fuzz
