/*
 * Checks the native document format from both sides: documents built in memory are saved and
 * opened again, and byte streams of older or damaged layouts are put together by hand and given to
 * the loader. Ints, Concat, OldBody and CompressedRecord make up the bytes of a "Contents" stream,
 * WriteCompoundFile wraps them in a compound file, and ReadContents takes them back out of a saved
 * one. The fixture diverts message boxes into messages_, so a refused open or save is judged by
 * its text as well as by its return value. Tests that expect exactly one message clear that list
 * just before the call.
 */
#include "document/NativeFormat.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DocumentFixture.h"
#include "document/CrestollDoc.h"
#include "document/DocParams.h"
#include "document/AppServices.h"
#include "document/ImageMap.h"
#include "document/ImageSlice.h"
#include "document/Layer.h"
#include "document/OldCompressed.h"
#include "document/Slices.h"
#include "document/TextLayer.h"
#include "effects/core/ImageDropShadowFilter.h"
#include "platform/common/TCFF.h"
#include "platform/common/TCFFPreview.h"
#include "platform/common/TCFFStorage.h"
#include "platform/common/TCFFSummaryInfo.h"
#include "platform/framework/Archive.h"
#include "platform/framework/MemFile.h"
#include "platform/framework/MessageBox.h"
#include "raster/LockedLTB.h"
#include "raster/Selection.h"

namespace {

// A COLORREF is 0x00BBGGRR, so red sits in the lowest byte and blue in the third.
constexpr COLORREF kRed = 0x000000FF;
constexpr COLORREF kBlue = 0x00FF0000;

// Collects the text of message boxes in messages_ and answers each with its default button, so a
// failing open or save neither blocks the run nor loses its reason.
class NativeFormatTest : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        messages_.clear();
        SetMessageBoxHandler([this](const CString& text, UINT type, UINT) {
            messages_.push_back(text.GetString());
            return DefaultMessageBoxAnswer(type);
        });
    }
    void TearDown() override
    {
        // The handler holds a pointer to this fixture, so it has to be gone before the fixture is
        // destroyed.
        SetMessageBoxHandler({});
        DocumentFixture::TearDown();
    }

    std::string Path(const char* name) const { return folder_ + "/" + name; }

    std::vector<std::string> messages_;
};

// Writes past the limit fail with EFBIG instead of killing the process.
class FileSizeLimit {
public:
    // The limit holds for the whole process, not for one file, so an object of this class should
    // live only around the save under test. Only the soft limit is lowered; the hard one stays,
    // which is what lets the destructor raise it again without root.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        // SIGXFSZ ends the process by default. Once it is ignored, the write that crosses the
        // limit returns an error instead, so this comes before the limit is set.
        previous_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back up before the signal handler returns, so no write can meet the low
        // limit with the killing default in place.
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, previous_);
    }

private:
    rlimit old_ {};
    void (*previous_)(int) = nullptr;
};

// Makes a document the way the New command would, at 150 dpi. The parameters are shared state that
// OnNewDocument picks up, so they must be set before it is called, and they stay set afterwards.
std::unique_ptr<CCrestollDoc> NewPicture(int width, int height, int background, bool animation = false)
{
    SetNewDocParams(CDocParams(1, width, height, 150, background, animation ? 1 : 0));
    auto doc = std::make_unique<CCrestollDoc>();
    EXPECT_TRUE(doc->OnNewDocument());
    return doc;
}

// A layer filled with one opaque colour, its top left corner at (x, y) in document coordinates.
// The caller owns it until it is moved into AddLayer.
std::unique_ptr<CLayer> Solid(int x, int y, int width, int height, COLORREF colour)
{
    auto layer = std::make_unique<CLayer>();
    EXPECT_TRUE(layer->CreateBitmap(width, height, true));
    layer->FillSelection(nullptr, colour, 100);
    layer->SetPosition(CPoint(x, y));
    return layer;
}

// A file that cannot be opened gives an empty vector, the same as an empty file, so callers that
// need content check the size first.
std::vector<BYTE> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const BYTE* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

// A compound file whose "Contents" holds the given bytes.
void WriteCompoundFile(const std::string& path, const std::vector<BYTE>& contents, bool withContents = true)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    // ASSERT_ macros only return from this helper; the calling test goes on and then fails at its
    // own open or read.
    ASSERT_NE(file, nullptr);
    {
        // The inner block destroys the storage and the root while the FILE they write through is
        // still open; fclose comes after it.
        std::unique_ptr<TCFFRootStorage> root = TCFFRootStorage::CreateForWrite(file, path.c_str());
        ASSERT_NE(root, nullptr);
        TCFFStorage storage(root.get());
        // Without contents the file is still a sound compound file with one stream, so the loader
        // fails on the missing "Contents" and not on the container.
        if (withContents)
            storage.WriteStream(NativeFormat::kContentsStream, contents.data(), contents.size());
        else
            storage.WriteStream("Other", "x", 1);
        root->Commit();
    }
    std::fclose(file);
}

std::vector<BYTE> ReadContents(const std::string& path)
{
    TCFFStorage storage(path.c_str());
    std::vector<BYTE> bytes;
    EXPECT_TRUE(storage.ReadStream(NativeFormat::kContentsStream, bytes, size_t(1) << 30));
    return bytes;
}

// There is no bounds check here: callers first assert that the stream is long enough. The copy
// keeps the host's byte order, so it matches the little-endian file only on a little-endian
// machine.
int32_t Int32At(const std::vector<BYTE>& bytes, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// The pixel under a document point as 0xAABBGGRR, transparent ones as 0.
uint32_t VisiblePixel(const CLayer* layer, CPoint point)
{
    // Pixels with zero alpha may hold different colour bits before and after a save although both
    // look the same, so they are all folded to 0 before comparing.
    const uint32_t pixel = layer->GetPixel(point);
    return (pixel >> 24) == 0 ? 0 : pixel;
}

// Takes a document point and turns it into a mask position by subtracting the layer's corner. The
// layer must have a mask, and the point must lie inside the layer.
uint8_t MaskAt(const CLayer* layer, CPoint point)
{
    const KitBitmap& mask = layer->GetMask()->kitBitmap;
    return mask.Row(point.y - layer->GetY())[point.x - layer->GetX()];
}

// A body of an older schema: one opaque layer of 8 x 6, no guides.
std::vector<BYTE> OldBody(int schema, bool withClassRecord)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // The compressed containers hold a body that starts with the document's own class record;
        // the bare and uncompressed ones start directly with the schema number.
        if (withClassRecord) {
            // The document's class record as the framework wrote it.
            ar << WORD(0xFFFF) << WORD(0xFFFF) << WORD(12);
            ar.Write("CCrestollDoc", 12);
            // The class record takes the first slot of the archive's map.
            static CLayer slot;
            // Objects and classes are numbered in the order they enter the map, and the second
            // CSlices refers to its class by such a number. Without this entry the numbers would
            // be one lower than a reader of the class record expects. The object is static so that
            // its address stays taken while the archive lives.
            ar.MapObject(&slot);
        }
        int b = schema;
        TCFF::SerializeSchema(ar, b);
        // The fields after the canvas size depend on the schema: 14 adds the background value, 15
        // the loop count and 19 the resolution. Schema 16 thus starts 16, 8, 6, 0, 7 and then the
        // layer count 1, while schema 20 has 300 between the 7 and the 1.
        ar << 8 << 6;
        if (schema >= 14)
            ar << 0;
        if (schema >= 15)
            ar << 7;
        if (schema >= 19)
            ar << 300;
        ar << 1;
        auto layer = std::make_unique<CLayer>();
        EXPECT_TRUE(layer->CreateBitmap(8, 6, false));
        layer->FillSelection(nullptr, kBlue, 100);
        layer->SetName("Old");
        // The cast to a CObject pointer picks the operator that writes the object together with
        // its class record, which the loader needs to create it again.
        ar << static_cast<const CObject*>(layer.get());
        if (schema >= 16)
            ar << 0;
        CSlices horizontal(CSlices::kHorizontal);
        CSlices vertical(CSlices::kVertical);
        ar << static_cast<const CObject*>(&horizontal) << static_cast<const CObject*>(&vertical);
        // Schema 11 stores neither the slice grid nor the image maps, so the loader has to supply
        // the 1 x 1 grid itself.
        if (schema >= 12) {
            CImageSliceMatrix grid(1, 1);
            grid.Serialize(ar);
        }
        if (schema >= 13) {
            CImageMapArray maps;
            maps.Serialize(ar);
        }
        // The last value is the frame count; 0 means a still picture.
        if (schema >= 14)
            ar << 0;
        // Closing flushes the archive's buffer into the memory file; GetBytes below would
        // otherwise miss the tail.
        ar.Close();
    }
    return file.GetBytes();
}

// Wraps a body as the compressed containers store it: the number 10, the unpacked size, the packed
// size, the packed bytes, and two closing WORDs, 3 and 11. Those WORDs are the last 4 bytes, which
// the tests for cut records rely on.
std::vector<BYTE> CompressedRecord(const std::vector<BYTE>& body)
{
    COldCompressorZLib zlib(11);
    UINT length = UINT(body.size());
    // length goes in as the unpacked size and comes out as the packed size. The returned buffer
    // belongs to the caller and is released with free.
    BYTE* packed = zlib.Compress(body.data(), length);
    EXPECT_NE(packed, nullptr);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << 10 << int(body.size()) << int(length);
        ar.Write(packed, length);
        ar << WORD(3) << WORD(11);
        ar.Close();
    }
    std::free(packed);
    return file.GetBytes();
}

std::vector<BYTE> Concat(std::initializer_list<std::vector<BYTE>> parts)
{
    std::vector<BYTE> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Writes each value as four bytes, lowest first, whatever the host's order: 300 becomes 2C 01 00
// 00 and -1 becomes four FF bytes. The cast to unsigned keeps the shifts of negative values well
// defined.
std::vector<BYTE> Ints(std::initializer_list<int32_t> values)
{
    std::vector<BYTE> bytes;
    for (int32_t v : values)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(BYTE(uint32_t(v) >> (8 * i)));
    return bytes;
}

TEST_F(NativeFormatTest, FullDocumentSavesAndLoadsBackIdentical)
{
    auto doc = NewPicture(40, 30, CCrestollDoc::kBackgroundWhite, true);
    doc->SetLoopCount(5);
    CLayer* background = doc->GetLayer(0);

    auto red = Solid(5, 4, 12, 10, kRed);
    ASSERT_TRUE(red->CreateMask(CLayer::kMaskRevealAll, nullptr));
    // The layer stands at (5, 4), so row 2, column 3 of the mask is document point (8, 6), where
    // 77 is looked for after loading. Its neighbour (9, 6) must still have the 255 of a mask that
    // reveals all.
    red->GetMask()->kitBitmap.Row(2)[3] = 77;
    red->SetOpacity(60);
    red->SetBlendMode(1);
    red->SetFlag(CLayer::kFlagProtectTransparency, true);
    red->NewLinkId();
    red->AddEffect(CEffectPtr(new ImageDropShadowFilter));
    red->RenderEffects();
    // AddLayer takes the layer over; from here on only the plain pointer it returns may be used.
    red->SetName("Red");
    CLayer* redLayer = doc->AddLayer(std::move(red));

    auto text = std::make_unique<CTextLayer>();
    LOGFONT font{};
    font.lfHeight = -12;
    std::strcpy(font.lfFaceName, "DejaVu Sans");
    text->SetText("Hi", font, 12, kBlue, 0, true);
    text->SetName("Text");
    doc->AddLayer(std::move(text));

    doc->SelectFrame(0);
    auto second = std::make_unique<CFrame>();
    second->SetDelay(120);
    // A frame keeps its own position and opacity for a layer. The values 7, 8 and 40 differ from
    // the layer's own 5, 4 and 60, so a mix-up of the two would show.
    second->IncludeLayer(redLayer->GetId(), 7, 8, 40);
    doc->AddFrame(std::move(second));
    doc->GetFrame(0)->SetDelay(90);

    // The cut list and the slice matrix are kept apart: Add records the cut at y = 12, and the
    // next call grows the matrix to match, so that slice (1, 0) below the cut exists and can take
    // a link.
    doc->GetHorizontalSlices()->Add(12);
    doc->AddSliceRowOrColumn(false);
    doc->GetSlice(1, 0)->m_strLink = "http://example.com/";
    auto map = std::make_unique<CImageMap>(CImageMap::kCircle);
    map->m_rcBounds = CRect(2, 3, 20, 21);
    map->m_strLink = "http://example.org/";
    doc->AddImageMap(std::move(map));

    const std::string path = Path("full.vkp");
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str())) << (messages_.empty() ? "" : messages_.back());

    CCrestollDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(path.c_str())) << (messages_.empty() ? "" : messages_.back());
    EXPECT_EQ(loaded.GetSize(), CSize(40, 30));
    EXPECT_EQ(loaded.GetResolution(), 150);
    EXPECT_TRUE(loaded.IsAnimation());
    EXPECT_EQ(loaded.GetLoopCount(), 5);
    EXPECT_EQ(loaded.GetBackgroundKind(), CCrestollDoc::kBackgroundWhite);
    EXPECT_EQ(loaded.GetNativeFormat(), 1);
    EXPECT_FALSE(loaded.IsModified());

    ASSERT_EQ(loaded.GetLayerCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const CLayer* a = doc->GetLayer(i);
        const CLayer* b = loaded.GetLayer(i);
        SCOPED_TRACE(a->GetName().GetString());
        EXPECT_EQ(b->GetName(), a->GetName());
        EXPECT_EQ(b->IsTextLayer(), a->IsTextLayer());
        EXPECT_EQ(b->GetOpacity(), a->GetOpacity());
        EXPECT_EQ(b->GetBlendMode(), a->GetBlendMode());
        EXPECT_EQ(b->GetFlags(), a->GetFlags());
        EXPECT_EQ(b->GetLinkId(), a->GetLinkId());
        EXPECT_EQ(b->GetEffectCount(), a->GetEffectCount());
        EXPECT_EQ(b->HasMask(), a->HasMask());
        EXPECT_EQ(b->GetRect(), a->GetRect());
        // Compares by document point over the whole canvas, so the picture has to match and not
        // just the stored rows. ASSERT stops at the first differing pixel instead of reporting up
        // to 1200.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(VisiblePixel(b, CPoint(x, y)), VisiblePixel(a, CPoint(x, y))) << x << "," << y;
    }
    EXPECT_EQ(MaskAt(loaded.GetLayer(1), CPoint(8, 6)), 77);
    EXPECT_EQ(MaskAt(loaded.GetLayer(1), CPoint(9, 6)), 255);
    EXPECT_TRUE(loaded.GetLayer(1)->IsMaskEnabled());
    EXPECT_EQ(static_cast<const CTextLayer*>(loaded.GetLayer(2))->GetText(), "Hi");
    (void)background;

    ASSERT_EQ(loaded.GetFrameCount(), 2);
    EXPECT_EQ(loaded.GetFrame(0)->GetDelay(), 90);
    EXPECT_EQ(loaded.GetFrame(1)->GetDelay(), 120);
    const CLayer* loadedRed = loaded.GetLayer(1);
    const CFrame* frame = loaded.GetFrame(1);
    ASSERT_TRUE(frame->IncludesLayer(loadedRed->GetId()));
    const CFrameEntry* entry = frame->GetEntry(frame->GetLayerIndex(loadedRed->GetId()));
    EXPECT_EQ(entry->x, 7);
    EXPECT_EQ(entry->y, 8);
    EXPECT_EQ(entry->opacity, 40);
    EXPECT_EQ(loaded.GetCurrentFrame(), loaded.GetFrame(0));

    ASSERT_EQ(loaded.GetHorizontalSlices()->GetSize(), 1);
    EXPECT_EQ(loaded.GetHorizontalSlices()->GetAt(0), 12);
    EXPECT_EQ(loaded.GetSlice(1, 0)->m_strLink, "http://example.com/");
    ASSERT_EQ(loaded.GetImageMapCount(), 1);
    EXPECT_EQ(loaded.GetImageMap(0)->GetShape(), CImageMap::kCircle);
    EXPECT_EQ(loaded.GetImageMap(0)->m_rcBounds, CRect(2, 3, 20, 21));
    EXPECT_EQ(loaded.GetImageMap(0)->m_strLink, "http://example.org/");
}

TEST_F(NativeFormatTest, ContentsStartsWithContainerHeaderAndBody)
{
    auto doc = NewPicture(33, 17, CCrestollDoc::kBackgroundTransparent);
    const std::string path = Path("plain.vkp");
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    const std::vector<BYTE> contents = ReadContents(path);
    ASSERT_GE(contents.size(), 28u);
    // Seven integers: container schema 20, the number 10, the canvas size, then the body with its
    // own schema 20 and the size once more.
    EXPECT_EQ(std::vector<BYTE>(contents.begin(), contents.begin() + 28), Ints({20, 10, 33, 17, 20, 33, 17}));
    // No frames: the stream ends with a frame count of 0.
    EXPECT_EQ(Int32At(contents, contents.size() - 4), 0);

    auto header = NativeFormat::ReadDocHeader(path.c_str());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->m_nWidth, 33);
    EXPECT_EQ(header->m_nHeight, 17);

    // Other compound-file readers see the stream and the summary.
    const std::string command = "gsf list '" + path + "' 2>&1";
    // Needs the gsf tool on the path; where it is absent the shell returns an error and the pclose
    // check fails. The output is read to its end before pclose, and stderr is merged in so that
    // the failure text shows the cause.
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string listing;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        listing += buffer;
    EXPECT_EQ(pclose(pipe), 0) << listing;
    EXPECT_NE(listing.find("Contents"), std::string::npos) << listing;
    EXPECT_NE(listing.find("SummaryInformation"), std::string::npos) << listing;

    TCFFStorage storage(path.c_str());
    TCFFSummaryInfo summary;
    summary.ReadFromStorage(storage);
    EXPECT_EQ(summary.GetTitle(), "plain.vkp");
    EXPECT_EQ(summary.GetRevNumber(), 1);
    ASSERT_NE(summary.GetThumbNail(), nullptr);
    EXPECT_EQ(summary.GetThumbNail()->GetWidth(), 100);
    // The longer side becomes 100, and 17 * 100 / 33 = 51.5 is rounded up to 52.
    EXPECT_EQ(summary.GetThumbNail()->GetHeight(), 52);
    // Loading allocates the preview and leaves it to the caller, hence the delete below.
    TCFFPreview* preview = nullptr;
    storage.StoragePreview(&preview, nullptr, TCFFStorage::modeLoad);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetWidth(), 100);
    delete preview;

    // Saving again over the file counts the revision on.
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    TCFFStorage again(path.c_str());
    summary.ReadFromStorage(again);
    EXPECT_EQ(summary.GetRevNumber(), 2);
}

TEST_F(NativeFormatTest, AnimationPreviewIsTheFrameList)
{
    auto doc = NewPicture(200, 400, CCrestollDoc::kBackgroundWhite, true);
    const std::string path = Path("anim.vkp");
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    TCFFStorage storage(path.c_str());
    TCFFPreview* preview = nullptr;
    storage.StoragePreview(&preview, nullptr, TCFFStorage::modeLoad);
    // A null preview and one of another type both give null here, so the one assertion covers
    // both. list is the same object as preview and is deleted only once.
    auto* list = dynamic_cast<TCFFLTImageListPreview*>(preview);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetBitmapList()->Count(), 1);
    EXPECT_EQ(list->GetBitmapList()->items[0].delay, 50);
    EXPECT_EQ(list->GetWidth(), 50);
    EXPECT_EQ(list->GetHeight(), 100);
    delete preview;
}

// The longer side always becomes 100, so small pictures are scaled up (30 x 30 gives 100 x 100).
// The shorter side never drops below 1: 10000 x 1 would give 0.01 and stays 1.
TEST_F(NativeFormatTest, PreviewSizeKeepsTheAspect)
{
    struct Case {
        CSize canvas, box;
    } cases[] = {
        {{400, 200}, {100, 50}}, {{200, 400}, {50, 100}}, {{30, 30}, {100, 100}}, {{10000, 1}, {100, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NativeFormat::PreviewSize(c.canvas), c.box) << c.canvas.cx << "x" << c.canvas.cy;
}

TEST_F(NativeFormatTest, EveryStoredSchemaLoads)
{
    // Fields a schema lacks load as defaults: 96 dpi before 19, loop count 1 before 15. The
    // background is 0 in the bytes of each schema from 14 on, yet schema 14 loads it as a coloured
    // background and 16 as a white one.
    struct Case {
        int container;  // -1: the stream is a bare body
        int body;
        bool compressed;
        int resolution, background, loop;
    } cases[] = {
        {-1, 11, false, 96, CCrestollDoc::kBackgroundColour, 1},
        {-1, 14, false, 96, CCrestollDoc::kBackgroundColour, 1},
        {-1, 16, false, 96, CCrestollDoc::kBackgroundWhite, 7},
        {17, 17, true, 96, CCrestollDoc::kBackgroundWhite, 7},
        {18, 18, true, 96, CCrestollDoc::kBackgroundWhite, 7},
        {19, 19, true, 300, CCrestollDoc::kBackgroundWhite, 7},
        {20, 20, false, 300, CCrestollDoc::kBackgroundWhite, 7},
    };
    for (const Case& c : cases) {
        // Container 17 goes straight from its number to the compressed record; 18 and later put 10
        // and the canvas size between them.
        SCOPED_TRACE(c.body);
        std::vector<BYTE> contents;
        if (c.container < 0)
            contents = OldBody(c.body, false);
        else if (c.container == 17)
            contents = Concat({Ints({17}), CompressedRecord(OldBody(c.body, true))});
        else if (c.compressed)
            contents = Concat({Ints({c.container, 10, 8, 6}), CompressedRecord(OldBody(c.body, true))});
        else
            contents = Concat({Ints({c.container, 10, 8, 6}), OldBody(c.body, false)});
        const std::string path = Path("old.vkp");
        WriteCompoundFile(path, contents);

        CCrestollDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path.c_str())) << (messages_.empty() ? "" : messages_.back());
        EXPECT_EQ(doc.GetSize(), CSize(8, 6));
        EXPECT_EQ(doc.GetResolution(), c.resolution);
        EXPECT_EQ(doc.GetBackgroundKind(), c.background);
        EXPECT_EQ(doc.GetLoopCount(), c.loop);
        ASSERT_EQ(doc.GetLayerCount(), 1);
        EXPECT_EQ(doc.GetLayer(0)->GetName(), "Old");
        // The fill was kBlue at full strength: alpha FF, blue FF, green and red 0.
        EXPECT_EQ(doc.GetLayer(0)->GetPixel(CPoint(3, 3)), 0xFFFF0000u);
        EXPECT_TRUE(doc.GetSliceMatrix()->IsGrid(1, 1));

        auto header = NativeFormat::ReadDocHeader(path.c_str());
        // Container 17 has no canvas size outside its compressed part, so no header can be read
        // from it although the document opens. Bare bodies do give one, from the size that follows
        // their schema number.
        if (c.container == 17) {
            EXPECT_EQ(header, nullptr);
        } else {
            ASSERT_NE(header, nullptr);
            EXPECT_EQ(header->m_nWidth, 8);
            EXPECT_EQ(header->m_nHeight, 6);
        }
    }
}

TEST_F(NativeFormatTest, DamagedFilesOpenNothing)
{
    // The hand-made records fail at different depths. "corrupt zlib" promises 100 bytes from 8
    // that are no zlib stream, "huge layer count" follows a valid start with 0x7FFFFFFF layers,
    // and "bad canvas" has a width of -8 in the body while the container says 8.
    struct Case {
        const char* what;
        std::vector<BYTE> contents;
        bool withContents;
    } cases[] = {
        {"newer schema", Concat({Ints({21, 10, 8, 6}), OldBody(20, false)}), true},
        {"newer body", Concat({Ints({20, 10, 8, 6}), OldBody(21, false)}), true},
        {"no contents", {}, false},
        {"corrupt zlib", Concat({Ints({17, 10, 100, 8}), {1, 2, 3, 4, 5, 6, 7, 8}, {3, 0, 11, 0}}), true},
        {"empty compressed body", Concat({Ints({17, 10, 0, 0}), {3, 0, 11, 0}}), true},
        {"huge layer count", Concat({Ints({20, 10, 8, 6, 20, 8, 6, 0, 1, 96, 0x7FFFFFFF})}), true},
        {"bad canvas", Concat({Ints({20, 10, 8, 6, 20, -8, 6})}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Path("bad.vkp");
        WriteCompoundFile(path, c.contents, c.withContents);
        messages_.clear();
        CCrestollDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(path.c_str()));
        // A refused file must leave no half-loaded layers behind, and the user is told once, not
        // once per level of the loader.
        EXPECT_EQ(doc.GetLayerCount(), 0);
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_NE(messages_[0].find("Failed to open document."), std::string::npos);
    }
    // A newer file says why it cannot be read.
    WriteCompoundFile(Path("new.vkp"), Concat({Ints({21, 10, 8, 6}), OldBody(20, false)}));
    CCrestollDoc doc;
    messages_.clear();
    EXPECT_FALSE(doc.OnOpenDocument(Path("new.vkp").c_str()));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("newer version"), std::string::npos) << messages_[0];
}

TEST_F(NativeFormatTest, ValuesOutOfRangeTakeTheNearestValidOne)
{
    // Opacity is clamped to 0 to 100, and of the flags only the low four bits remain. A blend mode
    // out of range becomes 0 rather than the nearest end: 99 gives 0, though 16 is still valid.
    struct Case {
        int blend, opacity;
        DWORD flags;
        int background;
        int wantBlend, wantOpacity;
        DWORD wantFlags;
        int wantBackground;
    } cases[] = {
        {99, 1000, 0xFFFFFFFFu, 7, 0, 100, 0xFu, CCrestollDoc::kBackgroundTransparent},
        {-1, -5, 0xFFFFFFF0u, -3, 0, 0, 0u, CCrestollDoc::kBackgroundWhite},
        {16, 55, 0x9u, 1, 16, 55, 0x9u, CCrestollDoc::kBackgroundColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blend);
        auto doc = NewPicture(6, 4, CCrestollDoc::kBackgroundWhite);
        CLayer* layer = doc->GetLayer(0);
        layer->SetBlendMode(c.blend);
        layer->SetOpacity(c.opacity);
        for (int bit = 0; bit < 32; ++bit)
            layer->SetFlag(bit, (c.flags >> bit) & 1u);
        doc->SetBackgroundKind(c.background);
        const std::string path = Path("range.vkp");
        ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));

        // Read, saved again and read again: every value is valid both times.
        for (int round = 0; round < 2; ++round) {
            CCrestollDoc loaded;
            ASSERT_TRUE(loaded.OnOpenDocument(path.c_str()));
            const CLayer* back = loaded.GetLayer(0);
            EXPECT_EQ(back->GetBlendMode(), c.wantBlend);
            EXPECT_EQ(back->GetOpacity(), c.wantOpacity);
            EXPECT_EQ(back->GetFlags(), c.wantFlags);
            EXPECT_EQ(loaded.GetBackgroundKind(), c.wantBackground);
            ASSERT_TRUE(loaded.OnSaveDocument(path.c_str()));
        }
    }
}

TEST_F(NativeFormatTest, ReopenedDocumentHasNothingSelected)
{
    auto doc = NewPicture(12, 8, CCrestollDoc::kBackgroundWhite);
    const std::string path = Path("plain.vkp");
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    CCrestollDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(path.c_str()));
    // The selection object exists even when nothing is selected; it is empty but already spans the
    // canvas.
    ASSERT_NE(loaded.GetSelection(), nullptr);
    EXPECT_TRUE(loaded.GetSelection()->IsEmpty());
    EXPECT_EQ(loaded.GetSelection()->GetExtent(), CRect(0, 0, 12, 8));
}

TEST_F(NativeFormatTest, DamageIsNamedByWhereItIs)
{
    // The second layer's pixel record, cut short by 5 bytes of its rows.
    auto doc = NewPicture(8, 6, CCrestollDoc::kBackgroundWhite);
    doc->AddLayer(Solid(1, 1, 4, 3, kRed));
    const std::string good = Path("good.vkp");
    ASSERT_TRUE(doc->OnSaveDocument(good.c_str()));
    const std::vector<BYTE> contents = ReadContents(good);
    std::vector<BYTE> shortLayer;
    {
        // The last pixel record is the second layer's, which as the current
        // layer covers the canvas: 8 x 6 at 32 bits, no padding, then the
        // four codes, the byte count and 192 bytes of rows.
        const std::vector<BYTE> head = Ints({8, 6, 32, 0});
        // The search runs from the end because the background layer is 8 x 6 as well and an
        // earlier match could be its record.
        auto at = std::find_end(contents.begin(), contents.end(), head.begin(), head.end());
        ASSERT_NE(at, contents.end());
        // 16 bytes of head, 8 of codes and 4 of byte count come before the rows; 187 of their 192
        // bytes are kept.
        shortLayer.assign(contents.begin(), at + 16 + 8 + 4 + 187);
    }
    const std::vector<BYTE> record = CompressedRecord(Concat({OldBody(20, true)}));
    // Nine bytes are the 4 of the closing WORDs and the last 5 of the packed data, so the packed
    // size in the record is larger than what follows it.
    std::vector<BYTE> shortCompressed(record.begin(), record.end() - 9);

    // Layers are counted from 1 in the messages, so "layer 2" is GetLayer(1). In the last case the
    // four FF bytes look like the start of a class record, but the body after them does not name
    // the document's class.
    struct Case {
        const char* what;
        std::vector<BYTE> contents;
        const char* message;
    } cases[] = {
        {"short pixels", shortLayer, "The document is damaged in layer 2: pixel data is shorter than its size."},
        {"short compressed record", Concat({Ints({17}), shortCompressed}),
         "The document is damaged in its compressed contents: its data ends early."},
        {"compressed body of another class",
         Concat({Ints({17}), CompressedRecord(Concat({Ints({-1}), OldBody(20, false)}))}),
         "The document is damaged in its compressed contents: it holds a record of an unknown kind."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Path("damaged.vkp");
        WriteCompoundFile(path, c.contents);
        messages_.clear();
        CCrestollDoc loaded;
        EXPECT_FALSE(loaded.OnOpenDocument(path.c_str()));
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0], path + "\nFailed to open document.\nThe document \"damaged.vkp\" is damaged or incomplete.\n" +
                                    c.message);
    }
}

TEST_F(NativeFormatTest, TruncatedFilesNeverOpen)
{
    auto doc = NewPicture(24, 16, CCrestollDoc::kBackgroundWhite, true);
    doc->AddLayer(Solid(2, 2, 6, 6, kRed));
    doc->GetHorizontalSlices()->Add(5);
    doc->AddSliceRowOrColumn(false);
    const std::string path = Path("whole.vkp");
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    const std::vector<BYTE> bytes = ReadFileBytes(path);
    // A compound file begins with a header of 512 bytes; the file must be longer for cuts to reach
    // what follows it.
    ASSERT_GT(bytes.size(), 512u);
    const std::string cut = Path("cut.vkp");
    // 97 shares no factor with the 512-byte sectors, so the cuts fall at changing places within
    // them. The loop starts with an empty file and stops short of the full length, which would
    // open.
    for (size_t size = 0; size < bytes.size(); size += 97) {
        WriteFileBytes(cut, bytes.data(), size);
        CCrestollDoc loaded;
        EXPECT_FALSE(loaded.OnOpenDocument(cut.c_str())) << size;
        EXPECT_EQ(loaded.GetLayerCount(), 0) << size;
    }
}

TEST_F(NativeFormatTest, FailedSaveLeavesTheOldFile)
{
    auto doc = NewPicture(10, 10, CCrestollDoc::kBackgroundWhite);
    const std::string path = Path("keep.vkp");
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    const std::vector<BYTE> before = ReadFileBytes(path);
    // Set by hand, so that the check after the failed save shows the document still counts as
    // unsaved.
    doc->SetModifiedFlag(TRUE);

    // A folder that is a regular file fails for every user, root too.
    const std::string blocked = Path("blocked");
    WriteFileBytes(blocked, reinterpret_cast<const BYTE*>("x"), 1);
    const std::string target = blocked + "/x.vkp";
    messages_.clear();
    EXPECT_FALSE(doc->OnSaveDocument(target.c_str()));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], target + "\nFailed to save document.\nNot a directory");
    EXPECT_TRUE(doc->IsModified());

    // Writes that fail half-way (a file-size limit holds for root as a full
    // disk would) leave the old file byte for byte.
    ASSERT_GT(before.size(), 1024u);
    messages_.clear();
    {
        // The limit ends with this block, before the file is read back and compared.
        const FileSizeLimit limit(1024);
        EXPECT_FALSE(doc->OnSaveDocument(path.c_str()));
    }
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], path + "\nFailed to save document.\nFile too large");
    EXPECT_EQ(ReadFileBytes(path), before);
}

// The fixed-loop flag comes back from a native file, on or off, with the
// loop count; "Contents" ends where its format ends, so strict readers take
// it. Documents of the earlier layout, with the flag in a trailer after the
// frames, still give it.
TEST_F(NativeFormatTest, FixedLoopFlagSurvivesSaving)
{
    for (bool fixed : {true, false}) {
        SCOPED_TRACE(fixed);
        auto doc = NewPicture(8, 6, CCrestollDoc::kBackgroundWhite, true);
        doc->SetLoopCount(2);
        doc->SetFixedLoop(fixed);
        const std::string path = Path("loop.vkp");
        ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
        const std::vector<BYTE> contents = ReadContents(path);
        ASSERT_GE(contents.size(), 8u);
        EXPECT_NE(Int32At(contents, contents.size() - 8), 0x504F4F4C) << "nothing follows the frames";

        // The earlier layout is made from the new file by adding 8 bytes, the marker and then the
        // flag as 1 or 0. This is also why the check above looks 8 bytes before the end.
        std::vector<BYTE> trailed = contents;
        const int32_t trailer[2] = {0x504F4F4C, fixed ? 1 : 0};
        const BYTE* bytes = reinterpret_cast<const BYTE*>(trailer);
        trailed.insert(trailed.end(), bytes, bytes + sizeof trailer);
        const std::string older = Path("older.vkp");
        WriteCompoundFile(older, trailed);

        for (const std::string& file : {path, older}) {
            SCOPED_TRACE(file);
            CCrestollDoc loaded;
            // Starts from the opposite value, so a load that leaves the flag untouched fails for
            // both settings.
            loaded.SetFixedLoop(!fixed);
            ASSERT_TRUE(loaded.OnOpenDocument(file.c_str())) << (messages_.empty() ? "" : messages_.back());
            EXPECT_EQ(loaded.IsFixedLoop(), fixed);
            EXPECT_EQ(loaded.GetLoopCount(), 2);
            EXPECT_EQ(loaded.GetFrameCount(), doc->GetFrameCount());
        }
    }
}

}  // namespace
