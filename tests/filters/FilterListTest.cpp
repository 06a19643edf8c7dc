/*
 * Checks how graphic filters are made from comma-separated descriptors, gathered into a list,
 * looked up by file, and run to import and export pictures. Cases that need particular settings
 * install a machine key file first and construct the list afterwards, because the list takes its
 * filters from the registry sections as it is built. From there a file's content or extension
 * selects a filter, and the call ends in one of the FILTER_ result codes. Imported pictures belong
 * to the caller, so successful imports are handed to a unique_ptr. The remaining cases cover
 * external filter libraries, result messages and file type detection from leading bytes.
 */
#include "FilterTestSupport.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "Libraries/General/DllLoader.h"
#include "Libraries/WindowsObjects/DIBitmap.h"
#include "Libraries/WindowsObjects/EnhMetafile.h"
#include "Libraries/WindowsObjects/Metafile.h"
#include "platform/gdi/DC.h"
#include "interchange/filters/FileTypeDetector.h"
#include "interchange/filters/FilterBuiltIn.h"
#include "interchange/filters/FilterGraphicDll.h"
#include "interchange/filters/FilterLeadTools.h"
#include "platform/imagingkit/KitFile.h"
#include "platform/resources/ResourceStringTable.h"

namespace {

using FilterListTest = FilterTest;

// A machine key file with the given filter values (name, descriptor).
std::string MachineFile(const std::vector<std::pair<std::string, std::string>>& imports,
                        const std::vector<std::pair<std::string, std::string>>& exports)
{
    // Names and descriptors go in as they are, without escaping, so callers must pass text that is
    // valid between quotes in such a file. The pair Zeta and -,-,BMP,3,3,R becomes the line
    // "Zeta"="-,-,BMP,3,3,R".
    std::ostringstream s;
    s << "Windows Registry Editor Version 5.00\n\n";
    // Both section headers are written even when their vectors are empty. A section that exists
    // without values gives no filters, while a missing one gets the defaults.
    s << "[HKEY_LOCAL_MACHINE\\Software\\Tamsk\\Lumarbo\\6.0\\GraphicImportFilters]\n";
    for (const auto& [name, descriptor] : imports)
        s << '"' << name << "\"=\"" << descriptor << "\"\n";
    s << "\n[HKEY_LOCAL_MACHINE\\Software\\Tamsk\\Lumarbo\\6.0\\GraphicExportFilters]\n";
    for (const auto& [name, descriptor] : exports)
        s << '"' << name << "\"=\"" << descriptor << "\"\n";
    return s.str();
}

// A bad number never rejects the descriptor, it only falls back to 0: kit codes 150, x and -3 all
// read as 0, and so does format 101. Spaces after commas are skipped, quotes are stripped but keep
// their inner space, and fields left off the end read as empty or 0.
TEST(FilterDescriptor, FieldsAndBadValues)
{
    struct Case {
        const char* descriptor;
        char type;
        const char* extension;
        int kitCode;
        int format;
        bool vector;
        // The file type is kept in 16 bits, so 70000 wraps to 70000 - 65536 = 4464, and text such
        // as abc gives 0.
        int16_t fileType;
    } cases[] = {
        {"L,-,JPG,10,0,R", 'L', "JPG", 10, 0, false, 0},
        {"L,-,JPG,150,0,R", 'L', "JPG", 0, 0, false, 0},
        {"L,-,JPG,x,7,R", 'L', "JPG", 0, 7, false, 0},
        {"L,-,TIF,-3,101,R,5", 'L', "TIF", 0, 0, false, 5},
        {"-,-,WMF,1,1,V", '-', "WMF", 1, 1, true, 0},
        {"-,-,pcd,0,3,R,-1", '-', "pcd", 0, 3, false, -1},
        {"-, -, EMF, 2, 2, V, 70000", '-', "EMF", 2, 2, true, int16_t(70000)},
        {"L,-,\"T G\",3,0,R,abc", 'L', "T G", 3, 0, false, 0},
        {"L", 'L', "", 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        auto filter = CreateFilter("Name", c.descriptor);
        ASSERT_NE(filter, nullptr) << c.descriptor;
        EXPECT_EQ(filter->GetTypeLetter(), c.type) << c.descriptor;
        EXPECT_STREQ(filter->GetExtension(), c.extension) << c.descriptor;
        EXPECT_EQ(filter->GetKitCode(), c.kitCode) << c.descriptor;
        EXPECT_EQ(filter->GetFormatNumber(), c.format) << c.descriptor;
        EXPECT_EQ(filter->IsVector(), c.vector) << c.descriptor;
        EXPECT_EQ(filter->GetFileTypeCode(), c.fileType) << c.descriptor;
    }
    // The first field alone picks the class: L, - or I. The temporary filter lives until the end
    // of the statement, long enough for the cast result to be compared.
    EXPECT_NE(dynamic_cast<CFilterLeadTools*>(CreateFilter("a", "L,-,JPG,10,0,R").get()), nullptr);
    EXPECT_NE(dynamic_cast<CFilterBuiltIn*>(CreateFilter("a", "-,-,BMP,3,3,R").get()), nullptr);
    EXPECT_NE(dynamic_cast<CFilterGraphicDll*>(CreateFilter("a", "I,x.so,CGM,0,0,V").get()), nullptr);
    // An unknown letter or an empty descriptor gives null, so callers must check the result before
    // using it.
    EXPECT_EQ(CreateFilter("a", "X,-,BMP,3,3,R"), nullptr);
    EXPECT_EQ(CreateFilter("a", ""), nullptr);
}

TEST_F(FilterListTest, MissingSectionsAreWrittenWhenAllowed)
{
    // Constructing the list is what writes the default sections, so the registry reads below must
    // come after it.
    CFilterList list;
    EXPECT_EQ(list.GetExportFilterCount(), int(GetDefaultFilters(kGraphicExportFiltersSection).size()));
    CString descriptor;
    ASSERT_TRUE(GetRegistryKey(2)->ReadString("GraphicExportFilters", "Portable Network Graphics", descriptor));
    EXPECT_STREQ(descriptor, "-,-,PNG,5,5,R");
    ASSERT_TRUE(GetRegistryKey(2)->ReadString("GraphicImportFilters", "Windows Metafile", descriptor));
    EXPECT_STREQ(descriptor, "-,-,WMF,1,1,V");
}

TEST_F(FilterListTest, EmptySectionsGiveNoFilters)
{
    // The sections exist but hold nothing, so the defaults must not be filled in as they are for
    // missing sections.
    InstallMachineSettings(MachineFile({}, {}));
    CFilterList list;
    EXPECT_EQ(list.GetImportFilterCount(), 0);
    EXPECT_EQ(list.GetExportFilterCount(), 0);
    CString text, patterns;
    list.GetExportFilterString(text);
    EXPECT_STREQ(text, "|");
    // The text still holds "|" from the export call, so the empty result shows that the import
    // call clears its output even when it finds no filters.
    EXPECT_EQ(list.GetImportFilterStrings(text, patterns), 0);
    EXPECT_STREQ(text, "");
    EXPECT_STREQ(patterns, "");
    EXPECT_EQ(list.Import(Picture("a.bmp").c_str(), nullptr, 0, nullptr), FILTER_UNSUPPORTED);
}

TEST_F(FilterListTest, FirstFilterInSortedOrderWinsTheExtension)
{
    // Sorting ignores case: alpha comes before Zeta, although a plain byte comparison would put
    // the capital Z first. Both handle BMP, so the order decides which one is used.
    InstallMachineSettings(MachineFile({{"Zeta", "-,-,BMP,3,3,R"}, {"Unknown", "Q,-,BMP,3,3,R"}, {"alpha", "L,-,bmp,6,0,R"}},
                                       {{"Tiff B", "L,-,TIF,3,0,R"}, {"tiff a", "L,-,TIF,17,0,R"}, {"Early", "L,-,JPG,10,0,R"}}));
    CFilterList list;
    ASSERT_EQ(list.GetImportFilterCount(), 2);  // the unknown letter makes no filter
    // The path does not exist, so there is no content to examine and the extension decides. It
    // matches without regard to case, .BMP against bmp.
    EXPECT_STREQ(list.GetImportFilter(list.FindImportFilter("/no/such/picture.BMP"))->GetName(), "alpha");
    ASSERT_EQ(list.GetExportFilterCount(), 3);
    // The sorted exports are Early, tiff a, Tiff B. Index 1 is therefore tiff a, which also wins
    // .tif with its kit code 17.
    EXPECT_STREQ(list.GetExportFilter(1)->GetName(), "tiff a");
    EXPECT_EQ(list.GetExportFilter(list.FindExportFilter("/x.y/picture.tif"))->GetKitCode(), 17);
    EXPECT_EQ(list.FindExportFilter("/x.tif/picture"), -1);  // a dot in a folder is no extension
    // A trailing dot leaves an empty extension, which matches no filter.
    EXPECT_EQ(list.FindExportFilter("picture."), -1);
    // Filters added later take part in sorting.
    list.AddImportFilter(CreateFilter("Kodak Photo CD", "-,-,pcd,0,3,R,-1"));
    // This name differs from the one before only in case, so the two compare as equal and their
    // order depends on the sort being stable.
    list.AddImportFilter(CreateFilter("kodak photo cd", "-,-,pcx,0,3,R,-1"));
    list.SortFilters();
    // Equal names keep the order they were added in.
    EXPECT_STREQ(list.GetImportFilter(1)->GetName(), "Kodak Photo CD");
    // The full order is now alpha, Kodak Photo CD, kodak photo cd, Zeta.
    EXPECT_STREQ(list.GetImportFilter(2)->GetName(), "kodak photo cd");
}

TEST_F(FilterListTest, ContentDecidesBeforeTheExtension)
{
    // The last descriptor field is the file type code that links a filter to detected content,
    // here 1 for Bitmap and 4 for Portable.
    InstallMachineSettings(MachineFile({{"Bitmap", "-,-,BMP,3,3,R,1"}, {"Portable", "L,-,PNG,75,0,R,4"}},
                                       {{"Portable", "-,-,PNG,5,5,R"}}));
    CFilterList list;
    KitBitmap picture = MakeGradient(5, 4);
    const std::string path = Picture("really-a-png.bmp");
    // This overload takes a filter index before the last two arguments and does not look at the
    // extension, so index 0 writes PNG data under a .bmp name.
    ASSERT_EQ(list.Export(path.c_str(), &picture, 0, 0, nullptr), FILTER_OK);
    // A successful export uses up the bitmap it is given, so a second export of the same object
    // has nothing to write.
    ASSERT_EQ(list.Export(Picture("plain.png").c_str(), &picture, 0, nullptr), FILTER_FAILED);  // emptied
    // By extension this would be index 0, Bitmap. The PNG content selects index 1, Portable.
    EXPECT_EQ(list.FindImportFilter(path.c_str()), 1);
    CGdiFile* imported = nullptr;
    ASSERT_EQ(list.Import(path.c_str(), &imported, 0, nullptr), FILTER_OK);
    std::unique_ptr<CGdiFile> owned(imported);
    auto* dib = dynamic_cast<CDIBitmap*>(imported);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->GetDib()->biWidth, 5);
}

TEST_F(FilterListTest, DispatchResultCodes)
{
    InstallMachineSettings(MachineFile({{"Bitmap", "-,-,BMP,3,3,R"}, {"Odd", "-,-,ODD,4,4,R"}},
                                       {{"Bitmap", "-,-,BMP,3,3,R"}, {"Odd", "-,-,ODD,4,4,R"}}));
    CFilterList list;
    // A non-null starting value makes it visible that Import clears the pointer when it fails. It
    // must never be dereferenced.
    CGdiFile* picture = reinterpret_cast<CGdiFile*>(1);
    EXPECT_EQ(list.Import(Picture("a.xyz").c_str(), &picture, 0, nullptr), FILTER_UNSUPPORTED);
    EXPECT_EQ(picture, nullptr);
    EXPECT_EQ(list.Import(Picture("missing.bmp").c_str(), &picture, 0, nullptr), FILTER_FILE_MISSING);
    // An existing file of zero length is reported like a missing one.
    std::ofstream(Picture("empty.bmp")).close();
    EXPECT_EQ(list.Import(Picture("empty.bmp").c_str(), &picture, 0, nullptr), FILTER_FILE_MISSING);
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // Import reads it. A filter is found by extension here, and the failure comes from decoding.
    std::ofstream(Picture("bad.bmp")) << "BM this is not a bitmap at all";
    EXPECT_EQ(list.Import(Picture("bad.bmp").c_str(), &picture, 0, nullptr), FILTER_FAILED);
    std::ofstream(Picture("a.odd")) << "something";
    EXPECT_EQ(list.Import(Picture("a.odd").c_str(), &picture, 0, nullptr), FILTER_FAILED);
    KitBitmap bitmap = MakeGradient(3, 3);
    EXPECT_EQ(list.Export(Picture("a.odd").c_str(), &bitmap, 0, nullptr), FILTER_FAILED);
    // Made afresh because the export above may have used up the pixels.
    bitmap = MakeGradient(3, 3);
    EXPECT_EQ(list.Export(Picture("a.xyz").c_str(), &bitmap, 0, nullptr), FILTER_UNSUPPORTED);
    // Index 7 is out of range with two filters. Neither unsupported export may empty the bitmap,
    // since the same object is exported successfully just below.
    EXPECT_EQ(list.Export(Picture("a.bmp").c_str(), &bitmap, 7, 0, nullptr), FILTER_UNSUPPORTED);
    // A built-in bitmap export writes a BMP that imports again.
    ASSERT_EQ(list.Export(Picture("a.bmp").c_str(), &bitmap, 0, nullptr), FILTER_OK);
    ASSERT_EQ(list.Import(Picture("a.bmp").c_str(), &picture, 0, nullptr), FILTER_OK);
    std::unique_ptr<CGdiFile> owned(picture);
    EXPECT_EQ(dynamic_cast<CDIBitmap*>(picture)->GetDib()->biHeight, 3);
}

TEST_F(FilterListTest, MetafilesThroughTheBuiltInFilters)
{
    CFilterList list;  // the default descriptors
    CEnhMetafile emf;
    CDC* pDC = emf.BeginRecord(CRect(0, 0, 100, 50), 100, nullptr, nullptr);
    ASSERT_NE(pDC, nullptr);
    pDC->Rectangle(0, 0, 50, 50);
    ASSERT_TRUE(emf.EndRecord(pDC));
    // An enhanced metafile behind a .wmf name comes in through the fallback.
    ASSERT_TRUE(emf.SaveToFile(Picture("enhanced.wmf").c_str(), 0, nullptr));
    CGdiFile* picture = nullptr;
    ASSERT_EQ(list.Import(Picture("enhanced.wmf").c_str(), &picture, 0, nullptr), FILTER_OK);
    // Takes the first picture now, because the second import below overwrites the raw pointer.
    std::unique_ptr<CGdiFile> owned(picture);
    EXPECT_NE(dynamic_cast<CEnhMetafile*>(picture), nullptr);

    CMetafile wmf;
    pDC = wmf.BeginRecord(CRect(0, 0, 1440, 720), 1440, nullptr, nullptr);
    ASSERT_NE(pDC, nullptr);
    pDC->Rectangle(0, 0, 100, 100);
    ASSERT_TRUE(wmf.EndRecord(pDC));
    const int placeable = list.FindExportFilter("a.wmf");
    // The first export filter for .wmf has format number 0, while the default import filter for
    // Windows Metafile has 1.
    ASSERT_EQ(list.GetExportFilter(placeable)->GetFormatNumber(), 0);
    ASSERT_EQ(list.GetExportFilter(placeable)->ExportObject(Picture("p.wmf").c_str(), &wmf, 0, nullptr), FILTER_OK);
    std::ifstream in(Picture("p.wmf"), std::ios::binary);
    unsigned char key[4] = {};
    in.read(reinterpret_cast<char*>(key), 4);
    // A placeable metafile starts with the bytes D7 CD C6 9A, and the first and last of them are
    // checked.
    EXPECT_EQ(key[0], 0xD7);
    EXPECT_EQ(key[3], 0x9A);
    ASSERT_EQ(list.Import(Picture("p.wmf").c_str(), &picture, 0, nullptr), FILTER_OK);
    owned.reset(picture);
    EXPECT_NE(dynamic_cast<CMetafile*>(picture), nullptr);
    // Format number 4 is no built-in format.
    auto odd = CreateFilter("Odd", "-,-,ODD,4,4,R");
    EXPECT_EQ(odd->ExportObject(Picture("p.odd").c_str(), &wmf, 0, nullptr), FILTER_FAILED);
}

TEST(FilterResult, Messages)
{
    // Success and cancellation give an empty message, so there is nothing to show the user. Only
    // the missing-file message includes the path.
    EXPECT_STREQ(GetFilterResultMessage(FILTER_OK, "x"), "");
    EXPECT_STREQ(GetFilterResultMessage(FILTER_UNSUPPORTED, "x"), "Graphic filter not found");
    EXPECT_STREQ(GetFilterResultMessage(FILTER_FILE_MISSING, "/p/a.gif"), "File \"\"/p/a.gif\"\" does not exist");
    EXPECT_STREQ(GetFilterResultMessage(FILTER_FAILED, "x"), "Error converting file");
    EXPECT_STREQ(GetFilterResultMessage(FILTER_CANCELLED, "x"), "");
    EXPECT_TRUE(ResourceStringTable::Instance().Conflicts().empty());
}

TEST_F(FilterListTest, ExternalFilterLibraryMissingOrIncomplete)
{
    std::ofstream(Picture("a.cgm")) << "picture";
    // A library that loads but has none of the filter entry points.
    const char* libraries[] = {"/no/such/filter.so", "/lib/x86_64-linux-gnu/libz.so.1", "nosuchfilter.flt"};
    for (const char* library : libraries) {
        const std::string descriptor = std::string("I,") + library + ",CGM,0,0,V";
        // Creating the filter succeeds even though the library cannot be used. The problem shows
        // only when a picture is imported or exported, and then as unsupported rather than failed.
        auto filter = CreateFilter("External", descriptor.c_str());
        CGdiFile* picture = nullptr;
        int flag = 0;
        EXPECT_EQ(filter->Import(Picture("a.cgm").c_str(), &picture, 0, &flag), FILTER_UNSUPPORTED) << library;
        EXPECT_EQ(picture, nullptr);
        CMetafile object;
        EXPECT_EQ(filter->ExportObject(Picture("b.cgm").c_str(), &object, 0, &flag), FILTER_UNSUPPORTED) << library;
        KitBitmap bitmap = MakeGradient(2, 2);
        EXPECT_EQ(filter->ExportBitmap(Picture("b.cgm").c_str(), &bitmap, 0, nullptr), FILTER_UNSUPPORTED);
    }
}

TEST_F(FilterListTest, ExternalFilterLibraryResults)
{
    // Held open so that what the library saw can be asked afterwards.
    CDllLoader library(nullptr, FAKE_GRAPHIC_FILTER);
    ASSERT_TRUE(library.IsLoaded());
    // These pointers lead into the loaded library, so the loader object must outlive every call
    // through them.
    auto lastPath = reinterpret_cast<const char* (*)()>(library.GetProc("FakeFilterLastPath"));
    auto gotMetafile = reinterpret_cast<int (*)()>(library.GetProc("FakeFilterGotMetafile"));
    ASSERT_TRUE(lastPath && gotMetafile);
    const std::string descriptor = std::string("I,") + FAKE_GRAPHIC_FILTER + ",CGM,0,0,V";
    auto filter = CreateFilter("External", descriptor.c_str());
    ASSERT_NE(filter, nullptr);
    std::ofstream(Picture("a.cgm")) << "picture";

    CMetafile wmf;
    CDC* pDC = wmf.BeginRecord(CRect(0, 0, 1440, 720), 1440, nullptr, nullptr);
    ASSERT_NE(pDC, nullptr);
    pDC->Rectangle(0, 0, 100, 100);
    ASSERT_TRUE(wmf.EndRecord(pDC));
    CDIBitmap notAMetafile;

    // Kind 2 lets the library import only and kind 4 export only, and the other direction is
    // unsupported whatever the result value is. In the supported direction 0 means success, 5355
    // means cancelled, and other values such as 7 and 9 mean failure.
    struct Case {
        const char* kind;
        const char* result;
        int import;
        int exported;
    } cases[] = {
        {"2", "0", FILTER_OK, FILTER_UNSUPPORTED},
        {"2", "5355", FILTER_CANCELLED, FILTER_UNSUPPORTED},
        {"2", "7", FILTER_FAILED, FILTER_UNSUPPORTED},
        {"4", "0", FILTER_UNSUPPORTED, FILTER_OK},
        {"4", "5355", FILTER_UNSUPPORTED, FILTER_CANCELLED},
        {"4", "9", FILTER_UNSUPPORTED, FILTER_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.result);
        // The same filter object serves every row, so it must not hold on to the kind from an
        // earlier pass: the fourth row switches from 2 to 4 and expects the export to work.
        setenv("FAKE_FILTER_KIND", c.kind, 1);
        setenv("FAKE_FILTER_RESULT", c.result, 1);
        CGdiFile* picture = nullptr;
        int flag = 0;
        EXPECT_EQ(filter->Import(Picture("a.cgm").c_str(), &picture, 0, &flag), c.import);
        std::unique_ptr<CGdiFile> owned(picture);
        // A picture is handed back only on success. Cancelled, failed and unsupported imports
        // leave the pointer null.
        EXPECT_EQ(picture != nullptr, c.import == FILTER_OK);
        if (picture) {
            EXPECT_STREQ(lastPath(), Picture("a.cgm").c_str());
            auto* metafile = dynamic_cast<CMetafile*>(picture);
            ASSERT_NE(metafile, nullptr);
            EXPECT_NE(metafile->GetHandle(), nullptr);
            EXPECT_EQ(picture->GetBounds(), CRect(0, 0, 2880, 1440));
        }
        EXPECT_EQ(filter->ExportObject(Picture("b.cgm").c_str(), &wmf, 0, &flag), c.exported);
        if (c.exported == FILTER_OK) {
            EXPECT_STREQ(lastPath(), Picture("b.cgm").c_str());
            EXPECT_EQ(gotMetafile(), 1);
        }
        // Only metafile pictures go out through such a filter.
        if (*c.kind == '4') {
            // The answer is failed for each result value, even 5355, which would give cancelled
            // for a real metafile.
            EXPECT_EQ(filter->ExportObject(Picture("b.cgm").c_str(), &notAMetafile, 0, &flag), FILTER_FAILED);
        }
    }
    // The environment belongs to the whole process, so the variables are removed before other
    // tests run.
    unsetenv("FAKE_FILTER_KIND");
    unsetenv("FAKE_FILTER_RESULT");
}

TEST(FileTypeDetection, MagicBytes)
{
    // Entries with zero bytes give their length explicitly, since a plain literal would end at the
    // first zero. In the two BM entries the byte at offset 14 starts the header size: 0x28 is the
    // usual 40-byte header, while 0x99 is not accepted, so the letters BM alone are not enough.
    // The plain WMF entry is a full 18-byte header.
    struct Case {
        std::string bytes;
        uint16_t code;
    } cases[] = {
        {std::string("\x89PNG\r\n\x1a\n", 8), FILETYPE_PNG},
        {"GIF89a", FILETYPE_GIF},
        {"\xFF\xD8\xFF\xE0", FILETYPE_JPEG},
        {std::string("II*\0", 4), FILETYPE_TIFF},
        {"8BPS", FILETYPE_PSD},
        {"\xD7\xCD\xC6\x9A", FILETYPE_WMF_PLACEABLE},
        {std::string("BM\0\0\0\0\0\0\0\0\0\0\0\0\x28\0\0\0\0\0\0\0\0\0\0\0", 26), FILETYPE_BMP},
        {std::string("BM\0\0\0\0\0\0\0\0\0\0\0\0\x99\0\0\0\0\0\0\0\0\0\0\0", 26), FILETYPE_UNKNOWN},
        {std::string("\1\0\x09\0\0\x03\0\0\0\0\0\0\0\0\0\0\0\0", 18), FILETYPE_WMF},
        {"DanM", FILETYPE_MSP},
        {"", FILETYPE_UNKNOWN},
        {"hello, world", FILETYPE_UNKNOWN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectFileType(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.code)
            << c.bytes;
    // A file that cannot be opened gives the unknown type, not a separate error.
    EXPECT_EQ(DetectFileTypeOfFile("/no/such/file"), FILETYPE_UNKNOWN);
}

TEST_F(FilterListTest, InstalledMachineSettingsAndGifSupport)
{
    std::ifstream in(std::string(LUMARBO_SOURCE_DIR) + "/scripts/machine-settings/Lumarbo-6.0.reg");
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    for (int gifSupport : {1, 0}) {
        std::string file = text.str();
        if (gifSupport == 0) {
            // The settings file must contain exactly this text. If it is not found, find returns
            // npos and replace throws std::out_of_range.
            const std::string on = "\"GIF Support\"=dword:00000001";
            file.replace(file.find(on), on.size(), "\"GIF Support\"=dword:00000000");
        }
        InstallMachineSettings(file);
        // Starts at a value that is neither 0 nor 1, so a read that stores nothing would be
        // noticed.
        DWORD value = 99;
        ASSERT_TRUE(GetRegistryKey(2)->ReadDword("Install", "GIF Support", value));
        EXPECT_EQ(value, DWORD(gifSupport));
        // The switch governs the user interface; the registry keeps its GIF filters.
        CreateFilterList();
        // The shared list is created anew on each pass, after the settings are installed, and
        // destroyed at the end so that the next pass cannot see old filters.
        CFilterList* list = GetFilterList();
        ASSERT_NE(list, nullptr);
        const int gif = list->FindExportFilter("a.gif");
        // Stops here if the lookup gave -1, because the index is used on the next line.
        ASSERT_GE(gif, 0);
        EXPECT_EQ(list->GetExportFilter(gif)->GetKitCode(), KIT_FORMAT_GIF);
        for (const char* ext : {"a.bmp", "a.jpg", "a.png", "a.tif", "a.tga", "a.pcx", "a.ras", "a.pct", "a.psd",
                                "a.eps", "a.mac", "a.img", "a.msp", "a.wmf", "a.emf"})
            EXPECT_GE(list->FindExportFilter(ext), 0) << ext;
        DestroyFilterList();
        EXPECT_EQ(GetFilterList(), nullptr);
    }
}

}  // namespace
