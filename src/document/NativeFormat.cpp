// The native document: the load and save sequence over the compound file, the
// "Contents" stream with its older layouts, the header and the previews.
#include "document/NativeFormat.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Libraries/Geometry/LtGeneral.h"
#include "document/CrestollDoc.h"
#include "document/ImageMap.h"
#include "document/ImageSlice.h"
#include "document/Layer.h"
#include "document/OldCompressed.h"
#include "document/Progress.h"
#include "document/ReadOwnedObject.h"
#include "document/Slices.h"
#include "platform/common/TCAppRegistry.h"
#include "platform/common/TCBitmap.h"
#include "platform/common/TCFF.h"
#include "platform/common/TCFFPreview.h"
#include "platform/common/TCFFStorage.h"
#include "platform/common/TCFFStream.h"
#include "platform/common/TCFFSummaryInfo.h"
#include "platform/common/TCFileName.h"
#include "platform/common/TCResString.h"
#include "platform/framework/Archive.h"
#include "platform/framework/Exception.h"
#include "platform/framework/MemFile.h"
#include "platform/framework/MulDiv.h"
#include "platform/framework/WinTypes.h"
#include "platform/imagingkit/KitBitmap.h"
#include "platform/imagingkit/KitBitmapList.h"
#include "platform/imagingkit/KitImageProcessing.h"
#include "platform/resources/ResourceStringTable.h"
#include "raster/LockedLTB.h"
#include "raster/Selection.h"

// The document code calls the header's Serialize directly, without a class record, so the version
// in the stream comes from SerializeSchema there and not from the number registered here.
IMPLEMENT_SERIAL(CCrestollDocHeader, CObject, VERSIONABLE_SCHEMA | CCrestollDocHeader::nSchema)

namespace {

// An archive failure that names its reason.
class CNativeFormatException : public CArchiveException {
public:
    explicit CNativeFormatException(const char* text) : CArchiveException(genericException), m_strText(text) {}
    using CException::GetErrorMessage;
    CString GetErrorMessage() const override { return m_strText; }

private:
    CString m_strText;
};

[[noreturn]] void ThrowFormat(const char* text)
{
    throw CNativeFormatException(text);
}

// What is wrong with a damaged record, in words.
CString DamageReason(const CArchiveException& e)
{
    if (dynamic_cast<const CPixelRecordException*>(&e))
        return e.GetErrorMessage();
    switch (e.m_cause) {
    case CArchiveException::endOfFile: return "its data ends early";
    case CArchiveException::badIndex: return "it refers to a record that is not there";
    case CArchiveException::badClass: return "it holds a record of an unknown kind";
    case CArchiveException::badSchema: return "it has an unknown version";
    default: return "its values are not valid";
    }
}

// Reads one part of the document; an archive error that does not say what
// is wrong is named by the part ("layer 2") and the kind of damage.
template <class Step>
void ReadPart(const CString& part, Step&& step)
{
    // Calls nest, and the innermost one names the damage: if layer 2 ends early inside "its
    // contents", the text is "The document is damaged in layer 2: its data ends early." The outer
    // call passes that on. CNativeFormatException must be caught first, since it is a
    // CArchiveException too and would otherwise be worded again. Exceptions of other types pass
    // through untouched.
    try {
        step();
    } catch (const CNativeFormatException&) {
        throw;
    } catch (const CArchiveException& e) {
        const CString text = "The document is damaged in " + part + ": " + DamageReason(e) + ".";
        throw CNativeFormatException(text.GetString());
    }
}

CString Numbered(const char* what, int index)
{
    CString text;
    text.Format("%s %d", what, index + 1);
    return text;
}

void CheckSchema(int schema)
{
    if (schema > NativeFormat::kContentsSchema)
        ThrowFormat("The document was written by a newer version of the program and cannot be opened.");
    if (schema < 0)
        ThrowFormat("The document is damaged.");
}

bool PlausibleCanvas(int width, int height)
{
    // Lets the imaging library judge the size at 32 bits per pixel, so that a width and height
    // read from a file are refused before a selection is made from them.
    return KitCheckDimensions(width, height, 32) == KIT_SUCCESS;
}

// Ends the progress pane however the layers' loop is left.
class ProgressScope {
public:
    explicit ProgressScope(unsigned textId) { SetProgressText(LoadResourceString(textId).c_str()); }
    ~ProgressScope() { EndProgress(); }
};

constexpr unsigned kIdsLoadingDocument = 557;
constexpr unsigned kIdsStoringDocument = 558;

// Replaces the document's guide list by the loaded one's values.
void TakeGuides(CSlices& target, const CSlices& loaded)
{
    // Copies the values into the existing object instead of replacing it, so pointers to the
    // document's CSlices stay valid. The casts choose the assignment of the list part; the other
    // two members are copied by hand.
    static_cast<CArrayLong&>(target) = static_cast<const CKArrayB<LONG>&>(loaded);
    target.m_nOrientation = loaded.m_nOrientation;
    target.m_rcHitArea = loaded.m_rcHitArea;
}

std::unique_ptr<CSlices> ReadGuides(CArchive& ar)
{
    // The result is never null: a missing list, or one with more than kMaxGuides entries, ends in
    // an exception. The caller relies on that when it dereferences the lists.
    std::unique_ptr<CSlices> guides = ReadOwnedObject<CSlices>(ar);
    if (!guides || guides->GetSize() > CSlices::kMaxGuides)
        ar.ThrowException(CArchiveException::badIndex);
    return guides;
}

// Expands an older compressed body and reads it into the document. The
// expanded archive begins with the document's class record; the document
// class is created, not serialized, so the record is checked by name only,
// and it keeps its slot in the archive's numbering of later records.
void LoadCompressedBody(const COldCompressed& record, CCrestollDoc& doc)
{
    // Both sizes come from the file, so they are tested before anything is expanded. 1000
    // compressed bytes may claim at most 1000 * 1033 + 64 = 1033064 expanded ones, and no more
    // than kMaxExpandedSize; long long gives that product room beyond 32 bits.
    const long long compressed = record.GetCompressedSize();
    const long long expanded = record.GetUncompressedSize();
    if (!record.GetData() || compressed <= 0 || expanded <= 0)
        ThrowFormat("The document is damaged: its compressed contents are empty.");
    // Deflate expands at most about 1032 to 1; a copy not at all.
    if (expanded > COldCompressed::kMaxExpandedSize || expanded > compressed * 1033 + 64)
        ThrowFormat("The document is damaged: its compressed contents have an impossible size.");
    std::unique_ptr<COldCompressor> compressor = CreateOldCompressor(record.GetMethod(), record.GetLevel());
    if (!compressor)
        ThrowFormat("The document is damaged: its contents use an unknown compression.");
    BYTE* bytes = compressor->Expand(record.GetData(), UINT(compressed), UINT(expanded));
    if (!bytes)
        ThrowFormat("The document is damaged: its compressed contents do not expand.");
    CMemFile file(bytes, UINT(expanded), 1024);
    CArchive ar(&file, CArchive::load, 4096);
    ar.m_pDocument = &doc;
    ReadPart("its compressed contents", [&] {
        WORD tag = 0;
        // The class record stands first in the archive, so it must be spelled out under the
        // new-class tag; there is no earlier record that a back reference could mean.
        ar >> tag;
        UINT schema = 0;
        if (tag != CArchive::wNewClassTag || CRuntimeClass::Load(ar, &schema) != doc.GetRuntimeClass())
            ar.ThrowException(CArchiveException::badClass);
        // Has to precede Serialize, because the records read there are numbered from where this
        // leaves off.
        ar.MapObject(&doc);
        doc.Serialize(ar);
    });
    ar.Close();
}

// The animation settings "Contents" has no field for live in a stream of
// their own, which readers that do not know it skip: a 32-bit flag word.
constexpr const char* kAnimationStream = "AnimationSettings";
constexpr uint32_t kFixedLoopFlag = 1;

void WriteAnimationSettings(TCFFStorage& storage, bool fixedLoop)
{
    const uint32_t flags = fixedLoop ? kFixedLoopFlag : 0;
    // Taken apart by shifts, lowest byte first, so the stream does not depend on the machine's
    // byte order: a fixed loop is stored as 1, 0, 0, 0.
    const BYTE bytes[4] = {BYTE(flags), BYTE(flags >> 8), BYTE(flags >> 16), BYTE(flags >> 24)};
    storage.WriteStream(kAnimationStream, bytes, sizeof bytes);
}

// Files without the stream keep what "Contents" gave (its older trailer).
void ReadAnimationSettings(TCFFStorage& storage, bool& fixedLoop)
{
    std::vector<BYTE> bytes;
    // Later flags may make the stream longer; only the first word is known.
    if (!storage.ReadStream(kAnimationStream, bytes, 1024))
        return;
    if (bytes.size() < 4)
        ThrowFormat("The document is damaged in its animation settings.");
    const uint32_t flags = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                           uint32_t(bytes[3]) << 24;
    // Overwrites the flag both ways: a clear bit resets a value that the trailer in "Contents" had
    // set.
    fixedLoop = (flags & kFixedLoopFlag) != 0;
}

}  // namespace

// --- Header

void CCrestollDocHeader::Serialize(CArchive& ar)
{
    int schema = nSchema;
    TCFF::SerializeSchema(ar, schema);
    if (ar.IsStoring())
        ar << m_nWidth << m_nHeight;
    else
        ar >> m_nWidth >> m_nHeight;
}

namespace NativeFormat {

// Gets the canvas size without loading the document. Where the load sequence throws, this returns
// null: on a missing stream, a schema without a readable header, a read error or a size that
// PlausibleCanvas refuses.
std::unique_ptr<CCrestollDocHeader> ReadDocHeader(TCFFStorage& storage)
{
    std::unique_ptr<CCrestollDocHeader> header;
    try {
        CArchive* ar = storage.OpenArchive(kContentsStream, nullptr, TCFFStorage::modeHeader, true);
        if (!ar)
            return nullptr;
        int schema = 0;
        TCFF::SerializeSchema(*ar, schema);
        // Old streams have no schema apart from the body's: the number just read is that one, and
        // the size follows it directly. A schema that matches neither branch leaves header null.
        if (schema <= kLastBareBodySchema) {
            // The old body begins with its own width and height.
            header = std::make_unique<CCrestollDocHeader>();
            *ar >> header->m_nWidth >> header->m_nHeight;
        } else if (schema >= kFirstHeaderSchema && schema <= kContentsSchema) {
            header = std::make_unique<CCrestollDocHeader>();
            header->Serialize(*ar);
        }
        storage.AbortArchive();
    } catch (const CException&) {
        storage.AbortArchive();
        return nullptr;
    } catch (const std::exception&) {
        storage.AbortArchive();
        return nullptr;
    }
    if (header && !PlausibleCanvas(header->m_nWidth, header->m_nHeight))
        return nullptr;
    return header;
}

std::unique_ptr<CCrestollDocHeader> ReadDocHeader(const char* path)
{
    TCFFStorage storage(path);
    if (!storage.IsOpen())
        return nullptr;
    return ReadDocHeader(storage);
}

CSize PreviewSize(CSize canvas)
{
    CSize box(kPreviewBox, kPreviewBox);
    if (canvas.cx <= 0 || canvas.cy <= 0)
        return box;
    // The longer side takes kPreviewBox and the shorter is scaled: a canvas of 800 by 400 gets the
    // full width and half the height. The floor of 1 keeps very narrow canvases from rounding to
    // 0. Small canvases get the same box, so their thumbnails are enlarged.
    if (canvas.cx > canvas.cy)
        box.cy = std::max(1, MulDiv(kPreviewBox, canvas.cy, canvas.cx));
    else if (canvas.cy > canvas.cx)
        box.cx = std::max(1, MulDiv(kPreviewBox, canvas.cx, canvas.cy));
    return box;
}

std::unique_ptr<TCBitmap> MakeThumbnail(CCrestollDoc& doc)
{
    const CSize box = PreviewSize(doc.GetSize());
    CLayer thumb;
    if (!thumb.CreateBitmap(box.cx, box.cy, false))
        return nullptr;
    // Document points of the thumbnail map onto the canvas.
    const CLtGeneral toCanvas(doc.GetCanvasRect(), CRect(0, 0, box.cx, box.cy));
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        CLayer* layer = doc.GetLayer(i);
        if (layer->IsVisible() && layer->GetImage())
            thumb.CompositeTransformed(layer, toCanvas);
    }
    return std::make_unique<TCBitmap>(thumb.GetImage()->kitBitmap);
}

std::unique_ptr<KitBitmapList> MakeFramePreviewList(CCrestollDoc& doc)
{
    const CSize box = PreviewSize(doc.GetSize());
    auto list = std::make_unique<KitBitmapList>();
    list->width = box.cx;
    list->height = box.cy;
    // Without a fixed loop the list gets 0, whatever count the document holds.
    list->loop = doc.IsFixedLoop() ? doc.GetLoopCount() : 0;
    for (int i = 0; i < doc.GetFrameCount(); ++i) {
        CFrame* frame = doc.GetFrame(i);
        // A frame that cannot be composited or copied is skipped, so the list can hold fewer
        // entries than the document has frames, and their indexes need not agree.
        std::unique_ptr<CLayer> composite = doc.CompositeFrame(frame);
        if (!composite || !composite->GetImage())
            continue;
        KitBitmap bitmap;
        if (KitCopyBitmap(bitmap, composite->GetImage()->kitBitmap) != KIT_SUCCESS)
            continue;
        // Frames are shrunk to the box but not enlarged, unlike the still thumbnail.
        if (bitmap.width > box.cx || bitmap.height > box.cy)
            KitResize(bitmap, box.cx, box.cy, 1);
        static constexpr int kDisposal[] = {KIT_DISPOSAL_NONE, KIT_DISPOSAL_BACKGROUND, KIT_DISPOSAL_PREVIOUS};
        // Kinds outside 0 to 2 count as no disposal: 2 gives KIT_DISPOSAL_PREVIOUS, 3 gives
        // KIT_DISPOSAL_NONE.
        const int disposal = frame->GetDisposal() >= 0 && frame->GetDisposal() <= 2 ? kDisposal[frame->GetDisposal()]
                                                                                    : KIT_DISPOSAL_NONE;
        KitListAppendMove(*list, std::move(bitmap), frame->GetDelay(), disposal);
    }
    return list;
}

}  // namespace NativeFormat

// --- The load and save sequence

void CCrestollDoc::LoadFromStorage(TCFFRootStorage* root)
{
    TCFFStorage storage(root, 0);
    StorageLoadSave(storage, kModeLoad);
}

void CCrestollDoc::SaveToStorage(TCFFRootStorage* root, CObject* object)
{
    TCFFStorage storage(root, 0);
    // Embedded items are not served on this platform: nothing is saved on
    // an item's behalf.
    if (object)
        return;
    // Notes the folder saved into, where the next file dialog starts.
    if (TCAppRegistry* app = TCAppRegistry::Instance()) {
        if (TCRegistry* registry = app->GetRegistry(TCAppRegistry::userApplication)) {
            const std::string name = storage.GetName().GetString();
            const size_t slash = name.rfind('/');
            // "/art/a" stores "/art". A file directly under the root has its slash at position 0,
            // and one character is kept so that "/" is stored and not an empty name. A name
            // without a slash changes nothing.
            if (slash != std::string::npos)
                registry->Set(TCResString(TCResString::kCurrentFolderSection),
                              TCResString(TCResString::kCurrentFolderValue),
                              name.substr(0, slash == 0 ? 1 : slash).c_str());
        }
    }
    StorageLoadSave(storage, kModeStore);
    // SerializeContents commits before it writes the animation settings, so this second commit is
    // the one that follows that stream.
    storage.Commit(1);
}

void CCrestollDoc::StorageLoadSave(TCFFStorage& storage, int mode)
{
    // Bit 0 of mode set means loading. When storing, the preview has to be built first: that puts
    // the thumbnail into the summary info and sets m_pPreview, which the next two calls work with.
    if ((mode & 1) == 0)
        BuildPreview();
    WriteSummaryInfo(storage, mode);
    storage.StoragePreview(&m_pPreview, this, mode);
    SerializeContents(storage, mode);
}

void CCrestollDoc::WriteSummaryInfo(TCFFStorage& storage, int mode)
{
    TCFFSummaryInfo& summary = *m_pSummaryInfo;
    if (mode & 1) {
        summary.ReadFromStorage(storage);
        return;
    }
    // Counts on from the number held so far, which a load takes from the file. The thumbnail was
    // already set by BuildPreview.
    summary.SetRevNumber(summary.GetRevNumber() + 1);
    summary.SetNumberOfPages(GetPageCount());
    summary.SetSaveTime();
    summary.SetLastAuthor();
    summary.SetTitle(TCFileName::GetName(storage.GetName()));
    summary.WriteToStorage(storage);
}

void CCrestollDoc::SerializeContents(TCFFStorage& storage, int mode)
{
    using namespace NativeFormat;
    CArchive* ar = storage.OpenArchive(kContentsStream, this, mode, true);
    if (!ar) {
        // A document file without its contents is damaged, not empty.
        if (mode & 1)
            ThrowFormat("The document has no contents.");
        return;
    }
    if ((mode & 1) == 0) {
        if (TCFFStream* stream = storage.GetStream())
            stream->SetVersion(kStreamTag);
        // The stream holds the contents schema, the header and then the body, which begins with a
        // schema and the size again. The size in front lets ReadDocHeader stop after the header.
        int schema = kContentsSchema;
        TCFF::SerializeSchema(*ar, schema);
        CCrestollDocHeader header(GetWidth(), GetHeight());
        header.Serialize(*ar);
        Serialize(*ar);
        storage.Commit(1);
        storage.CloseArchive();
        WriteAnimationSettings(storage, m_bFixedLoop);
        return;
    }

    int schema = 0;
    TCFF::SerializeSchema(*ar, schema);
    CheckSchema(schema);
    // The number just read belongs to the body here, and Serialize has to read it itself.
    if (schema <= kLastBareBodySchema) {
        // The body starts at the stream's first byte: read it again.
        storage.AbortArchive();
        ar = storage.OpenArchive(kContentsStream, this, mode, false);
        if (!ar)
            ThrowFormat("The document has no contents.");
        ReadPart("its contents", [&] { Serialize(*ar); });
    } else if (schema < kContentsSchema) {
        COldCompressed body;
        ReadPart("its compressed contents", [&] {
            // Read to get past it: the size the document takes comes from the body.
            if (schema >= kFirstHeaderSchema) {
                CCrestollDocHeader header;
                header.Serialize(*ar);
            }
            body.Serialize(*ar);
        });
        LoadCompressedBody(body, *this);
    } else {
        ReadPart("its contents", [&] {
            CCrestollDocHeader header;
            header.Serialize(*ar);
            Serialize(*ar);
        });
    }
    storage.CloseArchive();
    // Must follow the body, whose trailer may set the flag too; the stream, where present, has the
    // last word.
    ReadAnimationSettings(storage, m_bFixedLoop);
}

// --- The body

namespace {

// Documents of an earlier release carry the fixed-loop flag in a trailer
// after the frames; it is read, no longer written.
constexpr int kAnimationTrailerTag = 0x504F4F4C;  // "LOOP"
constexpr int kTrailerFixedLoop = 1;

}  // namespace

void CCrestollDoc::Serialize(CArchive& ar)
{
    // Both branches must take the fields in the same order. A new field needs a higher kBodySchema
    // and, on loading, a test of the body version like those below, so that older files can still
    // be read.
    if (ar.IsStoring()) {
        int schema = NativeFormat::kBodySchema;
        TCFF::SerializeSchema(ar, schema);
        ar << m_nWidth << m_nHeight;
        ar << int(m_bAnimation ? 1 : 0);
        ar << m_nLoopCount;
        ar << m_nResolution;
        const int count = GetLayerCount();
        ar << count;
        {
            ProgressScope progress(kIdsStoringDocument);
            // The total is one more than the count because step 1 is the start: 3 layers report 1,
            // 2, 3 and 4 of 4.
            SendProgressMessage(1, count + 1);
            for (int i = 0; i < count; ++i) {
                ar << static_cast<const CObject*>(GetLayer(i));
                SendProgressMessage(WPARAM(i + 2), count + 1);
            }
        }
        ar << m_nBackground;
        ar << static_cast<const CObject*>(m_pHorzSlices.get());
        ar << static_cast<const CObject*>(m_pVertSlices.get());
        // The matrix and the image maps write themselves without a class record, and the loading
        // branch calls their Serialize directly to match.
        m_pSliceMatrix->Serialize(ar);
        m_pImageMaps->Serialize(ar);
        const int frames = GetFrameCount();
        ar << frames;
        for (int i = 0; i < frames; ++i)
            ar << static_cast<const CObject*>(GetFrame(i));
        return;
    }

    // Loading replaces everything the document held.
    DeleteContents();
    int schema = 0;
    TCFF::SerializeSchema(ar, schema);
    CheckSchema(schema);
    const int body = schema;
    int width = 0;
    int height = 0;
    ar >> width >> height;
    if (!PlausibleCanvas(width, height))
        ThrowFormat("The document's picture size is not valid.");
    m_nWidth = width;
    m_nHeight = height;
    // Nothing is selected in a document just read.
    m_pSelection = NewCanvasSelection(width, height);
    // Fields that came with later versions are read only when the file has them. A body of version
    // 15 holds the animation flag and loop count but no resolution; what it lacks stays as it was
    // after DeleteContents.
    if (body >= 14) {
        int animation = 0;
        ar >> animation;
        m_bAnimation = animation == 1;
    }
    if (body >= 15)
        ar >> m_nLoopCount;
    if (body >= 19)
        ar >> m_nResolution;

    int count = 0;
    ar >> count;
    CheckLoadedObjectCount(ar, count);
    {
        ProgressScope progress(kIdsLoadingDocument);
        SendProgressMessage(1, count + 1);
        for (int i = 0; i < count; ++i) {
            std::unique_ptr<CLayer> layer;
            // Each layer is a part of its own, so that damage is reported with its number; the
            // layer joins the document only once it has been read whole.
            ReadPart(Numbered("layer", i), [&] { layer = ReadOwnedObject<CLayer>(ar); });
            if (!layer)
                ThrowFormat("The document is damaged: a layer is missing.");
            AddLayer(std::move(layer));
            SendProgressMessage(WPARAM(i + 2), count + 1);
        }
    }

    if (body >= 16) {
        int background = 0;
        ar >> background;
        // A kind out of range takes the nearest one.
        m_nBackground = std::clamp(background, int(kBackgroundWhite), int(kBackgroundTransparent));
    } else {
        // Older bodies do not store the kind: an opaque first layer means a coloured background; a
        // transparent one, or no layer, means a transparent background.
        const CLayer* first = GetLayer(0);
        m_nBackground = first && !first->IsTransparent() ? kBackgroundColour : kBackgroundTransparent;
    }

    ReadPart("the slices", [&] {
        std::unique_ptr<CSlices> horizontal = ReadGuides(ar);
        std::unique_ptr<CSlices> vertical = ReadGuides(ar);
        TakeGuides(*m_pHorzSlices, *horizontal);
        TakeGuides(*m_pVertSlices, *vertical);
        // Guides cut the canvas, so n of them make n + 1 strips: 2 horizontal and 3 vertical
        // guides give 3 rows of 4 cells. A stored matrix has to match that; bodies before version
        // 12 have none and get a new one of that size.
        const int rows = int(m_pHorzSlices->GetSize()) + 1;
        const int cells = int(m_pVertSlices->GetSize()) + 1;
        if (body >= 12) {
            m_pSliceMatrix->Serialize(ar);
            if (!m_pSliceMatrix->IsGrid(rows, cells))
                ThrowFormat("The document is damaged: the slices do not match their guides.");
        } else {
            m_pSliceMatrix = std::make_unique<CImageSliceMatrix>(rows, cells);
        }
    });
    if (body >= 13)
        ReadPart("the image maps", [&] { m_pImageMaps->Serialize(ar); });

    if (body >= 14) {
        int frames = 0;
        ar >> frames;
        CheckLoadedObjectCount(ar, frames);
        for (int i = 0; i < frames; ++i) {
            std::unique_ptr<CFrame> frame;
            ReadPart(Numbered("frame", i), [&] { frame = ReadOwnedObject<CFrame>(ar); });
            if (!frame)
                ThrowFormat("The document is damaged: a frame is missing.");
            AddFrame(std::move(frame));
        }
        // Files written before the trailer existed end here.
        CFile* file = ar.GetFile();
        // Both tests are needed: the archive reads ahead, so the file may stand at its end while
        // bytes are left in the buffer, or the reverse. Reading a tag with nothing left would
        // throw. A tag other than the trailer's is ignored.
        if (!ar.IsBufferEmpty() || (file && file->GetPosition() < file->GetLength())) {
            int tag = 0;
            ar >> tag;
            if (tag == kAnimationTrailerTag) {
                int flags = 0;
                ar >> flags;
                m_bFixedLoop = (flags & kTrailerFixedLoop) != 0;
            }
        }
    }

    if (GetLayerCount() > 0)
        SelectLayer(0);
    if (GetFrameCount() > 0)
        SetCurrentFrame(GetFrame(0));
}

// --- Previews

void CCrestollDoc::BuildPreview()
{
    if (m_bAnimation)
        BuildFramePreviewList();
    else
        BuildThumbnail();
}

void CCrestollDoc::BuildThumbnail()
{
    std::unique_ptr<TCBitmap> thumbnail = NativeFormat::MakeThumbnail(*this);
    auto preview = std::make_unique<TCFFBitmapPreview>();
    // The preview gets a copy, because the bitmap itself goes to the summary info below; the copy
    // has to be taken before release() empties the pointer. Without a thumbnail, the summary info
    // gets null and the preview is given no bitmap.
    if (thumbnail)
        preview->SetBitmap(thumbnail->Clone().release());
    m_pSummaryInfo->SetThumbNail(thumbnail.release());
    // The old preview is deleted once the new one is complete, so an exception above leaves
    // m_pPreview as it was.
    delete m_pPreview;
    m_pPreview = preview.release();
}

void CCrestollDoc::BuildFramePreviewList()
{
    // An animation has no still thumbnail; one left by an earlier save or load is cleared, so it
    // is not written again.
    m_pSummaryInfo->SetThumbNail(nullptr);
    auto preview = std::make_unique<TCFFLTImageListPreview>();
    preview->SetBitmapList(NativeFormat::MakeFramePreviewList(*this).release());
    delete m_pPreview;
    m_pPreview = preview.release();
}
