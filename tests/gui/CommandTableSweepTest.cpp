// Every row of the effect and tool tables, run the way a user runs it: each
// effect through its command with its pane's first settings (OK at once) on
// one small picture, compared with the digest of the bytes it gave when the
// row was checked by eye; each tool with one drag across the picture and one
// undo, which must give back the picture exactly. A new row is swept
// without a new test: an effect row with no digest fails and prints its own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPlainTextEdit>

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
// Several first settings change nothing (a Gaussian blur at 1 % falloff, Fix
// Red Eye with no eye picked): those rows hold the picture's own digest,
// c92f9ee0cc7017e5, and still catch a row that starts to change it.
const std::map<UINT, std::string> kEffectDigests = {
    {32771, "c92f9ee0cc7017e5"},
    {32772, "c92f9ee0cc7017e5"},
    {32962, "c92f9ee0cc7017e5"},
    {32775, "a2d490cfefa29045"},
    {32774, "57ef35346ce1e3e5"},
    {32773, "1ccf9917d9913b6d"},
    {32929, "0ca46e58e0222861"},
    {32977, "585f6f0959fdf37f"},
    {32848, "4661622dd6d332a5"},
    {32883, "8fd19dd8195e144a"},
    {32873, "859b47f80237862d"},
    {32874, "89ecd10a786b5ad5"},
    {32875, "89ecd10a786b5ad5"},
    {32876, "e26f52e7758c2501"},
    {32853, "c92f9ee0cc7017e5"},
    {32854, "c92f9ee0cc7017e5"},
    {32865, "b5fc3310d61bbe75"},
    {32884, "c92f9ee0cc7017e5"},
    {32856, "fb4793a747724bdc"},
    {32857, "ed8e412c0d5cda14"},
    {32858, "4486d14a5ec84a7f"},
    {32859, "d474ceea18473020"},
    {32864, "c92f9ee0cc7017e5"},
    {32861, "c92f9ee0cc7017e5"},
    {32863, "c92f9ee0cc7017e5"},
    {32886, "c92f9ee0cc7017e5"},
    {32913, "a8ebde38488e952e"},
    {32887, "c92f9ee0cc7017e5"},
    {32868, "57ef35346ce1e3e5"},
    {32870, "65903b53c174a325"},
    {32872, "c92f9ee0cc7017e5"},
    {32889, "c92f9ee0cc7017e5"},
    {32978, "c92f9ee0cc7017e5"},
    {32862, "c92f9ee0cc7017e5"},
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
        // As a new picture has it: an empty selection over the canvas.
        doc->SetSelection(CCrestollDoc::NewCanvasSelection(kSize, kSize));
        manager->ActivateView(TRUE, &view, nullptr);
        CrtRandReset();
    }
    void TearDown() override
    {
        CImageCt::SetDialogRunner(nullptr);
        CTextDlg::SetModalHook({});
        ToolFixture::TearDown();
    }

    // What the picture shows: every layer's pixel at every canvas point, in
    // layer order. A layer may keep more than the canvas (the Move tool grows
    // it to hold what went past the edge); only the canvas is compared.
    std::vector<uint32_t> State() const
    {
        std::vector<uint32_t> out{uint32_t(doc->GetLayerCount())};
        for (int i = 0; i < doc->GetLayerCount(); ++i)
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    out.push_back(doc->GetLayer(i)->GetPixel(CPoint(x, y)));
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
