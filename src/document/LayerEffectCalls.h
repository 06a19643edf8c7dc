// What layers ask of their effects, in one place: the layer code needs only
// these calls and a declaration of the effect classes.
#pragma once

#include "document/Layer.h"
#include "platform/framework/Rect.h"
#include "platform/framework/String.h"

class CArchive;
class LockedBitmap;

namespace LayerEffects {

void Delete(ImageInsertFilter* effect);
CEffectPtr Clone(const ImageInsertFilter& effect);
CString GetName(const ImageInsertFilter& effect);
bool IsAbove(const ImageInsertFilter& effect);
CRect GetExtent(const ImageInsertFilter& effect, const CRect& rect);
int GetOffsetX(const ImageInsertFilter& effect);
int GetOffsetY(const ImageInsertFilter& effect);
// Percent, 0 to 100.
int GetOpacity(const ImageInsertFilter& effect);
void Process(ImageInsertFilter& effect, const CRect& rect, LockedBitmap* target);
void Write(CArchive& ar, const ImageInsertFilter& effect);
// A new effect object (never a reference to one read before).
CEffectPtr Read(CArchive& ar);

}  // namespace LayerEffects
