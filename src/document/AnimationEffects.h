// In-between animation frames: the current layer goes from a start state to
// an end state over a run of frames (it moves, fades or goes through a pixel
// effect of growing strength). The whole run is one undo step.
#pragma once

#include <memory>

class CCrestollDoc;
class CFrame;
class CLayer;
class ImageFilter;

// Where frame r of count lies between the start (0) and the end (100); with
// ping pong the run goes to the end and back. count must be at least 2.
float AnimationEffectPosition(int r, int count, bool pingPong);

// The frame as it shows: an opaque canvas-sized layer with every layer the
// frame includes composited at the frame's position and opacity for it. The
// document's layers are left where they were.
std::unique_ptr<CLayer> RenderFrameFromEntries(CCrestollDoc* document, const CFrame* frame);

class CAnimationEffectRenderer {
public:
    static constexpr int kMinFrames = 2;

    virtual ~CAnimationEffectRenderer() = default;

    // Creates or overwrites the frames. False, with a message and nothing
    // changed, when there are fewer than two frames to make or no current
    // layer.
    bool GenerateEffectFrames();

    CCrestollDoc* m_pDocument = nullptr;
    ImageFilter* m_pStartEffect = nullptr;  // not owned
    ImageFilter* m_pEndEffect = nullptr;    // not owned
    int m_nFrames = 0;
    bool m_bCreateNewFrames = false;
    bool m_bPingPong = false;
    int m_nDelay = 0;  // milliseconds, for created frames
    int m_nStartIndex = 0;
};
