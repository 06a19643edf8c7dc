/*
 * Checks the update hints that go with a document change. One test runs hint values through the
 * rule for marking a document modified, one walks the id lists that hand out their ids one at a
 * time, and one makes sure that hint objects keep the values they were built with and can be told
 * apart by run-time class.
 */
#include "document/UpdateHints.h"

#include <gtest/gtest.h>

TEST(UpdateHints, OnlyContentHintsMarkModified)
{
    struct Case {
        DWORD hint;
        bool modified;
    };
    // The last value overflows 32 bits: 0x10007 moved up by 16 leaves 0x00070000, so no bit is
    // left in the low half and the document stays unmodified.
    const Case cases[] = {
        {kHintAll, false},
        {kHintImageSize, true},
        {kHintRect, true},
        {kHintPixels, true},
        {kHintLayerList, true},
        {kHintOperationDone, false},
        {kHintLayerOrder, false},
        {kHintLayerPicked | kHintLayerOrder, false},
        {kHintSelectionReplacing | kHintSelectionReplaced | kHintOutlineChanging | kHintOutlineChanged, false},
        {kHintNewDocument | kHintDragBegin | kHintDragEnd | kHintZoomChanged, false},
        {kHintOperationDone | kHintPixels, true},
        // Only the low 16 bits count.
        {0x10000 | kHintOperationDone, false},
        {0x10007u << 16, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HintMarksModified(c.hint), c.modified) << std::hex << c.hint;
    // Pins the exact bits, 0x1000, 4, 2 and 1, so that a change to the mask cannot pass unnoticed.
    EXPECT_EQ(kHintModifiedMask, 0x1007u);
}

TEST(UpdateHints, IdIterationStopsAtTheEnd)
{
    CDocumentLayer layers;
    EXPECT_EQ(layers.m_bRedraw, 1);
    EXPECT_EQ(layers.GetFirst(), CDocumentIdList::kNone);
    EXPECT_EQ(layers.GetNext(), CDocumentIdList::kNone);

    // Ids come back in the order they were added, not sorted: 4, then 2.
    layers.Add(4);
    layers.Add(2);
    EXPECT_EQ(layers.GetFirst(), 4);
    EXPECT_EQ(layers.GetNext(), 2);
    EXPECT_EQ(layers.GetNext(), CDocumentIdList::kNone);
    // Asking again past the end must neither wrap round nor move on.
    EXPECT_EQ(layers.GetNext(), CDocumentIdList::kNone);
    // GetFirst starts over.
    EXPECT_EQ(layers.GetFirst(), 4);
    EXPECT_TRUE(layers.Contains(2));
    EXPECT_FALSE(layers.Contains(3));

    CDocumentFrame frames(8);
    EXPECT_EQ(frames.GetFirst(), 8);
    EXPECT_EQ(frames.GetNext(), CDocumentIdList::kNone);
    EXPECT_TRUE(frames.IsKindOf(RUNTIME_CLASS(CDocumentIdList)));
}

TEST(UpdateHints, ObjectsCarryTheirValues)
{
    CDocumentRect rect(CRect(1, 2, 3, 4));
    EXPECT_EQ(rect.m_rect, CRect(1, 2, 3, 4));
    EXPECT_FALSE(rect.m_bFlag);
    CHintBool keepZoom(true);
    EXPECT_TRUE(keepZoom.m_bValue);
    // Receivers tell the objects apart by run-time class.
    CObject* object = &keepZoom;
    EXPECT_NE(DYNAMIC_DOWNCAST(CHintBool, object), nullptr);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CDocumentRect, object), nullptr);
}
