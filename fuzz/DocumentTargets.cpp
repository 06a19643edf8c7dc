// The whole native document: a compound file opened through the document's
// own open path. What opens must also save and open again.
#include "Fuzzer.h"

#include "Libraries/General/RegistryKey.h"
#include "document/AppServices.h"
#include "document/CrestollDoc.h"
#include "document/DocParams.h"
#include "document/ImageMap.h"
#include "document/ImageSlice.h"
#include "document/Layer.h"
#include "document/NativeFormat.h"
#include "document/OldCompressed.h"
#include "document/Slices.h"
#include "document/TextLayer.h"
#include "effects/core/ImageDropShadowFilter.h"
#include "platform/common/TCFF.h"
#include "platform/common/TCFFStorage.h"
#include "support/ArchiveBytes.h"
#include "platform/framework/MessageBox.h"
#include "raster/LockedLTB.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace fuzz {
namespace {

// Settings keys for the preferences, and no message boxes.
void Prepare()
{
    // The static initialiser does the work once per process, on the first call. The sample maker
    // and the reader both call this, because a --run replay never makes samples.
    static const bool ready = [] {
        CreateRegistryKeys("Lumarbo", "6.0");
        // Each box is answered at once with its default, so a damaged document cannot leave the
        // run waiting for a click until the alarm fires.
        SetMessageBoxHandler([](const CString&, UINT type, UINT) { return DefaultMessageBoxAnswer(type); });
        return true;
    }();
    (void)ready;
}

// OnNewDocument takes no arguments, so the size, background and animation flag are handed over
// through SetNewDocParams, which has to come first. A failure aborts; while samples are being made
// no input is current, so no crash file is written.
std::unique_ptr<CCrestollDoc> NewPicture(int width, int height, int background, bool animation)
{
    SetNewDocParams(CDocParams(1, width, height, 120, background, animation ? 1 : 0));
    auto doc = std::make_unique<CCrestollDoc>();
    if (!doc->OnNewDocument())
        std::abort();
    return doc;
}

std::unique_ptr<CLayer> Solid(int x, int y, int width, int height, COLORREF colour)
{
    auto layer = std::make_unique<CLayer>();
    layer->CreateBitmap(width, height, true);
    layer->FillSelection(nullptr, colour, 100);
    layer->SetPosition(CPoint(x, y));
    return layer;
}

// Layers with a mask, an effect and text, frames, slices and a hot spot.
std::unique_ptr<CCrestollDoc> RichPicture(bool animation)
{
    auto doc = NewPicture(20, 14, CCrestollDoc::kBackgroundWhite, animation);
    auto red = Solid(3, 2, 9, 7, RGB(255, 0, 0));
    red->CreateMask(CLayer::kMaskRevealAll, nullptr);
    // One value that differs from the fill gives the mask some content to carry through a save.
    // The mask has to be created first, as the pointer is used unchecked.
    red->GetMask()->kitBitmap.Row(2)[3] = 77;
    red->SetOpacity(60);
    red->SetBlendMode(1);
    red->NewLinkId();
    red->AddEffect(CEffectPtr(new ImageDropShadowFilter));
    red->RenderEffects();
    red->SetName("Red");
    // The document takes the layer over and `red` must not be used after this. The raw pointer is
    // kept because the second frame needs the layer's id.
    CLayer* redLayer = doc->AddLayer(std::move(red));

    auto text = std::make_unique<CTextLayer>();
    // The braces zero every field that is not set below. A negative height asks for the character
    // height, not the cell height.
    LOGFONT font{};
    font.lfHeight = -10;
    std::strcpy(font.lfFaceName, "DejaVu Sans");
    text->SetText("Fz", font, 10, RGB(0, 0, 255), 0, true);
    text->SetName("Text");
    doc->AddLayer(std::move(text));

    if (animation) {
        doc->SelectFrame(0);
        auto second = std::make_unique<CFrame>();
        second->SetDelay(120);
        // The frame carries its own 4, 5 and 40 for the red layer, unlike the 3, 2 and 60 set on
        // the layer itself, so a mix-up of the two would change the picture.
        second->IncludeLayer(redLayer->GetId(), 4, 5, 40);
        doc->AddFrame(std::move(second));
    }
    // The cut at 6 and the new row come before GetSlice(1, 0), whose result is used without a
    // check.
    doc->GetHorizontalSlices()->Add(6);
    doc->AddSliceRowOrColumn(false);
    doc->GetSlice(1, 0)->m_strLink = "http://example.com/";
    auto map = std::make_unique<CImageMap>(CImageMap::kCircle);
    map->m_rcBounds = CRect(2, 3, 12, 11);
    map->m_strLink = "http://example.org/";
    doc->AddImageMap(std::move(map));
    return doc;
}

// Goes through a file because the document saves to a path. Every sample reuses the same name,
// which works because the bytes are read back before the next save.
Bytes Saved(CCrestollDoc& doc)
{
    const std::string path = ScratchPath("sample.vkp");
    if (!doc.OnSaveDocument(path.c_str()))
        std::abort();
    return ReadFile(path);
}

// The older form: container schema 17 and the body compressed.
Bytes SavedCompressed(CCrestollDoc& doc)
{
    // The expanded body begins with the document's class record, written
    // by hand: the document class is created, never serialized.
    const std::vector<BYTE> body = ArchiveBytes::Store([&](CArchive& ar) {
        // An archive class record: the new-class tag, a schema word, the length of the name, then
        // the name without a terminator. The 12 must match the length of "CCrestollDoc".
        ar << WORD(0xFFFF) << WORD(0xFFFF) << WORD(12);
        ar.Write("CCrestollDoc", 12);
        static CLayer slot;
        // A class record takes one number in the archive's object map. Writing it by hand skips
        // that count, so a dummy object takes the number and later back references agree with what
        // the loader counts. Being static, the dummy shares no address with an object of the
        // document.
        ar.MapObject(&slot);
        doc.Serialize(ar);
    });
    COldCompressorZLib zlib(11);
    // In and out: it enters as the expanded size and comes back as the packed size. The buffer is
    // released with free, not delete.
    UINT length = UINT(body.size());
    std::unique_ptr<BYTE, decltype(&std::free)> packed(zlib.Compress(body.data(), length), &std::free);
    if (!packed)
        std::abort();
    const std::vector<BYTE> contents = ArchiveBytes::Store([&](CArchive& ar) {
        int schema = 17;
        TCFF::SerializeSchema(ar, schema);
        // Three ints of four bytes each, the expanded size before the packed one. Changing the
        // type of any operand moves everything after it.
        ar << 10 << int(body.size()) << int(length);
        ar.Write(packed.get(), length);
        ar << WORD(3) << WORD(11);
    });
    const std::string path = ScratchPath("sample.vkp");
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    {
        std::unique_ptr<TCFFRootStorage> root = TCFFRootStorage::CreateForWrite(file, path.c_str());
        if (!root)
            std::abort();
        // Declared after the root, so it is destroyed before it. Both are gone before the file is
        // closed below.
        TCFFStorage storage(root.get());
        storage.WriteStream(NativeFormat::kContentsStream, contents.data(), contents.size());
        // The stream has to be written before the commit.
        root->Commit();
    }
    // Closing flushes the buffered bytes; reading the path back earlier could give a short sample.
    std::fclose(file);
    return ReadFile(path);
}

// Start-up only stores the two functions. They run from main, after the application object and the
// private settings folder are set.
Register document({"document",
                   [] {
                       Prepare();
                       std::vector<Bytes> samples;
                       // The temporary document lives until the end of the full statement, so
                       // passing it by reference is valid.
                       samples.push_back(Saved(*RichPicture(false)));
                       samples.push_back(Saved(*RichPicture(true)));
                       samples.push_back(Saved(*NewPicture(7, 5, CCrestollDoc::kBackgroundTransparent, false)));
                       samples.push_back(SavedCompressed(*RichPicture(false)));
                       return samples;
                   },
                   [](const Bytes& input) {
                       Prepare();
                       const std::string path = ScratchPath("vkp");
                       WriteFile(path, input);
                       CCrestollDoc doc;
                       // Refusing is a normal result for damaged input, whether by returning false
                       // here or by a framework exception, which RunOne catches.
                       if (!doc.OnOpenDocument(path.c_str()))
                           return;
                       // Whatever opened is a sound document: it saves and
                       // opens again.
                       const std::string again = ScratchPath("again.vkp");
                       // A runtime_error is not a framework exception, so RunOne reports it as a
                       // fault and keeps the input.
                       if (!doc.OnSaveDocument(again.c_str()))
                           throw std::runtime_error("an opened document does not save");
                       // A second object, so nothing left in the first one can hide a gap in the
                       // saved file.
                       CCrestollDoc reopened;
                       if (!reopened.OnOpenDocument(again.c_str()))
                           throw std::runtime_error("a re-saved document does not open: " +
                                                    std::string(NativeFormat::GetLastFailure().GetString()));
                   }});

}  // namespace
}  // namespace fuzz
