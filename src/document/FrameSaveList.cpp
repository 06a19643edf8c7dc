#include "document/FrameSaveList.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/Layer.h"
#include "platform/imagingkit/KitBitmapList.h"
#include "raster/LockedLTB.h"

namespace {

// A layer as a frame shows it.
struct Placed {
    int index;  // in the document's layer list
    CLayer* layer;
    CPoint at;
    int opacity;
    CRect rect;  // on the canvas, effects included
};

using Shown = std::vector<Placed>;

Shown ShownIn(const CCrestollDoc& doc, const CFrame& frame, const std::unordered_map<int, int>& indexOfId)
{
    Shown shown;
    for (int k = 0; k < frame.GetEntryCount(); ++k) {
        const CFrameEntry* entry = frame.GetEntry(k);
        if (!entry->included)
            continue;
        const auto found = indexOfId.find(entry->m_nLayerId);
        if (found == indexOfId.end())
            continue;
        CLayer* layer = doc.GetLayer(found->second);
        CRect rect = layer->GetRect(true);
        rect.OffsetRect(entry->x - layer->GetX(), entry->y - layer->GetY());
        shown.push_back(Placed{found->second, layer, CPoint(entry->x, entry->y), entry->opacity, rect});
    }
    std::sort(shown.begin(), shown.end(), [](const Placed& a, const Placed& b) { return a.index < b.index; });
    return shown;
}

// Where two frames can differ: the rectangles of the layers one shows and
// the other does not, or shows elsewhere or otherwise opaque.
CRect Difference(const Shown& before, const Shown& now)
{
    CRect changed;
    auto add = [&](const CRect& r) { changed.UnionRect(changed, r); };
    size_t i = 0, j = 0;
    while (i < before.size() || j < now.size()) {
        if (j == now.size() || (i < before.size() && before[i].index < now[j].index)) {
            add(before[i++].rect);
        } else if (i == before.size() || now[j].index < before[i].index) {
            add(now[j++].rect);
        } else {
            if (before[i].at != now[j].at || before[i].opacity != now[j].opacity) {
                add(before[i].rect);
                add(now[j].rect);
            }
            ++i;
            ++j;
        }
    }
    return changed;
}

// The frame's picture over `area`, as the whole-canvas picture has it
// there: the shown layers composited into a transparent layer.
std::unique_ptr<CLayer> Render(const Shown& shown, const CRect& area)
{
    auto picture = std::make_unique<CLayer>();
    if (!picture->CreateBitmap(area.Width(), area.Height(), true))
        return nullptr;
    picture->SetPosition(area.TopLeft());
    for (const Placed& placed : shown) {
        CRect common;
        if (!common.IntersectRect(placed.rect, area))
            continue;
        CLayer* layer = placed.layer;
        // The frame's placement for this one composite; the layer keeps its own.
        const CPoint position = layer->GetPosition();
        const int opacity = layer->GetOpacity();
        layer->SetPosition(placed.at);
        layer->SetOpacity(placed.opacity);
        picture->Composite(layer, true);
        layer->SetPosition(position);
        layer->SetOpacity(opacity);
    }
    return picture;
}

// A rendered picture's alpha at a canvas point inside it.
class Alpha {
public:
    explicit Alpha(const CLayer& picture)
        : m_bitmap(picture.GetImage()->kitBitmap), m_origin(picture.GetPosition())
    {
    }
    uint8_t At(int x, int y) const { return m_bitmap.Row(y - m_origin.y)[(x - m_origin.x) * 4 + 3]; }

private:
    const KitBitmap& m_bitmap;
    CPoint m_origin;
};

bool Inside(const CRect& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Over `area` the new frame may be written on what the screen shows, where
// the screen shows the frame before except inside `cleared`. The writer
// keeps only wholly clear pixels clear (others go out opaque), and a clear
// pixel written leaves the screen as it was: there the screen must show
// nothing, and outside the rectangle written it must already show the new
// frame.
bool Fits(const CLayer& before, const CLayer& now, const CRect& area, const CRect& written, const CRect& cleared)
{
    const Alpha was(before), is(now);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const bool clear = Inside(cleared, x, y);
            if (Inside(written, x, y)) {
                if (!clear && is.At(x, y) == 0 && was.At(x, y) != 0)
                    return false;
            } else if (clear ? is.At(x, y) != 0 : is.At(x, y) != was.At(x, y)) {
                return false;
            }
        }
    return true;
}

}  // namespace

bool BuildFrameSaveList(CCrestollDoc& doc, bool transparent, KitBitmapList& list)
{
    list = KitBitmapList();
    const CRect canvas = doc.GetCanvasRect();
    std::unordered_map<int, int> indexOfId;
    for (int i = 0; i < doc.GetLayerCount(); ++i)
        indexOfId[doc.GetLayer(i)->GetId()] = i;

    KitBitmapList out;
    out.width = canvas.Width();
    out.height = canvas.Height();
    bool wholeCanvas = true;
    Shown before;
    CRect written;
    for (int i = 0; i < doc.GetFrameCount(); ++i) {
        const CFrame* frame = doc.GetFrame(i);
        Shown now = ShownIn(doc, *frame, indexOfId);
        CRect area;
        int previousDisposal = KIT_DISPOSAL_LEAVE;
        std::unique_ptr<CLayer> picture;
        if (i == 0) {
            for (const Placed& placed : now)
                area.UnionRect(area, placed.rect);
            area.IntersectRect(area, canvas);
        } else {
            area.IntersectRect(Difference(before, now), canvas);
        }
        if (area.IsRectEmpty())
            area = CRect(0, 0, 1, 1);  // a frame needs a pixel
        if (i > 0) {
            // Written over what the frame before left...
            const CRect both = [&] {
                CRect r;
                r.UnionRect(area, written);
                return r;
            }();
            picture = Render(now, area);
            std::unique_ptr<CLayer> old = Render(before, area);
            if (!picture || !old)
                return false;
            if (!Fits(*old, *picture, area, area, CRect())) {
                // ... or on that frame's rectangle cleared.
                std::unique_ptr<CLayer> nowBoth = Render(now, both);
                std::unique_ptr<CLayer> oldBoth = Render(before, both);
                if (!transparent || !nowBoth || !oldBoth)
                    return false;
                previousDisposal = KIT_DISPOSAL_BACKGROUND;
                if (!Fits(*oldBoth, *nowBoth, both, area, written)) {
                    if (!Fits(*oldBoth, *nowBoth, both, both, written))
                        return false;
                    area = both;
                    picture = std::move(nowBoth);
                }
            }
        } else {
            picture = Render(now, area);
            if (!picture)
                return false;
        }
        if (area != canvas)
            wholeCanvas = false;
        KitBitmap bitmap;
        if (KitCopyBitmap(bitmap, picture->GetImage()->kitBitmap) != KIT_SUCCESS)
            return false;
        if (i > 0)
            out.items.back().disposal = previousDisposal;
        // The last frame clears its rectangle, as a whole picture would.
        if (KitListAppendMove(out, std::move(bitmap), frame->GetDelay(), KIT_DISPOSAL_BACKGROUND, area.left,
                              area.top) != KIT_SUCCESS)
            return false;
        written = area;
        before = std::move(now);
    }
    if (wholeCanvas || out.Count() == 0)
        return false;
    list = std::move(out);
    return true;
}
