// CMetaFileDC: a device context that records what is drawn into it as a
// Windows metafile (Create ... Close) or an enhanced metafile
// (CreateEnhanced ... CloseEnhanced). It keeps the full DC state, so code
// that asks the DC about mapping, objects or text sizes while drawing gets
// the answers a real device would give; nothing is drawn to pixels.
//
// Objects are written as they are selected (a new record each time; the
// one replaced is deleted when no saved state can bring it back).
// Windows metafiles have no paths, Béziers or clip regions: those calls
// change the DC's state but write nothing, as on the platform.
#pragma once

#include "Libraries/WindowsObjects/MetafileHandles.h"

#include "platform/gdi/InterceptingDC.h"

#include <string>
#include <vector>

class CMetaFileDC : public CInterceptingDC {
public:
    CMetaFileDC();
    ~CMetaFileDC() override;

    // A Windows metafile in memory, or also written to lpszFilename when
    // it is closed.
    BOOL Create(LPCTSTR lpszFilename = nullptr);
    // An enhanced metafile. pDCRef is the reference device (96 dots per
    // inch and a 1920 x 1080 screen when null); lpBounds is the frame in
    // 0.01 mm; when null, the frame is what the recording draws.
    BOOL CreateEnhanced(CDC* pDCRef, LPCTSTR lpszFileName, LPCRECT lpBounds, LPCTSTR lpszDescription);
    // Ends the recording and returns the metafile (null when none was
    // being recorded or the file could not be written).
    HMETAFILE Close();
    HENHMETAFILE CloseEnhanced();
    bool IsRecording() const { return m_mode != Mode::None; }
    bool IsEnhanced() const { return m_mode == Mode::Emf; }

    // The attribute DC answers the device questions (resolution) while a
    // Windows metafile records; the caller keeps it.
    void SetAttribDC(CDC* pDC) { m_pAttribDC = pDC; }
    CDC* GetAttribDC() const { return m_pAttribDC; }
    void ReleaseAttribDC() { m_pAttribDC = nullptr; }

    int GetDeviceCaps(int nIndex) const override;

    // Text spacing states a Windows metafile carries (the DC itself does
    // not space text by them).
    void SetTextJustification(int nBreakExtra, int nBreakCount);
    void SetTextCharacterExtra(int nCharExtra);

protected:
    GdiResult Intercept(const GdiCall& call) override;

private:
    enum class Mode { None, Wmf, Emf };
    enum Kind { kPen, kBrush, kFont, kKinds };

    bool Recording() const { return m_mode != Mode::None; }
    // Appends a record made by libUEMF and frees it.
    void Emit(char* rec);
    // Object slots: WMF takes the lowest free index, EMF from 1 on.
    unsigned NewSlot();
    void FreeSlot(unsigned slot);
    // Writes the object's create record; returns its slot.
    unsigned WritePen(const LOGPEN& lp);
    unsigned WriteBrush(const CBrush* pBrush);
    unsigned WriteFont(const LOGFONT& lf);
    void WriteSelect(unsigned slot);
    void WriteDelete(unsigned slot);
    // Selects a new object of the kind and drops the one it replaces.
    void Replace(Kind kind, unsigned slot);
    void WriteBrushBlt(const CRect& r, CBrush* pBrush, DWORD rop);
    void WriteDib(const CRect& dest, int xSrc, int ySrc, int nSrcWidth, int nSrcHeight, const BYTE* info,
                  size_t cbInfo, const BYTE* bits, size_t cbBits, DWORD rop);
    void WritePoly(int emrType, const POINT* pts, int n);
    void WriteRect(int what, int x1, int y1, int x2, int y2);
    void WriteArc(int what, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    char* StateRecord(const GdiCall& c) const;
    // The calls whose records take more than a few lines.
    GdiResult WriteClipRegion(const GdiCall& c);
    GdiResult WritePolyPoly(const GdiCall& c);
    GdiResult WriteStretchBlt(const GdiCall& c);
    GdiResult WriteStretchDIBits(const GdiCall& c);
    GdiResult WriteText(const GdiCall& c);
    GdiResult WriteDrawText(const GdiCall& c);
    void ResetRecording();
    // Runs a base-class call with recording suspended, so that the virtual
    // calls it makes on this DC do not write their records a second time.
    template <class F>
    auto Unrecorded(F call)
    {
        const Mode saved = m_mode;
        m_mode = Mode::None;
        auto result = call();
        m_mode = saved;
        return result;
    }
    // What an enhanced metafile draws, in reference-device pixels
    // (inclusive), for the frame of a recording that was given none.
    void AddDrawn(CRect inclusive);
    void AddDrawnPoints(const POINT* pts, int n, bool stroked);
    void AddDrawnBox(int x1, int y1, int x2, int y2, bool stroked);
    int StrokePadding() const;
    // A filled or stroked path adds what its outline covered.
    void AddPathDrawn(bool stroked);

    Mode m_mode = Mode::None;
    std::vector<BYTE> m_bytes;
    std::string m_fileName;
    uint32_t m_nRecords = 0;
    uint32_t m_nMaxRecord = 0;  // WMF, in words
    std::vector<bool> m_slots;  // taken object slots
    unsigned m_current[kKinds] = {0, 0, 0};  // 0: none written (EMF slot 0 is never used)
    bool m_hasCurrent[kKinds] = {false, false, false};
    struct Saved {
        unsigned current[kKinds];
        bool has[kKinds];
    };
    std::vector<Saved> m_saved;
    CDC* m_pAttribDC = nullptr;
    int m_nRefLogPixelsX = 96, m_nRefLogPixelsY = 96;
    CSize m_refSize{1920, 1080};
    bool m_bFrameFromDrawing = false;
    bool m_bHasDrawn = false;
    CRect m_rcDrawn;
    // Inside a path bracket shapes only outline the path; its bounds count
    // once it is filled or stroked.
    bool m_bInPath = false;
    bool m_bPathHasDrawn = false;
    CRect m_rcPathDrawn;
};
