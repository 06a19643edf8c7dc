// Records of the native document, read from archive bytes.
#include "Fuzzer.h"

#include "document/AppServices.h"
#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/ImageMap.h"
#include "document/ImageSlice.h"
#include "document/Layer.h"
#include "document/ModelHost.h"
#include "document/OldCompressed.h"
#include "document/Slices.h"
#include "document/SnapGrid.h"
#include "document/TextLayer.h"
#include "effects/core/Deformer.h"
#include "effects/core/ImageBevelFilter.h"
#include "effects/core/ImageDropShadowFilter.h"
#include "effects/core/Matrix3x3.h"
#include "support/ArchiveBytes.h"
#include "raster/LockedLTB.h"
#include "tools/BrushTable.h"

#include <cstring>
#include <memory>

namespace fuzz {
namespace {

// Runs the callback on an archive opened for writing and returns the bytes it wrote. The samples
// below are made this way, and Load gives the same kind of callback an archive over the input.
template <class F>
Bytes Store(F&& store)
{
    return ArchiveBytes::Store(std::forward<F>(store));
}

template <class F>
void Load(const Bytes& input, F&& load)
{
    ArchiveBytes::Load(input, std::forward<F>(load));
}

// Builds a w by h layer with its position, name, opacity and blend mode set away from a bare
// layer, then fills its pixels with a pattern.
std::unique_ptr<CLayer> PaintedLayer(int x, int y, int w, int h)
{
    auto layer = std::make_unique<CLayer>();
    layer->CreateBitmap(w, h, true);
    layer->SetPosition(CPoint(x, y));
    layer->SetName("Painted");
    layer->SetOpacity(70);
    layer->SetBlendMode(3);
    LockedLTB* image = layer->GetImage();
    // Rows are found through the surface's stride, which need not equal w * 4. All four bytes of a
    // pixel get the pattern, which wraps at 256: row 2, column byte 30 gives 62 + 210 = 272,
    // stored as 16.
    for (int row = 0; row < h; ++row) {
        uint8_t* p = image->pixels + row * GetSurfaceStride(&image->surface);
        for (int col = 0; col < w * 4; ++col)
            p[col] = uint8_t(row * 31 + col * 7);
    }
    return layer;
}

// What the document does with a layer it has read: render its effects and
// composite it with them.
void UseLayer(CLayer& layer)
{
    // Effects are rendered before the loop below composites them one by one. The canvas is a fixed
    // 24 by 24, whatever size the layer has, so layers may lie partly or wholly outside it.
    layer.RenderEffects();
    CLayer canvas;
    if (!canvas.CreateBitmap(24, 24, true))
        return;
    canvas.Composite(&layer, true);
    for (int i = 0; i < layer.GetEffectCount(); ++i)
        canvas.CompositeEffect(i, &layer, true);
}

Register layer({"layer",
                [] {
                    std::vector<Bytes> samples;
                    // At y = -3 this layer hangs over the top edge of the canvas in UseLayer; the
                    // second one, at x = -1, hangs over the left edge.
                    auto plain = PaintedLayer(2, -3, 9, 7);
                    samples.push_back(Store([&](CArchive& ar) { plain->Serialize(ar); }));
                    auto full = PaintedLayer(-1, 4, 8, 6);
                    full->CreateMask(CLayer::kMaskHideAll, nullptr);
                    full->SetLinkId(5);
                    auto shadow = std::make_unique<ImageDropShadowFilter>();
                    shadow->SetBlur(2);
                    // release() gives the filter up to the CEffectPtr, so shadow must not be used
                    // after this line.
                    full->AddEffect(CEffectPtr(shadow.release()));
                    full->AddEffect(CEffectPtr(new ImageBevelFilter));
                    samples.push_back(Store([&](CArchive& ar) { full->Serialize(ar); }));
                    return samples;
                },
                [](const Bytes& input) {
                    CLayer loaded;
                    // If Serialize throws, the exception leaves this target and UseLayer is not
                    // reached, so only a layer read to its end is rendered.
                    Load(input, [&](CArchive& ar) { loaded.Serialize(ar); });
                    UseLayer(loaded);
                }});

// Text layers measure against the active document.
CCrestollDoc& TextDocument()
{
    // The static is built on the first call and shared by the samples and every later run. It is
    // never deleted, so the host's pointer to it stays valid until the process ends.
    static CCrestollDoc* doc = [] {
        auto* d = new CCrestollDoc;
        d->SetSize(200, 100);
        d->SetResolution(96);
        // The host lives with the document, for the whole run.
        struct Host : CModelHost {
            CCrestollDoc* doc = nullptr;
            CCrestollDoc* GetActiveDocument() override { return doc; }
        };
        auto* host = new Host;
        // The document is set before Install, so GetActiveDocument never returns null once the
        // host is in use.
        host->doc = d;
        host->Install();
        return d;
    }();
    return *doc;
}

Register textLayer({"textlayer",
                    [] {
                        // Called for its side effect: the host must be installed before a text
                        // layer measures its text. The reading side below makes the same call,
                        // since it may run without the samples having been made.
                        TextDocument();
                        LOGFONT lf{};
                        // A negative height asks for the character height, not the cell height. At
                        // 96 dots per inch 16 pixels are 12 points, the number given to SetText.
                        lf.lfHeight = -16;
                        lf.lfWeight = FW_NORMAL;
                        // lf is zeroed and at most LF_FACESIZE - 1 characters are copied, so the
                        // name always keeps its terminator.
                        std::strncpy(lf.lfFaceName, "DejaVu Sans", LF_FACESIZE - 1);
                        std::vector<Bytes> samples;
                        auto plain = std::make_unique<CTextLayer>();
                        plain->SetPosition(CPoint(4, 5));
                        plain->SetText(CString("Fuzz me"), lf, 12, RGB(200, 10, 10), 0, true);
                        samples.push_back(Store([&](CArchive& ar) { plain->Serialize(ar); }));
                        auto deformed = std::make_unique<CTextLayer>();
                        // This text holds a line break, so the second sample covers two lines as
                        // well as a deformer.
                        deformed->SetText(CString("Ab\ncd"), lf, 12, RGB(0, 0, 255), 1, true);
                        CMatrix3x3 shear;
                        shear.SetIdentity();
                        // One entry off the diagonal of an identity gives a shear: with 0.5, one
                        // coordinate moves by half of the other, so a distance of 4 shifts a point
                        // by 2.
                        shear.SetAt(1, 0, 0.5);
                        CDeformer deformer;
                        deformer.SetForwardMatrix(shear);
                        deformed->SetDeformer(&deformer, 3, 4, true);
                        samples.push_back(Store([&](CArchive& ar) { deformed->Serialize(ar); }));
                        return samples;
                    },
                    [](const Bytes& input) {
                        TextDocument();
                        CTextLayer loaded;
                        Load(input, [&](CArchive& ar) { loaded.Serialize(ar); });
                        UseLayer(loaded);
                    }});

// Gives CFrame a fixed set of four layers to translate between ids and indexes: ids 10 to 13 are
// indexes 0 to 3. Id 12 gives index 2, while 14 gives -1 for no such layer. It has no state, so
// storing and loading see the same mapping.
class Layers : public CLayerIndexResolver {
public:
    int GetLayerCount() const override { return 4; }
    int GetLayerIndexOfId(int id) const override { return id >= 10 && id < 14 ? id - 10 : -1; }
    // The inverse of GetLayerIndexOfId for indexes 0 to 3.
    int GetLayerIdAt(int index) const override { return 10 + index; }
};

Register frame({"frame",
                [] {
                    CFrame f;
                    // The ids must be ones that Layers knows. Layer 11 is never included and 12 is
                    // included and then excluded, so the sample holds both cases beside the two
                    // layers that stay in.
                    f.IncludeLayer(10, 5, 5, 40);
                    f.IncludeLayer(12, -3, 8, 100);
                    f.IncludeLayer(13, 0, 0, 0);
                    f.ExcludeLayer(12);
                    Layers layers;
                    return std::vector<Bytes>{Store([&](CArchive& ar) { f.Serialize(ar, &layers); })};
                },
                [](const Bytes& input) {
                    CFrame f;
                    Layers layers;
                    Load(input, [&](CArchive& ar) { f.Serialize(ar, &layers); });
                }});

Register imageMap({"imagemap",
                   [] {
                       CImageMapArray maps;
                       // The unique_ptr owns the map while its fields are set; release() then
                       // hands it to the array, and rect is null from there on.
                       auto rect = std::make_unique<CImageMap>();
                       rect->m_strLink = "http://example.org/";
                       rect->m_strAltText = "alt";
                       rect->m_rcBounds = CRect(10, 20, 30, 40);
                       maps.Add(rect.release());
                       // With the default-constructed map above and the polygon below, the sample
                       // has three maps made in three ways. This one keeps its constructor's
                       // values.
                       maps.Add(new CImageMap(CImageMap::kCircle));
                       auto poly = std::make_unique<CImageMap>(CImageMap::kPolygon);
                       for (POINT p : {POINT{1, 2}, POINT{30, 4}, POINT{15, 20}})
                           poly->AddPoint(p);
                       maps.Add(poly.release());
                       return std::vector<Bytes>{Store([&](CArchive& ar) { maps.Serialize(ar); })};
                   },
                   [](const Bytes& input) {
                       CImageMapArray maps;
                       Load(input, [&](CArchive& ar) { maps.Serialize(ar); });
                   }});

Register slices({"slices",
                 [] {
                     std::vector<Bytes> samples;
                     CKArrayB<LONG> positions;
                     for (LONG p : {5, 17, 40})
                         positions.Add(p);
                     CSlices guides(positions, CSlices::kVertical);
                     samples.push_back(Store([&](CArchive& ar) { guides.Serialize(ar); }));
                     CImageSliceMatrix grid(3, 2);
                     // Only two of the six cells get text, (1, 0) and (2, 1), so the sample mixes
                     // filled cells with untouched ones. The first index runs to 2 and the second
                     // to 1 in this 3 by 2 grid.
                     grid.GetCell(1, 0)->m_strLink = "a";
                     grid.GetCell(2, 1)->m_strAltText = "b";
                     samples.push_back(Store([&](CArchive& ar) { grid.Serialize(ar); }));
                     return samples;
                 },
                 [](const Bytes& input) {
                     // Both readers take every input: each refuses the other's.
                     try {
                         // The catch keeps a refusal by the first reader from ending the run, so
                         // the grid reader still gets the input. An exception from the second
                         // reader is passed on to the caller.
                         CSlices guides;
                         Load(input, [&](CArchive& ar) { guides.Serialize(ar); });
                     } catch (const CException&) {
                     }
                     // Starts as a single cell, so reading the 3 by 2 sample has to change its
                     // size.
                     CImageSliceMatrix grid(1, 1);
                     Load(input, [&](CArchive& ar) { grid.Serialize(ar); });
                 }});

Register snapGrid({"snapgrid",
                   [] {
                       CSnapGrid grid;
                       grid.SetSpacing(12.5f, 7.0f);
                       grid.SetStyle(1);
                       grid.SetColour(RGB(1, 2, 3));
                       return std::vector<Bytes>{Store([&](CArchive& ar) { grid.Serialize(ar); })};
                   },
                   [](const Bytes& input) {
                       CSnapGrid grid;
                       Load(input, [&](CArchive& ar) { grid.Serialize(ar); });
                   }});

Register oldCompressed({"oldcompressed",
                        [] {
                            std::vector<Bytes> samples;
                            CSnapGrid body;
                            body.SetSpacing(3.0f, 9.0f);
                            // Stores the same body once with method 1 and once with method 3, each
                            // in a new record so that nothing carries over.
                            for (int method : {1, 3}) {
                                COldCompressed record;
                                record.SaveFrom(&body, method, 6);
                                samples.push_back(Store([&](CArchive& ar) { record.Serialize(ar); }));
                            }
                            return samples;
                        },
                        [](const Bytes& input) {
                            COldCompressed record;
                            Load(input, [&](CArchive& ar) { record.Serialize(ar); });
                            // Reading has two steps: Serialize fills the record, and LoadInto then
                            // fills the object. The body is a CSnapGrid because SaveFrom was given
                            // one for the samples.
                            CSnapGrid body;
                            record.LoadInto(&body);
                        }});

Register brushTable({"brushtable",
                     [] {
                         BrushTable table;
                         // Without the default tips the only sample would be a newly constructed
                         // table.
                         table.AddDefaultTips();
                         return std::vector<Bytes>{Store([&](CArchive& ar) { table.Serialize(ar); })};
                     },
                     [](const Bytes& input) {
                         BrushTable table;
                         Load(input, [&](CArchive& ar) { table.Serialize(ar); });
                     }});

}  // namespace
}  // namespace fuzz
