// A parametric shape: up to four integer parameters steer an outline that
// the shape builds in its base box (0, 0)-(50000, 50000); the caller maps
// it onto the rectangle the user dragged out. The parameter values alone
// determine the outline, which is rebuilt on every request.
#pragma once

#include "platform/framework/Object.h"
#include "platform/framework/Rect.h"
#include "platform/framework/String.h"
#include "tamsk2d/T2DFlexShapeParam.h"

class T2DOutline;
class T2DLtScale;

class T2DFlexShape : public CObject {
    DECLARE_SERIAL(T2DFlexShape)
public:
    static constexpr int kMaxParams = 4;
    // Side of the base box in shape units.
    static constexpr int kBaseSize = 50000;

    // Four default parameters, none in use.
    T2DFlexShape();
    // Copies the count and the parameters in use.
    T2DFlexShape(const T2DFlexShape& other);
    ~T2DFlexShape() override;
    T2DFlexShape& operator=(const T2DFlexShape& other);

    // The display name (empty for the base class).
    virtual const CString& GetName() const;
    // A new copy of the same class; the caller owns it.
    virtual T2DFlexShape* Clone() const;
    // Writes the status text for parameter index; an index the shape has
    // no hint for leaves the string as it is.
    virtual void GetHint(int index, CString* pHint) const;
    // The class's parameter count and defaults.
    virtual void ResetParameters();
    // Empties the outline and adds the shape in the base box as one closed
    // poly-polygon. The scale only tells curved shapes how finely to
    // flatten; it is not applied.
    virtual void GetBaseOutline(T2DOutline* pOutline, const T2DLtScale* pScale = nullptr) const;

    int GetNumParameters() const { return m_nParams; }
    // Parameter i of the four places; an empty default parameter for an
    // index outside 0..3.
    const T2DFlexShapeParam& GetParameter(int i) const;
    // Does nothing for an index outside 0..3.
    void SetParameter(int i, const T2DFlexShapeParam& param);

    // The base outline, mapped onto rect when one is given (a rectangle with
    // right < left mirrors the shape).
    void GetOutline(T2DOutline* pOutline, const CRect* pRect = nullptr) const;
    // The base outline mapped through the transform.
    void GetOutline(T2DOutline* pOutline, const T2DLtScale& transform) const;
    // The base outline flattened for the scale, then mapped through the
    // transform when one is given.
    void GetAdaptiveOutline(T2DOutline* pOutline, const T2DLtScale& scale,
                            const T2DLtScale* pTransform = nullptr) const;

    // The count as a 32-bit integer, then the bodies of the parameters in
    // use. Loading rejects a count outside 0..4; for a shape class the
    // parameters then take their ranges and sides from the class again and
    // their values are kept within those ranges.
    void Serialize(CArchive& ar) override;

    int m_nParams = 0;
    T2DFlexShapeParam m_Params[kMaxParams];

protected:
    // A shape class's description: its display-name text and the name text,
    // range, default and handle side of each parameter.
    struct ParamDef {
        UINT nNameId;
        int nMin;
        int nMax;
        int nDefault;
        T2DFlexShapeParam::Handle_Pos pos;
    };
    struct ShapeDef {
        UINT nNameId;
        int nParams;
        ParamDef params[kMaxParams];
    };

    // Sets the count and the parameters in use from the description.
    void SetDefaults(const ShapeDef& def);
    // Fills the cache from the string table on first use.
    static const CString& LoadName(CString& cache, UINT nId);
    // Formats the hint text nFormatId with one number.
    static void FormatHint(CString* pHint, UINT nFormatId, int value);

    int Value(int i) const { return m_Params[i].m_nValue; }
    int Range(int i) const { return m_Params[i].GetRange(); }
    // The value clamped into lo..hi: counts that size loops and allocations
    // stay within the class's range even when a caller set another value.
    int BoundedValue(int i, int lo, int hi) const;
};

// MulDiv that gives 0 instead of the platform's -1 for a zero divisor, so a
// parameter whose range a caller collapsed to one value cannot throw the
// geometry off.
int T2DFlexMulDiv(int a, int b, int c);
