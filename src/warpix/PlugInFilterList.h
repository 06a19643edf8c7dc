#pragma once
// Owns the four filters, knows the current one, and drives the renderer for
// previews and for the final result.

#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"
#include "warpix/PlugInRenderer.h"

#include <memory>
#include <vector>

class PlugInFilter;
class PlugInPreviewWnd;

class PlugInFilterList {
public:
    PlugInFilterList();
    ~PlugInFilterList();
    PlugInFilterList(const PlugInFilterList&) = delete;
    PlugInFilterList& operator=(const PlugInFilterList&) = delete;

    void Add(PlugInFilter* filter);
    bool GetFirstName(CString& name);
    bool GetNextName(CString& name);
    int FindByName(const CString& name) const;
    void SelectByName(const CString& name);
    PlugInFilter* GetCurrent() const { return m_current; }
    int GetCount() const { return int(m_filters.size()); }

    void SetPreviewWindow(PlugInPreviewWnd* wnd) { m_preview = wnd; }
    void SetSourceDib(const BITMAPINFOHEADER* dib);
    // False when the renderer's scratch buffer cannot be allocated.
    bool SetWorkingDib(BITMAPINFOHEADER* dib);

    CString GetParameterName(int i) const;
    uint32_t GetParameter(int i) const;
    void SetParameter(int i, uint32_t value);
    void ParametersChanged();
    void SetEdgeMode(int mode) { m_renderer.SetEdgeMode(mode); }
    void SetFillColour(uint32_t colour) { m_renderer.SetFillColour(colour); }

    // Renders the part of the picture in the preview window whose top-left
    // is (x, y) of the picture as shown, top row first.
    void RenderPreview(int x, int y, int step);
    void RenderAll();

private:
    bool ResetWorkingPixels();

    PlugInPreviewWnd* m_preview = nullptr;
    PlugInRenderer m_renderer;
    const BITMAPINFOHEADER* m_source = nullptr;
    BITMAPINFOHEADER* m_working = nullptr;
    std::vector<std::unique_ptr<PlugInFilter>> m_filters;
    PlugInFilter* m_current = nullptr;
    int m_position = 0;
};
