/*
 * Gives parametric shapes their common behaviour: copying, parameter access, archiving and the
 * mapping of outlines. The outline methods first have the virtual GetBaseOutline build the shape
 * in the base box, then transform that result in place. The derived classes supply a description,
 * which SetDefaults turns into parameters; loading builds a fresh instance to get those same
 * defaults and ranges back.
 */
#include "tamsk2d/T2DFlexShape.h"

#include <algorithm>
#include <memory>

#include "platform/framework/Archive.h"
#include "platform/framework/MulDiv.h"
#include "tamsk2d/T2DLtGeneral.h"
#include "tamsk2d/T2DLtScale.h"
#include "tamsk2d/T2DOutline.h"
#include "tamsk2d/T2DShapeStrings.h"

IMPLEMENT_SERIAL(T2DFlexShape, CObject, 1)

int T2DFlexMulDiv(int a, int b, int c)
{
    return c == 0 ? 0 : MulDiv(a, b, c);
}

T2DFlexShape::T2DFlexShape() = default;

T2DFlexShape::T2DFlexShape(const T2DFlexShape& other) : CObject()
{
    *this = other;
}

T2DFlexShape::~T2DFlexShape() = default;

T2DFlexShape& T2DFlexShape::operator=(const T2DFlexShape& other)
{
    if (this != &other) {
        m_nParams = other.m_nParams;
        // The count is a public field, so the loop is held to the four places. Places beyond the
        // count keep their previous contents.
        const int n = std::clamp(m_nParams, 0, kMaxParams);
        for (int i = 0; i < n; ++i)
            m_Params[i] = other.m_Params[i];
    }
    return *this;
}

const CString& T2DFlexShape::GetName() const
{
    // Static because the caller receives a reference that must outlive this call.
    static const CString s_empty;
    return s_empty;
}

T2DFlexShape* T2DFlexShape::Clone() const
{
    return new T2DFlexShape(*this);
}

void T2DFlexShape::GetHint(int, CString*) const {}

void T2DFlexShape::ResetParameters() {}

void T2DFlexShape::GetBaseOutline(T2DOutline*, const T2DLtScale*) const {}

const T2DFlexShapeParam& T2DFlexShape::GetParameter(int i) const
{
    if (i < 0 || i >= kMaxParams) {
        static const T2DFlexShapeParam s_none;
        return s_none;
    }
    return m_Params[i];
}

void T2DFlexShape::SetParameter(int i, const T2DFlexShapeParam& param)
{
    if (i >= 0 && i < kMaxParams)
        m_Params[i] = param;
}

void T2DFlexShape::GetOutline(T2DOutline* pOutline, const CRect* pRect) const
{
    if (!pOutline)
        return;
    GetBaseOutline(pOutline, nullptr);
    if (pRect) {
        // Maps the base box onto the rectangle: for (0, 0)-(100, 100), the base centre at 25000
        // lands on 50.
        const T2DLtGeneral fit(*pRect, CRect(0, 0, kBaseSize, kBaseSize));
        fit.ApplyTo(pOutline, pOutline);
    }
}

void T2DFlexShape::GetOutline(T2DOutline* pOutline, const T2DLtScale& transform) const
{
    if (!pOutline)
        return;
    GetBaseOutline(pOutline, nullptr);
    transform.ApplyTo(pOutline, pOutline);
}

void T2DFlexShape::GetAdaptiveOutline(T2DOutline* pOutline, const T2DLtScale& scale,
                                      const T2DLtScale* pTransform) const
{
    if (!pOutline)
        return;
    // The scale goes only to the builder, for flattening; any actual mapping comes from pTransform
    // afterwards.
    GetBaseOutline(pOutline, &scale);
    if (pTransform)
        pTransform->ApplyTo(pOutline, pOutline);
}

void T2DFlexShape::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        const int n = std::clamp(m_nParams, 0, kMaxParams);
        // Stores the clamped count, so it matches the number of bodies that follow and passes the
        // range check on loading.
        ar << n;
        for (int i = 0; i < n; ++i)
            m_Params[i].Serialize(ar);
        return;
    }

    int n = 0;
    ar >> n;
    // Four places: a larger (or negative) count is not something this
    // format ever held.
    if (n < 0 || n > kMaxParams)
        ar.ThrowException(CArchiveException::genericException);
    // Read into locals first: the members change only after every stored body has been read.
    T2DFlexShapeParam loaded[kMaxParams];
    for (int i = 0; i < n; ++i)
        loaded[i].Serialize(ar);

    // A shape class owns its parameters' ranges and sides: take them from a
    // fresh instance and keep each stored value within its range, so a
    // damaged file cannot steer the geometry outside what it is built for.
    std::unique_ptr<CObject> fresh;
    // The base class has no ranges of its own to restore, so only derived shapes create an
    // instance; their constructors fill in the defaults.
    if (GetRuntimeClass() != RUNTIME_CLASS(T2DFlexShape))
        fresh.reset(GetRuntimeClass()->CreateObject());
    const auto* proto = dynamic_cast<const T2DFlexShape*>(fresh.get());
    if (!proto || proto->m_nParams <= 0) {
        m_nParams = n;
        for (int i = 0; i < n; ++i)
            m_Params[i] = loaded[i];
        return;
    }
    m_nParams = std::clamp(proto->m_nParams, 0, kMaxParams);
    // The class's count wins over the stored one. With three parameters in the class and two in
    // the file, the third keeps its default; surplus stored ones are dropped.
    for (int i = 0; i < m_nParams; ++i) {
        T2DFlexShapeParam p = proto->m_Params[i];
        if (i < n) {
            p.m_Name = loaded[i].m_Name;
            // std::clamp needs its bounds in order, hence the min and max. In a range of 0 to 100,
            // a stored 250 becomes 100.
            p.m_nValue = std::clamp(loaded[i].m_nValue, std::min(p.m_nMin, p.m_nMax), std::max(p.m_nMin, p.m_nMax));
        }
        m_Params[i] = p;
    }
}

void T2DFlexShape::SetDefaults(const ShapeDef& def)
{
    // The description's count must lie within 0..4, as it sizes the loop over m_Params directly.
    m_nParams = def.nParams;
    for (int i = 0; i < def.nParams; ++i) {
        const ParamDef& p = def.params[i];
        m_Params[i] = T2DFlexShapeParam(T2DShapeStrings::Load(p.nNameId), p.nMin, p.nMax, p.nDefault, p.pos);
    }
}

const CString& T2DFlexShape::LoadName(CString& cache, UINT nId)
{
    // An empty cache means not loaded yet, so a text that is itself empty is looked up again on
    // every call.
    if (cache.IsEmpty())
        cache = T2DShapeStrings::Load(nId);
    return cache;
}

void T2DFlexShape::FormatHint(CString* pHint, UINT nFormatId, int value)
{
    if (pHint)
        pHint->Format(T2DShapeStrings::Load(nFormatId), value);
}

int T2DFlexShape::BoundedValue(int i, int lo, int hi) const
{
    // Needs lo <= hi, and i must be one of the four places.
    return std::clamp(m_Params[i].m_nValue, lo, hi);
}
