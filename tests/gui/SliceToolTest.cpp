// The slice tool in a view: guides grabbed, added, moved and deleted with
// the mouse, both lists kept ascending, the cells keeping their picture
// areas as guides come and go, a right click editing a cell's link through
// the slice dialog, and the grid saved and opened again.
#include <QComboBox>
#include <QLineEdit>

#include <string>
#include <vector>

#include "GuiTestApp.h"
#include "ToolTestSupport.h"
#include "commands/ImageSliceDlg.h"
#include "document/ImageSlice.h"
#include "document/Slices.h"
#include "document/UndoStack.h"
#include "document/UrlHistory.h"
#include "tools/SliceMt.h"

namespace {

// Shift turns a press on open canvas into a new vertical guide instead of a horizontal one. It
// doesn't change which guide is grabbed.
constexpr UINT kShift = ToolManager::KEY_SHIFT;

class SliceTool : public ToolFixture {
protected:
    void SetUp() override
    {
        TestApp();
        ToolFixture::SetUp();
        AddLayer(false, 0xFFFFFFFF);
        // Drops whatever steps the layer left, so the undo names and counts read below come from
        // the slice tool alone.
        doc->GetUndoStack()->ClearAll();
        tool = Install(std::make_unique<CSliceMt>());
    }
    void TearDown() override
    {
        // The runner set by the right click test captures that test's locals by reference, so it
        // must not outlive the test.
        SetLinkDialogRunner(nullptr);
        GetUrlHistory().RemoveAll();
        ToolFixture::TearDown();
    }

    // Copies the positions in list order without sorting, so comparing the result also checks that
    // the list is ascending.
    std::vector<LONG> Guides(bool vertical) const
    {
        const CSlices* s = vertical ? doc->GetVerticalSlices() : doc->GetHorizontalSlices();
        std::vector<LONG> out;
        for (int i = 0; i < s->GetSize(); ++i)
            out.push_back(s->GetAt(i));
        return out;
    }
    // Each row's links, "." for an empty one.
    std::vector<std::string> Links() const
    {
        // Links are joined with no separator: "t.r" means three cells, "t", empty and "r". Use
        // one-letter links, or the columns can't be told apart.
        std::vector<std::string> rows;
        const CImageSliceMatrix* m = doc->GetSliceMatrix();
        for (int r = 0; r < m->GetSize(); ++r) {
            std::string row;
            for (int c = 0; c < m->GetAt(r)->GetSize(); ++c)
                row += m->GetCell(r, c)->m_strLink.IsEmpty() ? "." : m->GetCell(r, c)->m_strLink.GetString();
            rows.push_back(row);
        }
        return rows;
    }
    std::string UndoName() const { return doc->GetUndoStack()->GetUndoName().GetString(); }
    void Hover(int x, int y, UINT flags = 0) { manager->OnMouseMove(flags, x, y); }

    // Not owning: the unique_ptr goes to Install in SetUp.
    CSliceMt* tool = nullptr;
};

TEST_F(SliceTool, HoverGrabsAGuideWithinFourPixelsHorizontalFirst)
{
    // The guide lists are filled directly here, not by a drag, so each Add is paired with
    // AddSliceRowOrColumn: false after a horizontal guide, true after a vertical one.
    doc->GetHorizontalSlices()->Add(20);
    doc->AddSliceRowOrColumn(false);
    doc->GetVerticalSlices()->Add(30);
    doc->AddSliceRowOrColumn(true);
    struct Case {
        CPoint at;
        UINT flags;
        int mode;
        int guide;
    };
    // With guides at y = 20 and x = 30, a distance of 3 grabs and 5 doesn't. At (30, 17) both are
    // in reach and the horizontal one wins; at (30, 25) only the vertical one is. With neither in
    // reach the index is -1 and Shift picks the direction.
    const Case cases[] = {
        {{30, 17}, 0, CSliceMt::MODE_ON_HORIZONTAL, 0},  // near both
        {{30, 23}, kShift, CSliceMt::MODE_ON_HORIZONTAL, 0},
        {{30, 25}, 0, CSliceMt::MODE_ON_VERTICAL, 0},
        {{27, 40}, 0, CSliceMt::MODE_ON_VERTICAL, 0},
        {{25, 40}, 0, CSliceMt::MODE_NEW_HORIZONTAL, -1},
        {{25, 40}, kShift, CSliceMt::MODE_NEW_VERTICAL, -1},
        {{10, 15}, 0, CSliceMt::MODE_NEW_HORIZONTAL, -1},
    };
    for (const Case& c : cases) {
        Hover(c.at.x, c.at.y, c.flags);
        EXPECT_EQ(tool->GetDragMode(), c.mode) << c.at.x << "," << c.at.y;
        EXPECT_EQ(tool->GetGuideIndex(), c.guide) << c.at.x << "," << c.at.y;
    }
}

TEST_F(SliceTool, DragsAddMoveAndDeleteGuidesKeepingBothListsAscending)
{
    // The guide lands where the button is released, 44, not at the press. The next one, at 12, is
    // added later but has to come first in the list.
    Drag({{10, 40}, {10, 44}});
    EXPECT_EQ(UndoName(), "New Image Slice");
    Drag({{10, 10}, {10, 12}});
    // A press and release on the same spot still adds a guide.
    Drag({{50, 5}, {50, 5}}, kShift);
    Drag({{20, 5}, {24, 5}}, kShift);
    EXPECT_EQ(Guides(false), (std::vector<LONG>{12, 44}));
    EXPECT_EQ(Guides(true), (std::vector<LONG>{24, 50}));
    EXPECT_TRUE(doc->GetSliceMatrix()->IsGrid(3, 3));

    // The guide at 12 dragged below the one at 44.
    Drag({{5, 13}, {5, 60}});
    // The press at 13 grabs the guide at 12, yet the drop gives exactly 60: the one-pixel offset
    // of the grab isn't carried along.
    EXPECT_EQ(UndoName(), "Edit Image Slice");
    EXPECT_EQ(Guides(false), (std::vector<LONG>{44, 60}));

    // Dropped outside the picture: deleted.
    Drag({{49, 30}, {80, 30}});
    EXPECT_EQ(UndoName(), "Delete Image Slice");
    EXPECT_EQ(Guides(true), (std::vector<LONG>{24}));
    EXPECT_TRUE(doc->GetSliceMatrix()->IsGrid(3, 2));

    // A new guide dragged straight off leaves none but records its step.
    const int steps = doc->GetUndoStack()->GetUndoCount();
    Drag({{5, 30}, {5, -3}});
    EXPECT_EQ(Guides(false), (std::vector<LONG>{44, 60}));
    EXPECT_EQ(doc->GetUndoStack()->GetUndoCount(), steps + 1);
    EXPECT_EQ(UndoName(), "Delete Image Slice");

    // The first undo takes back the step of the guide that was dragged straight off, which changed
    // no list; the second brings back the vertical guide at 50 and its column.
    doc->Undo();
    doc->Undo();
    EXPECT_EQ(Guides(true), (std::vector<LONG>{24, 50}));
    EXPECT_TRUE(doc->GetSliceMatrix()->IsGrid(3, 3));
}

TEST_F(SliceTool, CellsKeepTheirPictureAreasAsGuidesComeAndGo)
{
    Drag({{5, 40}, {5, 40}});
    doc->GetSlice(0, 0)->m_strLink = "t";
    doc->GetSlice(1, 0)->m_strLink = "b";

    // Above the guide at 40: the band 0..40 splits, its cell stays on top.
    Drag({{5, 20}, {5, 20}});
    // The old cell keeps 0..20 and the new, empty one takes 20..40; "b" moves down a row with its
    // area 40..64.
    EXPECT_EQ(Links(), (std::vector<std::string>{"t", ".", "b"}));

    // Pressed at 10 and dropped at 50: the band 40..64 is the one split.
    Drag({{5, 10}, {5, 50}});
    EXPECT_EQ(Guides(false), (std::vector<LONG>{20, 40, 50}));
    // "b" keeps 40..50 and the empty cell gets 50..64. Splitting at the press position would have
    // given "t", ".", ".", "b".
    EXPECT_EQ(Links(), (std::vector<std::string>{"t", ".", "b", "."}));

    // Deleting the guide at 20 takes the band below it.
    Drag({{5, 20}, {5, 70}});
    EXPECT_EQ(Guides(false), (std::vector<LONG>{40, 50}));
    // "t" grows back to 0..40, and the empty cell of 20..40 goes away with the guide.
    EXPECT_EQ(Links(), (std::vector<std::string>{"t", "b", "."}));

    // Columns likewise.
    Drag({{30, 5}, {30, 5}}, kShift);
    doc->GetSlice(0, 1)->m_strLink = "r";
    Drag({{10, 5}, {10, 5}}, kShift);
    // The guide at 10 splits the column 0..30: "t" and "b" stay left of it, an empty column 10..30
    // comes in, and "r" moves from column 1 to column 2.
    EXPECT_EQ(Links(), (std::vector<std::string>{"t.r", "b..", "..."}));
}

TEST_F(SliceTool, GuideIndexFromTheHoverIsCheckedAgainAtThePress)
{
    Drag({{5, 20}, {5, 20}});
    Hover(5, 20);
    ASSERT_EQ(tool->GetDragMode(), CSliceMt::MODE_ON_HORIZONTAL);
    // The undo empties the list without a mouse move, so the tool still remembers guide 0 from the
    // hover. The press is sent straight to the manager, with no hover to refresh that index; it
    // must start a new guide rather than use the old one.
    doc->Undo();
    ASSERT_TRUE(Guides(false).empty());
    manager->OnLButtonDown(1, 5, 20);
    manager->OnLButtonUp(0, 5, 24);
    EXPECT_EQ(Guides(false), (std::vector<LONG>{24}));
    EXPECT_TRUE(doc->GetSliceMatrix()->IsGrid(2, 1));
}

TEST_F(SliceTool, RightClickEditsTheLinkOfTheCellUnderThePointer)
{
    int shown = 0;
    CString shownUrl;
    // Stands in for showing the dialog: it fills in the fields and accepts, so the test never
    // waits for a user. The cast to a reference throws if some other dialog is passed.
    SetLinkDialogRunner([&](CDialog& dialog) -> INT_PTR {
        auto& slice = dynamic_cast<CImageSliceDlg&>(dialog);
        ++shown;
        slice.InitDialog();
        // Read after InitDialog and before the edit below, so it holds what the dialog offers for
        // the cell's present link.
        shownUrl = CString(slice.GetUrlBox()->currentText().toUtf8().constData());
        slice.GetUrlBox()->setEditText("http://cell.example/");
        slice.GetAltTextEdit()->setText("Cell");
        slice.OnOK();
        return slice.result();
    });
    manager->OnRButtonDown(0, 30, 30);
    EXPECT_EQ(shown, 0) << "no guides";

    Drag({{5, 20}, {5, 20}});
    Drag({{40, 5}, {40, 5}}, kShift);
    // One point left of, one below and one right of the picture. Its height is 64, so y = 64 is
    // already the first row outside.
    for (CPoint outside : {CPoint(-2, 30), CPoint(30, 64), CPoint(70, 10)})
        manager->OnRButtonDown(0, outside.x, outside.y);
    EXPECT_EQ(shown, 0) << "outside the canvas";

    // Right of the guide at 40 and below the one at 20, so row 1, column 1.
    manager->OnRButtonDown(0, 50, 30);
    EXPECT_EQ(shown, 1);
    // The cell's link is still empty; the dialog shows the bare prefix for it.
    EXPECT_EQ(std::string(shownUrl.GetString()), "http://");
    EXPECT_EQ(std::string(doc->GetSlice(1, 1)->m_strLink.GetString()), "http://cell.example/");
    EXPECT_EQ(std::string(doc->GetSlice(1, 1)->m_strAltText.GetString()), "Cell");
    EXPECT_EQ(UndoName(), "Edit Image Slice");
    doc->Undo();
    EXPECT_TRUE(doc->GetSlice(1, 1)->m_strLink.IsEmpty());
}

TEST_F(SliceTool, GridMadeWithTheToolSavesAndOpensUnchanged)
{
    Drag({{5, 20}, {5, 20}});
    Drag({{5, 40}, {5, 40}});
    Drag({{30, 5}, {30, 5}}, kShift);
    // The two filled cells sit in opposite corners of the 3 by 2 grid, so rows and columns swapped
    // on loading would show.
    doc->GetSlice(2, 1)->m_strLink = "http://example.com/";
    doc->GetSlice(0, 0)->m_strAltText = "corner";

    const std::string path = m_folder + "/slices.vkp";
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    CCrestollDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(path.c_str()));
    // Asserted, not just expected, as the cells (2, 1) and (0, 0) are reached by index below.
    ASSERT_TRUE(loaded.GetSliceMatrix()->IsGrid(3, 2));
    std::vector<LONG> horizontal;
    for (int i = 0; i < loaded.GetHorizontalSlices()->GetSize(); ++i)
        horizontal.push_back(loaded.GetHorizontalSlices()->GetAt(i));
    EXPECT_EQ(horizontal, Guides(false));
    ASSERT_EQ(loaded.GetVerticalSlices()->GetSize(), 1);
    EXPECT_EQ(loaded.GetVerticalSlices()->GetAt(0), 30);
    EXPECT_EQ(std::string(loaded.GetSlice(2, 1)->m_strLink.GetString()), "http://example.com/");
    EXPECT_EQ(std::string(loaded.GetSlice(0, 0)->m_strAltText.GetString()), "corner");
}

}  // namespace
