// A document of 1001 x 650 pixels (neither side a whole number of 64-pixel
// difference tiles) whose undo steps are kept, by the test's parameter,
// plainly, compressed or in the swap file.
#pragma once

#include <string>

#include "DocumentFixture.h"
#include "UndoTestSupport.h"
#include "document/UndoSwapFile.h"

enum class Keep { Plain, Compressed, Swapped };

inline std::string KeepName(const ::testing::TestParamInfo<Keep>& info)
{
    static const char* names[] = {"Plain", "Compressed", "Swapped"};
    return names[int(info.param)];
}

class UndoKeepFixture : public DocumentFixture, public ::testing::WithParamInterface<Keep> {
protected:
    static constexpr int kWidth = 1001;
    static constexpr int kHeight = 650;

    void SetUp() override
    {
        DocumentFixture::SetUp();
        CUndoStack::SetAvailableMemoryOverride(int64_t(1) << 34);
        CUndoSwapFile::SetFolder(folder_ + "/swap");
        GetPreferences()->SetUndoCompressionLevel(0);
        doc_.SetSize(kWidth, kHeight);
    }

    void TearDown() override
    {
        doc_.GetUndoStack()->ClearAll();
        CUndoStack::SetAvailableMemoryOverride(-1);
        CUndoSwapFile::SetFolder("");
        DocumentFixture::TearDown();
    }

    CCrestollDoc doc_;
    CLayer* layer_ = nullptr;
};
