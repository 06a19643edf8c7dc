// The layer commands on a real document inside a running frame: every
// command is undone and redone, and the layers' pixels, masks, order and
// properties and the frames' entries must come back exactly.
#include <QImage>
#include <QMdiArea>

#include <cstring>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "commands/LayerCt.h"
#include "commands/LayerOptionsDlg.h"
#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/Layer.h"
#include "document/Preferences.h"
#include "document/UndoStack.h"
#include "platform/ui/TUIFlatButton.h"
#include "platform/ui/TUITabDlgControlBarMgr.h"
#include "raster/LockedLTB.h"
#include "raster/RasterSurface.h"
#include "raster/Selection.h"
#include "shell/CrestollApp.h"
#include "shell/EditEx.h"
#include "shell/LayerPropertiesDlg.h"
#include "shell/ListCtrlEx.h"
#include "shell/MainFrame.h"
#include "tools/BaseCt.h"

namespace {

// Side of the canvas and of the layers Square makes. The coordinates in the tests assume it.
constexpr int kSide = 8;

// Everything a layer command may change, in canvas terms.
struct LayerState {
    std::string name;
    DWORD flags;
    int opacity;
    int blend;
    int id;
    int link;
    std::vector<uint32_t> pixels;  // canvas-sized, 0 outside the layer
    std::vector<int> mask;         // canvas-sized, -1 outside or no mask
    // The defaulted comparison takes in new fields by itself, but Difference lists them by hand; a
    // field added here must be added there too, or the undo checks will not see it.
    bool operator==(const LayerState&) const = default;
};
struct FrameState {
    // The position and opacity a layer has in a frame are separate from the layer's own, so they
    // are captured here.
    std::vector<std::vector<int>> entries;  // layer id, x, y, opacity of included entries
    bool operator==(const FrameState&) const = default;
};
struct DocState {
    std::vector<LayerState> layers;
    std::vector<FrameState> frames;
    bool operator==(const DocState&) const = default;
};

// Turns a canvas position into one on the layer: for a layer at x = 2, canvas column 1 gives lx =
// -1, which lies outside and returns -1. That stays distinct from a mask value of 0.
int MaskAt(const CLayer* layer, int x, int y)
{
    const LockedLTB* mask = layer->GetMask();
    const int lx = x - layer->GetX(), ly = y - layer->GetY();
    if (!mask || lx < 0 || ly < 0 || lx >= layer->GetWidth() || ly >= layer->GetHeight())
        return -1;
    const RasterSurface& s = mask->surface;
    // A mask has one byte per pixel and its rows lie a stride apart. The bounds above are the
    // layer's, so the mask must be as large as the layer.
    return s.pixels[ptrdiff_t(ly) * GetSurfaceStride(&s) + lx];
}

// Copies everything by value, so a state stays valid after a command deletes or replaces layers.
// Reading in canvas terms makes two layers equal when they look the same, even if a command moved
// or resized the bitmap underneath.
DocState Capture(CCrestollDoc* doc)
{
    DocState state;
    for (int i = 0; i < doc->GetLayerCount(); ++i) {
        const CLayer* layer = doc->GetLayer(i);
        // The values must follow the order of the members in LayerState. The two vectors start
        // empty and are filled below, row by row.
        LayerState ls{layer->GetName().GetString(), layer->GetFlags(), layer->GetOpacity(), layer->GetBlendMode(),
                      layer->GetId(), layer->GetLinkId(), {}, {}};
        for (int y = 0; y < doc->GetHeight(); ++y)
            for (int x = 0; x < doc->GetWidth(); ++x) {
                // Fully transparent pixels count as nothing, wherever the
                // layer's bitmap happens to end.
                const uint32_t pixel = layer->GetPixel(CPoint(x, y));
                // The top byte is the alpha: 0x00FFFFFF is stored as 0, while 0xFF0000FF is kept
                // as it is.
                ls.pixels.push_back(pixel >> 24 ? pixel : 0);
                ls.mask.push_back(MaskAt(layer, x, y));
            }
        state.layers.push_back(std::move(ls));
    }
    for (int f = 0; f < doc->GetFrameCount(); ++f) {
        FrameState fs;
        CFrame* frame = doc->GetFrame(f);
        for (int e = 0; e < frame->GetEntryCount(); ++e) {
            const CFrameEntry* entry = frame->GetEntry(e);
            // Entries that are switched off, or that name a layer no longer in the document, do
            // not count as a difference.
            if (entry->included && doc->GetLayerIndexOfId(entry->m_nLayerId) >= 0)
                fs.entries.push_back({entry->m_nLayerId, entry->x, entry->y, entry->opacity});
        }
        state.frames.push_back(std::move(fs));
    }
    return state;
}

// The first difference, for the failure message.
std::string Difference(const DocState& a, const DocState& b)
{
    // Must come first, because the loop below uses a's count to index b as well.
    if (a.layers.size() != b.layers.size())
        return "layer count " + std::to_string(a.layers.size()) + " vs " + std::to_string(b.layers.size());
    for (size_t i = 0; i < a.layers.size(); ++i) {
        const LayerState &x = a.layers[i], &y = b.layers[i];
        const std::string at = "layer " + std::to_string(i) + ": ";
        if (x.name != y.name) return at + "name " + x.name + " vs " + y.name;
        if (x.flags != y.flags) return at + "flags " + std::to_string(x.flags) + " vs " + std::to_string(y.flags);
        if (x.opacity != y.opacity || x.blend != y.blend) return at + "opacity or blend";
        if (x.id != y.id) return at + "id " + std::to_string(x.id) + " vs " + std::to_string(y.id);
        if (x.link != y.link) return at + "link";
        // Both vectors must come from a canvas of the same size. The number in the message is y *
        // width + x, so 21 on an 8 pixel wide canvas is (5, 2).
        for (size_t p = 0; p < x.pixels.size(); ++p)
            if (x.pixels[p] != y.pixels[p])
                return at + "pixel " + std::to_string(p) + " " + std::to_string(x.pixels[p]) + " vs " +
                       std::to_string(y.pixels[p]);
        if (x.mask != y.mask) return at + "mask";
    }
    // An empty string means the states are equal; frames are compared last and only as a whole.
    return a.frames == b.frames ? "" : "frames";
}

// Bottom layer first, so the background comes at the front and the top layer at the end.
std::vector<std::string> Names(CCrestollDoc* doc)
{
    std::vector<std::string> names;
    for (int i = 0; i < doc->GetLayerCount(); ++i)
        names.push_back(doc->GetLayer(i)->GetName().GetString());
    return names;
}

// A transparent layer with a red square at (x, y) of the given side.
std::unique_ptr<CLayer> Square(const char* name, int x, int y, int side, uint32_t colour)
{
    auto layer = std::make_unique<CLayer>();
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(layer->CreateBitmap(kSide, kSide, true));
    layer->SetName(CString(name));
    // The loop writes into the bitmap without clipping, so x + side and y + side must not exceed
    // kSide. Each pixel takes 4 bytes.
    const RasterSurface& s = layer->GetImage()->surface;
    for (int yy = y; yy < y + side; ++yy)
        for (int xx = x; xx < x + side; ++xx)
            std::memcpy(s.pixels + ptrdiff_t(yy) * GetSurfaceStride(&s) + xx * 4, &colour, 4);
    return layer;
}

// Starts the whole application on a small white picture and sends commands to its frame. A runner
// answers the layer options dialog from m_optionsName and m_optionsOpacity, so no test waits for a
// user. m_frame and m_doc point into what m_app owns and are renewed by SetUp.
class LayerCtTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The controller remembers the last opacity in static state and ignores a repeat, so a
        // value left by an earlier test could swallow the first change of this one.
        CLayerCt::ResetLastOpacity();
        CLayerCt::LayerOptionsRunner() = [this](CLayerOptionsDlg& dlg) {
            ++m_dialogs;
            // An empty name leaves the one the command put into the dialog, such as "Layer 1".
            if (!m_optionsName.empty())
                dlg.m_strName = CString(m_optionsName.c_str());
            dlg.m_nOpacity = m_optionsOpacity;
            return INT_PTR(IDOK);
        };
        m_app = std::make_unique<CCrestollApp>();
        m_app->SetShowMainWindow(false);
        QImage white(kSide, kSide, QImage::Format_RGB32);
        white.fill(Qt::white);
        // RGB32 has no alpha, so the picture opens as a single opaque layer, the background the
        // assertions below ask for.
        ASSERT_TRUE(m_app->InitInstance({WritePicture(white)}));
        m_frame = m_app->GetMainFrame();
        m_frame->show();
        QMdiArea* area = m_frame->GetMDIClient();
        // The picture's window is made active by hand before the active document is asked for.
        area->setActiveSubWindow(area->subWindowList().first());
        m_doc = CBaseCt::GetActiveDocument();
        ASSERT_NE(m_doc, nullptr);
        ASSERT_EQ(m_doc->GetLayerCount(), 1);
        ASSERT_FALSE(m_doc->GetLayer(0)->IsTransparent());
    }
    void TearDown() override
    {
        // The runner from SetUp captures this fixture, so it is replaced by one that opens the
        // real dialog before the fixture goes away.
        CLayerCt::LayerOptionsRunner() = [](CLayerOptionsDlg& dlg) { return dlg.DoModal(); };
        // Turned back on for later tests, because one test here switches it off.
        GetPreferences()->SetUndoEnabled(true);
        // Destroys the frame and the document too, so m_frame and m_doc must not be used until
        // SetUp has run again.
        m_app.reset();
        ShellTest::TearDown();
    }
    // Background, A (red square at 1,1) and B (blue square at 4,4, the top).
    void AddTwoLayers()
    {
        // A covers 1 to 3 and B 4 to 6 in both directions, so the squares do not overlap.
        m_doc->AddLayer(Square("A", 1, 1, 3, 0xFF0000FF));
        m_doc->AddLayer(Square("B", 4, 4, 3, 0xFFFF0000));
    }
    // Goes through the frame's command routing, as a menu choice would. A failed assertion leaves
    // only this helper, not the calling test.
    void Command(UINT id) { ASSERT_TRUE(m_frame->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr)); }
    CLayerCt* Controller() const
    {
        // The frame keeps its controllers in one mixed list, so the layer one is found by its
        // type. The pointer belongs to the frame.
        for (const auto& c : m_frame->GetControllers())
            if (auto* layer = dynamic_cast<CLayerCt*>(c.get()))
                return layer;
        return nullptr;
    }
    CLayerPropertiesDlg* Pane() const
    {
        return dynamic_cast<CLayerPropertiesDlg*>(m_frame->GetDialog(CLayerPropertiesDlg::IDD));
    }

    std::unique_ptr<CCrestollApp> m_app;
    CMainFrame* m_frame = nullptr;
    CCrestollDoc* m_doc = nullptr;
    int m_dialogs = 0;
    std::string m_optionsName;
    int m_optionsOpacity = 100;
};

// One row of the table below. `setup` runs before the first snapshot, so what it changes is not
// part of the command under test; then either `command` is sent or `act` is called.
struct CommandCase {
    const char* name;
    std::function<void(LayerCtTest*, CCrestollDoc*)> setup;
    UINT command;  // 0: run act instead
    std::function<void(CLayerCt*)> act;
    std::vector<std::string> namesAfter;
};

TEST_F(LayerCtTest, EveryLayerCommandUndoesAndRedoesExactly)
{
    // The index is captured by value, since the returned function runs long after this call.
    auto select = [](int index) { return [index](LayerCtTest*, CCrestollDoc* doc) { doc->SelectLayer(index); }; };
    auto withMask = [](int index) {
        return [index](LayerCtTest*, CCrestollDoc* doc) {
            doc->SelectLayer(index);
            auto selection = CCrestollDoc::NewCanvasSelection(kSide, kSide);
            selection->SetRect(CRect(0, 0, 5, 5));
            doc->SetSelection(std::move(selection));
            // The mask is built from the document's selection, so that has to be set first. The
            // rectangle covers pixels 0 to 4, since its right and bottom edges are left out.
            doc->GetLayer(index)->CreateMask(CLayer::kMaskRevealSelection, doc->GetSelection());
            doc->GetLayer(index)->SetMaskEnabled(true);
        };
    };
    auto withSelection = [](LayerCtTest*, CCrestollDoc* doc) {
        doc->SelectLayer(1);
        auto selection = CCrestollDoc::NewCanvasSelection(kSide, kSide);
        // Covers pixels 2 to 5 and so cuts through A's square at 1 to 3; the mask gets both shown
        // and hidden parts of it.
        selection->SetRect(CRect(2, 2, 6, 6));
        doc->SetSelection(std::move(selection));
    };
    const std::vector<std::string> bab = {"Background", "A", "B"};
    // The expected names read from bottom to top. New and Duplicate put their layer right above
    // the selected one, and a merge down keeps the lower layer's name.
    const CommandCase cases[] = {
        {"New", select(1), 32832, {}, {"Background", "A", "Layer 1", "B"}},
        {"Duplicate", select(1), 32833, {}, {"Background", "A", "Copy of A", "B"}},
        {"Delete", select(1), 32834, {}, {"Background", "B"}},
        {"Properties", select(1), 32835, {}, {"Background", "Renamed", "B"}},
        {"Reveal All", select(2), 32935, {}, bab},
        {"Hide All", select(2), 32936, {}, bab},
        {"Reveal Selection", withSelection, 32937, {}, bab},
        {"Hide Selection", withSelection, 32938, {}, bab},
        {"Delete Mask", withMask(1), 32939, {}, bab},
        {"Merge Mask", withMask(1), 32994, {}, bab},
        {"Merge Down", select(2), 32918, {}, {"Background", "A"}},
        {"Merge Down onto the background", select(1), 32918, {}, {"Background", "B"}},
        {"Merge Visible", select(1), 32881, {}, {"Background"}},
        {"Merge All", select(2), 32882, {}, {"Background"}},
        {"Bring to Top", select(1), 32899, {}, {"Background", "B", "A"}},
        {"Send to Bottom", select(2), 32900, {}, {"Background", "B", "A"}},
        {"Move Up", select(1), 32901, {}, {"Background", "B", "A"}},
        {"Move Down", select(2), 32902, {}, {"Background", "B", "A"}},
        {"Promote", select(0), 0, [](CLayerCt* ct) { ct->OnPromote(); }, {"Layer 1", "A", "B"}},
        {"Row drag", select(2), 0, [](CLayerCt* ct) { EXPECT_TRUE(ct->MoveRow(2, 1)); }, {"Background", "B", "A"}},
        {"Opacity", select(1), 0, [](CLayerCt* ct) { ct->SetOpacity(40); }, bab},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework has already run SetUp once, so each case first tears that down and
        // builds a fresh application. The last SetUp is matched by the framework's own TearDown.
        TearDown();
        SetUp();
        // Only Properties gets a new name; other commands that ask for options must keep their own
        // suggestion.
        m_optionsName = std::string(c.name) == "Properties" ? "Renamed" : "";
        AddTwoLayers();
        c.setup(this, m_doc);
        const DocState before = Capture(m_doc);
        const int steps = m_doc->GetUndoStack()->GetUndoCount();
        if (c.command)
            Command(c.command);
        else
            c.act(Controller());
        EXPECT_EQ(Names(m_doc), c.namesAfter);
        const DocState after = Capture(m_doc);
        // Guards the checks below: had the command done nothing, undo and redo would pass as well.
        EXPECT_FALSE(after == before);
        // The command must record exactly one step. With two, the single Undo below would stop
        // halfway.
        ASSERT_EQ(m_doc->GetUndoStack()->GetUndoCount(), steps + 1);
        m_doc->Undo();
        EXPECT_EQ(Difference(Capture(m_doc), before), "");
        m_doc->Redo();
        EXPECT_EQ(Difference(Capture(m_doc), after), "");
    }
}

TEST_F(LayerCtTest, MergeDownKeepsWhatTheUpperLayerShowsOutsideTheLowerOne)
{
    // A lower layer that covers only a corner of the canvas.
    auto lower = std::make_unique<CLayer>();
    // Covers only (0, 0) to (1, 1), so the pixel (5, 5) looked at below lies outside it and inside
    // B's square.
    ASSERT_TRUE(lower->CreateBitmap(2, 2, true));
    lower->SetName(CString("small"));
    m_doc->AddLayer(std::move(lower));
    CLayer* upper = m_doc->AddLayer(Square("B", 4, 4, 3, 0xFFFF0000));
    // Read before the merge, since `upper` may be gone afterwards.
    const uint32_t shown = upper->GetPixel(CPoint(5, 5));
    // No layer is selected by hand; this relies on AddLayer leaving the new one current.
    Command(32918);
    ASSERT_EQ(m_doc->GetLayerCount(), 2);
    EXPECT_EQ(m_doc->GetLayer(1)->GetPixel(CPoint(5, 5)), shown);
}

TEST_F(LayerCtTest, BackgroundRulesRefuseMovesBelowIt)
{
    AddTwoLayers();
    m_doc->SelectLayer(1);
    // One snapshot serves all the refused moves, so none of them may leave a trace.
    const DocState before = Capture(m_doc);
    Command(32902);  // Move Down onto the background
    EXPECT_TRUE(Capture(m_doc) == before);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "You cannot move a layer below the background layer\n");
    CLayerCt* ct = Controller();
    // Neither may a layer go to row 0 nor the background leave it.
    EXPECT_FALSE(ct->MoveRow(2, 0));
    EXPECT_FALSE(ct->MoveRow(0, 2));
    EXPECT_EQ(m_messages.back(), "Cannot open background layer\n");
    // Indexes the list might send from a stale row never reach the layers.
    EXPECT_FALSE(ct->MoveRow(-1, 1));
    // There are three rows, 0 to 2, so 3 is one past the end.
    EXPECT_FALSE(ct->MoveRow(2, 3));
    EXPECT_TRUE(Capture(m_doc) == before);
    m_doc->SelectLayer(2);
    Command(32900);  // Send to Bottom stops above the background
    EXPECT_EQ(Names(m_doc), (std::vector<std::string>{"Background", "B", "A"}));
}

TEST_F(LayerCtTest, DeleteWithUndoOffTakesTheLayerOutOfTheFramesFirst)
{
    // Switched off before the layers are added, so the count checked at the end can still be 0.
    GetPreferences()->SetUndoEnabled(false);
    AddTwoLayers();
    m_doc->SetAnimation(true);
    auto frame = std::make_unique<CFrame>();
    // The document takes over the frame and hands back a plain pointer to it.
    CFrame* f = m_doc->AddFrame(std::move(frame));
    m_doc->SetCurrentFrame(f);
    for (int i = 0; i < 3; ++i)
        f->IncludeLayer(m_doc->GetLayer(i)->GetId(), 0, 0, 100);
    m_doc->SelectLayer(1);
    // Kept before the command, because the layer cannot be asked once it is deleted. The index
    // would not do either: B moves down into 1.
    const int id = m_doc->GetLayer(1)->GetId();
    Command(32834);
    EXPECT_EQ(Names(m_doc), (std::vector<std::string>{"Background", "B"}));
    EXPECT_FALSE(f->IncludesLayer(id));
    EXPECT_EQ(m_doc->GetUndoStack()->GetUndoCount(), 0);
}

TEST_F(LayerCtTest, AnimationMergesKeepFramesAndOpacityGoesToTheFrames)
{
    AddTwoLayers();
    m_doc->SetAnimation(true);
    CFrame* one = m_doc->AddFrame(std::make_unique<CFrame>());
    CFrame* two = m_doc->AddFrame(std::make_unique<CFrame>());
    const int bg = m_doc->GetLayer(0)->GetId(), a = m_doc->GetLayer(1)->GetId(), b = m_doc->GetLayer(2)->GetId();
    one->IncludeLayer(bg, 0, 0, 100);
    // A has an offset and an opacity of its own in this frame, and B stands only in the other one.
    // Each frame thus holds just one of the two layers to be merged.
    one->IncludeLayer(a, 2, 1, 60);
    two->IncludeLayer(b, 0, 0, 100);
    m_doc->SetCurrentFrame(one);
    m_doc->SelectLayer(2);
    const DocState before = Capture(m_doc);
    Command(32918);  // B onto A
    // Asked for after the merge, since the result need not carry the id of A or B.
    const int merged = m_doc->GetLayer(1)->GetId();
    for (CFrame* f : {one, two}) {
        EXPECT_TRUE(f->IncludesLayer(merged));
        const CFrameEntry* entry = f->GetEntry(f->GetLayerIndex(merged));
        // The merged layer's entry starts at 0 with full opacity instead of taking over A's 2 and
        // 60, and both frames include it.
        EXPECT_EQ(entry->x, 0);
        EXPECT_EQ(entry->opacity, 100);
    }
    m_doc->Undo();
    // The snapshot holds the frames as well, so A's offset and its 60 must be back in the first
    // one.
    EXPECT_TRUE(Capture(m_doc) == before);

    // Opacity changes the current frame's entry; the layer's own is 100.
    m_doc->SelectLayer(1);
    // Drawing a frame puts its entries on the layers; with the navigator
    // hidden nothing draws, so the layer's own opacity shows.
    m_frame->GetTabManager()->HideTab(CMainFrame::TAB_NAVIGATOR);
    Controller()->SetOpacity(30);
    EXPECT_EQ(m_doc->GetLayer(1)->GetOpacity(), 100);
    // The first frame is the current one, so its entry for A takes the 30.
    EXPECT_EQ(one->GetEntry(one->GetLayerIndex(a))->opacity, 30);
    m_doc->Undo();
    EXPECT_TRUE(Capture(m_doc) == before);
}

TEST_F(LayerCtTest, AnOpacityReportAppliesAfterTheTabShowsAnotherLayer)
{
    AddTwoLayers();
    CLayerCt* ct = Controller();
    m_doc->SelectLayer(1);
    ct->SetOpacity(50);
    ct->SetOpacity(50);  // the repeat changes nothing
    EXPECT_EQ(m_doc->GetLayer(1)->GetOpacity(), 50);
    // Counted after both calls, so the check at the end sees only the change made to B.
    const int steps = m_doc->GetUndoStack()->GetUndoCount();
    // Must also refresh the remembered opacity to 100. If it stayed at 50, the next call would
    // look like a repeat and B would not change.
    ct->SelectRow(2);  // the tab shows B's 100
    ct->SetOpacity(50);
    EXPECT_EQ(m_doc->GetLayer(2)->GetOpacity(), 50);
    EXPECT_EQ(m_doc->GetUndoStack()->GetUndoCount(), steps + 1);
}

TEST_F(LayerCtTest, TheLayersTabListsTheLayersAndNewAddsLayerOne)
{
    CLayerPropertiesDlg* pane = Pane();
    ASSERT_NE(pane, nullptr);
    CListCtrlEx* list = pane->GetList();
    // Brings the list up to date with the document before its rows are read.
    m_doc->UpdateAllViewsAndItems(0);
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_STREQ(list->GetItem(0)->text.GetString(), "Background");
    // The mask 5 is 1 + 4: bit 0 for visible and bit 2 for current, and both must be set.
    EXPECT_EQ(list->GetItem(0)->dwOn & 5u, 5u);  // visible, current
    // The pane's New button is the New command.
    pane->GetNewButton()->click();
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_STREQ(list->GetItem(1)->text.GetString(), "Layer 1");
    EXPECT_EQ(list->GetFirstSelectedIndex(), 1);
    // A click on a row's eye hides the layer.
    NMLISTCTRLEX nm;
    nm.hdr = {list, 110, LCXN_TOGGLEICON};
    nm.item.nIndex = 1;
    // Clears the visible bit first, as a click on the icon would; the notice itself names only the
    // row.
    list->GetItem(1)->dwOn &= ~1u;
    pane->SendNotify(&nm.hdr);
    EXPECT_FALSE(m_doc->GetLayer(1)->IsVisible());
    // The opacity box reports to the controller.
    NMEDITEX edit{{pane->GetOpacityBox(), 1362, 1}, 100, 25};
    // Only the header's address is passed. It is the first member, so the handler can reach the
    // old and new values, 100 and 25, behind it.
    pane->SendNotify(&edit.hdr);
    EXPECT_EQ(m_doc->GetLayer(1)->GetOpacity(), 25);
}

TEST_F(LayerCtTest, ResizingThePaneKeepsTheButtonsAtTheBottom)
{
    CLayerPropertiesDlg* pane = Pane();
    ASSERT_NE(pane, nullptr);
    for (QSize size : {QSize(200, 300), QSize(150, 120)}) {
        pane->resize(size);
        // At a height of 300 the buttons start at 277. The list begins at 38 and is 236 high, so
        // it ends at 274, 3 pixels above them. Delete starts at 31, right after New's 5 + 26.
        EXPECT_EQ(pane->GetNewButton()->geometry(), QRect(5, size.height() - 23, 26, 23));
        EXPECT_EQ(pane->GetDeleteButton()->geometry(), QRect(31, size.height() - 23, 26, 23));
        EXPECT_EQ(pane->GetList()->geometry(), QRect(1, 38, size.width() - 2, size.height() - 64));
    }
}

TEST(LayerThumbnail, KeepsTheAspectWithinNinetyAndAtLeastOnePixel)
{
    // The longer side becomes 90 and the other follows: 200 * 90 / 400 is 45.
    EXPECT_EQ(CLayerCt::ThumbnailSize(CSize(400, 200)), CSize(90, 45));
    EXPECT_EQ(CLayerCt::ThumbnailSize(CSize(200, 400)), CSize(45, 90));
    // Here the short side would come to 90 / 5000, less than a pixel, and is raised to 1.
    EXPECT_EQ(CLayerCt::ThumbnailSize(CSize(5000, 1)), CSize(90, 1));
    EXPECT_EQ(CLayerCt::ThumbnailSize(CSize(1, 5000)), CSize(1, 90));
}

}  // namespace
