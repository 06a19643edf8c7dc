// The six values of a new picture, handed from the New Image dialog through
// the application to the document that File New creates.
#pragma once

#include "platform/framework/Object.h"

class CDocParams : public CObject {
    DECLARE_DYNAMIC(CDocParams)
public:
    static constexpr int kBackgroundWhite = 0;
    static constexpr int kBackgroundColour = 1;
    static constexpr int kBackgroundTransparent = 2;
    static constexpr int kAnimation = 1;

    CDocParams() = default;
    CDocParams(int set, int width, int height, int resolution, int background, int animation)
        : m_nSet(set), m_nWidth(width), m_nHeight(height), m_nResolution(resolution), m_nBackground(background),
          m_nAnimation(animation)
    {
    }
    CDocParams(const CDocParams& other) = default;
    CDocParams& operator=(const CDocParams& other) = default;

    int m_nSet = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nResolution = 0;
    int m_nBackground = 0;
    int m_nAnimation = 0;
};
