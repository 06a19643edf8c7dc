// The pixels the Flood Fill and the Magic Wand compare colours in: the
// edited layer's own bitmap (borrowed), or all layers merged into a copy
// (owned). It remembers what it was taken from, so that a tool can tell
// whether a later click may still use it.
#pragma once

#include <memory>

#include "platform/framework/WinTypes.h"

class CCrestollDoc;
class LockedBitmap;

class CToolSample {
public:
    CToolSample();
    ~CToolSample();
    CToolSample(const CToolSample&) = delete;
    CToolSample& operator=(const CToolSample&) = delete;

    // Whether the sample is all layers merged ("Sample Merged"); true when
    // the setting changed, and with it what the next fetch takes.
    bool UsesAllLayers() const { return m_bAllLayers; }
    bool SetUsesAllLayers(bool on);
    // A document change after which the pixels may differ from the sample.
    static bool IsStaleAfter(LPARAM hint);

    // Takes the document's edit bitmap afresh; empty without a document or
    // a current layer.
    void Fetch(CCrestollDoc* doc);
    void Drop();

    LockedBitmap* Get() const { return m_pBitmap; }
    bool IsOwned() const { return m_pOwned != nullptr; }
    // Still the document's present pixels for the layer and the image or
    // mask edited now.
    bool IsCurrentFor(CCrestollDoc* doc) const;

private:
    bool m_bAllLayers = false;
    LockedBitmap* m_pBitmap = nullptr;
    std::unique_ptr<LockedBitmap> m_pOwned;
    CCrestollDoc* m_pDoc = nullptr;
    int m_nLayerId = -1;
    bool m_bMask = false;
};
