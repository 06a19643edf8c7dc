// Photo CD import: the conversion's transform and band handling against a
// stand-in library, the import's dialog sequence, and a picture pack written
// by GraphicsMagick imported at the chosen resolution and colour mode.
#include <gtest/gtest.h>

#include <magick/api.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Libraries/WindowsObjects/DIBitmap.h"
#include "Libraries/WindowsObjects/GlobalMemory.h"
#include "interchange/filters/PhotoCDFilter.h"

namespace {

// A picture whose every byte in image row y is y, handed out the way the
// real library does (rectangle's last row first, bit 0 of the transform
// mirroring the rows).
class FakePcdLibrary : public PcdLibrary {
public:
    // The sizes are awkward on purpose: 37 rows do not divide into bands of eight, and 10 pixels
    // take 30 bytes, which a BMP pads to 32.
    int width = 10, height = 37, bits = 24;
    // The number of bytes the conversion may use for one band; tests lower it to force several
    // bands.
    long allowance = 500000;
    int transform = 4;
    std::vector<int> transformsSet;
    std::vector<PcdRect> blocks;
    std::vector<std::string> ownCalls;
    std::vector<std::string>* log = &ownCalls;   // outlives the library when the import owns it
    PcdProgressProc progress = nullptr;
    intptr_t progressData = 0;
    // Its address serves as the photo handle, so callers get a pointer that is not null.
    int photoTag = 0;

    int16_t PCDopen(const char*, PcdHandle* p) override { log->push_back("open"); *p = &photoTag; return 0; }
    int16_t PCDclose(PcdHandle) override { log->push_back("close"); return 0; }
    // The rectangle is ordered top, left, bottom, right, so r0 and r2 are rows and r2 - r0 is the
    // row count that PCDgetBlock uses.
    int16_t PCDgetSize(PcdHandle, PcdRect* r) override
    {
        *r = PcdRect{0, 0, int16_t(height), int16_t(width)};
        return 0;
    }
    int16_t PCDgetFormat(PcdHandle, int* f) override { *f = PCD_FORMAT_RGB; return 0; }
    int16_t PCDgetTransform(PcdHandle, int* t) override { *t = transform; return 0; }
    int16_t PCDsetTransform(PcdHandle, int t) override
    {
        transform = t;
        transformsSet.push_back(t);
        return 0;
    }
    int16_t PCDsetProgress(PcdHandle, PcdProgressProc p, intptr_t d) override
    {
        progress = p;
        progressData = d;
        return 0;
    }
    int16_t PCDgetProgress(PcdHandle, PcdProgressProc* p, intptr_t* d) override
    {
        *p = progress;
        *d = progressData;
        return 0;
    }
    int16_t PCDsetFormat(PcdHandle, int f) override { log->push_back("format " + std::to_string(f)); return 0; }
    int16_t PCDsetPalette(PcdHandle, HGLOBAL) override { log->push_back("palette"); return 0; }
    int16_t PCDcreatePalette(const uint8_t* t, int, int, int n, int, int, int, int, int, int, int, HGLOBAL* h) override
    {
        // Logs the first palette entry, read as a little-endian 16-bit number, and the number of
        // colours. The block allocated below is a zeroed placeholder for the palette.
        log->push_back("create palette " + std::to_string(t[0] | (t[1] << 8)) + " " + std::to_string(n));
        *h = GlobalAlloc(GHND, 64);
        return 0;
    }
    int16_t PCDsetResolution(PcdHandle, int r) override { log->push_back("resolution " + std::to_string(r)); return 0; }
    int16_t PCDgetAllowance(long* a) override { *a = allowance; return 0; }
    int16_t PCDsetAllowance(long a) override { allowance = a; return 0; }
    // Hands out a header without pixels. GHND zeroes the memory, so width and height stay 0; the
    // caller receives the handle and gives it back through PCDfreeBitmap.
    int16_t PCDloadImage(PcdHandle, int*, HGLOBAL* h) override
    {
        *h = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER));
        auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(*h));
        header->biSize = sizeof(BITMAPINFOHEADER);
        header->biPlanes = 1;
        header->biBitCount = WORD(bits);
        GlobalUnlock(*h);
        return 0;
    }
    int16_t PCDfreeBitmap(HGLOBAL h) override { GlobalFree(h); return 0; }
    int16_t PCDgetBlock(PcdHandle, const PcdRect* r, uint8_t* buffer, long rowBytes) override
    {
        blocks.push_back(*r);
        // With transform 5 and rows 0 to 7 asked for, buffer row 0 gets y = 7, which is image row
        // 37 - 1 - 7 = 29, and buffer row 7 gets image row 36. The first band is thus the bottom
        // of the picture, which a BMP stores first.
        for (int i = 0; i < r->r2 - r->r0; ++i) {
            const int y = r->r2 - 1 - i;
            const int image = (transform & 1) ? height - 1 - y : y;
            std::memset(buffer + i * rowBytes, image, size_t(rowBytes));
        }
        // Reports each block as 1 of 2, a scale of its own, so the conversion has to turn it into
        // progress over the whole picture.
        if (progress)
            progress(1, 2, progressData);
        return 0;
    }
};

// Allocations above the limit fail.
class TestFilter : public CPhotoCDFilter {
public:
    std::vector<std::string> calls;
    size_t limit = SIZE_MAX;
    // Band sizes in the order they were requested, including those refused.
    std::vector<size_t> asked;
    bool galleryShown = false, optionsOk = true;
    int resolution = 0, mode = PCD_TRUE_COLOUR;
    bool useRealLibrary = false;

    // Answers at once with the preset resolution and mode; optionsOk set to false plays the user
    // pressing Cancel.
    bool RunOptionsDialog(PcdLibrary*, PcdHandle, int* r, int* f) override
    {
        *r = resolution;
        *f = mode;
        return optionsOk;
    }
    bool RunGalleryDialog(PcdLibrary*, const char*, CString* name) override
    {
        // The name is in capitals while the pack written further down is img0001.pcd, so importing
        // through the gallery also depends on finding a file whatever its letter case.
        galleryShown = true;
        *name = "IMG0001.PCD";
        return true;
    }

protected:
    std::unique_ptr<PcdLibrary> LoadLibrary() override
    {
        // Only the library is switched to the real one; the dialogs and the band limit stay those
        // of this class.
        if (useRealLibrary)
            return CPhotoCDFilter::LoadLibrary();
        auto library = std::make_unique<FakePcdLibrary>();
        // The log goes to the filter, because the import owns the library and the test reads the
        // calls after it has returned.
        library->log = &calls;
        return library;
    }
    std::unique_ptr<uint8_t[]> AllocateBand(size_t n) override
    {
        // Noted before the limit is checked, so a refused request shows up in the list too.
        asked.push_back(n);
        return n > limit ? nullptr : CPhotoCDFilter::AllocateBand(n);
    }
};

std::string TempPath(const char* name)
{
    // An unset or empty TMPDIR falls back to /tmp. The process number in the name keeps test runs
    // at the same time apart.
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name + std::to_string(getpid());
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    // A file that cannot be opened gives an empty vector, which the size check in the conversion
    // test catches.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Image rows of a 24-bit BMP written by the conversion: row y's first byte.
std::vector<int> RowValues(const std::vector<uint8_t>& bmp, int width, int height)
{
    std::vector<int> rows;
    // Bytes 10 to 13 of a BMP hold the offset of the pixels, low byte first. The top byte is made
    // unsigned before the shift so that it cannot run into the sign bit.
    const uint32_t offset = bmp[10] | (bmp[11] << 8) | (bmp[12] << 16) | (uint32_t(bmp[13]) << 24);
    // BMP rows are stored bottom up and padded to 4 bytes. For width 10 the step is (30 + 3) & ~3
    // = 32, and image row 0 is the last one in the file.
    for (int y = 0; y < height; ++y)
        rows.push_back(bmp[offset + size_t(height - 1 - y) * ((size_t(width) * 3 + 3) & ~size_t(3))]);
    return rows;
}

TEST(PhotoCD, TransformPartners)
{
    // Values 0 to 7 swap with their neighbour by flipping bit 0, the bit that mirrors the rows.
    // Anything outside that range, below or above, gives 7.
    const int cases[][2] = {{0, 1}, {1, 0}, {2, 3}, {3, 2}, {4, 5}, {5, 4}, {6, 7}, {7, 6}, {8, 7}, {-1, 7}, {255, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(CPhotoCDFilter::PartnerTransform(c[0]), c[1]) << c[0];
}

TEST(PhotoCD, ConversionReadsBandsInPartnerOrderAndRestoresTheTransform)
{
    TestFilter filter;
    FakePcdLibrary library;
    library.allowance = 10 * 3 * 8;   // eight rows a band
    const std::string path = TempPath("pcdconv");
    ASSERT_EQ(filter.ConvertToBmp(library, nullptr, nullptr, "BMP", path.c_str()), 0);
    // First the partner of 4 for reading, then the original 4 again, so the caller finds the photo
    // as it was.
    EXPECT_EQ(library.transformsSet, (std::vector<int>{5, 4}));
    ASSERT_EQ(library.blocks.size(), 5u);   // 8, 8, 8, 8, 5 rows
    EXPECT_EQ(library.blocks.back().r0, 32);
    EXPECT_EQ(library.blocks.back().r2, 37);

    const std::vector<uint8_t> bmp = ReadFile(path);
    // The file header takes 14 bytes, the info header 40, and 37 rows of 32 bytes follow.
    ASSERT_EQ(bmp.size(), 14u + 40u + 32u * 37u);   // rows padded to 4 bytes
    EXPECT_EQ(bmp[0], 'B');
    std::vector<int> expected;
    for (int y = 0; y < 37; ++y)
        expected.push_back(y);
    // Each byte holds its own image row number, so bands written in the wrong order, or rows
    // turned round within a band, would show up here.
    EXPECT_EQ(RowValues(bmp, 10, 37), expected);
    std::remove(path.c_str());
}

TEST(PhotoCD, BandHalvesUntilItCanBeHadAndKeepsAtLeastOneRow)
{
    struct Case {
        long allowance;
        size_t limit;
        std::vector<size_t> asked;
        int16_t result;
    };
    // Bands are measured in unpadded rows of 30 bytes, not in the 32 bytes a row takes in the BMP.
    const size_t row = 10 * 3;
    // The row count is halved in whole numbers: 37 becomes 18, still above the limit of 10 rows,
    // and then 9, which fits. Halving stops at one row, and if even that is refused the conversion
    // returns the memory error.
    const Case cases[] = {
        {long(row * 37), row * 10, {row * 37, row * 18, row * 9}, 0},   // whole picture, halved twice
        {long(row * 8), row * 3, {row * 8, row * 4, row * 2}, 0},
        {5, SIZE_MAX, {row}, 0},                                       // less than one row: one row a band
        {long(row * 4), 0, {row * 4, row * 2, row}, PCD_ERROR_MEMORY},  // nothing can be had
    };
    for (const Case& c : cases) {
        TestFilter filter;
        filter.limit = c.limit;
        FakePcdLibrary library;
        library.allowance = c.allowance;
        const std::string path = TempPath("pcdband");
        EXPECT_EQ(filter.ConvertToBmp(library, nullptr, nullptr, "BMP", path.c_str()), c.result) << c.allowance;
        EXPECT_EQ(filter.asked, c.asked) << c.allowance;
        // Checked for the failing case as well: the transform must be back at 4 even when no band
        // could be allocated.
        EXPECT_EQ(library.transform, 4);
        if (c.result == 0) {
            std::vector<int> expected;
            for (int y = 0; y < 37; ++y)
                expected.push_back(y);
            EXPECT_EQ(RowValues(ReadFile(path), 10, 37), expected) << c.allowance;
        }
        std::remove(path.c_str());
    }
}

TEST(PhotoCD, BandProgressGrowsToCompleteAndTheCallersRoutineReturns)
{
    // Static because a lambda that captures nothing is needed to convert to a plain function
    // pointer, and such a lambda can still reach a static variable. It is cleared for repeated
    // runs within one process.
    static std::vector<long> seen;
    seen.clear();
    const PcdProgressProc caller = [](long done, long total, intptr_t) -> int16_t {
        // The caller sees a total of 100, although the library reports each block out of 2.
        EXPECT_EQ(total, 100);
        seen.push_back(done);
        return 0;
    };
    TestFilter filter;
    FakePcdLibrary library;
    library.allowance = 10 * 3 * 8;
    library.progress = caller;
    const std::string path = TempPath("pcdprog");
    ASSERT_EQ(filter.ConvertToBmp(library, nullptr, nullptr, "BMP", path.c_str()), 0);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 100);
    // The conversion puts its own routine in place while it runs and must hand the library back
    // with the caller's.
    EXPECT_EQ(library.progress, caller);
    std::remove(path.c_str());
}

TEST(PhotoCD, ImportShowsTheGalleryOnlyForTheOverviewAndSetsThePaletteBeforeTheFormat)
{
    {
        TestFilter filter;
        filter.mode = PCD_16_COLOURS;
        filter.resolution = 1;
        CGdiFile* picture = nullptr;
        EXPECT_EQ(filter.Import("/disc/PHOTO_CD/OVERVIEW.PCD", &picture, 0, nullptr), FILTER_OK);
        EXPECT_TRUE(filter.galleryShown);
        ASSERT_NE(picture, nullptr);
        delete picture;
        // The palette is made and set before the format that uses it, and the photo is closed
        // last. The "16 16" is the first entry of the colour table followed by the number of
        // colours.
        const std::vector<std::string> expected = {"open", "resolution 1", "create palette 16 16", "palette",
                                                   "format 13", "close"};
        EXPECT_EQ(filter.calls, expected);
    }
    {
        TestFilter filter;
        filter.mode = PCD_256_COLOURS;
        CGdiFile* picture = nullptr;
        EXPECT_EQ(filter.Import("/disc/IMG0001.PCD", &picture, 0, nullptr), FILTER_OK);
        EXPECT_FALSE(filter.galleryShown);
        delete picture;
        // The 256-colour mode uses the same format 13 but creates no palette, and a single photo
        // goes straight to the options without the gallery.
        EXPECT_EQ(filter.calls, (std::vector<std::string>{"open", "resolution 0", "format 13", "close"}));
    }
    {
        TestFilter filter;
        // The photo is opened before the options are shown, so cancelling must still close it,
        // with no resolution or format set in between and no picture handed back.
        filter.optionsOk = false;
        CGdiFile* picture = nullptr;
        EXPECT_EQ(filter.Import("/disc/IMG0001.PCD", &picture, 0, nullptr), FILTER_CANCELLED);
        EXPECT_EQ(picture, nullptr);
        EXPECT_EQ(filter.calls, (std::vector<std::string>{"open", "close"}));
    }
}

// A picture pack written by GraphicsMagick. Its writer (1.3.40) stores a flat
// grey whatever it is given, so only sizes and depths can be checked here;
// the row order is held by the conversion tests above.
std::string WritePackFixture(const std::string& folder)
{
    // GraphicsMagick has to be initialised before any of its other functions are called.
    InitializeMagick(nullptr);
    const int w = 96, h = 64;
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
            p[0] = y < h / 2 ? 220 : 20;
            p[1] = 30;
            p[2] = y < h / 2 ? 20 : 220;
        }
    ExceptionInfo exception;
    GetExceptionInfo(&exception);
    Image* image = ConstituteImage(w, h, "RGB", CharPixel, rgb.data(), &exception);
    EXPECT_NE(image, nullptr);
    const std::string path = folder + "/img0001.pcd";
    ImageInfo* info = CloneImageInfo(nullptr);
    // The "PCD:" prefix selects the Photo CD writer by name instead of leaving the choice to the
    // file extension.
    std::snprintf(image->filename, MaxTextExtent, "PCD:%s", path.c_str());
    EXPECT_TRUE(WriteImage(info, image));
    DestroyImageInfo(info);
    DestroyImage(image);
    DestroyExceptionInfo(&exception);
    return path;
}

TEST(PhotoCD, PackWrittenByGraphicsMagickImportsAtTheChosenResolutionAndMode)
{
    const std::string disc = TempPath("pcddisc");
    mkdir(disc.c_str(), 0700);
    mkdir((disc + "/images").c_str(), 0700);
    const std::string pack = WritePackFixture(disc + "/images");
    {
        // The stream lives in its own block, so the file is written and closed before the library
        // opens it.
        std::ofstream overview(disc + "/Overview.pcd");
        overview << "PCD_OPA";
    }

    struct Case {
        int resolution, mode, width, height, bits;
    };
    // Each resolution step doubles both sides, from 192 by 128 to 768 by 512. The 16-colour
    // picture still has 8 bits per pixel.
    for (const Case& c : {Case{0, PCD_TRUE_COLOUR, 192, 128, 24}, Case{1, PCD_GREY_SCALE, 384, 256, 8},
                          Case{2, PCD_16_COLOURS, 768, 512, 8}}) {
        TestFilter filter;
        filter.useRealLibrary = true;
        filter.resolution = c.resolution;
        filter.mode = c.mode;
        CGdiFile* picture = nullptr;
        ASSERT_EQ(filter.Import(pack.c_str(), &picture, 0, nullptr), FILTER_OK) << c.resolution;
        // The header belongs to the picture, so it is read before the picture is deleted.
        auto* dib = dynamic_cast<CDIBitmap*>(picture);
        ASSERT_NE(dib, nullptr);
        const BITMAPINFOHEADER* header = dib->GetDib();
        EXPECT_EQ(header->biWidth, c.width);
        EXPECT_EQ(header->biHeight, c.height);
        EXPECT_EQ(header->biBitCount, c.bits);
        delete picture;
    }

    // The overview's picture comes from the lower-cased images folder.
    TestFilter filter;
    filter.useRealLibrary = true;
    CGdiFile* picture = nullptr;
    EXPECT_EQ(filter.Import((disc + "/Overview.pcd").c_str(), &picture, 0, nullptr), FILTER_OK);
    EXPECT_TRUE(filter.galleryShown);
    EXPECT_NE(picture, nullptr);
    delete picture;

    PcdLibrary library;
    PcdHandle overview = nullptr;
    // From here the library is used directly. An overview has its own set of calls, starting with
    // PCDOopen, and its count comes from the one pack in the images folder.
    ASSERT_EQ(library.PCDOopen((disc + "/Overview.pcd").c_str(), &overview), 0);
    int16_t count = 0;
    library.PCDOgetCount(overview, &count);
    EXPECT_EQ(count, 1);
    // Pictures are numbered from 1: with a count of one, selecting 1 succeeds.
    ASSERT_EQ(library.PCDOsetSelect(overview, 1), 0);
    CString name;
    library.PCDOgetFriend(overview, &name);
    EXPECT_STREQ(name.GetString(), "img0001.pcd");
    HGLOBAL thumb = nullptr;
    ASSERT_EQ(library.PCDOloadImage(overview, &thumb), 0);
    CDIBitmap thumbnail;
    EXPECT_TRUE(thumbnail.AttachHandle(thumb, TRUE));
    // The thumbnail is as wide as the picture imported at resolution 0.
    EXPECT_EQ(thumbnail.GetDib()->biWidth, 192);
    library.PCDfreeBitmap(thumb);
    library.PCDOclose(overview);

    uint32_t mask = 0;
    int n = 0;
    PcdHandle photo = nullptr;
    ASSERT_EQ(library.PCDopen(pack.c_str(), &photo), 0);
    library.PCDgetCount(photo, &mask, &n);
    // 7 has its three lowest bits set, in step with the count of 3 and with the three resolutions
    // imported above.
    EXPECT_EQ(mask, 7u);
    EXPECT_EQ(n, 3);
    library.PCDclose(photo);
    // The ordinary open must refuse an overview, which holds no photo of its own.
    EXPECT_NE(library.PCDopen((disc + "/Overview.pcd").c_str(), &photo), 0);

    // Files go first, then the inner folder, then the outer one, since rmdir removes only empty
    // folders.
    std::remove(pack.c_str());
    std::remove((disc + "/Overview.pcd").c_str());
    rmdir((disc + "/images").c_str());
    rmdir(disc.c_str());
}

}  // namespace
