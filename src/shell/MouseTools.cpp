// The mouse tools this build has, for the main frame to create in its order.
#include "shell/ShellFactories.h"
#include "tools/AirbrushMt.h"
#include "tools/CloneMt.h"
#include "tools/CropMt.h"
#include "tools/DeformMt.h"
#include "tools/DropperMt.h"
#include "tools/EraserMt.h"
#include "tools/FillMt.h"
#include "tools/FlexShapeMt.h"
#include "tools/GradientFillMt.h"
#include "tools/ImageMapCircleMt.h"
#include "tools/ImageMapPolygonMt.h"
#include "tools/ImageMapSelectMt.h"
#include "tools/LassoMt.h"
#include "tools/LineMt.h"
#include "tools/MagicWandMt.h"
#include "tools/MoveMt.h"
#include "tools/PaintbrushMt.h"
#include "tools/PanZoomMt.h"
#include "tools/ShapeMt.h"
#include "tools/SliceMt.h"
#include "tools/SmudgeMt.h"
#include "tools/TextMt.h"

namespace {
const MouseToolRegistration kPaintbrush(32824, [] { return new CPaintbrushMt(); });
const MouseToolRegistration kAirbrush(32828, [] { return new CAirbrushMt(); });
const MouseToolRegistration kClone(32829, [] { return new CCloneMt(); });
const MouseToolRegistration kEraser(32836, [] { return new CEraserMt(); });
const MouseToolRegistration kSmudge(32819, [] { return new CSmudgeMt(); });
const MouseToolRegistration kMove(32837, [] { return new CMoveMt(); });
const MouseToolRegistration kCrop(32888, [] { return new CCropMt(); });
const MouseToolRegistration kLasso(32838, [] { return new CLassoMt(); });
const MouseToolRegistration kMagicWand(32825, [] { return new CMagicWandMt(); });
const MouseToolRegistration kFlexShape(32897, [] { return new CFlexShapeMt(); });
const MouseToolRegistration kDropper(32826, [] { return new CDropperMt(); });
const MouseToolRegistration kFill(32827, [] { return new CFillMt(); });
const MouseToolRegistration kGradientFill(32995, [] { return new CGradientFillMt(); });
const MouseToolRegistration kLine(32908, [] { return new CLineMt(); });
const MouseToolRegistration kShape(269, [] { return new CShapeMt(); });
const MouseToolRegistration kPan(32822, [] { return new CPanMt(); });
const MouseToolRegistration kZoom(32823, [] { return new CZoomMt(); });
const MouseToolRegistration kDeform(32972, [] { return new CDeformMt(); });
const MouseToolRegistration kText(32821, [] { return new CTextMt(); });
const MouseToolRegistration kSlice(32915, [] { return new CSliceMt(); });
const MouseToolRegistration kImageMapSelect(32926, [] { return new CImageMapSelectMt(); });
const MouseToolRegistration kImageMapRect(32927, [] { return new CImageMapRectMt(); });
const MouseToolRegistration kImageMapCircle(32964, [] { return new CImageMapCircleMt(); });
const MouseToolRegistration kImageMapPolygon(32928, [] { return new CImageMapPolygonMt(); });
}  // namespace
