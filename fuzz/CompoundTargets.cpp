// Compound files: storage, summary information, previews, compressed objects.
#include "Fuzzer.h"

#include "document/ImageMap.h"
#include "document/SnapGrid.h"
#include "platform/common/TCCompressedObject.h"
#include "platform/common/TCFFDoc.h"
#include "support/ArchiveBytes.h"
#include "platform/framework/Document.h"
#include "platform/imagingkit/KitBitmap.h"

#include <memory>

namespace fuzz {
namespace {

// A document of a few records, with a bitmap preview and a thumbnail.
class CompoundDoc : public TCFFDoc<CDocument> {
public:
    CSnapGrid grid;
    CImageMapArray maps;

    // Runs for saving and for loading, so the order of the two calls is the layout of the stored
    // data: the grid first, then the maps.
    void Serialize(CArchive& ar) override
    {
        grid.Serialize(ar);
        maps.Serialize(ar);
    }
    // Empties the maps only; the grid keeps its spacing.
    void DeleteContents() override { maps.RemoveAll(); }
    void BuildPreview() override
    {
        auto thumb = std::make_unique<TCBitmap>(6, 3);
        KitFillBitmap(thumb->GetKitBitmap(), 0xFF3020A0);
        auto preview = std::make_unique<TCFFBitmapPreview>();
        // The preview gets a copy and the summary information gets the original, so the two never
        // hold the same bitmap. The copy has to be taken before thumb is released below.
        preview->SetBitmap(thumb->Clone().release());
        // m_pPreview is a plain pointer that owns its object, so the preview of an earlier build
        // is freed before the new one takes its place.
        delete m_pPreview;
        m_pPreview = preview.release();
        m_pSummaryInfo->SetThumbNail(thumb.release());
    }
};

// The seed comes from really saving a small document and reading the file back, so mutations start
// from a complete compound file. The target writes the input to a scratch file because the
// document is opened by path. The result of opening is ignored, since refusing a damaged file is a
// normal outcome.
Register compound({"compound",
                   [] {
                       CompoundDoc doc;
                       doc.grid.SetSpacing(4.0f, 6.0f);
                       auto map = std::make_unique<CImageMap>();
                       map->m_strLink = "link";
                       // release() gives the map up to the array, so the unique_ptr no longer
                       // frees it.
                       doc.maps.Add(map.release());
                       const std::string path = ScratchPath("vkp");
                       doc.OnSaveDocument(path.c_str());
                       return std::vector<Bytes>{ReadFile(path)};
                   },
                   [](const Bytes& input) {
                       const std::string path = ScratchPath("vkp");
                       WriteFile(path, input);
                       CompoundDoc doc;
                       doc.OnOpenDocument(path.c_str());
                   }});

Register summary({"summaryinfo",
                  [] {
                      TCFFSummaryInfo info;
                      // The accented letters in the title and the author put text beyond ASCII
                      // into the seed.
                      info.SetTitle("Été à Zürich");
                      info.SetLastAuthor("Zoë");
                      info.SetRevNumber(41);
                      info.SetNumberOfPages(1);
                      info.SetSaveTime(time_t(1700000000));
                      info.SetThumbNail(new TCBitmap(3, 5));
                      return std::vector<Bytes>{info.ToBytes()};
                  },
                  [](const Bytes& input) {
                      TCFFSummaryInfo info;
                      info.FromBytes(input);
                  }});

// There are two seeds, one single bitmap and one list of three frames. The target does not know
// which kind an input is, so it tries both loaders on the same bytes.
Register preview({"preview",
                  [] {
                      std::vector<Bytes> samples;
                      TCFFBitmapPreview single;
                      auto* bitmap = new TCBitmap(5, 4);
                      KitFillBitmap(bitmap->GetKitBitmap(), 0xFF102030);
                      single.SetBitmap(bitmap);
                      samples.push_back(ArchiveBytes::Store([&](CArchive& ar) { single.Serialize(ar); }));
                      TCFFLTImageListPreview list;
                      auto* frames = new KitBitmapList;
                      for (int i = 0; i < 3; ++i) {
                          KitBitmap frame;
                          KitCreateBitmap(frame, 4, 3, 32);
                          // Shifts 0x40 up one byte per frame, giving 0xFF000040, 0xFF004000 and
                          // 0xFF400000, so the three frames differ.
                          KitFillBitmap(frame, 0xFF000000u | (0x40u << (8 * i)));
                          // The frame is moved into the list, which is why a new KitBitmap is made
                          // on each pass. The two numbers run 0, 10, 20 and 0, 1, 2.
                          KitListAppendMove(*frames, std::move(frame), 10 * i, i);
                      }
                      list.SetBitmapList(frames);
                      samples.push_back(ArchiveBytes::Store([&](CArchive& ar) { list.Serialize(ar); }));
                      return samples;
                  },
                  [](const Bytes& input) {
                      // Most list inputs are not valid single previews. Catching the CException
                      // here lets the list loader still run on them; an exception from that second
                      // load leaves the target.
                      try {
                          TCFFBitmapPreview single;
                          ArchiveBytes::Load(input, [&](CArchive& ar) { single.Serialize(ar); });
                      } catch (const CException&) {
                      }
                      TCFFLTImageListPreview list;
                      ArchiveBytes::Load(input, [&](CArchive& ar) { list.Serialize(ar); });
                  }});

Register compressed({"compressed",
                     [] {
                         std::vector<Bytes> samples;
                         // One seed per method, so that both the stored and the zlib form are
                         // there to mutate.
                         for (int method : {int(TCCompressedObject::methodNone), int(TCCompressedObject::methodZLib)}) {
                             TCCompressedObject packed(method, 8);
                             CSnapGrid grid;
                             grid.SetSpacing(2.5f, 3.5f);
                             packed.Compress(&grid, nullptr);
                             samples.push_back(ArchiveBytes::Store([&](CArchive& ar) { packed.Serialize(ar); }));
                         }
                         return samples;
                     },
                     [](const Bytes& input) {
                         TCCompressedObject packed;
                         ArchiveBytes::Load(input, [&](CArchive& ar) { packed.Serialize(ar); });
                         // Expanding is a step of its own after loading, and a load that throws
                         // never gets here. The unique_ptr frees the object that comes back and
                         // does nothing for a null one.
                         std::unique_ptr<CObject> back(packed.Expand(nullptr));
                     }});

}  // namespace
}  // namespace fuzz
