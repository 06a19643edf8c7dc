// CImageRedEyeFilter: red-eye removal from seeds placed on the eyes. From
// each seed the connected patch of red pixels grows, becomes a neutral grey
// taken from its green and blue, and its edge is optionally softened. Each
// seed (an eye mask) carries its own tolerance and blur.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "effects/core/ImageFilter.h"

// One seed and what fixing it found.
struct EyeMask {
    // Which fields a set or get touches.
    enum Field : WORD {
        kPoint = 1,
        kFactor = 2,
        kOffset = 4,
        kBlur = 8,
        kStatus = 16,
        kRect = 32,
        kAll = 63,
    };
    enum Status : int {
        kDone = 0,
        kTooLarge = 1,  // the patch grew past 1000 pixels
        kNotRed = 2,
    };

    WORD fields = 0;
    int x = 0;  // seed, layer pixels
    int y = 0;
    double factor = 100.0;  // tolerance K
    double offset = 0.5;    // tolerance t
    int blur = 2;           // 0..7
    int status = kDone;
    CRect rect;  // the patch's bounds
};

class CImageRedEyeFilter : public ImageFilter {
    DECLARE_DYNAMIC(CImageRedEyeFilter)
public:
    // The largest patch a seed may grow to.
    static constexpr int kMaxPatch = 1000;

    CImageRedEyeFilter();
    ~CImageRedEyeFilter() override;

    void Process(int left, int top, int right, int bottom, LockedBitmap* bitmap) override;
    void DrawOverlay(CDC* dc, int originX, int originY, float zoom) override;
    int OnPreviewMouseDown(CImagePreviewWnd* window, int x, int y, int originX, int originY, float zoom) override;

    // Appends a mask (fields not flagged take K 100, t 0.5, blur 2; status 0
    // and an empty rectangle) and selects it.
    EyeMask* AddMask(const EyeMask& record);
    // Removes the mask and selects the following one, or the preceding one
    // when it was the last.
    void DeleteMask(EyeMask* mask);
    // Copies the flagged fields; true when any changed.
    bool SetMaskFields(EyeMask* mask, const EyeMask& record);
    void GetMaskFields(const EyeMask* mask, EyeMask& record) const;
    void FixEye(EyeMask* mask);

    // Whether (x, y) of the bitmap being fixed is red under the mask's
    // tolerance; positions off the bitmap are not.
    bool IsRed(int x, int y, const EyeMask& mask) const;

    int GetMaskCount() const { return int(m_masks.size()); }
    EyeMask* GetMask(int index) const;
    EyeMask* GetSelectedMask() const { return m_pSelected; }
    void SelectMask(EyeMask* mask) { m_pSelected = mask; }

    bool IsAdding() const { return m_bAdding; }
    void SetAdding(bool adding) { m_bAdding = adding; }
    bool GetShowOutlines() const { return m_bShowOutlines; }
    void SetShowOutlines(bool show) { m_bShowOutlines = show; }
    void SetDefaults(double factor, double offset) { m_dDefaultFactor = factor; m_dDefaultOffset = offset; }
    void SetDefaultBlur(int blur) { m_nDefaultBlur = blur; }
    double GetDefaultFactor() const { return m_dDefaultFactor; }
    int GetDefaultBlur() const { return m_nDefaultBlur; }

    // What the owner dialog hears when the masks changed under the mouse
    // (kOwnerUpdate; 1 when a new seed needs a preview first).
    void SetMaskNotify(std::function<void(int)> notify) { m_notify = std::move(notify); }

protected:
    ImageFilter* CloneFilter() const override;

private:
    // The mask's ellipse in preview-window coordinates.
    CRect OutlineRect(const EyeMask& mask) const;
    void Smooth(const std::vector<CPoint>& set);

    std::vector<std::unique_ptr<EyeMask>> m_masks;
    EyeMask* m_pSelected = nullptr;
    bool m_bAdding = false;
    double m_dDefaultFactor = 100.0;
    double m_dDefaultOffset = 0.5;
    int m_nDefaultBlur = 2;
    bool m_bShowOutlines = true;
    std::function<void(int)> m_notify;

    // During a run.
    LockedBitmap* m_pBitmap = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
