// The Edit menu in a running frame: its items, Undo and Redo texts, Clear,
// Copy and Cut, the three pastes with their undo steps, and clipboard
// pictures that cannot be read.
#include <QClipboard>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>

#include <cstring>

#include "ShellFixture.h"
#include "commands/EditCt.h"
#include "document/Layer.h"
#include "document/TextLayer.h"
#include "document/UndoEvents.h"
#include "document/UndoFactory.h"
#include "document/UndoStack.h"
#include "platform/ui/CmdUI.h"
#include "raster/LockedLTB.h"
#include "raster/RasterSurface.h"
#include "raster/Selection.h"
#include "shell/ChildFrame.h"
#include "shell/CrestollApp.h"
#include "shell/MainFrame.h"
#include "shell/MenuStateUpdater.h"
#include "tools/BaseCt.h"

namespace {

// The one message expected for every refused clipboard picture, whatever is wrong with it.
constexpr const char* kNoPicture = "Insufficient memory to perform operation.";

// Runs the real application with its main window hidden, and drives it by command ids, as a menu
// would. Start must come first: it creates the application that owns everything the other helpers
// use.
class EditCtTest : public ShellTest {
protected:
    void TearDown() override
    {
        // The application is destroyed while the base fixture is still in place. m_frame must not
        // be used after this.
        m_app.reset();
        ShellTest::TearDown();
    }
    CMainFrame* Start(const QStringList& arguments)
    {
        m_app = std::make_unique<CCrestollApp>();
        m_app->SetShowMainWindow(false);
        // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and
        // cannot stand in a function that returns one.
        EXPECT_TRUE(m_app->InitInstance(arguments));
        CMainFrame* frame = m_app->GetMainFrame();
        frame->show();
        QMdiArea* area = frame->GetMDIClient();
        // Commands and GetActiveDocument work on the active child window, so the first one is
        // activated explicitly. Without a file argument there is no child window and nothing to
        // activate.
        if (!area->subWindowList().isEmpty())
            area->setActiveSubWindow(area->subWindowList().first());
        return frame;
    }
    // A document of an opaque picture, w x h, every pixel its own colour.
    CCrestollDoc* StartWithPicture(int w, int h)
    {
        // Red counts the columns and green the rows, so a shifted or swapped pixel shows up. The
        // largest picture used here, 40 x 30, reaches red 195 and green 203.
        QImage image(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(x, y, qRgb(x * 5, y * 7, 100));
        // The picture goes through a file whose path is handed over as a start argument, so the
        // document is opened the way a user's file would be.
        m_frame = Start({WritePicture(image)});
        return CBaseCt::GetActiveDocument();
    }
    // Tests assert the result where the command must be carried out and ignore it where a refusal
    // is expected.
    bool Send(UINT id) { return m_frame->SendCommand(id); }

    std::unique_ptr<CCrestollApp> m_app;
    CMainFrame* m_frame = nullptr;
};

// Returns a reference into the layer's own memory, for reading and painting. Rows are a stride of
// bytes apart, so the row offset is added before the cast to 32-bit pixels. The coordinates are
// the layer's and are not checked.
uint32_t& Pixel(CLayer* layer, int x, int y)
{
    RasterSurface& s = layer->GetImage()->surface;
    return reinterpret_cast<uint32_t*>(s.pixels + ptrdiff_t(y) * GetSurfaceStride(&s))[x];
}

// A mask holds one byte per pixel, so x is added without scaling. The layer must have a mask.
uint8_t& MaskAt(CLayer* layer, int x, int y)
{
    RasterSurface& s = layer->GetMask()->surface;
    return s.pixels[ptrdiff_t(y) * GetSurfaceStride(&s) + x];
}

// Everything undo must give back: rectangle, image and mask bytes.
std::vector<uint8_t> Snapshot(CLayer* layer)
{
    // Two snapshots are equal only if the rectangle, the row stride and every byte agree. A layer
    // without a mask gives a shorter result, so a mask gained or lost shows up too.
    std::vector<uint8_t> bytes;
    const CRect r = layer->GetRect(false);
    for (LONG v : {r.left, r.top, r.right, r.bottom})
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&v), reinterpret_cast<const uint8_t*>(&v) + 4);
    for (LockedLTB* plane : {layer->GetImage(), layer->GetMask()})
        if (plane) {
            const RasterSurface& s = plane->surface;
            // Whole rows are copied, including any padding at their ends.
            bytes.insert(bytes.end(), s.pixels, s.pixels + ptrdiff_t(GetSurfaceStride(&s)) * s.height);
        }
    return bytes;
}

// Searches depth first and returns the first match, or null. An action that opens a sub-menu is
// never returned itself; the search goes on inside it.
QAction* FindAction(QMenu* menu, UINT id)
{
    for (QAction* action : menu->actions()) {
        if (TUIGetCommandId(action) == id && !action->menu())
            return action;
        if (QMenu* sub = action->menu())
            if (QAction* found = FindAction(sub, id))
                return found;
    }
    return nullptr;
}

// Goes through the menus of the menu bar from left to right, so an id that occurs twice yields the
// first one.
QAction* MenuAction(CMainFrame* frame, UINT id)
{
    for (QAction* top : frame->menuBar()->actions())
        if (QMenu* menu = top->menu())
            if (QAction* action = FindAction(menu, id))
                return action;
    return nullptr;
}

// Offers the picture in the standard image form, as another program would.
void PutImage(const QImage& image) { QGuiApplication::clipboard()->setImage(image); }

// Puts raw bytes on the clipboard under the application's own format and no standard image beside
// them, so a paste has only these bytes to read.
void PutPrivate(const QByteArray& dib)
{
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(SelectionClipboardFormat), dib);
    // The clipboard takes ownership of mime, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
}

// Builds the 40-byte Windows bitmap header: its own size at offset 0, width at 4, height at 8,
// planes at 12 and bits per pixel at 14, all little-endian. The remaining fields stay zero. A
// negative height means that the rows run from the top down.
QByteArray DibHeader(int32_t width, int32_t height, int bits)
{
    QByteArray h(40, '\0');
    auto put32 = [&](int at, uint32_t v) { std::memcpy(h.data() + at, &v, 4); };
    put32(0, 40);
    put32(4, uint32_t(width));
    put32(8, uint32_t(height));
    h[12] = 1;
    h[14] = char(bits);
    return h;
}

}  // namespace

TEST_F(EditCtTest, EditMenuHasEveryItemWithItsTextAndKey)
{
    m_frame = Start({});
    const struct {
        UINT id;
        const char* text;
        QKeySequence key;
    } items[] = {
        {57643, "&Undo\tCtrl+Z", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {57644, "&Redo\tCtrl+Y", QKeySequence(Qt::CTRL | Qt::Key_Y)},
        {57635, "Cu&t\tCtrl+X", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {57634, "&Copy\tCtrl+C", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {32911, "Copy &Merged\tShft+Ctrl+C", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
        {32910, "As New &Layer\tCtrl+L", QKeySequence(Qt::CTRL | Qt::Key_L)},
        {32912, "&Into Selection\tShft+Ctrl+L", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L)},
        {57632, "C&lear\tDel", QKeySequence(Qt::Key_Delete)},
    };
    for (const auto& item : items) {
        QAction* action = MenuAction(m_frame, item.id);
        ASSERT_NE(action, nullptr) << item.id;
        EXPECT_EQ(action->text(), QString::fromUtf8(item.text));
        EXPECT_EQ(action->shortcut(), item.key) << item.id;
    }
    // The three pastes share a sub-menu.
    QAction* newImage = MenuAction(m_frame, 32909);
    ASSERT_NE(newImage, nullptr);
    // An action's parent is the menu that created it, which is how the sub-menu is found. The cast
    // gives null if the parent is something else, hence the check before its title is read.
    auto* paste = qobject_cast<QMenu*>(newImage->parent());
    ASSERT_NE(paste, nullptr);
    EXPECT_EQ(paste->title(), "&Paste");
    EXPECT_EQ(paste, MenuAction(m_frame, 32912)->parent());

    // Without a document only Paste As New Image can act, and says so.
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(qRgb(1, 2, 3));
    PutImage(picture);
    // Texts and enabled states are refreshed when the application is idle, so the test runs that
    // update itself before reading them.
    m_frame->OnIdleUpdateCmdUI();
    EXPECT_EQ(newImage->text(), "Paste As New Image\tCtrl+V");
    EXPECT_TRUE(newImage->isEnabled());
    // A picture is on the clipboard, so the two other pastes are disabled only because there is no
    // document to receive it.
    for (UINT id : {57643u, 57644u, 57632u, 57634u, 32911u, 57635u, 32910u, 32912u})
        EXPECT_FALSE(MenuAction(m_frame, id)->isEnabled()) << id;

    newImage->trigger();
    CCrestollDoc* doc = CBaseCt::GetActiveDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetSize(), CSize(6, 4));
    EXPECT_TRUE(QString::fromUtf8(doc->GetTitle().GetString()).startsWith("Untitled"));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetCurrentLayer()->GetName(), CString("Background"));
    // (5,3) is the last pixel of the 6 x 4 picture. The clipboard image has no alpha, and the
    // layer stores it as opaque.
    EXPECT_EQ(Pixel(doc->GetCurrentLayer(), 5, 3), 0xFF010203u);
    m_frame->OnIdleUpdateCmdUI();
    EXPECT_EQ(newImage->text(), "As &New Image\tCtrl+V");
}

TEST_F(EditCtTest, CopyPaintPasteAsNewLayerGivesTheCopiedPixelsAndUndoRedoTheLayer)
{
    CCrestollDoc* doc = StartWithPicture(40, 30);
    ASSERT_NE(doc, nullptr);
    CLayer* background = doc->GetLayer(0);
    const std::vector<uint8_t> original = Snapshot(background);
    ASSERT_TRUE(Send(57634));
    // Paints over the first row, 40 pixels, after the copy. The paste must still bring the old
    // row, so the clipboard cannot depend on the layer's current pixels.
    std::fill_n(&Pixel(background, 0, 0), 40, 0xFF00FF00u);

    ASSERT_TRUE(Send(32910));
    ASSERT_EQ(doc->GetLayerCount(), 2);
    CLayer* pasted = doc->GetCurrentLayer();
    EXPECT_EQ(pasted->GetName(), CString("Layer 1"));
    EXPECT_EQ(pasted->GetRect(false), CRect(0, 0, 40, 30));
    // Same pixels (the background's rows start at the same bytes).
    const std::vector<uint8_t> copy = Snapshot(pasted);
    EXPECT_EQ(copy, original);
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("New Layer"));

    // 57643 is Undo and 57644 Redo, as the menu test above lists them.
    ASSERT_TRUE(Send(57643));
    EXPECT_EQ(doc->GetLayerCount(), 1);
    ASSERT_TRUE(Send(57644));
    ASSERT_EQ(doc->GetLayerCount(), 2);
    EXPECT_EQ(Snapshot(doc->GetLayer(1)), copy);

    // Larger than the canvas: the picture's size; smaller: the canvas, the
    // picture at the top-left corner and clear elsewhere.
    const struct {
        QSize picture;
        CSize layer;
    } sizes[] = {{{60, 10}, CSize(60, 30)}, {{10, 8}, CSize(40, 30)}};
    for (const auto& c : sizes) {
        QImage image(c.picture, QImage::Format_RGB32);
        image.fill(qRgb(9, 8, 7));
        PutImage(image);
        ASSERT_TRUE(Send(32910));
        CLayer* layer = doc->GetCurrentLayer();
        // Width and height are each the larger of picture and canvas: 60 x 10 on 40 x 30 gives 60
        // x 30, and 10 x 8 gives 40 x 30.
        EXPECT_EQ(layer->GetRect(false), CRect(CPoint(0, 0), c.layer));
        EXPECT_EQ(Pixel(layer, c.picture.width() - 1, c.picture.height() - 1), 0xFF090807u);
        // The layer's last pixel lies below the picture in both cases, so its alpha must be 0.
        EXPECT_EQ(Pixel(layer, c.layer.cx - 1, c.layer.cy - 1) >> 24, 0u);
    }
}

TEST_F(EditCtTest, PasteIntoSelectionCentresThePictureAndUndoRedoAreExact)
{
    CCrestollDoc* doc = StartWithPicture(40, 30);
    ASSERT_NE(doc, nullptr);
    CLayer* layer = doc->GetCurrentLayer();
    doc->GetSelection()->SetRect(CRect(5, 0, 15, 10));
    // Column x of the picture has red x * 10.
    QImage picture(15, 10, QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 15; ++x)
            picture.setPixel(x, y, qRgb(x * 10, 0, 0));
    PutImage(picture);
    const std::vector<uint8_t> before = Snapshot(layer);
    // Column 15 is the first one right of the selection, which excludes its right side.
    const uint32_t outside = Pixel(layer, 15, 5);

    ASSERT_TRUE(Send(32912));
    // Left edge 5 + (10 - 15) / 2 = 3: the selection starts at column 2.
    EXPECT_EQ(Pixel(layer, 5, 4), 0xFF140000u);
    // Column 14 shows picture column 14 - 3 = 11, whose red is 110, or 0x6E. In the same way
    // column 5 shows column 2 with red 20, or 0x14.
    EXPECT_EQ(Pixel(layer, 14, 4), 0xFF6E0000u);
    // The picture would reach column 17, but the selection cuts it off after column 14.
    EXPECT_EQ(Pixel(layer, 15, 5), outside);
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Paste"));
    const std::vector<uint8_t> after = Snapshot(layer);

    ASSERT_TRUE(Send(57643));
    EXPECT_EQ(Snapshot(layer), before);
    ASSERT_TRUE(Send(57644));
    EXPECT_EQ(Snapshot(layer), after);
}

TEST_F(EditCtTest, ClearTakesTheLayersKindAndUndoRedoAreExact)
{
    CCrestollDoc* doc = StartWithPicture(20, 20);
    ASSERT_NE(doc, nullptr);
    GetPreferences()->SetBackColour(RGB(200, 100, 50));
    auto clear = std::make_unique<CLayer>();
    ASSERT_TRUE(clear->CreateBitmap(20, 20, true));
    CLayer* transparent = doc->AddLayer(std::move(clear));
    // Fills all rows in one run, which relies on 32-bit rows following each other without padding.
    std::fill_n(&Pixel(transparent, 0, 0), 20 * 20, 0xFF123456u);

    enum Kind { Transparent, Opaque, Mask };
    // The opaque and the mask round share layer 0, and each round ends with its clear redone. That
    // is why the state to return to is recorded anew in every round.
    for (Kind kind : {Transparent, Opaque, Mask}) {
        CLayer* layer = kind == Transparent ? transparent : doc->GetLayer(0);
        doc->SelectLayer(doc->GetLayerIndex(layer));
        // Mask editing is switched off first, so a round does not inherit it from the one before.
        doc->SetEditingMask(false);
        if (kind == Mask) {
            ASSERT_TRUE(layer->CreateMask(CLayer::kMaskRevealAll, nullptr));
            doc->SetEditingMask(true);
        }
        // Selects columns and rows 2 to 5, so (3,3) is inside and (10,10) outside.
        doc->GetSelection()->SetRect(CRect(2, 2, 6, 6));
        const std::vector<uint8_t> before = Snapshot(layer);
        const uint32_t untouched = Pixel(layer, 10, 10);

        ASSERT_TRUE(Send(57632)) << kind;
        switch (kind) {
        case Transparent: EXPECT_EQ(Pixel(layer, 3, 3) >> 24, 0u); break;
        // An opaque layer has no transparency to clear to and takes the back colour: 200, 100, 50
        // is C8, 64, 32 in hexadecimal.
        case Opaque: EXPECT_EQ(Pixel(layer, 3, 3), 0xFFC86432u); break;
        case Mask:
            // The mask takes 200, the red component of the back colour; a mean of the three would
            // be 116.
            EXPECT_EQ(MaskAt(layer, 3, 3), 200);
            EXPECT_EQ(MaskAt(layer, 10, 10), 255);
            break;
        }
        EXPECT_EQ(Pixel(layer, 10, 10), untouched) << kind;
        m_frame->OnIdleUpdateCmdUI();
        EXPECT_EQ(MenuAction(m_frame, 57643)->text(), "&Undo Clear\tCtrl+Z") << kind;
        const std::vector<uint8_t> after = Snapshot(layer);
        ASSERT_TRUE(Send(57643));
        EXPECT_EQ(Snapshot(layer), before) << kind;
        m_frame->OnIdleUpdateCmdUI();
        EXPECT_EQ(MenuAction(m_frame, 57644)->text(), "&Redo Clear\tCtrl+Y") << kind;
        ASSERT_TRUE(Send(57644));
        EXPECT_EQ(Snapshot(layer), after) << kind;
    }
}

TEST_F(EditCtTest, UndoTextNamesOnlyNamedStepsAndWaitsWhileTheAnimationPlays)
{
    CCrestollDoc* doc = StartWithPicture(8, 8);
    ASSERT_NE(doc, nullptr);
    QAction* undo = MenuAction(m_frame, 57643);
    doc->BeginUndoGroup();
    std::unique_ptr<CUndoEvent> event = GetUndoFactory().CreateUndoEvent(doc, kUndoEditLayerProperties);
    dynamic_cast<CUndoEditLayerProperties*>(event.get())->Record(doc->GetLayer(0));
    // The step is added with an empty name, so the menu has to fall back to the plain "Undo". The
    // layer's properties are recorded before the event is handed over, since the move leaves event
    // empty.
    doc->AddUndoRecord(std::move(event), "");
    doc->EndUndoGroup();
    m_frame->OnIdleUpdateCmdUI();
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text(), "&Undo\tCtrl+Z");

    // Clear adds a named step on top of the unnamed one, so the text has something to show while
    // the item is disabled.
    ASSERT_TRUE(Send(57632));
    m_frame->OnIdleUpdateCmdUI();
    // Playback starts through a command, which the menu states follow.
    doc->SetPlaying(true);
    m_frame->GetMenuStates()->MarkStale();
    m_frame->OnIdleUpdateCmdUI();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(undo->text(), "&Undo Clear\tCtrl+Z");
    const std::vector<uint8_t> cleared = Snapshot(doc->GetLayer(0));
    // The command is sent past the disabled menu item, so it has to be refused on its own account.
    // The cleared pixels must stay as they are.
    Send(57643);
    EXPECT_EQ(Snapshot(doc->GetLayer(0)), cleared);
}

TEST_F(EditCtTest, PasteIntoTheMaskIsOneUndoStepInsideTheMask)
{
    CCrestollDoc* doc = StartWithPicture(10, 10);
    ASSERT_NE(doc, nullptr);
    CLayer* layer = doc->GetCurrentLayer();
    ASSERT_TRUE(layer->CreateMask(CLayer::kMaskRevealAll, nullptr));
    doc->SetEditingMask(true);
    doc->GetSelection()->SetRect(CRect(0, 0, 5, 5));
    // Wider than the mask: only what the mask holds is written.
    QImage grey(14, 4, QImage::Format_RGB32);
    grey.fill(qRgb(90, 90, 90));
    PutImage(grey);
    const std::vector<uint8_t> before = Snapshot(layer);

    ASSERT_TRUE(Send(32912));
    EXPECT_EQ(MaskAt(layer, 0, 0), 90);
    // Column 9 is outside the selected 5 x 5 square and still written: in a mask the paste is
    // bounded by the mask and not by the selection. Row 4 keeps its 255 because the picture has
    // four rows and starts at row 0.
    EXPECT_EQ(MaskAt(layer, 9, 3), 90);
    EXPECT_EQ(MaskAt(layer, 9, 4), 255);
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("Paste"));
    ASSERT_TRUE(Send(57643));
    EXPECT_EQ(Snapshot(layer), before);
}

TEST_F(EditCtTest, DamagedClipboardPicturesAreRefusedAndLeaveTheDocumentAlone)
{
    CCrestollDoc* doc = StartWithPicture(8, 8);
    ASSERT_NE(doc, nullptr);
    doc->GetSelection()->SetRect(CRect(0, 0, 4, 4));
    const std::vector<uint8_t> before = Snapshot(doc->GetLayer(0));

    // Each picture breaks one rule. 4 x 4 pixels of 32 bits need 64 bytes and the first has 63.
    // The two huge ones need far more than 32 bits can count: 100000 x 100000 x 4 is
    // 40,000,000,000 bytes. The cut header has 20 of its 40 bytes, and 7 is not a bitmap depth.
    const struct {
        const char* name;
        QByteArray dib;
    } fixtures[] = {
        {"rows past the end", DibHeader(4, 4, 32) + QByteArray(4 * 4 * 4 - 1, '\x7f')},
        {"zero width", DibHeader(0, 4, 32) + QByteArray(64, '\0')},
        {"huge height", DibHeader(1, 0x7FFFFFFF, 32) + QByteArray(64, '\0')},
        {"huge top-down picture", DibHeader(100000, -100000, 32) + QByteArray(64, '\0')},
        {"header cut short", DibHeader(4, 4, 32).left(20)},
        {"depth unknown", DibHeader(4, 4, 7) + QByteArray(64, '\0')},
    };
    for (const auto& f : fixtures) {
        PutPrivate(f.dib);
        // The three pastes in turn: as a new layer, into the selection and as a new image.
        for (UINT id : {32910u, 32912u, 32909u}) {
            // Emptied before each command, so the count of one belongs to that command alone.
            m_messages.clear();
            Send(id);
            ASSERT_EQ(m_messages.size(), 1u) << f.name << " " << id;
            EXPECT_EQ(m_messages[0], kNoPicture);
        }
        EXPECT_EQ(doc->GetLayerCount(), 1) << f.name;
        EXPECT_EQ(Snapshot(doc->GetLayer(0)), before) << f.name;
        EXPECT_FALSE(doc->GetUndoStack()->CanUndo()) << f.name;
        // A refused paste as a new image must not leave an empty document window behind.
        EXPECT_EQ(m_frame->GetMDIClient()->subWindowList().size(), 1) << f.name;
    }
}

TEST_F(EditCtTest, ForeignTransparencyIsComposedOnWhiteAndCutOfATextLayerOnlyCopies)
{
    CCrestollDoc* doc = StartWithPicture(8, 8);
    ASSERT_NE(doc, nullptr);
    QImage clear(2, 1, QImage::Format_ARGB32);
    clear.setPixel(0, 0, qRgba(0, 0, 0, 0));
    // Half-transparent red on white keeps red at 255, while green and blue become 255 x (1 - 128 /
    // 255) = 127.
    clear.setPixel(1, 0, qRgba(255, 0, 0, 128));
    PutImage(clear);
    ASSERT_TRUE(Send(32910));
    CLayer* pasted = doc->GetCurrentLayer();
    EXPECT_EQ(Pixel(pasted, 0, 0), 0xFFFFFFFFu);
    const uint32_t half = Pixel(pasted, 1, 0);
    // The upper half of the word is alpha and red, both 255: the result is opaque.
    EXPECT_EQ(half >> 16, 0xFFFFu);
    EXPECT_NEAR(int(half & 0xFF), 127, 1);

    auto text = std::make_unique<CTextLayer>();
    ASSERT_TRUE(text->CreateBitmap(8, 8, true));
    CLayer* textLayer = doc->AddLayer(std::move(text));
    std::fill_n(&Pixel(textLayer, 0, 0), 64, 0xFF0000FFu);
    const std::vector<uint8_t> before = Snapshot(textLayer);
    // Notes that the paste above has already left a step, so the name checked after the cut
    // belongs to that paste.
    const int steps = doc->GetUndoStack()->CanUndo() ? 1 : 0;
    // Emptied so that the format found at the end can only come from the cut.
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(Send(57635));
    EXPECT_EQ(Snapshot(textLayer), before);
    // The newest step is still the paste's, so cutting a text layer added none.
    EXPECT_EQ(doc->GetUndoStack()->GetUndoName(), CString("New Layer"));
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(QString::fromLatin1(SelectionClipboardFormat)));
}
