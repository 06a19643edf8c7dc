// Saving a picture back into foreign formats, and the names Save As takes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "InstalledSettingsFixture.h"
#include "Libraries/WindowsObjects/EnhMetafile.h"
#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "document/SaveAsPrompt.h"
#include "interchange/filters/ExportOptions.h"
#include "interchange/filters/FilterList.h"
#include "interchange/filters/PictureWriters.h"
#include "platform/framework/MessageBox.h"
#include "platform/imagingkit/KitFile.h"
#include "platform/settings/SettingsStore.h"

namespace {

// The fixture supplies Path for the files, messages_ for the messages shown, answer_ for the reply
// to them and host_ for the Save As dialog. Tests that check messages_ in a loop clear it for each
// case.
class SaveOriginalFormatsTest : public InstalledSettingsFixture {};

// Left half red, right half blue; alpha 255 unless `alpha` says otherwise
// for the right half.
KitBitmap RedBlue(int width, int height, uint8_t alpha = 255)
{
    // Rows hold B, G, R, A, so red sits in byte 2. Creation is checked with EXPECT because the
    // ASSERT macros return without a value and do not compile in a function that returns a bitmap.
    KitBitmap b;
    EXPECT_EQ(KitCreateBitmap(b, width, height, 32), KIT_SUCCESS);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = b.Row(y) + x * 4;
            const bool left = x < width / 2;
            p[0] = left ? 0 : 255;
            p[1] = 0;
            p[2] = left ? 255 : 0;
            p[3] = left ? 255 : alpha;
        }
    return b;
}

// Exit status of a command; -1 when it could not run.
int RunCommand(const std::string& command, std::string* output = nullptr)
{
    // popen goes through the shell, so a missing program gives the shell's status 127 and not -1.
    std::FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
    if (!p)
        return -1;
    char buffer[512];
    std::string out;
    // Reading to the end before pclose keeps a program with much output from blocking on a full
    // pipe.
    while (std::fgets(buffer, sizeof buffer, p))
        out += buffer;
    const int status = pclose(p);
    if (output)
        *output = out;
    return status == -1 ? -1 : WEXITSTATUS(status);
}

bool HaveTool(const char* name)
{
    // command is built into the shell, so the tool is looked up without being started.
    return RunCommand(std::string("command -v ") + name + " >/dev/null") == 0;
}

std::string Lower(std::string text)
{
    // tolower is undefined for negative values other than EOF, which a plain char may hold, hence
    // the cast.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST_F(SaveOriginalFormatsTest, EveryExportFormatReadsBack)
{
    // gm is the main check and its absence skips the test; the other two tools only add checks
    // where they are present.
    const bool gm = HaveTool("gm"), pngcheck = HaveTool("pngcheck"), tiffinfo = HaveTool("tiffinfo");
    if (!gm)
        GTEST_SKIP() << "GraphicsMagick's gm is not installed";
    const std::string source = Path("source.bmp");
    KitBitmap picture = RedBlue(40, 30);
    picture.xResolution = picture.yResolution = 150;
    ASSERT_EQ(KitSaveFile(source, picture, KIT_FORMAT_BMP, 24), KIT_SUCCESS);
    CCrestollDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(source.c_str()));

    const CFilterList& filters = *GetFilterList();
    ASSERT_GE(filters.GetExportFilterCount(), 17);
    for (int i = 0; i < filters.GetExportFilterCount(); ++i) {
        const CFilter& filter = *filters.GetExportFilter(i);
        const std::string extension = Lower(filter.GetExtension().GetString());
        SCOPED_TRACE(std::string(filter.GetName().GetString()) + " ." + extension);
        // The index keeps filters with the same extension from writing over one another's file.
        const std::string path = Path("out" + std::to_string(i) + "." + extension);
        messages_.clear();
        // Several filters share an extension: each writes through its own.
        KitBitmap flat = RedBlue(40, 30);
        ExportOptions options;
        options.nBitDepth = 24;
        options.nResolution = 150;
        CFilterList& list = *GetFilterList();
        // SaveThroughFilter gets only a path, so it is used just for the filter that
        // FindExportFilter picks for that extension. The others are called by index, with a fresh
        // picture and options that match the document's depth and resolution.
        if (i == filters.FindExportFilter(path.c_str())) {
            ASSERT_TRUE(doc.SaveThroughFilter(path.c_str()));
        } else {
            ASSERT_EQ(list.Export(path.c_str(), &flat, i, 0, &options), FILTER_OK);
        }
        EXPECT_TRUE(messages_.empty());

        std::string said;
        if (extension == "emf") {
            // GraphicsMagick does not read enhanced metafiles.
            CEnhMetafile emf;
            EXPECT_TRUE(emf.LoadFromFile(path.c_str()));
        } else if (extension == "eps") {
            // Reading PostScript needs an interpreter; the header must be there.
            std::ifstream in(path);
            std::string head;
            std::getline(in, head);
            // rfind with start 0 can match only at the beginning, so this is a starts-with test.
            EXPECT_EQ(head.rfind("%!PS", 0), 0u);
        } else if (extension == "psd" || extension == "img" || extension == "msp") {
            // Formats GraphicsMagick here does not read: our own readers.
            KitBitmap back;
            EXPECT_EQ(ReadPictureFile(path.c_str(), filter.GetKitCode(), back), KIT_SUCCESS);
            EXPECT_EQ(back.width, 40);
        } else {
            ASSERT_EQ(RunCommand("gm identify -format '%m %wx%h\\n' '" + path + "'", &said), 0);
            // A metafile's size in pixels depends on the density it is read at.
            const char* size = extension == "mac" ? "576x720" : extension == "wmf" ? "x" : "40x30";
            EXPECT_NE(said.find(size), std::string::npos) << said;
        }
        if (extension == "png") {
            KitFileInfo info;
            ASSERT_EQ(KitGetFileInfo(path, info), KIT_SUCCESS);
            // PNG stores density per metre, so the value has to survive a conversion and still
            // come back as 150.
            EXPECT_EQ(info.xResolution, 150);
            if (pngcheck) {
                EXPECT_EQ(RunCommand("pngcheck -q '" + path + "'"), 0);
            }
        }
        if ((extension == "tif" || extension == "tiff") && tiffinfo) {
            std::string info;
            EXPECT_EQ(RunCommand("tiffinfo '" + path + "' 2>&1", &info), 0);
            EXPECT_EQ(info.find("rror"), std::string::npos) << info;
            EXPECT_EQ(info.find("arning"), std::string::npos) << info;
        }
    }
}

TEST_F(SaveOriginalFormatsTest, CompressionComesOnlyFromTheSameFormat)
{
    KitBitmap picture = RedBlue(16, 8);
    const std::string jpeg = Path("photo.jpg"), png = Path("alpha.png"), rle = Path("rle.bmp"), lzw = Path("lzw.tif");
    ASSERT_EQ(KitSaveFile(jpeg, picture, KIT_FORMAT_JPEG, 24), KIT_SUCCESS);
    ASSERT_EQ(KitSaveFile(rle, picture, KIT_FORMAT_BMP_RLE, 8), KIT_SUCCESS);
    ASSERT_EQ(KitSaveFile(lzw, picture, KIT_FORMAT_TIFF_LZW, 24), KIT_SUCCESS);
    KitBitmap alpha = RedBlue(16, 8, 128);
    ASSERT_EQ(KitSaveFile(png, alpha, KIT_FORMAT_PNG, 32), KIT_SUCCESS);

    // Each row gives a source, a target name and the compression expected after saving. RLE and
    // LZW carry over only when source and target share a format: rle.bmp saved as BMP keeps RLE,
    // but saved as TIFF it ends up uncompressed.
    struct Case {
        std::string source;
        const char* target;
        int compression;
    } cases[] = {
        {jpeg, "from-jpeg.bmp", KIT_COMPRESSION_NONE},
        {png, "from-png.bmp", KIT_COMPRESSION_NONE},
        {lzw, "from-tiff.bmp", KIT_COMPRESSION_NONE},
        {rle, "again.bmp", KIT_COMPRESSION_RLE},
        {lzw, "again.tif", KIT_COMPRESSION_LZW},
        {rle, "from-bmp.tif", KIT_COMPRESSION_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        messages_.clear();
        CCrestollDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(c.source.c_str()));
        const std::string path = Path(c.target);
        ASSERT_TRUE(doc.SaveThroughFilter(path.c_str()));
        EXPECT_TRUE(messages_.empty());
        KitFileInfo info;
        ASSERT_EQ(KitGetFileInfo(path, info), KIT_SUCCESS);
        EXPECT_EQ(info.compression, c.compression);
        KitBitmap back;
        ASSERT_EQ(KitLoadFile(path, back, 32, KIT_ORDER_BGR), KIT_SUCCESS);
        EXPECT_EQ(back.width, 16);
        // The JPEG source is lossy, so the value may fall short of 255. The half-transparent side
        // of the PNG is on the right and does not touch this pixel.
        EXPECT_GT(back.Row(4)[2], 200);  // red on the left
    }
}

TEST_F(SaveOriginalFormatsTest, OneBitPictureKeepsItsColours)
{
    // A two-colour picture saved back unchanged, then with an empty
    // transparent layer on top.
    const std::string bmp = Path("two.bmp");
    KitBitmap picture = RedBlue(8, 4);
    ASSERT_EQ(KitSaveFile(bmp, picture, KIT_FORMAT_BMP, 1), KIT_SUCCESS);
    CCrestollDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(bmp.c_str()));
    // Both passes use the same open document and write over the file it came from, so the 1-bit
    // depth and the colours must last through two saves.
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step);
        if (step == 1) {
            auto empty = std::make_unique<CLayer>();
            ASSERT_TRUE(empty->CreateBitmap(8, 4, true));
            doc.AddLayer(std::move(empty));
            // The reply given to any question that the save asks once there are two layers.
            answer_ = IDNO;
        }
        ASSERT_TRUE(doc.SaveThroughFilter(bmp.c_str()));
        KitFileInfo info;
        ASSERT_EQ(KitGetFileInfo(bmp, info), KIT_SUCCESS);
        EXPECT_EQ(info.bitsPerPixel, 1);
        KitBitmap back;
        ASSERT_EQ(KitLoadFile(bmp, back, 32, KIT_ORDER_BGR), KIT_SUCCESS);
        // White would have blue 255 and black would have red 0, so this pair of checks rules out a
        // fallback to a black and white palette.
        EXPECT_EQ(back.Row(0)[2], 255);  // red
        EXPECT_EQ(back.Row(0)[0], 0);
        EXPECT_EQ(back.Row(3)[7 * 4 + 0], 255);  // blue
        EXPECT_EQ(back.Row(3)[7 * 4 + 2], 0);
    }
}

TEST_F(SaveOriginalFormatsTest, PicturesSaveBackUnderTheirOwnExtension)
{
    KitBitmap picture = RedBlue(12, 6);
    const struct {
        const char* name;
        int format;
    } cases[] = {{"mac.pict", KIT_FORMAT_PICT}, {"photo.jpeg", KIT_FORMAT_JPEG}, {"scan.tiff", KIT_FORMAT_TIFF},
                 {"old.pct", KIT_FORMAT_PICT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        const std::string path = Path(c.name);
        ASSERT_EQ(KitSaveFile(path, picture, c.format, 24), KIT_SUCCESS);
        CCrestollDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
        // The path alone is passed, so longer spellings such as .jpeg, .tiff and .pict must be
        // recognised too. The save replaces the file just opened, and the size read afterwards
        // shows that it is still a readable picture.
        ASSERT_TRUE(doc.SaveThroughFilter(path.c_str()));
        EXPECT_TRUE(messages_.empty());
        KitFileInfo info;
        ASSERT_EQ(KitGetFileInfo(path, info), KIT_SUCCESS);
        EXPECT_EQ(info.width, 12);
        EXPECT_EQ(info.height, 6);
    }
}

TEST_F(SaveOriginalFormatsTest, SaveAsNamesNativeDocuments)
{
    // A name without a known extension gets .vkp added: the .2 of v1.2 is not one, so the result
    // is v1.2.vkp. The native extension is matched in any case and kept as typed, while a picture
    // extension is refused.
    struct Case {
        const char* typed;
        const char* written;  // null: refused with a message
    } cases[] = {
        {"photo", "photo.vkp"},
        {"photo.vkp", "photo.vkp"},
        {"Holiday.VKP", "Holiday.VKP"},
        {"v1.2", "v1.2.vkp"},
        {"photo.png", nullptr},
        {"scan.TIFF", nullptr},
        {"mac.pict", nullptr},
        {"drawing.wmf", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        messages_.clear();
        CCrestollDoc doc;
        doc.OnNewDocument();
        auto layer = std::make_unique<CLayer>();
        ASSERT_TRUE(layer->CreateBitmap(4, 4, false));
        doc.AddLayer(std::move(layer));
        // A folder per case lets the listing below show exactly what the save wrote, stray files
        // included.
        const std::string folder = Path(std::string("case-") + c.typed);
        std::filesystem::create_directories(folder);
        // Plays the user's part in the dialog: it fills in the path and returns true to accept. It
        // captures folder and c by reference, so it is valid only during this pass.
        host_.saveAs = [&](CCrestollDoc&, CString& path) {
            path = (folder + "/" + c.typed).c_str();
            return true;
        };
        doc.OnFileSaveAs();
        std::vector<std::string> written;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            written.push_back(entry.path().filename().string());
        if (c.written) {
            EXPECT_EQ(written, std::vector<std::string>{c.written});
            EXPECT_EQ(doc.GetPathName(), (folder + "/" + c.written).c_str());
            EXPECT_TRUE(messages_.empty());
        } else {
            EXPECT_TRUE(written.empty());
            // A refusal has to show a single message with the typed name and the native extension,
            // write nothing and leave the document without a path.
            ASSERT_EQ(messages_.size(), 1u);
            EXPECT_NE(messages_[0].find(c.typed), std::string::npos) << messages_[0];
            EXPECT_NE(messages_[0].find(".vkp"), std::string::npos) << messages_[0];
            EXPECT_TRUE(doc.GetPathName().IsEmpty());
        }
    }
}

}  // namespace
