// The process's library of parametric shapes: one prototype of each of the
// 21 shape classes, at its kind index, owned by the library.
#pragma once

#include "platform/framework/PtrArray.h"

class T2DFlexShape;

class T2DFlexShapesLibrary : public CObArray {
public:
    static constexpr int kNumFlexShapes = 21;

    // The one library, built on the first call and destroyed at exit.
    static T2DFlexShapesLibrary* Instance();

    T2DFlexShapesLibrary(const T2DFlexShapesLibrary&) = delete;
    T2DFlexShapesLibrary& operator=(const T2DFlexShapesLibrary&) = delete;
    ~T2DFlexShapesLibrary() override;

    int GetNumFlexShapes();
    // The prototype of the kind; null for a kind outside 0..20.
    const T2DFlexShape* GetFlexShape(int kind);
    // A new shape of the kind's class with the class's defaults (not the
    // prototype's current values); the caller owns it. Null for a kind
    // outside 0..20.
    T2DFlexShape* CreateFlexShape(int kind);

protected:
    T2DFlexShapesLibrary();
};
