#include "tools/ToolViewSite.h"

Affine2D CToolViewSite::GetImageToClientMatrix() const
{
    // Three mapped points give the affine map (exact for the integer
    // mappings views without a matrix of their own have).
    const CPoint o = ImageToClient(CPoint(0, 0));
    const CPoint x = ImageToClient(CPoint(1024, 0));
    const CPoint y = ImageToClient(CPoint(0, 1024));
    Affine2D a;
    a.Set(float(x.x - o.x) / 1024.0f, float(y.x - o.x) / 1024.0f, float(o.x), float(x.y - o.y) / 1024.0f,
          float(y.y - o.y) / 1024.0f, float(o.y));
    return a;
}

Affine2D CToolViewSite::GetClientToImageMatrix() const
{
    Affine2D inverse;
    inverse.SetInverse(GetImageToClientMatrix());
    return inverse;
}
