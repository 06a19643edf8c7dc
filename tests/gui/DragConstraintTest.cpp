#include <gtest/gtest.h>

#include "tools/DragConstraint.h"

namespace {

struct AspectCase {
    int width, height;
    UINT keys;
    CPoint in, out;
};

TEST(DragConstraint, AspectKeepsTheRatioFromTheAnchor)
{
    const AspectCase cases[] = {
        {2, 1, 0, {110, 130}, {110, 105}},       // dx 10 allows height 5: y pulled in
        {2, 1, 0, {160, 105}, {110, 105}},       // dy 5 allows width 10 < dx 60: x pulled in
        {2, 1, 0, {40, 105}, {90, 105}},         // left of the anchor: minus
        {1, 1, 0x4, {160, 105}, {160, 105}},     // Shift: free
        {0, 3, 0, {160, 105}, {160, 105}},       // no ratio: unchanged
        {0, 0, 0x8, {160, 130}, {130, 130}},     // Ctrl: a square of the smaller side
        {0, 0, 0x8, {70, 60}, {70, 70}},         // Ctrl, above and left
    };
    for (const AspectCase& c : cases) {
        CDragConstraint constraint;
        constraint.SetAspect(100, 100, c.width, c.height);
        CPoint p = c.in;
        constraint.ConstrainAspect(p, c.keys);
        EXPECT_EQ(p, c.out) << c.width << ":" << c.height << " keys " << c.keys << " at " << c.in.x << ","
                               << c.in.y;
    }
}

TEST(DragConstraint, ShiftSnapsTheAngleToStepsAndKeepsTheDistance)
{
    CDragConstraint constraint;
    const CPoint centre(100, 100);
    constraint.SetAngle(CPoint(1100, 100), centre, 0, 1500);

    // About 5 degrees up: back onto the horizontal.
    CPoint p(200, 91);
    int angle = -1;
    constraint.ConstrainAngle(p, angle, 0);
    EXPECT_EQ(p, CPoint(200, 91));  // no Shift: only the angle
    EXPECT_GT(angle, 400);
    EXPECT_LT(angle, 600);
    constraint.ConstrainAngle(p, angle, CDragConstraint::KEY_SHIFT);
    EXPECT_EQ(p, CPoint(200, 100));

    // About 40 degrees: onto 45 degrees, same distance (y axis down).
    p = CPoint(177, 36);
    constraint.ConstrainAngle(p, angle, CDragConstraint::KEY_SHIFT);
    EXPECT_EQ(p.x - centre.x, centre.y - p.y);
    EXPECT_NEAR(p.x - centre.x, 70, 1);

    // A step of 0 leaves the point alone instead of dividing by zero.
    constraint.SetAngle(CPoint(1100, 100), centre, 0, 0);
    p = CPoint(177, 36);
    constraint.ConstrainAngle(p, angle, CDragConstraint::KEY_SHIFT);
    EXPECT_EQ(p, CPoint(177, 36));
}

}  // namespace
