// The registry without machine settings: the installation's descriptors
// serve in memory, whether or not they can be written for the next run.
#include "FilterTestSupport.h"

#include <fstream>
#include <sstream>

#include "Libraries/WindowsObjects/DIBitmap.h"
#include "Libraries/WindowsObjects/GdiFile.h"
#include "platform/imagingkit/KitFile.h"

namespace {

using FilterDefaultsTest = FilterTest;

std::string InstalledMachineSettings()
{
    std::ifstream in(std::string(LUMARBO_SOURCE_DIR) + "/scripts/machine-settings/Lumarbo-6.0.reg");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Name, extension, type letter, kit code and format number of each filter,
// in the list's order.
std::vector<std::string> Describe(const CFilterList::FilterArray& filters)
{
    std::vector<std::string> out;
    for (const auto& f : filters) {
        std::ostringstream s;
        s << f->GetName().GetString() << ' ' << f->GetExtension().GetString() << ' ' << f->GetTypeLetter() << ' '
          << f->GetKitCode() << ' ' << f->GetFormatNumber() << ' ' << f->GetFileTypeCode();
        out.push_back(s.str());
    }
    return out;
}

TEST_F(FilterDefaultsTest, WithoutMachineSettingsTheInstalledDescriptorsServe)
{
    InstallMachineSettings(InstalledMachineSettings());
    std::vector<std::string> installedImports, installedExports;
    {
        CFilterList installed;
        installedImports = Describe(installed.GetImportFilters());
        installedExports = Describe(installed.GetExportFilters());
    }
    ASSERT_GT(installedExports.size(), 5u);

    for (const bool writable : {false, true}) {
        SCOPED_TRACE(writable ? "machine settings writable" : "machine settings read-only");
        std::filesystem::remove_all(folder_ + "/machine");
        SettingsStore::ResetForTests();
        // A file where the folder would be stops every write, even for root.
        if (!writable)
            std::ofstream(folder_ + "/machine") << "";
        {
            CFilterList list;
            EXPECT_EQ(Describe(list.GetImportFilters()), installedImports);
            EXPECT_EQ(Describe(list.GetExportFilters()), installedExports);

            // Saving a JPEG finds its filter, and the file reads back.
            const std::string jpeg = Picture(writable ? "w.jpg" : "r.jpg");
            KitBitmap bitmap = MakeGradient(16, 8);
            ASSERT_EQ(list.Export(jpeg.c_str(), &bitmap, 0, nullptr), FILTER_OK);
            CGdiFile* picture = nullptr;
            ASSERT_EQ(list.Import(jpeg.c_str(), &picture, 0, nullptr), FILTER_OK);
            std::unique_ptr<CGdiFile> owned(picture);
            auto* dib = dynamic_cast<CDIBitmap*>(picture);
            ASSERT_NE(dib, nullptr);
            EXPECT_EQ(dib->GetDib()->biWidth, 16);
        }
        // Written for the next run only where that is allowed.
        SettingsStore::ResetForTests();
        CString descriptor;
        EXPECT_EQ(bool(GetRegistryKey(2)->ReadString(kGraphicExportFiltersSection, "JPEG", descriptor)), writable);
        if (writable) {
            EXPECT_STREQ(descriptor, "L,-,JPG,10,0,R");
        }
    }
}

}  // namespace
