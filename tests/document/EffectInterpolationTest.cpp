// Every effect's in-between parameters: start + (end - start) * t / 100 with
// the step truncated toward zero, and exactly the end effect at t = 100.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/core/ImageColourAdjustFilters.h"
#include "effects/core/ImageDistortions.h"
#include "effects/core/ImageLeadToolsFilter.h"
#include "effects/core/ImageLensFlaresFilter.h"
#include "effects/core/ImageSpecialBlurFilter.h"
#include "effects/core/ImageMoveFilter.h"

namespace {

// The rule worked in exact integers for whole percentages.
int64_t Rule(int64_t start, int64_t end, int64_t t) { return start + (end - start) * t / 100; }

// Misses are counted and checked once, as the loops cover 4001 x 101 = 404101 cases and a faulty
// rule could otherwise print a failure for each.
TEST(InterpolateValue, MatchesTheIntegerRuleAtEveryWholePercentage)
{
    int misses = 0;
    // Negative ends matter because truncation goes toward zero: for end -7 at t = 50 the step is
    // -3.5 and the result -3, where rounding down would give -4.
    for (int end = -2000; end <= 2000; ++end)
        for (int t = 0; t <= 100; ++t)
            misses += InterpolateValue(0, end, float(t)) != Rule(0, end, t);
    EXPECT_EQ(misses, 0);
    // The end is reached exactly whether the value rises or falls.
    EXPECT_EQ(InterpolateValue(-20, 60, 100.0f), 60);
    EXPECT_EQ(InterpolateValue(60, -20, 100.0f), -20);
    EXPECT_EQ(InterpolateValue(5, 5, 37.0f), 5);
    // Fractional positions (frame r of N) keep truncating the exact step:
    // 40 * 100/3 / 100 = 13.33 and -40 * 50.5 / 100 = -20.2.
    EXPECT_EQ(InterpolateValue(0, 40, 100.0f / 3.0f), 13);
    EXPECT_EQ(InterpolateValue(0, -40, 50.5f), -20);
    // Extreme parameters do not overflow on the way.
    EXPECT_EQ(InterpolateValue(INT32_MIN, INT32_MAX, 100.0f), INT32_MAX);
    // The difference is -4294967295, which needs more than 32 bits. Half of it truncates to
    // -2147483647, and added to the start of 2147483647 that leaves 0.
    EXPECT_EQ(InterpolateValue(INT32_MAX, INT32_MIN, 50.0f), 0);
    // A position that is not a number keeps the start value.
    EXPECT_EQ(InterpolateValue(7, 9, std::nanf("")), 7);
    EXPECT_FLOAT_EQ(InterpolateValue(0.3f, 2.7f, 100.0f), 2.7f);
    // Float parameters keep their fraction: 0.3 + 2.4 x 0.5 = 1.5.
    EXPECT_FLOAT_EQ(InterpolateValue(0.3f, 2.7f, 50.0f), 1.5f);
}

// One row per effect: builds the two ends from a start and an end value for
// each of its parameters and reads the parameters of an in-between effect.
struct EffectCase {
    std::string name;
    // Both lists hold one value per parameter, in the order that make takes them. The values from
    // read follow the same order but may stop early, as the warps' do.
    std::vector<int> from, to;
    std::function<std::unique_ptr<ImageFilter>(const std::vector<int>&)> make;
    std::function<std::vector<int>(const ImageFilter&)> read;
};

template <class T>
const T& As(const ImageFilter& f)
{
    // A cast to a reference throws std::bad_cast on a mismatch, so an Interpolate that returned
    // another kind of effect fails the test instead of being misread.
    return dynamic_cast<const T&>(f);
}

std::vector<EffectCase> Cases()
{
    std::vector<EffectCase> cases;
    // At t = 37 the steps are 14.8 and 1.85, so the offsets must be 14 and 1.
    cases.push_back({"move",
                     {0, 0},
                     {40, 5},
                     [](const std::vector<int>& v) {
                         auto f = std::make_unique<ImageMoveFilter>();
                         f->m_nOffsetX = v[0];
                         f->m_nOffsetY = v[1];
                         return std::unique_ptr<ImageFilter>(std::move(f));
                     },
                     [](const ImageFilter& f) {
                         return std::vector<int>{As<ImageMoveFilter>(f).m_nOffsetX, As<ImageMoveFilter>(f).m_nOffsetY};
                     }});
    // This row borrows the functions of the row before it, so it must stay directly after "move".
    // The new row is built in full before push_back adds it, so back() still means the earlier
    // one.
    cases.push_back({"move to (10, 5)",
                     {0, 0},
                     {10, 5},
                     cases.back().make,
                     cases.back().read});
    // The angle starts below zero, which tells truncating the step from truncating the result: at
    // t = 24 the step 28.8 becomes 28 and gives -2, while cutting the sum of -1.2 would give -1.
    cases.push_back({"special blur",
                     {0, -30},
                     {40, 90},
                     [](const std::vector<int>& v) {
                         auto f = std::make_unique<ImageSpecialBlurFilter>();
                         f->m_nIntensity = v[0];
                         f->m_nAngle = v[1];
                         return std::unique_ptr<ImageFilter>(std::move(f));
                     },
                     [](const ImageFilter& f) {
                         const auto& b = As<ImageSpecialBlurFilter>(f);
                         return std::vector<int>{b.m_nIntensity, b.m_nAngle};
                     }});
    // Hue is treated as a plain number, not as a circle: from -180 to 180 it passes through 0 at t
    // = 50, although both ends are the same angle. Saturation is then 20 and lightness -50.
    cases.push_back({"hue/saturation/lightness",
                     {-180, -20, 0},
                     {180, 60, -100},
                     [](const std::vector<int>& v) {
                         auto f = std::make_unique<ImageAdjustHSVFilter>();
                         f->m_nHue = v[0];
                         f->m_nSaturation = v[1];
                         f->m_nLightness = v[2];
                         return std::unique_ptr<ImageFilter>(std::move(f));
                     },
                     [](const ImageFilter& f) {
                         const auto& h = As<ImageAdjustHSVFilter>(f);
                         return std::vector<int>{h.m_nHue, h.m_nSaturation, h.m_nLightness};
                     }});
    // At t = 99 the steps 168.3 and 92.07 give brightness 68 and contrast 92, so the last position
    // before the end must not round up to it.
    cases.push_back({"brightness and contrast",
                     {-100, 0},
                     {70, 93},
                     [](const std::vector<int>& v) {
                         auto f = std::make_unique<ImageBrightnessAndContrastFilter>();
                         f->m_nBrightness = v[0];
                         f->m_nContrast = v[1];
                         return std::unique_ptr<ImageFilter>(std::move(f));
                     },
                     [](const ImageFilter& f) {
                         const auto& b = As<ImageBrightnessAndContrastFilter>(f);
                         return std::vector<int>{b.m_nBrightness, b.m_nContrast};
                     }});
    // Small ranges show the steps: the second value stays 0 up to t = 33, where the step is 0.99,
    // and becomes 1 at t = 34.
    cases.push_back({"imaging-kit effect",
                     {1, 0},
                     {99, 3},
                     [](const std::vector<int>& v) {
                         auto f = std::make_unique<ImageLeadToolsFilter>();
                         f->m_nIntensity = v[0];
                         f->m_nSecondValue = v[1];
                         return std::unique_ptr<ImageFilter>(std::move(f));
                     },
                     [](const ImageFilter& f) {
                         const auto& k = As<ImageLeadToolsFilter>(f);
                         return std::vector<int>{k.m_nIntensity, k.m_nSecondValue};
                     }});
    // The second coordinate falls from 300 to 17. At t = 50 its step of -141.5 is cut to -141 and
    // gives 159; rounding down would give 158.
    cases.push_back({"lens flares",
                     {0, 300},
                     {230, 17},
                     [](const std::vector<int>& v) {
                         auto f = std::make_unique<ImageLensFlaresFilter>();
                         f->m_nCentreX = v[0];
                         f->m_nCentreY = v[1];
                         return std::unique_ptr<ImageFilter>(std::move(f));
                     },
                     [](const ImageFilter& f) {
                         const auto& l = As<ImageLensFlaresFilter>(f);
                         return std::vector<int>{l.m_nCentreX, l.m_nCentreY};
                     }});
    // The argument only carries the warp's type, which decltype recovers; its value is not used.
    // Each call yields the make and read functions for that type.
    auto warp = [](auto tag) {
        using T = decltype(tag);
        return std::make_pair(
            std::function<std::unique_ptr<ImageFilter>(const std::vector<int>&)>([](const std::vector<int>& v) {
                auto f = std::make_unique<T>();
                // The five values are taken in the order centre x, centre y, angle, intensity,
                // third parameter, which is the order of warpFrom and warpTo.
                f->SetCentre(v[0], v[1]);
                f->SetAngle(float(v[2]));
                f->SetIntensity(float(v[3]));
                f->SetThirdParameter(float(v[4]));
                return std::unique_ptr<ImageFilter>(std::move(f));
            }),
            std::function<std::vector<int>(const ImageFilter&)>([](const ImageFilter& f) {
                // The centre is whole pixels; the other parameters are
                // fractional (the twirl's own are checked below).
                const auto& w = As<T>(f);
                // Two values come back although five were set, so the comparison loop checks just
                // the centre for the warps.
                return std::vector<int>{int(w.GetCentre().x), int(w.GetCentre().y)};
            }));
    };
    const std::vector<int> warpFrom{0, 0, -40, 0, 10}, warpTo{10, 5, 359, 40, 70};
    auto [twirlMake, twirlRead] = warp(ImageTwirlDistortFilter{});
    cases.push_back({"twirl", warpFrom, warpTo, twirlMake, twirlRead});
    auto [rippleMake, rippleRead] = warp(ImageRippleDistortFilter{});
    cases.push_back({"ripple", warpFrom, warpTo, rippleMake, rippleRead});
    auto [pinchMake, pinchRead] = warp(ImagePinchPunchDistortFilter{});
    cases.push_back({"pinch/punch", warpFrom, warpTo, pinchMake, pinchRead});
    auto [waveMake, waveRead] = warp(ImageWaveDistortFilter{});
    cases.push_back({"wave", warpFrom, warpTo, waveMake, waveRead});
    return cases;
}

TEST(EffectInterpolation, EveryEffectFollowsTheRuleAndReachesItsEnd)
{
    for (const EffectCase& c : Cases()) {
        const auto start = c.make(c.from);
        const auto end = c.make(c.to);
        // Both ends are included, so t = 0 has to give back the start and t = 100 the end.
        for (int t = 0; t <= 100; ++t) {
            // The end effect is passed as a plain pointer and both ends are used again at each t,
            // so an Interpolate that altered either of them would upset the later positions.
            const auto mid = start->Interpolate(end.get(), float(t));
            // This has to be an assertion that leaves the test, because the next line dereferences
            // the result.
            ASSERT_TRUE(mid) << c.name;
            const std::vector<int> got = c.read(*mid);
            // The bound is the number of values read, which for the warps is smaller than the
            // number set.
            for (size_t p = 0; p < got.size(); ++p)
                EXPECT_EQ(got[p], Rule(c.from[p], c.to[p], t)) << c.name << " parameter " << p << " at t = " << t;
        }
    }
}

// The warps' angle, intensity and third value: fractional, except that the
// twirl steps them in whole units as integers are.
TEST(EffectInterpolation, WarpParametersStepAndReachTheirEnd)
{
    const float from[3] = {-40.0f, 0.0f, 10.0f}, to[3] = {359.0f, 40.0f, 70.0f};
    // Taking the arrays by reference to exactly three floats lets the compiler reject a list of
    // another length.
    auto make = [](auto& w, const float (&v)[3]) {
        w.SetAngle(v[0]);
        w.SetIntensity(v[1]);
        w.SetThirdParameter(v[2]);
    };
    // The values are copied out, which the calls below depend on: the interpolated effect is a
    // temporary that is gone at the end of the statement.
    auto values = [](const ImageDistortFilter& w) {
        return std::vector<float>{w.GetAngle(), w.GetIntensity(), w.GetThirdParameter()};
    };
    ImageTwirlDistortFilter twirlFrom, twirlTo;
    ImageRippleDistortFilter rippleFrom, rippleTo;
    make(twirlFrom, from);
    make(twirlTo, to);
    make(rippleFrom, from);
    make(rippleTo, to);
    for (int t = 0; t <= 100; ++t) {
        const auto twirl = values(As<ImageDistortFilter>(*twirlFrom.Interpolate(&twirlTo, float(t))));
        const auto ripple = values(As<ImageDistortFilter>(*rippleFrom.Interpolate(&rippleTo, float(t))));
        for (int p = 0; p < 3; ++p) {
            // At t = 50 the angle's step is 199.5. The twirl cuts it to 199 and stands at 159,
            // while the ripple stands at 159.5.
            EXPECT_EQ(twirl[size_t(p)], float(Rule(int(from[p]), int(to[p]), t))) << p << " at " << t;
            // In-between values may differ by float rounding, so they get a tolerance; the end is
            // compared exactly after the loop.
            EXPECT_NEAR(ripple[size_t(p)], from[p] + (to[p] - from[p]) * float(t) / 100.0f, 1e-4) << p << " at " << t;
        }
    }
    EXPECT_EQ(values(As<ImageDistortFilter>(*rippleFrom.Interpolate(&rippleTo, 100.0f))),
              (std::vector<float>{359.0f, 40.0f, 70.0f}));
}

TEST(EffectInterpolation, FractionalParametersReachTheirEnd)
{
    // Adding a float difference back to its start can miss the end by a rounding step, so these
    // comparisons use EXPECT_EQ to demand the end value itself at t = 100. Green is set only on
    // the end effect and starts from whatever a new filter holds.
    ImageGammaFilter gammaFrom, gammaTo;
    gammaFrom.m_fRed = 0.3f;
    gammaTo.m_fRed = 2.7f;
    gammaTo.m_fGreen = 0.1f;
    auto gamma = gammaFrom.Interpolate(&gammaTo, 100.0f);
    EXPECT_EQ(As<ImageGammaFilter>(*gamma).m_fRed, 2.7f);
    EXPECT_EQ(As<ImageGammaFilter>(*gamma).m_fGreen, 0.1f);

    ImageFadeFilter fadeFrom, fadeTo;
    fadeFrom.m_fOpacity = 100.0f;
    fadeTo.m_fOpacity = 33.0f;
    EXPECT_EQ(As<ImageFadeFilter>(*fadeFrom.Interpolate(&fadeTo, 100.0f)).m_fOpacity, 33.0f);
    // 100 - 67 x 0.5 = 66.5 is exact in a float, so no tolerance is needed.
    EXPECT_EQ(As<ImageFadeFilter>(*fadeFrom.Interpolate(&fadeTo, 50.0f)).m_fOpacity, 66.5f);

    // Unlike the flare's centre, which moves in whole steps, its brightness is a fraction and must
    // arrive at 1.9 unrounded.
    ImageLensFlaresFilter flareFrom, flareTo;
    flareFrom.m_fBrightness = 0.1f;
    flareTo.m_fBrightness = 1.9f;
    EXPECT_EQ(As<ImageLensFlaresFilter>(*flareFrom.Interpolate(&flareTo, 100.0f)).m_fBrightness, 1.9f);
}

}  // namespace
