// The 21 parametric shape classes, in the library's kind order. Each adds
// no state to T2DFlexShape: its class gives the display name, the
// parameters with their defaults, the hints and the outline.
//
//   basic:   T2DFlexRect, T2DFlexEllipse, T2DFlexStar, T2DFlexDonut,
//            T2DFlexPolygon                       (T2DShapesBasic.cpp)
//   block:   T2DFlexSArrow, T2DFlexDArrow, T2DFlexChevron, T2DFlexCorner,
//            T2DFlexTee                           (T2DShapesBlock.cpp)
//   curved:  T2DFlexMoon, T2DFlexTear, T2DFlexBadge, T2DFlexHeart,
//            T2DFlexPetal                         (T2DShapesCurved.cpp)
//   pattern: T2DFlexSpiral, T2DFlexZigZag, T2DFlexWave, T2DFlexGrill
//                                                 (T2DShapesPattern.cpp)
//   balloon: T2DFlexSpeech, T2DFlexThought        (T2DShapesBalloon.cpp)
#pragma once

#include "tamsk2d/T2DFlexShape.h"

#define T2D_DECLARE_FLEX_SHAPE(class_name)                                                           \
    class class_name : public T2DFlexShape {                                                         \
        DECLARE_SERIAL(class_name)                                                                   \
    public:                                                                                          \
        class_name();                                                                                \
        class_name(const class_name& other);                                                         \
        ~class_name() override;                                                                      \
        class_name& operator=(const class_name& other);                                              \
        const CString& GetName() const override;                                                     \
        T2DFlexShape* Clone() const override;                                                        \
        void GetHint(int index, CString* pHint) const override;                                      \
        void ResetParameters() override;                                                             \
        void GetBaseOutline(T2DOutline* pOutline, const T2DLtScale* pScale = nullptr) const override; \
                                                                                                     \
    private:                                                                                         \
        static const ShapeDef s_def;                                                                 \
    };

T2D_DECLARE_FLEX_SHAPE(T2DFlexRect)
T2D_DECLARE_FLEX_SHAPE(T2DFlexEllipse)
T2D_DECLARE_FLEX_SHAPE(T2DFlexStar)
T2D_DECLARE_FLEX_SHAPE(T2DFlexDonut)
T2D_DECLARE_FLEX_SHAPE(T2DFlexPolygon)
T2D_DECLARE_FLEX_SHAPE(T2DFlexSArrow)
T2D_DECLARE_FLEX_SHAPE(T2DFlexDArrow)
T2D_DECLARE_FLEX_SHAPE(T2DFlexChevron)
T2D_DECLARE_FLEX_SHAPE(T2DFlexMoon)
T2D_DECLARE_FLEX_SHAPE(T2DFlexTear)
T2D_DECLARE_FLEX_SHAPE(T2DFlexBadge)
T2D_DECLARE_FLEX_SHAPE(T2DFlexHeart)
T2D_DECLARE_FLEX_SHAPE(T2DFlexSpiral)
T2D_DECLARE_FLEX_SHAPE(T2DFlexPetal)
T2D_DECLARE_FLEX_SHAPE(T2DFlexZigZag)
T2D_DECLARE_FLEX_SHAPE(T2DFlexWave)
T2D_DECLARE_FLEX_SHAPE(T2DFlexGrill)
T2D_DECLARE_FLEX_SHAPE(T2DFlexSpeech)
T2D_DECLARE_FLEX_SHAPE(T2DFlexThought)
T2D_DECLARE_FLEX_SHAPE(T2DFlexCorner)
T2D_DECLARE_FLEX_SHAPE(T2DFlexTee)

#undef T2D_DECLARE_FLEX_SHAPE
