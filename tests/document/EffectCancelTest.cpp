// A stop asked for while an effect runs: the kernels skip what is left, the
// effect keeps nothing, and the layer stays byte for byte as it was; a run
// nobody stops still changes the layer.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "DocumentFixture.h"
#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "document/ModelHost.h"
#include "effects/core/ImageDistortions.h"
#include "effects/core/ImageKernelEffects.h"
#include "effects/core/ImageLeadToolsFilter.h"
#include "effects/core/ImageSpecialBlurFilter.h"
#include "platform/framework/OperationCancel.h"
#include "raster/LockedLTB.h"

namespace {

// Runs effects on a layer of random pixels, asks for a stop part way, and compares the layer with
// the snapshot SetUp took. The stop comes by one of two routes: a model host that requests it from
// inside a progress report, or the callback handed to a COperationCancelScope. Commit points a
// filter at the layer and applies it to the whole area, and a null result means nothing was kept.
// The last test leaves effects out and checks the rules of the scopes themselves.
constexpr int kWidth = 400;
constexpr int kHeight = 300;

// Rows are found through the stride but stored packed, so padding at a row's end stays out of the
// comparison. A full layer gives 400 x 300 x 4 = 480000 bytes.
std::vector<uint8_t> Bytes(const CLayer* layer)
{
    const LockedLTB* b = layer->GetImage();
    std::vector<uint8_t> v;
    for (int y = 0; y < b->GetHeight(); ++y) {
        const uint8_t* row = b->pixels + y * GetSurfaceStride(&b->surface);
        v.insert(v.end(), row, row + b->GetWidth() * 4);
    }
    return v;
}

// Shows the progress in place of the program: asks for the stop at the
// n-th report.
class CancellingProgress : public CModelHost {
public:
    // The count starts at 0 and only grows, so with -1 the host never asks for a stop and merely
    // counts the reports.
    explicit CancellingProgress(int at) : m_at(at) { Install(); }
    void SetProgressText(const char*) override {}
    void SendProgress(WPARAM, LPARAM) override
    {
        if (++m_reports == m_at)
            RequestOperationCancel();
    }
    void EndProgress() override {}
    int Reports() const { return m_reports; }

private:
    int m_at;
    int m_reports = 0;
};

class EffectCancelTest : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        doc = std::make_unique<CCrestollDoc>();
        doc->SetSize(kWidth, kHeight);
        auto layer = std::make_unique<CLayer>();
        ASSERT_TRUE(layer->CreateBitmap(kWidth, kHeight, false));
        LockedLTB* b = layer->GetImage();
        // The fixed seed gives the same noise on each run. Noise also has detail everywhere, so an
        // effect that really ran cannot leave the bytes equal by landing on a flat area.
        std::mt19937 rng(7);
        for (int y = 0; y < kHeight; ++y) {
            uint8_t* row = b->pixels + y * GetSurfaceStride(&b->surface);
            for (int i = 0; i < kWidth * 4; ++i)
                row[i] = uint8_t(rng());
        }
        // The document takes ownership here, and the member is a plain pointer that dies with doc.
        // The local variable hides the member, hence the this->.
        this->layer = doc->AddLayer(std::move(layer));
        doc->SelectLayer(doc->GetLayerIndex(this->layer));
        before = Bytes(this->layer);
    }
    void TearDown() override
    {
        // The document goes while the keys and preferences that the base class removes still
        // exist.
        doc.reset();
        DocumentFixture::TearDown();
    }

    std::unique_ptr<CLayer> Commit(ImageFilter& filter)
    {
        filter.SetTarget(doc.get(), layer);
        // The final true commits the result; the preview check below passes false instead.
        return filter.Apply(0, 0, kWidth, kHeight, true);
    }

    std::unique_ptr<CCrestollDoc> doc;
    CLayer* layer = nullptr;
    std::vector<uint8_t> before;
};

TEST_F(EffectCancelTest, BlurStoppedFromItsProgressKeepsTheLayer)
{
    auto progress = std::make_unique<CancellingProgress>(3);
    ImageGaussianFilter blur;
    blur.m_nRadius = 12;
    {
        // The request made inside the progress report needs an open scope to land in, as one made
        // outside any scope is dropped.
        COperationCancelScope scope;
        EXPECT_EQ(Commit(blur), nullptr);
        EXPECT_TRUE(scope.IsCancelled());
    }
    const int stoppedReports = progress->Reports();
    progress.reset();
    EXPECT_EQ(Bytes(layer), before);
    // Once the scope is closed the stop is forgotten: the same blur runs,
    // and runs to its end.
    CancellingProgress whole(-1);
    EXPECT_NE(Commit(blur), nullptr);
    EXPECT_NE(Bytes(layer), before);
    // A stop at the third report has to save most of the work: with 3 reports counted, the whole
    // blur must make at least 13.
    EXPECT_LT(stoppedReports * 4, whole.Reports()) << "the stopped blur went on";
}

TEST_F(EffectCancelTest, EveryLongEffectStoppedAtItsFirstCheckKeepsTheLayer)
{
    auto gaussian = [] {
        auto f = std::make_unique<ImageGaussianFilter>();
        f->m_nRadius = 12;
        return std::unique_ptr<ImageFilter>(std::move(f));
    };
    // The weights add up to 5 - 1 = 4, the same as the divisor, so overall brightness is kept
    // while noisy pixels still change.
    auto custom = [] {
        auto f = std::make_unique<ImageCustomFilter>();
        ImageCustomKernel* k = f->AddKernel("cancel");
        k->Weight(0, 0) = 5;
        k->Weight(1, 1) = -1;
        k->divisor = 4;
        f->SetCurrentKernel(k);
        return std::unique_ptr<ImageFilter>(std::move(f));
    };
    auto twirl = [] {
        auto f = std::make_unique<ImageTwirlDistortFilter>();
        f->SetAngle(90);
        return std::unique_ptr<ImageFilter>(std::move(f));
    };
    auto special = [] {
        auto f = std::make_unique<ImageSpecialBlurFilter>();
        f->m_nIntensity = 20;
        return std::unique_ptr<ImageFilter>(std::move(f));
    };
    auto median = [] {
        auto f = std::make_unique<ImageLeadToolsFilter>(ImageLeadToolsFilter::Median);
        f->m_nIntensity = 5;
        return std::unique_ptr<ImageFilter>(std::move(f));
    };
    const struct {
        const char* name;
        std::function<std::unique_ptr<ImageFilter>()> make;
    } cases[] = {{"gaussian", gaussian}, {"custom", custom}, {"twirl", twirl}, {"special blur", special},
                 {"median", median}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ImageFilter> filter = c.make();
        {
            // The pump runs at the first check and asks for the stop there.
            COperationCancelScope scope([] { RequestOperationCancel(); }, 0);
            EXPECT_EQ(Commit(*filter), nullptr);
        }
        EXPECT_EQ(Bytes(layer), before);
        // A preview stopped the same way shows nothing either.
        {
            COperationCancelScope scope([] { RequestOperationCancel(); }, 0);
            filter->SetTarget(doc.get(), layer);
            EXPECT_EQ(filter->Apply(0, 0, kWidth, kHeight, false), nullptr);
        }
        EXPECT_EQ(Bytes(layer), before);
        // The scope is closed by now, so the same filter object has to run in full: two stopped
        // runs must leave nothing in it that blocks a third.
        EXPECT_NE(Commit(*filter), nullptr);
        EXPECT_NE(Bytes(layer), before) << "the effect changed nothing";
        // Back to the original bytes for the next effect.
        LockedLTB* b = layer->GetImage();
        // The snapshot is packed at 1600 bytes a row while the surface steps by its stride, so one
        // copy of the whole block would not do.
        for (int y = 0; y < kHeight; ++y)
            std::copy_n(before.data() + size_t(y) * kWidth * 4, kWidth * 4,
                        b->pixels + y * GetSurfaceStride(&b->surface));
        // Kernels are saved with the settings and would outlive the filter, so this one is taken
        // out by name. The cast gives null for the other effects.
        if (auto* k = dynamic_cast<ImageCustomFilter*>(filter.get()))
            k->RemoveKernel("cancel");
    }
}

TEST(OperationCancel, AStopIsSeenOnlyInsideItsScopeAndNotWhileThePumpRuns)
{
    RequestOperationCancel();  // no scope: nothing to stop
    EXPECT_FALSE(OperationCancelPoint());
    // Starts true so that the check after the scope also fails if the pump is never called.
    bool seenInPump = true;
    {
        COperationCancelScope scope(
            [&] {
                RequestOperationCancel();
                // Work done for the events (a repaint) is not stopped.
                seenInPump = OperationCancelPoint() || IsOperationCancelled();
            },
            0);
        EXPECT_TRUE(OperationCancelPoint());
        EXPECT_TRUE(IsOperationCancelled());
        {
            // The inner scope covers the outer request without erasing it: the outer one reads as
            // cancelled again once the inner one closes.
            COperationCancelScope inner;
            EXPECT_FALSE(IsOperationCancelled()) << "an inner scope starts clear";
        }
        EXPECT_TRUE(IsOperationCancelled());
    }
    EXPECT_FALSE(seenInPump);
    EXPECT_FALSE(IsOperationCancelled());
}

}  // namespace
