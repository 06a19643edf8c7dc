/*
 * Keeps the filters in the order they were added and runs the selected one over a working copy of
 * the source picture. A render first copies the source pixels into the working DIB and then lets
 * the renderer distort them there, so it needs a source, a working DIB and a selected filter;
 * without one of them it does nothing. No filter is selected until SelectByName finds one.
 */
#include "warpix/PlugInFilterList.h"

#include "warpix/PlugInDib.h"
#include "warpix/PlugInFilter.h"
#include "warpix/PlugInPreviewWnd.h"

#include <cstring>

PlugInFilterList::PlugInFilterList()
{
    Add(new TwirlFilter);
    Add(new RipplesFilter);
    Add(new WaveFilter);
    Add(new PinchPunchFilter);
}

// Defined here because unique_ptr needs the complete PlugInFilter to delete it, and the header
// only declares that class.
PlugInFilterList::~PlugInFilterList() = default;

// Takes ownership of filter, which must not be null. Its index is its position in the list, so it
// is set before the filter is appended.
void PlugInFilterList::Add(PlugInFilter* filter)
{
    filter->SetIndex(int(m_filters.size()));
    if (m_source)
        filter->SetImageSize(warpix::DibWidth(m_source), warpix::DibHeight(m_source));
    m_filters.emplace_back(filter);
}

bool PlugInFilterList::GetFirstName(CString& name)
{
    m_position = 0;
    if (m_filters.empty())
        return false;
    name = m_filters[0]->GetName();
    return true;
}

bool PlugInFilterList::GetNextName(CString& name)
{
    // GetFirstName has to come first, as it resets the position. Past the end name is left
    // untouched.
    ++m_position;
    if (m_position < 0 || m_position >= int(m_filters.size()))
        return false;
    name = m_filters[size_t(m_position)]->GetName();
    return true;
}

int PlugInFilterList::FindByName(const CString& name) const
{
    for (size_t i = 0; i < m_filters.size(); ++i)
        if (m_filters[i]->GetName().GetStdString() == name.GetStdString())
            return int(i);
    return -1;
}

void PlugInFilterList::SelectByName(const CString& name)
{
    const int i = FindByName(name);
    // An unknown name keeps the previous selection. The pointer stays valid when the list grows,
    // because the vector moves only the unique_ptrs.
    if (i >= 0)
        m_current = m_filters[size_t(i)].get();
}

void PlugInFilterList::SetSourceDib(const BITMAPINFOHEADER* dib)
{
    m_source = dib;
    if (!dib)
        return;
    for (auto& f : m_filters)
        f->SetImageSize(warpix::DibWidth(dib), warpix::DibHeight(dib));
}

bool PlugInFilterList::SetWorkingDib(BITMAPINFOHEADER* dib)
{
    m_working = dib;
    // On failure the renderer holds no image, so later renders leave the working DIB as a plain
    // copy of the source.
    const bool ok = m_renderer.SetImage(dib);
    if (m_preview)
        m_preview->SetImage(dib);
    return ok;
}

CString PlugInFilterList::GetParameterName(int i) const
{
    return m_current ? m_current->GetParameterName(i) : CString();
}

uint32_t PlugInFilterList::GetParameter(int i) const
{
    return m_current ? m_current->GetParameter(i) : 0;
}

void PlugInFilterList::SetParameter(int i, uint32_t value)
{
    if (m_current)
        m_current->SetParameter(i, value);
}

void PlugInFilterList::ParametersChanged()
{
    if (m_current)
        m_current->OnParametersChanged();
}

bool PlugInFilterList::ResetWorkingPixels()
{
    if (!m_source || !m_working || !m_current)
        return false;
    // Starting from the source each time keeps distortions from piling up. The size comes from the
    // source alone, so the working DIB must have the same dimensions.
    std::memcpy(warpix::DibPixels(m_working), warpix::DibPixels(m_source), size_t(warpix::DibPixelBytes(m_source)));
    return true;
}

void PlugInFilterList::RenderPreview(int x, int y, int step)
{
    if (!ResetWorkingPixels())
        return;
    const int W = warpix::DibWidth(m_source);
    const int H = warpix::DibHeight(m_source);
    int pw = W;
    int ph = H;
    if (m_preview) {
        pw = m_preview->ClientWidth();
        ph = m_preview->ClientHeight();
    }
    // The filter's rows count from the last row of the pixel memory. A
    // bottom-up picture shows that row at the top, so the rows in view are
    // y..y+ph; a top-down picture shows it at the bottom, so the band in
    // view lies at the other end.
    int top = y;
    int bottom = y + ph;
    // With H = 100, y = 10 and ph = 30, a top-down picture gives the band 60 to 90. Parts outside
    // the picture are clipped by Render.
    if (m_source->biHeight < 0) {
        top = H - (y + ph);
        bottom = H - y;
    }
    m_renderer.Render(*m_current, step, x, top, x + pw, bottom);
    if (m_preview)
        m_preview->RedrawNow();
}

void PlugInFilterList::RenderAll()
{
    if (!ResetWorkingPixels())
        return;
    m_renderer.Render(*m_current, 1, 0, 0, warpix::DibWidth(m_source), warpix::DibHeight(m_source));
}
