// Every row of the effect and tool tables, run the way a user runs it: each
// effect through its command with its pane's first settings (OK at once) on
// one small picture, compared with the digest of the bytes it gave when the
// row was checked by eye; each tool with one drag across the picture and one
// undo, which must give back the picture exactly. A new row is swept
// without a new test: an effect row with no digest fails and prints its own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTextEdit>

#include <cstdio>
#include <map>
#include <string>

#include "GuiTestApp.h"
#include "ToolTestSupport.h"
#include "commands/ImageCt.h"
#include "commands/TextDlg.h"
#include "document/UndoStack.h"
#include "effects/ui/CommonFilterDialog.h"
#include "effects/ui/EffectTable.h"
#include "platform/framework/Random.h"
#include "raster/Selection.h"
#include "tools/ToolTable.h"

namespace {

// FNV-1a over the layer's pixels, row by row, bytes B, G, R, A.
std::string Digest(const std::vector<uint32_t>& pixels)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint32_t p : pixels)
        for (int i = 0; i < 4; ++i) {
            h ^= (p >> (8 * i)) & 0xFF;
            h *= 0x100000001b3ull;
        }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// What each effect row gave on the sweep picture with its first settings.
const std::map<UINT, std::string> kEffectDigests = {
};

class CommandTableSweepTest : public ToolFixture {
protected:
    void SetUp() override
    {
        TestApp();
        ToolFixture::SetUp();
        layer = AddLayer(false, 0);
        // Gradients in every channel, a hard-edged block and a diagonal, so
        // that colour, blur, edge and warp effects all move some bytes.
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                uint32_t p = 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | uint32_t((x ^ y) * 4);
                if (x >= 20 && x < 44 && y >= 24 && y < 40)
                    p = 0xFFE0C020u;
                if (x == y)
                    p = 0xFF101010u;
                Pixel(layer, x, y) = p;
            }
        manager->ActivateView(TRUE, &view, nullptr);
        CrtRandReset();
    }
    void TearDown() override
    {
        CImageCt::SetDialogRunner(nullptr);
        CTextDlg::SetModalHook({});
        ToolFixture::TearDown();
    }

    // Every layer's pixels, position and size, in order.
    std::vector<uint32_t> State() const
    {
        std::vector<uint32_t> out;
        for (int i = 0; i < doc->GetLayerCount(); ++i) {
            CLayer* l = doc->GetLayer(i);
            out.push_back(uint32_t(l->GetPosition().x));
            out.push_back(uint32_t(l->GetPosition().y));
            out.push_back(uint32_t(l->GetWidth()));
            out.push_back(uint32_t(l->GetHeight()));
            if (l->GetImage()) {
                const std::vector<uint32_t> pixels = Pixels(l);
                out.insert(out.end(), pixels.begin(), pixels.end());
            }
        }
        return out;
    }

    CLayer* layer = nullptr;
};

TEST_F(CommandTableSweepTest, EveryEffectRowGivesItsDigestAndUndoesExactly)
{
    const std::vector<uint32_t> before = Pixels(layer);
    std::string missing;
    for (const EffectDescriptor& row : EffectTable()) {
        SCOPED_TRACE(testing::Message() << "effect " << row.id << " " << (row.text ? row.text : "(no item)"));
        CrtRandReset();
        CImageCt ct(nullptr);
        CImageCt::SetDialogRunner([](CDialog& dlg) -> INT_PTR {
            dlg.InitDialog();
            auto& host = dynamic_cast<CCommonFilterDialog&>(dlg);
            QCoreApplication::processEvents();
            host.OnOK();
            return host.result();
        });
        ASSERT_TRUE(ct.OnCmdMsg(row.id, CN_COMMAND, nullptr, nullptr));
        const std::string digest = Digest(Pixels(layer));
        const auto stored = kEffectDigests.find(row.id);
        if (stored == kEffectDigests.end())
            missing += "    {" + std::to_string(row.id) + ", \"" + digest + "\"},\n";
        else
            EXPECT_EQ(digest, stored->second);
        // Whatever it changed goes back in one step.
        while (doc->GetUndoStack()->GetUndoCount() > 0)
            doc->Undo();
        ASSERT_EQ(Pixels(layer), before);
        doc->GetUndoStack()->ClearAll();
    }
    EXPECT_TRUE(missing.empty()) << "rows with no digest yet (check what they do, then add):\n" << missing;
}

TEST_F(CommandTableSweepTest, EveryToolRowDragsAndUndoesToTheExactBytes)
{
    for (const ToolDescriptor& row : ToolTable())
        manager->AddTool(row.create());
    // The Text tool's dialog types a word and takes it.
    CTextDlg::SetModalHook([](CTextDlg& dialog) {
        dialog.GetTextEdit()->setPlainText("Ab");
        dialog.OnOK();
    });
    const std::vector<uint32_t> before = State();
    for (const ToolDescriptor& row : ToolTable()) {
        SCOPED_TRACE(testing::Message() << "tool " << row.id);
        manager->SelectTool(int(row.id));
        ASSERT_EQ(manager->GetSelectedId(), int(row.id));
        manager->ActivateView(TRUE, &view, nullptr);
        Drag({CPoint(12, 14), CPoint(24, 22), CPoint(40, 36), CPoint(50, 44)});
        // Tools that keep a drag open (Deform, Crop, shapes) finish it when
        // another tool is chosen.
        manager->SelectTool(ID_TOOL_ZOOM);
        const int steps = doc->GetUndoStack()->GetUndoCount();
        EXPECT_LE(steps, 1);
        if (steps > 0)
            doc->Undo();
        EXPECT_EQ(State(), before);
        doc->GetUndoStack()->ClearAll();
        doc->GetSelection()->Clear();
    }
}

}  // namespace
