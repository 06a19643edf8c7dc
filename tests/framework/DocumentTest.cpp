/*
 * Checks the link between documents and views from both ends: who is told of an update, what
 * happens when a view leaves in the middle of one, and how destroying either object clears the
 * other's side. RecordingView keeps the hints it receives, so delivery is read back from the views
 * afterwards. The last test covers the path, the title and the modified flag.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/framework/Document.h"

namespace {

struct RecordingView : CView {
    std::vector<LPARAM> hints;
    CDocument* detachOther = nullptr;
    CView* other = nullptr;
    void OnUpdate(CView*, LPARAM hint, CObject*) override
    {
        hints.push_back(hint);
        if (detachOther)
            detachOther->RemoveView(other);
    }
};

} // namespace

TEST(Document, ViewsAreToldExceptTheSenderAndMayDetachDuringUpdate)
{
    CDocument doc;
    RecordingView a, b, c;
    doc.AddView(&a);
    doc.AddView(&b);
    doc.AddView(&c);
    a.detachOther = &doc;
    a.other = &b; // a removes b while being told
    doc.UpdateAllViews(nullptr, 8);
    EXPECT_EQ(a.hints, std::vector<LPARAM>{8});
    // b was still attached when the round began, so the loop has to honour a removal made by a
    // view it has just told, and still reach c.
    EXPECT_TRUE(b.hints.empty());
    EXPECT_EQ(c.hints, std::vector<LPARAM>{8});
    EXPECT_EQ(b.GetDocument(), nullptr);
    a.detachOther = nullptr;
    doc.UpdateAllViews(&c, 4);
    EXPECT_EQ(a.hints.size(), 2u);
    EXPECT_EQ(c.hints.size(), 1u);
}

TEST(Document, DestroyingEitherSideLeavesNoDanglingLink)
{
    RecordingView v;
    {
        CDocument doc;
        doc.AddView(&v);
        {
            RecordingView shortLived;
            doc.AddView(&shortLived);
        }
        // The destructor of shortLived has detached it, so only v is left.
        EXPECT_EQ(doc.GetViews().size(), 1u);
    }
    EXPECT_EQ(v.GetDocument(), nullptr);
}

TEST(Document, PathSetsTitleAndNewClearsModified)
{
    CDocument doc;
    doc.SetPathName("/home/u/pictures/cat.png");
    EXPECT_STREQ(doc.GetTitle().GetString(), "cat.png");
    doc.SetModifiedFlag();
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(doc.GetPathName().IsEmpty());
}
