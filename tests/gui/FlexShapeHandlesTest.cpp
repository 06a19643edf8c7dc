// The laid-out shape both shape tools share: a handle dragged along its
// track, and along a track of no length (a shape zoomed down to a line).
#include <gtest/gtest.h>

#include "tamsk2d/T2DFlexShape.h"
#include "tamsk2d/T2DFlexShapeParam.h"
#include "tools/FlexShapeHandles.h"

namespace {

// Without a view the client rectangle is the image rectangle itself.
class LaidOutShape : public CFlexShapeHandles {
public:
    LaidOutShape() : CFlexShapeHandles({1, 2, 3, 4, 5, true}) {}
    bool Start(const CRect& rect)
    {
        for (int kind = 0; kind < 20; ++kind) {
            StartShape(nullptr, kind, 4, rect.TopLeft());
            if (GetHandleCount() >= 2)
                break;
        }
        m_rcShape = rect;
        return GetHandleCount() >= 2;
    }
    int Value(int i) const { return GetShape()->GetParameter(i).GetValue(); }
    void Drag(int i, CSize by)
    {
        const CPoint start = GetHandlePoint(i);
        DragHandle(i, start, start, start + by);
    }
};

}  // namespace

TEST(FlexShapeHandles, AHandleFollowsItsTrackToItsBounds)
{
    LaidOutShape shape;
    ASSERT_TRUE(shape.Start(CRect(10, 10, 110, 110))) << "a shape with two handles";
    const T2DFlexShapeParam& first = shape.GetShape()->GetParameter(0);
    shape.Drag(0, CSize(0, 1000));  // handle 0 runs down the left side
    EXPECT_EQ(shape.Value(0), first.GetMax());
    shape.Drag(0, CSize(0, -1000));
    EXPECT_EQ(shape.Value(0), first.GetMin());
    const T2DFlexShapeParam& second = shape.GetShape()->GetParameter(1);
    shape.Drag(1, CSize(1000, 0));  // handle 1 runs along the top
    EXPECT_EQ(shape.Value(1), second.GetMax());
}

TEST(FlexShapeHandles, ATrackOfNoLengthKeepsTheValue)
{
    LaidOutShape shape;
    ASSERT_TRUE(shape.Start(CRect(10, 10, 10, 110)));  // no width: the top track has no length
    T2DFlexShapeParam top = shape.GetShape()->GetParameter(1);
    top.SetValue(top.GetMax());  // not where a drag from nowhere would land
    shape.GetShape()->SetParameter(1, top);
    shape.Drag(1, CSize(50, 0));
    EXPECT_EQ(shape.Value(1), top.GetMax());
    shape.Drag(0, CSize(0, 1000));  // the left track still works
    EXPECT_EQ(shape.Value(0), shape.GetShape()->GetParameter(0).GetMax());
}
