// The Brush Tip tab: the gallery's cells and thumbnails, picking a tip for
// the brush tool, the Brush Options dialogs and the tab's menu commands.

#include <QAction>
#include <QImage>
#include <QMenu>

#include <algorithm>
#include <map>

#include "GuiTestApp.h"
#include "ToolTestSupport.h"
#include "document/UndoStack.h"
#include "platform/framework/MessageBox.h"
#include "platform/gdi/ImageDC.h"
#include "raster/BrushTip.h"
#include "raster/Selection.h"
#include "raster/Stamper.h"
#include "shell/BrushTabDlg.h"
#include "controls/EditUnit.h"
#include "controls/KSpinButton.h"
#include "controls/SliderCtrlEx.h"
#include "tools/BrushGallery.h"
#include "tools/BrushOptionsDlg.h"
#include "tools/BrushTabCt.h"
#include "tools/DropperMt.h"
#include "tools/PaintbrushMt.h"

namespace {

// The built-in 9-pixel hard tip and the 19-pixel one.
constexpr int kHardTip = 3;
constexpr int kBigTip = 5;

// Goes by grey level alone and ignores alpha, so a soft edge lighter than middle grey counts as
// background.
bool IsDark(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128;
}

// Bounds of the dark pixels within the rows [top, bottom).
QRect DarkBounds(const QImage& image, int top, int bottom)
{
    // Starts as a null rectangle, which united() ignores, so the result stays empty when no pixel
    // is dark.
    QRect r;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (IsDark(image, x, y))
                r = r.united(QRect(x, y, 1, 1));
    return r;
}

QImage PaintCell(CBrushGalleryCell& cell)
{
    QImage image(cell.GetCellWidth(), cell.GetCellHeight(), QImage::Format_ARGB32);
    // Red has a grey level of 87, below the 128 of IsDark, so any part the cell leaves unpainted
    // shows up as dark and spoils the expected bounds.
    image.fill(Qt::red);
    CImageDC dc(&image);
    cell.Paint(&dc, CRect(0, 0, cell.GetCellWidth(), cell.GetCellHeight()));
    return image;
}

// An 8-bit tip of the given size, fully covered.
WinRXBitmapBrushTip* SolidBitmapTip(int width, int height)
{
    auto* surface = new RasterSurface;
    CreateSurface(surface, 8, 1, width, height);
    std::fill(surface->pixels, surface->pixels + size_t(width) * size_t(height), uint8_t(255));
    // The 1 is the spacing, which the bitmap options dialog later shows in its edit. The result is
    // a raw pointer: a test either wraps it in a unique_ptr or adds it to the brush table.
    return new WinRXBitmapBrushTip(surface, 1, true);
}

// Puts the Brush Tip pane and its controller next to a document with one layer and an installed
// paintbrush. Tests click in the gallery or choose from its menu, then look at the brush table,
// the gallery cells, the brush's current tip and the painted pixels, which have to agree. The
// menu, the brush dialogs and the message box are answered by installed callbacks, so nothing
// waits for a user.
class BrushTab : public ToolFixture {
protected:
    void SetUp() override
    {
        TestApp();
        ToolFixture::SetUp();
        // Keeps the text and answers OK. The callback captures this fixture, so TearDown has to
        // remove it before the fixture goes away.
        SetMessageBoxHandler([this](const CString& text, UINT, UINT) {
            messages.push_back(text.GetString());
            return IDOK;
        });
        layer = AddLayer(true, 0);
        brush = Install(std::make_unique<CPaintbrushMt>());
        pane = std::make_unique<CBrushTabDlg>();
        pane->resize(200, 200);
        pane->show();
        controller = std::make_unique<CBrushTabCt>(pane.get());
        gallery = pane->GetGallery();
    }
    void TearDown() override
    {
        // The callbacks go first, as they may refer to the fixture or to locals of a finished
        // test.
        CBrushTabCt::SetMenuRunner({});
        SetBrushDialogRunner({});
        SetMessageBoxHandler({});
        // The controller was built on the pane, so it is destroyed before it.
        controller.reset();
        pane.reset();
        ToolFixture::TearDown();
    }

    QPoint CentreOf(int index) const
    {
        const CRect r = gallery->GetCellRect(index);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    // Right-clicks the point and picks the command from the tab's menu,
    // noting which items were enabled.
    void Choose(QPoint point, UINT command)
    {
        CBrushTabCt::SetMenuRunner([this, command](QMenu& menu, QPoint) -> QAction* {
            QAction* chosen = nullptr;
            for (QAction* action : menu.actions()) {
                // Entries are overwritten but not cleared: an id missing from a later menu keeps
                // the state of an earlier one.
                enabled[TUIGetCommandId(action)] = action->isEnabled();
                if (TUIGetCommandId(action) == command)
                    chosen = action;
            }
            // Stays null when no entry has the command. Tests pass 0 when they want only the
            // enabled states.
            return chosen;
        });
        gallery->RightClickAt(point, QPoint());
    }

    // The brush dialogs answer with the runner's values (typed into the
    // edits, then OK) or Cancel with none.
    void AnswerRound(std::map<int, QString> typed, int* result = nullptr)
    {
        // The texts are captured by value because the dialog opens after this helper has returned;
        // the int behind result must still exist then. InitDialog runs before the edits are
        // fetched.
        SetBrushDialogRunner([typed, result](CDialog& dialog) -> INT_PTR {
            dialog.InitDialog();
            // A cast to a reference throws if some other dialog was opened, so the wrong kind
            // cannot pass unnoticed.
            auto& options = dynamic_cast<CBrushOptionsDlg&>(dialog);
            for (const auto& [id, text] : typed)
                options.GetEdit(id)->setText(text);
            if (typed.empty())
                return IDCANCEL;
            // Reads the edits back and returns FALSE for a value out of range. The runner then
            // answers Cancel, so the refused value must not reach the tip.
            const BOOL ok = dialog.UpdateData(TRUE);
            if (result)
                *result = ok;
            return ok ? IDOK : IDCANCEL;
        });
    }

    void Select(const CRect& rect)
    {
        // The selection is created once, at the document's size at that moment, and reused
        // afterwards. A test that resizes the document has to do so before its first Select.
        if (!doc->GetSelection())
            doc->SetSelection(CCrestollDoc::NewCanvasSelection(doc->GetSize().cx, doc->GetSize().cy));
        doc->GetSelection()->SetRect(rect);
    }

    // Rows of the tip's mask with any coverage: the height of a
    // horizontal stroke.
    static int TipRows(WinRXBrushTip* tip)
    {
        const RasterSurface* mask = tip->GetTipMask();
        int rows = 0;
        for (int y = 0; y < mask->height; ++y) {
            // Steps by the stride, which may be larger than the width, and looks at only the
            // width's worth of bytes in each row.
            const uint8_t* row = mask->pixels + y * GetSurfaceStride(mask);
            rows += std::any_of(row, row + mask->width, [](uint8_t v) { return v != 0; });
        }
        return rows;
    }

    WinRXBrushTip* CurrentTip() const { return brush->GetStamper()->tip; }

    // Rows of column x painted (alpha above 0).
    int PaintedRows(int x) const
    {
        int rows = 0;
        for (int y = 0; y < kSize; ++y)
            rows += Alpha(layer, x, y) > 0;
        return rows;
    }

    // Sends the gallery the update it would get at idle time, so a test decides when the selection
    // is brought in line with the brush.
    void UpdateGallery()
    {
        CCmdUI ui;
        ui.m_nID = CBrushTabCt::IDC_GALLERY;
        ui.m_pOther = gallery;
        ui.DoUpdate(pane.get(), FALSE);
    }

    CLayer* layer = nullptr;
    CPaintbrushMt* brush = nullptr;
    std::unique_ptr<CBrushTabDlg> pane;
    std::unique_ptr<CBrushTabCt> controller;
    CBrushGallery* gallery = nullptr;
    std::vector<std::string> messages;
    std::map<UINT, bool> enabled;
};

TEST_F(BrushTab, ThumbnailsFitTheCellAndBigTipsShowTheirSize)
{
    // A 100-pixel tip: 20 pixels wide, centred in the top 21 rows, "100"
    // in the bottom 10.
    WinRXRoundBrushTip big(100, 100, 25);
    CBrushGalleryCell cell(&big, 30, 30);
    ASSERT_NE(cell.GetThumbnail(), nullptr);
    EXPECT_EQ(cell.GetThumbnail()->GetWidth(), 20);
    EXPECT_EQ(cell.GetThumbnail()->GetHeight(), 20);
    QImage image = PaintCell(cell);
    // 100 pixels shrink to 20, and (30 - 20) / 2 leaves 5 columns on either side.
    EXPECT_EQ(DarkBounds(image, 0, 20), QRect(5, 0, 20, 20));
    const QRect text = DarkBounds(image, 21, 30);
    ASSERT_FALSE(text.isEmpty()) << "the size is written below the tip";
    // In columns 0 to 29 a centred span has left + right = 29; a difference of 3 in the sum is an
    // offset of one and a half pixels.
    EXPECT_LE(std::abs((text.left() + text.right()) - 29), 3) << "centred";
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255)) << "the cell is filled white";

    // A small tip is centred whole, with no figures.
    WinRXRoundBrushTip small(9, 100, 25);
    CBrushGalleryCell smallCell(&small, 30, 30);
    image = PaintCell(smallCell);
    // (30 - 9) / 2 gives 10 both ways. All 30 rows are searched, so any figures below the tip
    // would enlarge the bounds.
    EXPECT_EQ(DarkBounds(image, 0, 30), QRect(10, 10, 9, 9));

    // A long thin tip keeps at least one pixel across.
    std::unique_ptr<WinRXBitmapBrushTip> thin(SolidBitmapTip(1000, 2));
    CBrushGalleryCell thinCell(thin.get(), 30, 30);
    ASSERT_NE(thinCell.GetThumbnail(), nullptr);
    EXPECT_EQ(thinCell.GetThumbnail()->GetWidth(), 20);
    // Scaling 1000 to 20 would make the height of 2 into 0.04, which is raised to 1.
    EXPECT_EQ(thinCell.GetThumbnail()->GetHeight(), 1);
    // A tall one is fitted to the height.
    std::unique_ptr<WinRXBitmapBrushTip> tall(SolidBitmapTip(10, 200));
    CBrushGalleryCell tallCell(tall.get(), 30, 30);
    // 200 shrinks to 20, a tenth, so the width of 10 becomes exactly 1.
    EXPECT_EQ(tallCell.GetThumbnail()->GetWidth(), 1);
    EXPECT_EQ(tallCell.GetThumbnail()->GetHeight(), 20);

    // Selection is an outline round the cell.
    smallCell.SetSelected(true);
    image = PaintCell(smallCell);
    // The same cell had no dark pixel in its corners before it was selected.
    EXPECT_TRUE(IsDark(image, 0, 0));
    EXPECT_TRUE(IsDark(image, 29, 29));
}

TEST_F(BrushTab, ThePaneHasACellPerTipAndAPickedTipPaintsTheNextStroke)
{
    // An assertion, because the loop below indexes the table and the gallery with the same number.
    ASSERT_EQ(gallery->GetCount(), GetBrushTable()->GetSize());
    EXPECT_EQ(TUIGetDlgCtrlID(gallery), 114);
    // The gallery reaches the right and bottom edges of the 200 x 200 pane: 2 + 198 and 5 + 195
    // are both 200.
    EXPECT_EQ(gallery->geometry(), QRect(2, 5, 198, 195));
    for (int i = 0; i < gallery->GetCount(); ++i)
        EXPECT_EQ(gallery->GetCell(i)->GetTip(), GetBrushTable()->GetAt(i));

    gallery->ClickAt(CentreOf(kHardTip));
    EXPECT_EQ(gallery->GetSelection(), kHardTip);
    EXPECT_EQ(CurrentTip(), GetBrushTable()->GetAt(kHardTip));

    const std::vector<uint32_t> before = Pixels(layer);
    // A level stroke along row 32. Column 30 lies in its middle, away from the rounded ends, so
    // the rows painted there equal the height of the tip.
    Drag({{10, 32}, {50, 32}});
    EXPECT_EQ(PaintedRows(30), TipRows(GetBrushTable()->GetAt(kHardTip)));
    // Without this the comparison above would also hold for an empty tip and an unpainted layer.
    EXPECT_GT(TipRows(GetBrushTable()->GetAt(kHardTip)), 5);
    const std::vector<uint32_t> after = Pixels(layer);
    doc->Undo();
    EXPECT_EQ(Pixels(layer), before);
    doc->Redo();
    EXPECT_EQ(Pixels(layer), after);

    // While another tool is current a pick changes no tool.
    auto* dropper = new CDropperMt();
    manager->AddTool(dropper);
    manager->SelectTool(dropper->GetCommandId());
    gallery->ClickAt(CentreOf(kBigTip));
    EXPECT_EQ(gallery->GetSelection(), kBigTip);
    EXPECT_EQ(manager->GetCurrentTool(), dropper);
    // The brush keeps the tip picked while it was current; the later pick reached only the
    // gallery.
    EXPECT_EQ(CurrentTip(), GetBrushTable()->GetAt(kHardTip));
    // Nor does the idle update move the selection for it.
    UpdateGallery();
    EXPECT_EQ(gallery->GetSelection(), kBigTip);

    // Back on the brush, idle shows the brush's own tip.
    manager->SelectTool(brush->GetCommandId());
    UpdateGallery();
    EXPECT_EQ(gallery->GetSelection(), kHardTip);
}

TEST_F(BrushTab, RightClicksOfferTheMenuWithOptionsOnlyOverACellAndDefineOnlyWithASelection)
{
    Choose(CentreOf(2), 0);
    EXPECT_EQ(gallery->GetSelection(), 2) << "the clicked cell is the one the menu acts on";
    EXPECT_TRUE(enabled[CBrushTabCt::ID_NEW_BRUSH]);
    EXPECT_TRUE(enabled[CBrushTabCt::ID_BRUSH_OPTIONS]);
    EXPECT_TRUE(enabled[CBrushTabCt::ID_DELETE_BRUSH]);
    // Nothing is selected in the document yet.
    EXPECT_FALSE(enabled[CBrushTabCt::ID_DEFINE_BRUSH]);

    Select(CRect(4, 4, 12, 12));
    // This point is over no cell, so Options goes off while the new selection turns Define on: the
    // two conditions are independent.
    Choose(QPoint(190, 190), 0);
    EXPECT_FALSE(enabled[CBrushTabCt::ID_BRUSH_OPTIONS]);
    EXPECT_TRUE(enabled[CBrushTabCt::ID_DEFINE_BRUSH]);

    // The menu's ids from anyone but the tab are not the tab's.
    const int count = GetBrushTable()->GetSize();
    // A second sender with the same controller as observer. It must decline the command, and the
    // table must keep its size.
    TUIBroadcast other;
    other.AddObserver(controller.get());
    EXPECT_FALSE(other.ReflectOnCmdMsg(CBrushTabCt::ID_DELETE_BRUSH, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(GetBrushTable()->GetSize(), count);
    // The controller outlives this local sender, so the link between them is undone by hand.
    other.RemoveObserver(controller.get());
}

TEST_F(BrushTab, DeleteSelectsTheFirstCellAndTheToolKeepsPaintingWithTheRemovedTip)
{
    gallery->ClickAt(CentreOf(kHardTip));
    // Remembered before the deletion, since the table can no longer supply it afterwards. The tip
    // has to stay alive, as the brush goes on painting with it.
    WinRXBrushTip* removed = CurrentTip();
    Choose(CentreOf(kHardTip), CBrushTabCt::ID_DELETE_BRUSH);
    EXPECT_EQ(GetBrushTable()->GetSize(), BrushTable::kDefaultTipCount - 1);
    EXPECT_EQ(gallery->GetCount(), BrushTable::kDefaultTipCount - 1);
    EXPECT_EQ(GetBrushTable()->Find(removed), -1);
    EXPECT_TRUE(GetBrushTable()->IsModified());
    EXPECT_EQ(gallery->GetSelection(), 0);
    EXPECT_EQ(CurrentTip(), removed);
    Drag({{10, 32}, {50, 32}});
    EXPECT_EQ(PaintedRows(30), TipRows(removed));
    // The tool's tip is in no cell now, so idle shows none selected.
    UpdateGallery();
    EXPECT_EQ(gallery->GetSelection(), -1);

    // The last tip stays.
    while (gallery->GetCount() > 1)
        Choose(CentreOf(0), CBrushTabCt::ID_DELETE_BRUSH);
    // Asks once more with one cell left. Choose finds the entry by its id, whether or not it is
    // enabled.
    Choose(CentreOf(0), CBrushTabCt::ID_DELETE_BRUSH);
    EXPECT_EQ(gallery->GetCount(), 1);
    EXPECT_EQ(GetBrushTable()->GetSize(), 1);
}

TEST_F(BrushTab, DefineMakesABitmapTipOfUpTo1000PixelsFromTheSelectedPixels)
{
    // One pixel over the limit each way, so width and height can each be exceeded alone.
    doc->SetSize(1001, 1001);
    auto big = std::make_unique<CLayer>();
    ASSERT_TRUE(big->CreateBitmap(1001, 1001, false));
    // Black on the white layer: a dark 2 x 2 square at (100, 100).
    for (int y = 100; y < 102; ++y)
        for (int x = 100; x < 102; ++x)
            Pixel(big.get(), x, y) = 0xFF000000;
    doc->AddLayer(std::move(big));
    // Hides the fixture's own layer, leaving the new one to supply the pixels.
    layer->SetVisible(false);

    // Too wide by one pixel with an allowed height; the next attempt is the reverse. Each must add
    // a message and no tip.
    Select(CRect(0, 0, 1001, 1000));
    Choose(CentreOf(0), CBrushTabCt::ID_DEFINE_BRUSH);
    EXPECT_EQ(GetBrushTable()->GetSize(), BrushTable::kDefaultTipCount);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Unable to create brush because the selected area is larger than 1000 x 1000 pixels.");
    Select(CRect(0, 0, 1000, 1001));
    Choose(CentreOf(0), CBrushTabCt::ID_DEFINE_BRUSH);
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(GetBrushTable()->GetSize(), BrushTable::kDefaultTipCount);

    // Exactly 1000 x 1000 is accepted, and the message count stays at 2.
    Select(CRect(0, 0, 1000, 1000));
    Choose(CentreOf(0), CBrushTabCt::ID_DEFINE_BRUSH);
    EXPECT_EQ(messages.size(), 2u);
    ASSERT_EQ(GetBrushTable()->GetSize(), BrushTable::kDefaultTipCount + 1);
    auto* tip = dynamic_cast<WinRXBitmapBrushTip*>(GetBrushTable()->GetAt(BrushTable::kDefaultTipCount));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->spacing, 25);
    EXPECT_EQ(tip->width, 1000);
    EXPECT_EQ(tip->height, 1000);
    const RasterSurface* mask = tip->GetTipMask();
    // Converts to int so that a failure prints a number and not a character.
    auto at = [mask](int x, int y) { return int(mask->pixels[y * GetSurfaceStride(mask) + x]); };
    EXPECT_EQ(at(100, 100), 255) << "black paints fully";
    // The selection starts at (0, 0), so mask and document coordinates match. The square covers
    // columns 100 and 101, which makes 102 the first white one.
    EXPECT_EQ(at(102, 100), 0) << "white does not paint";
    ASSERT_EQ(gallery->GetCount(), BrushTable::kDefaultTipCount + 1);
    EXPECT_EQ(gallery->GetCell(BrushTable::kDefaultTipCount)->GetTip(), tip);
    EXPECT_EQ(gallery->GetCell(BrushTable::kDefaultTipCount)->GetCellWidth(), 30);
}

TEST_F(BrushTab, OptionsChangeTheSelectedTipOnOkOnlyAndSizeTakesOneToOneHundredFifty)
{
    auto* tip = dynamic_cast<WinRXRoundBrushTip*>(GetBrushTable()->GetAt(kHardTip));
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(GetBrushTable()->IsModified());

    // An empty map makes the runner answer Cancel.
    AnswerRound({});
    Choose(CentreOf(kHardTip), CBrushTabCt::ID_BRUSH_OPTIONS);
    EXPECT_EQ(tip->GetSize(), 9);
    EXPECT_FALSE(GetBrushTable()->IsModified()) << "Cancel changes nothing";

    // Neither TRUE nor FALSE, so finding FALSE after the first attempt shows that the dialog
    // really ran.
    int ok = -1;
    // The nearest values outside the range of 1 to 150.
    for (const char* refused : {"0", "151"}) {
        AnswerRound({{CBrushOptionsDlg::IDC_SIZE, refused}}, &ok);
        Choose(CentreOf(kHardTip), CBrushTabCt::ID_BRUSH_OPTIONS);
        EXPECT_EQ(ok, FALSE) << refused;
        EXPECT_EQ(tip->GetSize(), 9);
    }
    EXPECT_FALSE(GetBrushTable()->IsModified());

    AnswerRound({{CBrushOptionsDlg::IDC_SIZE, "150"},
                 {CBrushOptionsDlg::IDC_HARDNESS, "40"},
                 {CBrushOptionsDlg::IDC_SPACING, "12"},
                 {CBrushOptionsDlg::IDC_ANGLE, "30"},
                 {CBrushOptionsDlg::IDC_ROUNDNESS, "50"}},
                &ok);
    // A double click opens the same dialog.
    gallery->DoubleClickAt(CentreOf(kHardTip));
    EXPECT_EQ(ok, TRUE);
    EXPECT_EQ(tip->GetSize(), 150);
    EXPECT_EQ(tip->GetHardness(), 40);
    EXPECT_EQ(tip->spacing, 12);
    EXPECT_EQ(tip->GetAngle(), 30);
    EXPECT_EQ(tip->GetRoundness(), 50);
    EXPECT_TRUE(GetBrushTable()->IsModified());
    // The 9-pixel tip was small enough to be drawn whole; at 150 it has to be shrunk to 20, so an
    // old thumbnail would be noticed.
    EXPECT_EQ(gallery->GetCell(kHardTip)->GetThumbnail()->GetWidth(), 20) << "the thumbnail is rendered again";
    // The change reaches the brush-tip file.
    GetBrushTable()->SaveSection(GetBrushTable()->GetSectionName());
    // A separate table loaded from the saved section, so the values below cannot come from the tip
    // in memory.
    BrushTable reread;
    reread.LoadSection(reread.GetSectionName());
    auto* stored = dynamic_cast<WinRXRoundBrushTip*>(reread.GetAt(kHardTip));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetSize(), 150);
    EXPECT_EQ(stored->spacing, 12);

    // A bitmap tip asks for its spacing only.
    auto* bitmap = SolidBitmapTip(8, 8);
    // The table and the gallery are extended separately, with the same tip at the end of both,
    // because a cell's index has to match its tip's index in the table.
    GetBrushTable()->Add(bitmap);
    gallery->AddCell(std::make_unique<CBrushGalleryCell>(bitmap, 30, 30));
    // Replaces the round-tip runner, since a bitmap tip opens a different dialog class with a
    // single edit.
    SetBrushDialogRunner([](CDialog& dialog) -> INT_PTR {
        dialog.InitDialog();
        auto& options = dynamic_cast<CBitmapBrushOptionsDlg&>(dialog);
        EXPECT_EQ(options.GetEdit()->text(), "1");
        options.GetEdit()->setText("40");
        return dialog.UpdateData(TRUE) ? IDOK : IDCANCEL;
    });
    Choose(CentreOf(gallery->GetCount() - 1), CBrushTabCt::ID_BRUSH_OPTIONS);
    EXPECT_EQ(bitmap->spacing, 40);
}

TEST_F(BrushTab, NewBrushAppendsARoundTipTheBrushThenPaintsWith)
{
    gallery->ClickAt(CentreOf(kBigTip));
    SetBrushDialogRunner([](CDialog& dialog) -> INT_PTR {
        auto& options = dynamic_cast<CBrushOptionsDlg&>(dialog);
        // Starts from the selected round tip.
        EXPECT_EQ(options.m_nSize, 19);
        dialog.InitDialog();
        options.GetEdit(CBrushOptionsDlg::IDC_SIZE)->setText("5");
        return dialog.UpdateData(TRUE) ? IDOK : IDCANCEL;
    });
    // The click is over no cell, yet the tip picked earlier still supplies the starting values.
    Choose(QPoint(190, 190), CBrushTabCt::ID_NEW_BRUSH);
    ASSERT_EQ(GetBrushTable()->GetSize(), BrushTable::kDefaultTipCount + 1);
    auto* tip = dynamic_cast<WinRXRoundBrushTip*>(GetBrushTable()->GetAt(BrushTable::kDefaultTipCount));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetSize(), 5);
    // The new tip is appended, so its index equals the old number of tips.
    EXPECT_EQ(gallery->GetSelection(), BrushTable::kDefaultTipCount);
    EXPECT_EQ(CurrentTip(), tip);
    Drag({{10, 32}, {50, 32}});
    EXPECT_EQ(PaintedRows(30), TipRows(tip));
    // A stroke with the previous 19-pixel tip would be taller, so the match above proves the brush
    // has changed over.
    EXPECT_LT(TipRows(tip), TipRows(GetBrushTable()->GetAt(kBigTip)));
}

TEST_F(BrushTab, OptionSlidersAndEditsFollowEachOtherAndThePreviewShowsTheTip)
{
    CBrushOptionsDlg dialog;
    dialog.m_nSize = 40;
    dialog.m_nHardness = 100;
    // The members are set beforehand because InitDialog carries them into the edits and sliders.
    dialog.InitDialog();
    CEditUnit* size = dialog.GetEdit(CBrushOptionsDlg::IDC_SIZE);
    CSliderCtrlEx* sizeSlider = dialog.GetSlider(CBrushOptionsDlg::IDC_SIZE_SLIDER);
    ASSERT_TRUE(size && sizeSlider);
    EXPECT_EQ(size->text(), "40");
    EXPECT_EQ(sizeSlider->GetPos(), 40);
    EXPECT_EQ(sizeSlider->minimum(), 1);
    EXPECT_EQ(sizeSlider->maximum(), 150);
    EXPECT_EQ(dialog.GetSlider(CBrushOptionsDlg::IDC_ANGLE_SLIDER)->maximum(), 360);

    QImage preview = dialog.GetPreviewPane()->Render();
    QRect dark = DarkBounds(preview, 0, preview.height());
    // At hardness 100 the dark area measures the full 40 pixels; a soft rim could fall on the
    // light side of IsDark.
    EXPECT_EQ(dark.size(), QSize(40, 40));
    // An even width has no middle pixel, hence the tolerance of one.
    EXPECT_LE(std::abs(dark.center().x() - preview.width() / 2), 1);

    sizeSlider->setValue(100);
    // Reports the slider's new position to the dialog by hand, and the edit, the member and the
    // preview tip must all follow.
    dialog.OnHScroll(TB_THUMBPOSITION, 100, sizeSlider);
    EXPECT_EQ(size->text(), "100");
    EXPECT_EQ(dialog.m_nSize, 100);
    EXPECT_EQ(dialog.GetPreviewTip()->GetSize(), 100);

    size->setText("60");
    // In this direction setting the text is enough; no further call is needed.
    EXPECT_EQ(sizeSlider->GetPos(), 60);
    EXPECT_EQ(dialog.GetPreviewTip()->GetSize(), 60);
    // Half-typed or out-of-range text waits.
    size->setText("");
    size->setText("0");
    // Neither the empty text nor 0 gets through, so slider and preview stay at 60, the last valid
    // size.
    EXPECT_EQ(sizeSlider->GetPos(), 60);
    EXPECT_EQ(dialog.GetPreviewTip()->GetSize(), 60);
}

}  // namespace
