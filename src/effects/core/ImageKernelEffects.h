// The neighbourhood effects: a user-defined 7 x 7 convolution with its
// library of named kernels kept in the settings, a diffuse glow and a
// Gaussian blur. Edge pixels are replicated past the picture: the glow and
// the blur work on a copy grown by them, the custom kernel on rows grown by
// them as it writes the picture in place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>

#include "effects/core/ImageKernelFilter.h"

// One named kernel: the weight for column offset dx and row offset dy
// (each -3..3) is element (dx + 3) * 7 + (dy + 3).
struct ImageCustomKernel {
    CString name = "Unnamed";
    std::array<int, 49> weights{};
    int divisor = 0;
    int bias = 0;

    int& Weight(int dx, int dy) { return weights[size_t((dx + 3) * 7 + (dy + 3))]; }
};

class ImageCustomFilter : public ImageKernelFilter {
    DECLARE_DYNAMIC(ImageCustomFilter)
public:
    // Reads the kernel library from the settings; the destructor writes it.
    ImageCustomFilter();
    ~ImageCustomFilter() override;

    void Process(int left, int top, int right, int bottom, LockedBitmap* bitmap) override;

    // The library in the user's settings ("User Filters").
    void LoadLibrary();
    void SaveLibrary() const;
    // Turns one stored value into a kernel; false for a record without a name.
    static bool ParseRecord(const CString& text, ImageCustomKernel& kernel);
    static CString FormatRecord(const ImageCustomKernel& kernel);

    ImageCustomKernel* AddKernel(const CString& name);
    // Removes the first kernel with the name (the current one is cleared
    // when it goes).
    void RemoveKernel(const CString& name);
    ImageCustomKernel* FindKernel(const CString& name);
    // The first "Untitled %i" not in use.
    CString NextUntitledName() const;
    // name itself when unused, else "name %i" with the lowest free i.
    CString UniqueName(const CString& name) const;

    ImageCustomKernel* GetCurrentKernel() const { return m_pCurrent; }
    void SetCurrentKernel(ImageCustomKernel* kernel) { m_pCurrent = kernel; }
    const std::list<ImageCustomKernel>& GetKernels() const { return m_kernels; }

    static constexpr int kMinWeight = -99;
    static constexpr int kMaxWeight = 999;

private:
    bool NameUsed(const CString& name) const;

    std::list<ImageCustomKernel> m_kernels;
    ImageCustomKernel* m_pCurrent = nullptr;
    // Work rows of the last run (the window rows of every thread and the
    // copied edge rows of the chunks), kept for the next run.
    std::unique_ptr<uint8_t[]> m_pRowStore;
    size_t m_nRowStoreBytes = 0;
};

class ImageDiffuseGlowFilter : public ImageKernelFilter {
    DECLARE_DYNAMIC(ImageDiffuseGlowFilter)
public:
    ImageDiffuseGlowFilter();
    void Process(int left, int top, int right, int bottom, LockedBitmap* bitmap) override;

    int m_nIntensity = 0;
    int m_nTolerance = 0;

protected:
    ImageFilter* CloneFilter() const override;
};

class ImageGaussianFilter : public ImageKernelFilter {
    DECLARE_DYNAMIC(ImageGaussianFilter)
public:
    ImageGaussianFilter();
    void Process(int left, int top, int right, int bottom, LockedBitmap* bitmap) override;
    void DrawOverlay(CDC* dc, int originX, int originY, float zoom) override;

    int m_nRadius = 1;
    int m_nFalloff = 1;

protected:
    ImageFilter* CloneFilter() const override;
};
