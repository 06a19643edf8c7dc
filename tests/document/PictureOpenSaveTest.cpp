/*
 * Opens and saves foreign picture files through the document, using real files in the fixture's
 * folder. Two builders make small bitmaps with known pixels, the kit writes them to disk, and a
 * document opens the file so that its layers, frames, names and pixels can be compared. The saving
 * tests then open the result in a second document, so the pixels they check come from the disk and
 * not from memory. The fixture's messages_ collects the message boxes, answer_ picks the reply,
 * and host_.saveAs takes the place of the Save As dialog. A test that counts messages over several
 * steps has to clear messages_ between them.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FramePixels.h"

#include "InstalledSettingsFixture.h"
#include "document/CrestollDoc.h"
#include "document/ImageMap.h"
#include "document/Layer.h"
#include "document/SaveAsPrompt.h"
#include "interchange/filters/FilterList.h"
#include "platform/framework/MessageBox.h"
#include "platform/imagingkit/KitFile.h"
#include "platform/resources/ResourceStringTable.h"
#include "platform/settings/SettingsStore.h"
#include "raster/LockedLTB.h"

namespace {

// A COLORREF keeps red in its low byte. Filled at full strength it reads back from a layer as
// 0xFF0000FF, because layer pixels are 0xAABBGGRR.
constexpr COLORREF kRed = 0x000000FF;

class PictureOpenSaveTest : public InstalledSettingsFixture {};

// A 32-bit picture: left half red and opaque, right half half-transparent blue.
KitBitmap AlphaPicture(int width, int height)
{
    KitBitmap bitmap;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(KitCreateBitmap(bitmap, width, height, 32), KIT_SUCCESS);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.Row(y);
        for (int x = 0; x < width; ++x) {
            uint8_t* p = row + x * 4;
            // The division rounds down: a width of 5 gives two red columns and three blue ones.
            const bool left = x < width / 2;
            // The bytes lie blue, green, red, alpha. The right half is therefore 255, 0, 0, 128,
            // which a layer reports as 0x80FF0000.
            p[0] = left ? 0 : 255;
            p[1] = 0;
            p[2] = left ? 255 : 0;
            p[3] = left ? 255 : 128;
        }
    }
    return bitmap;
}

// An 8-bit page filled with palette entry `fill`, a 2 x 2 square of entry 1
// at (x, y); entry 0 is the transparent one when asked.
KitBitmap PalettePage(int width, int height, int fill, int x, int y, bool transparent)
{
    KitBitmap bitmap;
    EXPECT_EQ(KitCreateBitmap(bitmap, width, height, 8), KIT_SUCCESS);
    // Entries not set below stay black, entry 0 among them. The quads are written blue first, so
    // {0, 0, 255, 0} is red.
    bitmap.palette.assign(256, KitRGBQuad{});
    bitmap.palette[1] = KitRGBQuad{0, 0, 255, 0};    // red
    bitmap.palette[2] = KitRGBQuad{255, 0, 0, 0};    // blue
    bitmap.palette[3] = KitRGBQuad{0, 255, 0, 0};    // green
    // A square placed outside the page simply draws nothing. Callers pass (9, 9) on a 2 x 2 page
    // to get one plain colour.
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            bitmap.Row(row)[col] = uint8_t(row >= y && row < y + 2 && col >= x && col < x + 2 ? 1 : fill);
    // The mark alone makes no pixel transparent; that takes pixels of entry 0. A page with fill 2
    // stays fully opaque even when this is asked for.
    if (transparent) {
        bitmap.hasTransparentColour = true;
        bitmap.transparentColour = KIT_PALETTE_INDEX | 0;
    }
    return bitmap;
}

// Each format is saved with what it can hold: the 32-bit PNG keeps its alpha, the 24-bit BMP loses
// it, and the GIF has a transparent entry. The presence of transparency decides between "Layer 1"
// and "Background".
TEST_F(PictureOpenSaveTest, SinglePicturesGiveOneLayer)
{
    const std::string png = Path("alpha.png");
    KitBitmap alpha = AlphaPicture(8, 4);
    ASSERT_EQ(KitSaveFile(png, alpha, KIT_FORMAT_PNG, 32), KIT_SUCCESS);
    const std::string bmp = Path("plain.bmp");
    KitBitmap opaque = AlphaPicture(6, 5);
    ASSERT_EQ(KitSaveFile(bmp, opaque, KIT_FORMAT_BMP, 24), KIT_SUCCESS);
    const std::string gif = Path("hole.gif");
    // Fill 0 is the transparent entry, so all but the red square at (2, 2) to (3, 3) is a hole,
    // including the probe at (0, 0).
    KitBitmap holed = PalettePage(6, 6, 0, 2, 2, true);
    ASSERT_EQ(KitSaveFile(gif, holed, KIT_FORMAT_GIF, 8), KIT_SUCCESS);

    struct Case {
        std::string path;
        CSize size;
        const char* name;
        bool transparent;
        CPoint probe;
        uint32_t pixel;  // 0xAABBGGRR
    } cases[] = {
        {png, {8, 4}, "Layer 1", true, {6, 1}, 0x80FF0000},
        {bmp, {6, 5}, "Background", false, {4, 1}, 0xFFFF0000},
        {gif, {6, 6}, "Layer 1", true, {0, 0}, 0x00000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CCrestollDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(c.path.c_str()));
        ASSERT_EQ(doc.GetLayerCount(), 1);
        EXPECT_EQ(doc.GetSize(), c.size);
        EXPECT_EQ(doc.GetLayer(0)->GetName(), c.name);
        EXPECT_EQ(doc.GetLayer(0)->IsTransparent(), c.transparent);
        EXPECT_EQ(doc.GetBackgroundKind(), CCrestollDoc::kBackgroundColour);
        // 0 stands for a document that has no native file; the tests below see it become 1 once a
        // .vkp is written.
        EXPECT_EQ(doc.GetNativeFormat(), 0);
        EXPECT_FALSE(doc.IsModified());
        // Where the expected alpha is 0 the colour under it has no meaning, so the mask 0xFF000000
        // leaves just the alpha to compare. For 0x80FF0000 the shift gives 0x80, and all 32 bits
        // are compared.
        EXPECT_EQ(doc.GetLayer(0)->GetPixel(c.probe) & (c.pixel >> 24 ? 0xFFFFFFFF : 0xFF000000), c.pixel);
    }
}

// The GIF is written first, so it is a good file and the refusal can come from the settings alone.
// The refusal is silent: opening returns false and no message box appears.
TEST_F(PictureOpenSaveTest, GifNeedsGifSupport)
{
    const std::string gif = Path("any.gif");
    KitBitmap page = PalettePage(4, 4, 2, 0, 0, false);
    ASSERT_EQ(KitSaveFile(gif, page, KIT_FORMAT_GIF, 8), KIT_SUCCESS);
    // Opening the stream empties the old file, leaving a header with no values. The unnamed stream
    // closes at the end of the statement, so the text is on disk before the store is reset and
    // reads it again.
    std::ofstream(folder_ + "/machine/Lumarbo-6.0.reg") << "Windows Registry Editor Version 5.00\n";
    SettingsStore::ResetForTests();
    CCrestollDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(gif.c_str()));
    EXPECT_TRUE(messages_.empty());
}

TEST_F(PictureOpenSaveTest, AnimatedGifGivesOneLayerAndFramePerPage)
{
    KitBitmapList list;
    list.width = 6;
    list.height = 6;
    // Page 1 covers the canvas in blue, with its red square at (0, 0) to (1, 1). Page 2 is plain
    // green at (4, 4) and is cleared to the background after it was shown; page 3 is plain red at
    // (0, 4).
    KitListAppendMove(list, PalettePage(6, 6, 2, 0, 0, true), 100, KIT_DISPOSAL_NONE);
    KitListAppendMove(list, PalettePage(2, 2, 3, 9, 9, true), 200, KIT_DISPOSAL_BACKGROUND, 4, 4);
    KitListAppendMove(list, PalettePage(2, 2, 1, 9, 9, true), 300, KIT_DISPOSAL_NONE, 0, 4);

    // The same list is saved twice over the same file name, so the document of each pass has to be
    // gone before the next save.
    for (int loop : {0, 3}) {
        SCOPED_TRACE(loop);
        const std::string gif = Path("anim.gif");
        KitSaveOptions options;
        options.loop = loop;
        ASSERT_EQ(KitSaveFileList(gif, list, KIT_FORMAT_GIF, 8, options), KIT_SUCCESS);

        CCrestollDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(gif.c_str()));
        EXPECT_TRUE(doc.IsAnimation());
        EXPECT_EQ(doc.GetNativeFormat(), 0);
        // 0 in the file repeats endlessly; a count plays that many times.
        EXPECT_EQ(doc.IsFixedLoop(), loop != 0);
        // An endless loop is reported as -1 and not as the file's 0; a count of 3 comes back as 3.
        EXPECT_EQ(doc.GetLoopCount(), loop == 0 ? -1 : loop);
        ASSERT_EQ(doc.GetLayerCount(), 3);
        ASSERT_EQ(doc.GetFrameCount(), 3);
        EXPECT_EQ(doc.GetLayer(0)->GetName(), "Frame 1 of 3");
        EXPECT_EQ(doc.GetLayer(2)->GetName(), "Frame 3 of 3");
        EXPECT_TRUE(doc.GetLayer(0)->IsVisible());
        EXPECT_FALSE(doc.GetLayer(1)->IsVisible());
        EXPECT_EQ(doc.GetFrame(0)->GetDelay(), 100);
        EXPECT_EQ(doc.GetFrame(2)->GetDelay(), 300);
        // Pointers are compared: the current frame and layer must be the document's own first
        // ones, not equal copies.
        EXPECT_EQ(doc.GetCurrentFrame(), doc.GetFrame(0));
        EXPECT_EQ(doc.GetCurrentLayer(), doc.GetLayer(0));
        // Page 1 left the first page's blue where it did not draw; page 3
        // sees page 2's rectangle restored to transparent.
        EXPECT_EQ(FramePixel(doc, 1, CPoint(3, 0)), 0xFFFF0000u);
        EXPECT_EQ(FramePixel(doc, 1, CPoint(5, 5)), 0xFF00FF00u);
        // Only the alpha is checked, as a fully transparent pixel has no colour to rely on.
        EXPECT_EQ(FramePixel(doc, 2, CPoint(5, 5)) >> 24, 0u);
        EXPECT_EQ(FramePixel(doc, 2, CPoint(1, 5)), 0xFF0000FFu);
        // A page's layer holds only its own rectangle, unless the page before
        // restored a background that cut into a layer still shown: then it
        // holds the whole picture it shows.
        EXPECT_EQ(doc.GetLayer(0)->GetRect(), CRect(0, 0, 6, 6));
        EXPECT_EQ(doc.GetLayer(1)->GetRect(), CRect(4, 4, 6, 6));
        EXPECT_EQ(doc.GetLayer(2)->GetRect(), CRect(0, 0, 6, 6));
        // Layer 3 already holds the blue that is still to be seen. Showing layer 1 beneath it
        // would fill the hole at (4, 4) to (5, 5) with blue again.
        EXPECT_FALSE(doc.GetFrame(2)->IncludesLayer(doc.GetLayer(0)->GetId()));
    }
}

// Pages without delays still become one layer and one frame each. A reader that forced the pages
// onto a shared palette would lose the odd green of the second page.
TEST_F(PictureOpenSaveTest, MultiPageTiffKeepsTrueColour)
{
    KitBitmapList list;
    KitBitmap first = AlphaPicture(5, 3);
    KitBitmap second = AlphaPicture(5, 3);
    for (int y = 0; y < 3; ++y)
        second.Row(y)[1] = 77;  // a green no palette of the first page holds
    // The move hands the pixels over to the list, so first and second must not be used after this.
    KitListAppendMove(list, std::move(first), 0, KIT_DISPOSAL_NONE);
    KitListAppendMove(list, std::move(second), 0, KIT_DISPOSAL_NONE);
    const std::string tif = Path("pages.tif");
    ASSERT_EQ(KitSaveFileList(tif, list, KIT_FORMAT_TIFF, 24), KIT_SUCCESS);

    CCrestollDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(tif.c_str()));
    ASSERT_EQ(doc.GetLayerCount(), 2);
    ASSERT_EQ(doc.GetFrameCount(), 2);
    EXPECT_EQ(doc.GetSize(), CSize(5, 3));
    EXPECT_EQ(doc.GetLayer(1)->GetName(), "Frame 2 of 2");
    // Byte 1 of a row is the green of its first pixel, and 77 is 0x4D. With red 255 and the alpha
    // dropped by the 24-bit save, the pixel reads 0xFF004DFF.
    EXPECT_EQ(doc.GetLayer(1)->GetPixel(CPoint(0, 0)), 0xFF004DFFu);
}

// A single layer that came from a picture can go back to its own file without a question, and the
// save clears the modified flag.
TEST_F(PictureOpenSaveTest, SaveOriginalRoundTrips)
{
    const std::string png = Path("keep.png");
    KitBitmap alpha = AlphaPicture(8, 4);
    ASSERT_EQ(KitSaveFile(png, alpha, KIT_FORMAT_PNG, 32), KIT_SUCCESS);
    CCrestollDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(png.c_str()));
    // With no selection the whole layer is filled, so the half-transparent blue on the right turns
    // opaque red.
    doc.GetLayer(0)->FillSelection(nullptr, kRed, 100);
    doc.SetModifiedFlag(TRUE);
    ASSERT_TRUE(doc.OnSaveDocument(png.c_str()));
    EXPECT_TRUE(messages_.empty());
    EXPECT_FALSE(doc.IsModified());

    CCrestollDoc again;
    ASSERT_TRUE(again.OnOpenDocument(png.c_str()));
    EXPECT_EQ(again.GetSize(), CSize(8, 4));
    // The last pixel lies in the half that was blue, so red here proves that the edited picture
    // was written and not the old one.
    EXPECT_EQ(again.GetLayer(0)->GetPixel(CPoint(7, 3)), 0xFF0000FFu);
}

// Covers three states of the file at the document's path: rewritten by someone else, last written
// by the document itself, and not writable at all.
TEST_F(PictureOpenSaveTest, SaveOriginalAsksAboutChangesAndSaysWhyItFailed)
{
    const std::string png = Path("shared.png");
    KitBitmap alpha = AlphaPicture(8, 4);
    ASSERT_EQ(KitSaveFile(png, alpha, KIT_FORMAT_PNG, 32), KIT_SUCCESS);
    CCrestollDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(png.c_str()));
    doc.SetPathName(png.c_str(), FALSE);
    doc.SetModifiedFlag(TRUE);

    // Another program rewrites the picture: keeping theirs is the user's call.
    std::ofstream(png, std::ios::binary) << "their picture";
    // No must stop the save before the file is touched; the check below reads the whole file back
    // to make sure.
    answer_ = IDNO;
    EXPECT_FALSE(doc.OnSaveDocument(png.c_str()));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("shared.png has been changed by another program"), std::string::npos);
    std::stringstream kept;
    kept << std::ifstream(png, std::ios::binary).rdbuf();
    EXPECT_EQ(kept.str(), "their picture");
    // Yes overwrites the foreign contents. The document must then take the new state of the file
    // as its own, or the next save would ask again.
    answer_ = IDYES;
    messages_.clear();
    EXPECT_TRUE(doc.OnSaveDocument(png.c_str()));
    EXPECT_EQ(messages_.size(), 1u);
    // The document's own save since then is no change by anyone else.
    messages_.clear();
    EXPECT_TRUE(doc.OnSaveDocument(png.c_str()));
    EXPECT_TRUE(messages_.empty());

    // A failed write names the file and the reason.
    std::ofstream(Path("plain"), std::ios::binary) << "x";
    const std::string blocked = Path("plain/copy.png");
    // A plain file sits where the path needs a folder, so the system refuses to create the
    // picture. Its reason becomes the last line of the message, after the path and the general
    // error text.
    EXPECT_FALSE(doc.SaveThroughFilter(blocked.c_str()));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], blocked + "\nError saving file\nNot a directory");
}

TEST_F(PictureOpenSaveTest, SaveOriginalOfSeveralLayersAsksFirst)
{
    const std::string bmp = Path("two.bmp");
    KitBitmap opaque = AlphaPicture(6, 6);
    ASSERT_EQ(KitSaveFile(bmp, opaque, KIT_FORMAT_BMP, 24), KIT_SUCCESS);
    // The prompt is loaded from the resources, so the test follows the wording the program shows.
    const std::string prompt = LoadResourceString(438);
    // Taken before the document is opened; an equal time after Cancel shows that nothing rewrote
    // the file.
    const auto before = std::filesystem::last_write_time(bmp);

    CCrestollDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(bmp.c_str()));
    doc.SetPathName(bmp.c_str(), FALSE);  // as the framework's open does
    // A 2 x 2 layer at (-1, -1) reaches the canvas with one pixel, (0, 0). The flattened picture
    // must be green there and still red at (1, 1).
    auto top = std::make_unique<CLayer>();
    ASSERT_TRUE(top->CreateBitmap(2, 2, true));
    top->FillSelection(nullptr, 0x0000FF00, 100);
    top->SetPosition(CPoint(-1, -1));  // partly outside: the export is canvas-sized
    doc.AddLayer(std::move(top));
    doc.SetModifiedFlag(TRUE);

    // The question comes before anything is written, and Cancel writes nothing.
    std::vector<UINT> kinds;
    // Replaces the fixture's handler in order to note the button set as well. The low four bits of
    // the type hold the buttons, the higher ones icons and flags, hence the mask.
    SetMessageBoxHandler([&](const CString& message, UINT type, UINT) {
        messages_.push_back(message.GetString());
        if (message.GetString() == prompt)
            kinds.push_back(type & 0xF);
        // An answer_ of 0 means that the test chose none, and the default for that kind of box is
        // returned.
        return answer_ ? answer_ : DefaultMessageBoxAnswer(type);
    });
    answer_ = IDCANCEL;
    EXPECT_FALSE(doc.SaveThroughFilter(bmp.c_str()));
    EXPECT_EQ(messages_, std::vector<std::string>{prompt});
    EXPECT_EQ(kinds, std::vector<UINT>{UINT(MB_YESNOCANCEL)});
    EXPECT_EQ(std::filesystem::last_write_time(bmp), before);
    EXPECT_TRUE(doc.IsModified());

    // No: the flattened picture is written; the layers live on only in the
    // document, which stays modified.
    messages_.clear();
    answer_ = IDNO;
    EXPECT_TRUE(doc.SaveThroughFilter(bmp.c_str()));
    ASSERT_EQ(messages_, std::vector<std::string>{prompt});
    // The save succeeded, yet clearing the flag would let the user close the document and lose the
    // separate layers without a warning.
    EXPECT_TRUE(doc.IsModified());
    CCrestollDoc flat;
    ASSERT_TRUE(flat.OnOpenDocument(bmp.c_str()));
    EXPECT_EQ(flat.GetSize(), CSize(6, 6));
    EXPECT_EQ(flat.GetLayer(0)->GetPixel(CPoint(0, 0)), 0xFF00FF00u);
    EXPECT_EQ(flat.GetLayer(0)->GetPixel(CPoint(1, 1)), 0xFF0000FFu);

    // Yes: the native file too, named by the user.
    messages_.clear();
    answer_ = IDYES;
    std::string proposed;
    // Accepts the proposed path unchanged. The proposal is the picture's path without its
    // extension, and the document adds .vkp afterwards.
    host_.saveAs = [&](CCrestollDoc&, CString& path) {
        proposed = path.GetString();
        return true;
    };
    EXPECT_TRUE(doc.SaveThroughFilter(bmp.c_str()));
    EXPECT_EQ(proposed, Path("two"));
    EXPECT_TRUE(std::filesystem::exists(Path("two.vkp")));
    EXPECT_EQ(doc.GetNativeFormat(), 1);
    // From here on the document belongs to the native file, so a later plain save goes to two.vkp
    // and not to the picture.
    EXPECT_EQ(doc.GetPathName(), Path("two.vkp"));
    EXPECT_FALSE(doc.IsModified());
}

// A document opened from an animated GIF must write all its frames back, with delays and loop
// count, and not one flattened picture.
TEST_F(PictureOpenSaveTest, AnimationSavesAsAnimatedGif)
{
    KitBitmapList list;
    list.width = 4;
    list.height = 4;
    KitListAppendMove(list, PalettePage(4, 4, 2, 0, 0, false), 100, KIT_DISPOSAL_NONE);
    KitListAppendMove(list, PalettePage(4, 4, 3, 2, 2, false), 200, KIT_DISPOSAL_NONE);
    const std::string gif = Path("cycle.gif");
    KitSaveOptions options;
    options.loop = 2;
    ASSERT_EQ(KitSaveFileList(gif, list, KIT_FORMAT_GIF, 8, options), KIT_SUCCESS);

    CCrestollDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(gif.c_str()));
    // Any question about the layers is answered with No, which keeps the save to the GIF alone.
    answer_ = IDNO;
    ASSERT_TRUE(doc.OnSaveDocument(gif.c_str()));

    // The file's own header data is read by the kit first, so a mistake that saving and opening
    // share in the document cannot hide.
    KitFileInfo info;
    ASSERT_EQ(KitGetFileInfo(gif, info), KIT_SUCCESS);
    EXPECT_EQ(info.pageCount, 2);
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.height, 4);
    EXPECT_EQ(info.loop, 2);
    CCrestollDoc again;
    ASSERT_TRUE(again.OnOpenDocument(gif.c_str()));
    ASSERT_EQ(again.GetFrameCount(), 2);
    EXPECT_EQ(again.GetFrame(1)->GetDelay(), 200);
    // Page 2 is green with its red square at (2, 2) to (3, 3), so red at (3, 3) shows that the
    // second page came back in its place.
    EXPECT_EQ(again.GetLayer(1)->GetPixel(CPoint(3, 3)), 0xFF0000FFu);
}

// Missing and unreadable files must both produce a message and leave the document with no layers.
// The native extension takes the same rule as the pictures.
TEST_F(PictureOpenSaveTest, OpenFailuresReport)
{
    std::ofstream(Path("junk.png")) << "not a picture";
    struct Case {
        std::string path;
        bool message;
    } cases[] = {
        {Path("missing.png"), true},
        {Path("junk.png"), true},
        {Path("missing.vkp"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        messages_.clear();
        CCrestollDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(c.path.c_str()));
        EXPECT_EQ(doc.GetLayerCount(), 0);
        // Compares whether there was a message, not its wording or how many there were.
        EXPECT_EQ(!messages_.empty(), c.message);
    }
}

// A cancelled Save As has to leave both path and format as they were. An accepted one moves the
// document over to the new native file.
TEST_F(PictureOpenSaveTest, SaveAsWritesNativeAndCancelRestores)
{
    const std::string bmp = Path("pic.bmp");
    KitBitmap opaque = AlphaPicture(4, 4);
    ASSERT_EQ(KitSaveFile(bmp, opaque, KIT_FORMAT_BMP, 24), KIT_SUCCESS);
    CCrestollDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(bmp.c_str()));
    doc.SetPathName(bmp.c_str(), FALSE);

    // Returning false is the user's Cancel.
    host_.saveAs = [](CCrestollDoc&, CString&) { return false; };
    doc.OnFileSaveAs();
    EXPECT_EQ(doc.GetNativeFormat(), 0);
    EXPECT_EQ(doc.GetPathName(), bmp.c_str());

    std::string proposed;
    host_.saveAs = [&](CCrestollDoc&, CString& path) {
        proposed = path.GetString();
        return true;
    };
    doc.OnFileSave();  // a foreign picture's Save is a Save As
    EXPECT_EQ(proposed, Path("pic"));
    EXPECT_EQ(doc.GetPathName(), Path("pic.vkp").c_str());
    EXPECT_EQ(doc.GetNativeFormat(), 1);
    CCrestollDoc native;
    ASSERT_TRUE(native.OnOpenDocument(Path("pic.vkp").c_str()));
    // Pixel (0, 0) is in the red left half, so the native file carries the picture's contents and
    // not just its name.
    EXPECT_EQ(native.GetLayer(0)->GetPixel(CPoint(0, 0)), 0xFF0000FFu);
}

}  // namespace
