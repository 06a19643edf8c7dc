#pragma once
// The four distort filters: inverse mappings from a destination position to
// the source position to sample, each with a set of three named values.

#include "platform/framework/String.h"

#include <cstdint>
#include <vector>

class FilterParamSet {
public:
    CString name;
    int index = 0;
    int count = 0;
    std::vector<CString> names;
    std::vector<uint32_t> values;

    FilterParamSet() = default;
    FilterParamSet(const FilterParamSet& other) { *this = other; }
    // Copies name, index, count and the first count names and values.
    FilterParamSet& operator=(const FilterParamSet& other);
};

class PlugInFilter {
public:
    virtual ~PlugInFilter() = default;
    virtual void OnImageSizeChanged() {}
    virtual void OnParametersChanged() {}
    // Replaces a destination position by its source position.
    virtual void Transform(float& x, float& y);
    // Turns the values and the image size into the transform's constants.
    virtual void Prepare() {}

    void SetImageSize(int width, int height);
    CString GetName() const { return m_params.name; }
    CString GetParameterName(int i) const;
    uint32_t GetParameter(int i) const;
    void SetParameter(int i, uint32_t value);
    void SetParameterSet(const FilterParamSet& set) { m_params = set; }
    const FilterParamSet& GetParameterSet() const { return m_params; }
    void SetIndex(int i) { m_params.index = i; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

protected:
    PlugInFilter(const char* name, const char* p0, uint32_t v0, const char* p1, uint32_t v1,
                 const char* p2, uint32_t v2);
    // Centre and the first two values as floats, shared by every filter.
    void PrepareCommon();
    // Rotates the offset (dx, dy) about the centre by an angle in degrees.
    void Rotate(float dx, float dy, float degrees, float& x, float& y) const;

    FilterParamSet m_params;
    int m_width = 0;
    int m_height = 0;
    float m_cx = 0, m_cy = 0, m_m = 0, m_n = 0;
};

class TwirlFilter : public PlugInFilter {
public:
    TwirlFilter();
    void Prepare() override;
    void Transform(float& x, float& y) override;

private:
    float m_radius = 0, m_k = 0, m_a = 0;
};

class RipplesFilter : public PlugInFilter {
public:
    RipplesFilter();
    void Prepare() override;
    void Transform(float& x, float& y) override;

private:
    float m_k = 0, m_a = 0, m_phi = 0;
};

class WaveFilter : public PlugInFilter {
public:
    WaveFilter();
    void Prepare() override;
    void Transform(float& x, float& y) override;

private:
    float m_amplitude = 0, m_frequency = 0;
};

class PinchPunchFilter : public PlugInFilter {
public:
    PinchPunchFilter();
    void Prepare() override;
    void Transform(float& x, float& y) override;

private:
    float m_k = 0, m_theta = 0, m_sx = 0, m_sy = 0;
};
