/*
 * Keeps one prototype object per shape class in a shared array and makes new shapes from them. An
 * object's position in the array is its kind, so lookup is a bounds check and creation goes
 * through the prototype's runtime class.
 */
#include "tamsk2d/T2DFlexShapesLibrary.h"

#include "tamsk2d/T2DFlexShapes.h"

T2DFlexShapesLibrary* T2DFlexShapesLibrary::Instance()
{
    struct Owner : T2DFlexShapesLibrary {};
    static Owner s_library;
    return &s_library;
}

// The order of the Add calls fixes the kind numbers: T2DFlexRect is 0, T2DFlexEllipse 1,
// T2DFlexTee 20. Inserting a class in the middle renumbers those after it.
T2DFlexShapesLibrary::T2DFlexShapesLibrary()
{
    // Kind-index order: the shape tools' fly-outs name the kinds the same way.
    Add(new T2DFlexRect);
    Add(new T2DFlexEllipse);
    Add(new T2DFlexStar);
    Add(new T2DFlexDonut);
    Add(new T2DFlexPolygon);
    Add(new T2DFlexSArrow);
    Add(new T2DFlexDArrow);
    Add(new T2DFlexChevron);
    Add(new T2DFlexMoon);
    Add(new T2DFlexTear);
    Add(new T2DFlexBadge);
    Add(new T2DFlexHeart);
    Add(new T2DFlexSpiral);
    Add(new T2DFlexPetal);
    Add(new T2DFlexZigZag);
    Add(new T2DFlexWave);
    Add(new T2DFlexGrill);
    Add(new T2DFlexSpeech);
    Add(new T2DFlexThought);
    Add(new T2DFlexCorner);
    Add(new T2DFlexTee);
}

T2DFlexShapesLibrary::~T2DFlexShapesLibrary()
{
    for (INT_PTR i = 0; i < GetSize(); ++i)
        delete GetAt(i);
    RemoveAll();
}

int T2DFlexShapesLibrary::GetNumFlexShapes()
{
    return int(GetSize());
}

const T2DFlexShape* T2DFlexShapesLibrary::GetFlexShape(int kind)
{
    if (kind < 0 || kind >= GetSize())
        return nullptr;
    return static_cast<const T2DFlexShape*>(GetAt(kind));
}

T2DFlexShape* T2DFlexShapesLibrary::CreateFlexShape(int kind)
{
    const T2DFlexShape* proto = GetFlexShape(kind);
    if (!proto)
        return nullptr;
    CObject* created = proto->GetRuntimeClass()->CreateObject();
    auto* shape = dynamic_cast<T2DFlexShape*>(created);
    // An object that is not a T2DFlexShape is freed here, since the caller only receives null.
    if (!shape)
        delete created;
    return shape;
}
