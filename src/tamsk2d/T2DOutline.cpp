/*
 * Keeps two parallel lists, the owned poly-polygons and their closed flags, where index i in one
 * belongs to index i in the other. Additions go through the unique_ptr overload of Add, which
 * extends both lists together. Code that shortens one list must shorten the other.
 */
#include "tamsk2d/T2DOutline.h"

T2DOutline::T2DOutline(const T2DOutline& other)
{
    Add(&other);
}

T2DOutline& T2DOutline::operator=(const T2DOutline& other)
{
    if (this != &other) {
        DeleteAll();
        Add(&other);
    }
    return *this;
}

T2DOutline::~T2DOutline()
{
    DeleteAll();
}

void T2DOutline::Add(T2DPolyPolygon* polyPolygon, bool closed)
{
    Add(std::unique_ptr<T2DPolyPolygon>(polyPolygon), closed);
}

void T2DOutline::Add(std::unique_ptr<T2DPolyPolygon> polyPolygon, bool closed)
{
    // An empty poly-polygon replaces null, so copying and measuring can dereference each entry.
    if (!polyPolygon)
        polyPolygon = std::make_unique<T2DPolyPolygon>();
    m_polyPolygons.push_back(std::move(polyPolygon));
    m_closed.push_back(closed ? 1 : 0);
}

void T2DOutline::Add(const T2DOutline* other)
{
    if (other == nullptr)
        return;
    // Copies first: the other outline may be this one.
    const int n = other->GetSize();
    std::vector<std::unique_ptr<T2DPolyPolygon>> copies;
    copies.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        copies.push_back(std::make_unique<T2DPolyPolygon>(*other->GetAt(i)));
    const std::vector<BYTE> flags(other->m_closed);
    // n was taken before appending, so adding a three-entry outline to itself stops at six.
    for (int i = 0; i < n; ++i)
        Add(std::move(copies[size_t(i)]), flags[size_t(i)] != 0);
}

void T2DOutline::DeleteAll()
{
    while (!m_polyPolygons.empty())
        m_polyPolygons.pop_back();
    m_closed.clear();
}

void T2DOutline::SetSize(int n)
{
    if (n < 0)
        n = 0;
    while (GetSize() > n)
        m_polyPolygons.pop_back();
    // Drops the flags of the removed entries before Add appends new pairs, or the new flags would
    // land at the wrong indexes.
    m_closed.resize(m_polyPolygons.size());
    while (GetSize() < n)
        Add(std::make_unique<T2DPolyPolygon>(), false);
}

int T2DOutline::GetPointCount() const
{
    // Summed in 64 bits so that the total can be capped.
    int64_t total = 0;
    for (const auto& p : m_polyPolygons)
        total += p->GetPoints().GetSize();
    return total > INT32_MAX ? INT32_MAX : int(total);
}

TCRect T2DOutline::GetBBox() const
{
    CRect box(0, 0, 0, 0);
    for (const auto& p : m_polyPolygons)
        box.UnionRect(box, p->GetBBox());
    return TCRect(box);
}
