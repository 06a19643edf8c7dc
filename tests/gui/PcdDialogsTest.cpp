// The Photo CD dialogs against a stand-in library: the resolution list and
// colour mode, and the gallery that passes on only a chosen picture.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>

#include "GuiTestApp.h"
#include "interchange/ui/PcdDialogs.h"

namespace {

// Runs the Photo CD options and gallery dialogs against a fake library that answers from constants
// and notes what it is asked. What the library reports becomes list rows and enabled buttons, and
// what the test picks comes back in the dialogs' public members. The selected field links two
// calls: the item number set last is the one formatted into the next file name, so the name shows
// which item the gallery asked for. The closed flag shows when the gallery gives up its handle.
class FakeLibrary : public PcdLibrary {
public:
    int overviewTag = 0;
    int selected = 0;
    bool closed = false;
    int16_t PCDgetResolution(PcdHandle, int* r) override { *r = 3; return 0; }
    // Resolutions 0, 2, 3 and 4 are offered, but only three are counted.
    int16_t PCDgetCount(PcdHandle, uint32_t* mask, int* count) override
    {
        *mask = 0x1D;
        *count = 3;
        return 0;
    }
    // The address of a member serves as a non-null handle; its value of 0 plays no part.
    int16_t PCDOopen(const char*, PcdHandle* h) override { *h = &overviewTag; return 0; }
    int16_t PCDOclose(PcdHandle) override { closed = true; return 0; }
    int16_t PCDOgetCount(PcdHandle, int16_t* n) override { *n = 5; return 0; }
    int16_t PCDOsetSelect(PcdHandle, int item) override { selected = item; return 0; }
    // Loading any picture fails with a null handle, yet the gallery must still list all five
    // items.
    int16_t PCDOloadImage(PcdHandle, HGLOBAL* h) override { *h = nullptr; return PCD_ERROR_READ; }
    int16_t PCDOgetFriend(PcdHandle, CString* name) override
    {
        name->Format("IMG%04d.PCD", selected);
        return 0;
    }
};

TEST(PcdDialogs, OptionsListTheCountedResolutionsAndReturnTheChosenMode)
{
    TestApp();
    FakeLibrary library;
    CPcdOptionsDlg dlg(&library, nullptr);
    QComboBox* box = dlg.ResolutionBox();
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0), "192 x 128");
    EXPECT_EQ(box->itemText(1), "768 x 512");
    EXPECT_EQ(box->itemText(2), "1536 x 1024");
    // The library reports resolution 3 as current. The rows hold resolutions 0, 2 and 3, so that
    // is row 2.
    EXPECT_EQ(box->currentIndex(), 2);
    EXPECT_EQ(dlg.ColourGroup()->checkedId(), PCD_TRUE_COLOUR);
    box->setCurrentIndex(1);
    dlg.ColourGroup()->button(PCD_GREY_SCALE)->setChecked(true);
    dlg.accept();
    // Row 1 holds resolution 2, since bit 1 of the mask is clear: the dialog returns the
    // resolution number, not the row.
    EXPECT_EQ(dlg.m_nResolution, 2);
    EXPECT_EQ(dlg.m_nFormat, PCD_GREY_SCALE);
}

TEST(PcdDialogs, GalleryOkWaitsForAPictureAndPassesItsFileName)
{
    TestApp();
    // Declared outside the block so that it outlives the dialog and can still be asked about the
    // close afterwards.
    FakeLibrary library;
    {
        CPcdGalleryDlg dlg(&library, "/disc/OVERVIEW.PCD");
        ASSERT_TRUE(dlg.IsOpen());
        EXPECT_EQ(dlg.Gallery()->count(), 5);
        QPushButton* ok = dlg.Buttons()->button(QDialogButtonBox::Ok);
        EXPECT_FALSE(ok->isEnabled());
        dlg.accept();   // nothing chosen: stays open, nothing passed
        EXPECT_EQ(dlg.result(), 0);
        EXPECT_TRUE(dlg.m_strFileName.IsEmpty());
        dlg.Gallery()->setCurrentRow(3);
        EXPECT_TRUE(ok->isEnabled());
        dlg.accept();
        EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
        // Rows count from 0 and library items from 1, so row 3 selects item 4.
        EXPECT_STREQ(dlg.m_strFileName.GetString(), "IMG0004.PCD");
        EXPECT_FALSE(library.closed);
    }
    EXPECT_TRUE(library.closed);
}

TEST(PcdDialogs, StartUpFilterIsKodakPhotoCdForPcdFiles)
{
    std::unique_ptr<CFilter> filter = CreatePhotoCDImportFilter();
    EXPECT_STREQ(filter->GetName().GetString(), "Kodak Photo CD");
    EXPECT_STREQ(filter->GetExtension().GetString(), "pcd");
    EXPECT_NE(dynamic_cast<CPhotoCDDialogFilter*>(filter.get()), nullptr);
}

}  // namespace
