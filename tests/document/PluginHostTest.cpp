/*
 * Runs real plug-in modules in the separate host program and checks the pixels, results and record
 * contents that come back. The usual path is to load a module into a list, find an entry, give it
 * a picture, rectangle, mask and mode, and call RunWithDialog or Run. A second group scans a
 * temporary folder tree with the manager and builds menus from it, and a third checks the stored
 * form of parameters and filters byte by byte. Host services, the cancel grace, the settings store
 * and the distort binding are shared by the whole process, so tests that change them put them
 * back. Dib and the small helpers at the top serve several of these groups.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "document/ModelHost.h"
#include "document/Progress.h"
#include "effects/core/AdobePlugin.h"
#include "effects/core/PluginCrashList.h"
#include "effects/core/PluginFilter.h"
#include "effects/core/PluginHostProcess.h"
#include "effects/core/PluginManager.h"
#include "platform/framework/Archive.h"
#include "platform/framework/Exception.h"
#include "platform/framework/MemFile.h"
#include "platform/framework/MessageBox.h"
#include "platform/settings/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

// The folder comes from the build by default; tests with hostile modules pass another one.
std::string Module(const char* name, const char* folder = LUMARBO_TEST_PLUGIN_DIR)
{
    return std::string(folder) + "/" + name + ".8bf";
}

// Every module runs in the host program built beside the tests.
const bool kHostProgramNamed = [] {
    // The last argument 0 keeps a value that is already set, so a different host program can be
    // chosen from outside. The constant exists for its initializer, which runs before the tests
    // start.
    setenv("LUMARBO_PLUGIN_HOST", LUMARBO_PLUGIN_HOST_PROGRAM, 0);
    return true;
}();

// A 32-bit picture in one block: a 40-byte header followed directly by the pixels. Both pointers
// are worked out from the vector on each call, so a copy has its own pixels and can serve as the
// untouched original.
struct Dib {
    std::vector<uint8_t> bytes;
    Dib(int w, int h)
    {
        bytes.assign(40 + size_t(w) * size_t(h) * 4, 0);
        auto* hdr = Header();
        hdr->biSize = 40;
        hdr->biWidth = w;
        // A negative height means that the top row comes first, so pixel (x, y) is simply at y * w
        // + x.
        hdr->biHeight = -h;
        hdr->biPlanes = 1;
        hdr->biBitCount = 32;
        // Neighbouring pixels differ in all three colours: pixel 0 is 0x00102030 and pixel 1 is
        // 0x00112335. In large pictures the sums carry into the top byte, so that byte is not 0
        // everywhere.
        for (int i = 0; i < w * h; ++i)
            Pixels()[i] = 0x00102030u + uint32_t(i) * 0x00010305u;
    }
    BITMAPINFOHEADER* Header() { return reinterpret_cast<BITMAPINFOHEADER*>(bytes.data()); }
    uint32_t* Pixels() { return reinterpret_cast<uint32_t*>(bytes.data() + 40); }
};

// Copies the bytes out instead of casting the pointer, as a value may lie at an odd offset such as
// 1 + 452 + 4.
template <class T>
T At(const uint8_t* image, size_t offset)
{
    T v;
    std::memcpy(&v, image + offset, sizeof v);
    return v;
}

// The name must match exactly, and the first match wins. An unknown name gives a null pointer,
// which callers check where the entry might be absent.
CAdobePlugin* Find(PluginModuleList& list, const char* name)
{
    for (int i = 0; i < list.GetSize(); ++i)
        if (list.GetAt(i)->GetName().GetStdString() == name)
            return list.GetAt(i);
    return nullptr;
}

} // namespace

// Reads the filter record as bytes at fixed offsets after a run, so a change in the layout shows
// up here. The run's result is not checked, because "Fail -5" reports an error and its record must
// be filled all the same.
TEST(PluginHost, RecordImageAfterPrepare)
{
    PluginModuleList::InstallHostSuites(0x1234);
    PluginModuleList list;
    ASSERT_EQ(list.LoadModule(Module("InvertPlugin").c_str()), 1);
    ASSERT_EQ(list.LoadModule(Module("ErrorsPlugin").c_str()), 1);
    struct Case {
        const char* entry;
        int mode;
        bool mask;
        bool whole;
        int16_t planes;
        int16_t filterCase;
    };
    // The last column is 1 when the whole picture is filtered without a mask. It is 2 as soon as
    // there is a mask or the rectangle covers just a part. Mode 3 gives three planes and mode 1
    // gives one.
    const Case cases[] = {
        {"Invert", 3, false, true, 3, 1},
        {"Invert", 1, false, true, 1, 1},
        {"Invert", 3, true, true, 3, 2},
        {"Fail -5", 3, false, false, 3, 2},
    };
    for (const Case& c : cases) {
        CAdobePlugin* e = Find(list, c.entry);
        ASSERT_NE(e, nullptr);
        Dib dib(8, 6);
        // One byte for each of the 8 x 6 pixels. The entry is handed a bare pointer, so the vector
        // has to live until the run is over.
        std::vector<BYTE> mask(48, 0);
        e->SetDIB(dib.Header());
        // The right and bottom edges are exclusive: 8 covers the full width, 4 the left half.
        e->SetFilterRect(0, 0, c.whole ? 8 : 4, 6);
        e->SetMask(c.mask ? mask.data() : nullptr);
        e->SetImageMode(c.mode);
        e->SetBackgroundColour(RGB(1, 2, 3));
        e->RunWithDialog();
        uint8_t image[kFilterRecordImageSize];
        e->GetRecordImage(image);
        // The signature 8BIM is kept as a 32-bit number, so its letters lie in memory in reverse.
        EXPECT_EQ(std::memcmp(image + 120, "MIB8", 4), 0) << c.entry;
        EXPECT_EQ(At<int32_t>(image, 44), 83643196);
        EXPECT_EQ(At<int32_t>(image, 132), 0x00600000);
        // Each 8-bit channel is widened to 16 bits by the factor 257, which takes 255 to 65535.
        // The channels 1, 2 and 3 become 257, 514 and 771.
        EXPECT_EQ(At<uint16_t>(image, 30), 257);
        EXPECT_EQ(At<uint16_t>(image, 32), 2 * 257);
        EXPECT_EQ(At<uint16_t>(image, 34), 3 * 257);
        EXPECT_EQ(At<int16_t>(image, 20), c.planes) << c.entry << " mode " << c.mode;
        EXPECT_EQ(At<int16_t>(image, 216), c.filterCase) << c.entry << " mask " << c.mask;
        // Height comes before width, as the record stores the vertical part of a point first.
        EXPECT_EQ(At<int16_t>(image, 16), 6);
        EXPECT_EQ(At<int16_t>(image, 18), 8);
        EXPECT_EQ(At<uint32_t>(image, 4), 0u); // pointer slots stay 0
    }

    // Greyscale on an RGB-only entry: refused before any call, so its
    // record never gets the host's signature.
    PluginModuleList fresh;
    // A new list, because "Fail -5" in the first one has already run and its record carries the
    // signature.
    ASSERT_EQ(fresh.LoadModule(Module("ErrorsPlugin").c_str()), 1);
    CAdobePlugin* rgbOnly = Find(fresh, "Fail -5");
    Dib dib(4, 4);
    rgbOnly->SetDIB(dib.Header());
    rgbOnly->SetImageMode(1);
    EXPECT_EQ(rgbOnly->RunWithDialog(), kPluginBadMode);
    uint8_t image[kFilterRecordImageSize];
    rgbOnly->GetRecordImage(image);
    EXPECT_EQ(At<uint32_t>(image, 120), 0u);
}

// Three entries invert the same picture, and the outcome must be equal whichever entry did it. The
// checks go from the whole picture to a mask and then to a rectangle.
TEST(PluginHost, InvertAdvanceStateAndGreyscale)
{
    PluginModuleList::InstallHostSuites(0);
    PluginModuleList list;
    ASSERT_EQ(list.LoadModule(Module("InvertPlugin").c_str()), 1);
    ASSERT_EQ(list.LoadModule(Module("AdvancePlugin").c_str()), 1);
    ASSERT_EQ(list.LoadModule(Module("TilesPlugin").c_str()), 1);
    for (const char* name : {"Invert", "Advance Invert", "Invert Strips"}) {
        CAdobePlugin* e = Find(list, name);
        ASSERT_NE(e, nullptr);
        Dib dib(5, 3);
        // Copied before the run, as the run writes its result into dib itself.
        Dib original = dib;
        e->SetDIB(dib.Header());
        e->SetFilterRect(0, 0, 5, 3);
        e->SetMask(nullptr);
        e->SetImageMode(3);
        ASSERT_EQ(e->RunWithDialog(), 0) << name;
        // The top byte is masked off; these checks are about the three colours.
        for (int i = 0; i < 15; ++i)
            EXPECT_EQ(dib.Pixels()[i] & 0xFFFFFFu, ~original.Pixels()[i] & 0xFFFFFFu) << name << " " << i;

        // Greyscale: the plug-in sees red; the result goes to all three.
        Dib grey(5, 3);
        e->SetDIB(grey.Header());
        e->SetImageMode(1);
        ASSERT_EQ(e->Run(), 0);
        // The grey picture was built with the same size and so the same pattern, which lets
        // original serve for it too. Pixel 0 has red 0x10, so all three channels must become 255 -
        // 16 = 0xEF.
        for (int i = 0; i < 15; ++i) {
            const uint32_t red = 255 - ((original.Pixels()[i] >> 16) & 0xFF);
            EXPECT_EQ(grey.Pixels()[i] & 0xFFFFFFu, (red << 16) | (red << 8) | red) << name;
        }
    }

    // With a mask, pixels not to be filtered keep their values, in RGB and
    // in greyscale.
    for (const char* name : {"Invert", "Invert Strips"})
        for (int mode : {3, 1}) {
            CAdobePlugin* e = Find(list, name);
            Dib dib(4, 3);
            Dib original = dib;
            // 0 lets a pixel be filtered and 0xFF protects it. In the first row pixels 0 and 2
            // change, while 1 and 3 keep their values.
            std::vector<BYTE> mask = {0, 0xFF, 0, 0xFF, 0xFF, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF};
            e->SetDIB(dib.Header());
            e->SetFilterRect(0, 0, 4, 3);
            e->SetMask(mask.data());
            e->SetImageMode(mode);
            ASSERT_EQ(e->Run(), 0);
            for (int i = 0; i < 12; ++i) {
                const uint32_t o = original.Pixels()[i];
                const uint32_t red = 255 - ((o >> 16) & 0xFF);
                const uint32_t filtered = mode == 3 ? ~o : (red << 16) | (red << 8) | red;
                EXPECT_EQ(dib.Pixels()[i] & 0xFFFFFFu, (mask[size_t(i)] ? o : filtered) & 0xFFFFFFu)
                    << name << " mode " << mode << " " << i;
            }
        }
    // In a rectangle, strips change only what lies inside it.
    CAdobePlugin* strips = Find(list, "Invert Strips");
    Dib dib(6, 7);
    Dib original = dib;
    strips->SetDIB(dib.Header());
    // Left 1, top 2, right 4, bottom 7: columns 1 to 3 of rows 2 to 6, five rows in all.
    strips->SetFilterRect(1, 2, 4, 7);
    strips->SetMask(nullptr);
    strips->SetImageMode(3);
    ASSERT_EQ(strips->Run(), 0);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 6; ++x) {
            const uint32_t o = original.Pixels()[y * 6 + x];
            const bool inside = x >= 1 && x < 4 && y >= 2;
            // All 32 bits are compared here, so inside the rectangle the top byte must survive
            // while the colours are inverted.
            EXPECT_EQ(dib.Pixels()[y * 6 + x], inside ? (o & 0xFF000000u) | (~o & 0xFFFFFFu) : o) << x << "," << y;
        }
}

// One entry is run again and again on pictures of different sizes. A block of shared memory sized
// for the first picture would be too small for the second.
TEST(PluginHost, RunsOfChangingSizesKeepTheEntrysState)
{
    PluginModuleList list;
    ASSERT_EQ(list.LoadModule(Module("InvertPlugin").c_str()), 1);
    CAdobePlugin* e = list.GetAt(0);
    e->SetImageMode(3);
    e->SetMask(nullptr);
    // Small, large, small again: the shared memory grows once and is reused;
    // the plug-in's data value persists between runs in the host program.
    const int64_t before = e->GetPluginData();
    int runs = 0;
    for (const auto& [w, h] : {std::pair{5, 3}, std::pair{300, 200}, std::pair{7, 2}}) {
        Dib dib(w, h);
        Dib original = dib;
        e->SetDIB(dib.Header());
        e->SetFilterRect(0, 0, w, h);
        // The first run goes through RunWithDialog and the later ones through Run, which must find
        // the entry's state still in place.
        ASSERT_EQ(runs == 0 ? e->RunWithDialog() : e->Run(), 0) << w;
        ++runs;
        // ASSERT stops at the first wrong pixel; the large picture would otherwise report up to
        // 60000 failures.
        for (int i = 0; i < w * h; ++i)
            ASSERT_EQ(dib.Pixels()[i] & 0xFFFFFFu, ~original.Pixels()[i] & 0xFFFFFFu) << w << " " << i;
        EXPECT_EQ(dib.Pixels()[0] >> 24, original.Pixels()[0] >> 24);
    }
    // The module adds one to its value on each run, so three runs must give before + 3. A host
    // program that was restarted in between would lose the count.
    EXPECT_EQ(e->GetPluginData(), before + runs);

    // A picture made in the shared memory is filtered where it lies.
    BITMAPINFOHEADER* shared = CAdobePlugin::SharedDIB(6, 4);
    ASSERT_NE(shared, nullptr);
    // The pixels follow the 40-byte header, as in Dib.
    auto* pixels = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(shared) + 40);
    // Each top byte is 0x80 and the low bits hold the index. Inverting the colours alone turns
    // pixel 5, 0x80000005, into 0x80FFFFFA, which is 0x80FFFFFF - 5.
    for (int i = 0; i < 24; ++i)
        pixels[i] = 0x80000000u | uint32_t(i);
    e->SetDIB(shared);
    e->SetFilterRect(0, 0, 6, 4);
    ASSERT_EQ(e->Run(), 0);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(pixels[i], 0x80FFFFFFu - uint32_t(i)) << i;
}

// Both callbacks start in the module's process and must arrive here: the picker through the host
// services, the progress through the installed model host.
TEST(PluginHost, TheColourPickerAndProgressReachTheEditor)
{
    struct Progress : CModelHost {
        std::vector<std::pair<WPARAM, LPARAM>> steps;
        void SendProgress(WPARAM step, LPARAM total) override { steps.emplace_back(step, total); }
    } progress;
    progress.Install();
    PluginHostServices services;
    // Starts at 1, so the 0 expected below can come only from a call of the picker.
    COLORREF offered = 1;
    // The argument goes both ways: it brings in the colour to start from and takes back the chosen
    // one. True means that the user picked a colour.
    services.pickColour = [&offered](COLORREF& colour) {
        offered = colour;
        colour = RGB(10, 20, 30);
        return true;
    };
    SetPluginHostServices(services);
    PluginModuleList list;
    ASSERT_EQ(list.LoadModule(Module("ColourPlugin").c_str()), 1);
    CAdobePlugin* e = list.GetAt(0);
    Dib dib(4, 3);
    e->SetDIB(dib.Header());
    e->SetFilterRect(0, 0, 4, 3);
    e->SetMask(nullptr);
    e->SetImageMode(3);
    CAdobePlugin::SetProgressMessage(kProgressMessage);
    EXPECT_EQ(e->RunWithDialog(), 0);
    EXPECT_EQ(offered, 0u); // the picker starts from black
    // The DIB keeps red in the high byte, so 10, 20, 30 reads 0x0A141E, the reverse of the
    // COLORREF.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(dib.Pixels()[i] & 0xFFFFFFu, 0x0A141Eu) << i;
    // One step for each of the three rows, counted from 1 and with the total beside it.
    const std::vector<std::pair<WPARAM, LPARAM>> rows = {{1, 3}, {2, 3}, {3, 3}};
    EXPECT_EQ(progress.steps, rows);
    // Without a progress message nothing is sent.
    progress.steps.clear();
    CAdobePlugin::SetProgressMessage(0);
    EXPECT_EQ(e->Run(), 0);
    EXPECT_TRUE(progress.steps.empty());
    // The picker refers to a local variable of this test, so it must be taken out before the test
    // returns.
    SetPluginHostServices({});
    progress.Uninstall();
}

// A module that crashes or hangs must cost neither the editor nor the picture. Each bad run is
// followed by a good one, which shows that a working host program is there again.
TEST(PluginHost, ACrashOrAHangEndsOnlyTheHostProgram)
{
    PluginModuleList list;
    ASSERT_EQ(list.LoadModule(Module("CrashEntryHostile", LUMARBO_TEST_HOSTILE_DIR).c_str()), 1);
    ASSERT_EQ(list.LoadModule(Module("HangHostile", LUMARBO_TEST_HOSTILE_DIR).c_str()), 1);
    ASSERT_EQ(list.LoadModule(Module("InvertPlugin").c_str()), 1);
    // A short grace keeps the test quick, since a module that does not answer is waited for that
    // long.
    SetPluginCancelGrace(300);
    // The user cancels at once; a module that keeps going past the grace
    // has its process ended, and that is the user's stop, not an error.
    PluginHostServices services;
    // Answers yes to every question, also while "Crash" runs; its result must still be the crash
    // and not the cancel.
    services.abortTest = [] { return true; };
    SetPluginHostServices(services);
    const struct {
        const char* name;
        int result;
    } cases[] = {
        {"Crash", kPluginModuleCrashed},
        {"Hang", kPluginUserCancelled},
        {"Until Cancelled", kPluginUserCancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAdobePlugin* e = Find(list, c.name);
        ASSERT_NE(e, nullptr);
        Dib dib(8, 8);
        Dib original = dib;
        e->SetDIB(dib.Header());
        e->SetFilterRect(0, 0, 8, 8);
        e->SetImageMode(3);
        EXPECT_EQ(e->RunWithDialog(), c.result);
        // The whole block is compared, header and top bytes included: a run that fails writes
        // nothing back.
        EXPECT_EQ(dib.bytes, original.bytes);
        EXPECT_FALSE(CAdobePlugin::IsRunning());

        // A well-behaved module runs afterwards, in a new host program when
        // the old one was ended.
        CAdobePlugin* invert = Find(list, "Invert");
        // The same picture is used again, which works because the failed run left it equal to
        // original. The abort test still answers yes at this point, and Invert finishes all the
        // same.
        invert->SetDIB(dib.Header());
        invert->SetFilterRect(0, 0, 8, 8);
        invert->SetImageMode(3);
        ASSERT_EQ(invert->Run(), 0);
        // One pixel is enough to show that the run took place; number 9 is column 1 of row 1.
        EXPECT_EQ(dib.Pixels()[9] & 0xFFFFFFu, ~original.Pixels()[9] & 0xFFFFFFu);
    }
    // Both settings would otherwise stay in force for the tests that follow, and a constant abort
    // would cancel their modules.
    SetPluginHostServices({});
    SetPluginCancelGrace(kPluginCancelGraceMs);
}

// Loads modules of different make into one list. Indices follow the order of loading, so each
// check relies on the loads before it.
TEST(PluginHost, ModulesAndResources)
{
    PluginModuleList list;
    // Both entries of a two-entry module, the PIMI beside them ignored; only
    // the first owns the module.
    ASSERT_EQ(list.LoadModule(Module("TwoEntriesPlugin").c_str()), 1);
    ASSERT_EQ(list.GetSize(), 2);
    EXPECT_TRUE(list.GetAt(0)->OwnsModule());
    EXPECT_FALSE(list.GetAt(1)->OwnsModule());
    EXPECT_STREQ(list.GetAt(1)->GetName(), "Zeta");
    EXPECT_FALSE(list.GetAt(1)->SupportsGreyscale());
    // The older form.
    ASSERT_EQ(list.LoadModule(Module("PimiPlugin").c_str()), 1);
    EXPECT_STREQ(list.GetAt(2)->GetCategory(), "Old Style");
    EXPECT_STREQ(list.GetAt(2)->GetName(), "Mid Grey");
    // Resources that lie about their sizes give nothing and close the module.
    EXPECT_EQ(list.LoadModule(Module("BadPiPLPlugin").c_str()), 0);
    EXPECT_EQ(list.LoadModule("/nonexistent/x.8bf"), 0);
    // The two failed loads added nothing, so two entries of the first module and one of the second
    // remain.
    EXPECT_EQ(list.GetSize(), 3);
}

// A plug-in may pass back handles that the host did not make. These must be recognised without
// harm: size 0, and disposal does nothing.
TEST(PluginHost, HandlesAreKnownToTheHost)
{
    PluginModuleList::InstallHostSuites(0);
    Handle h = NewHostHandle(10);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(IsHostHandle(h));
    EXPECT_EQ(GetHostHandleSize(h), 10);
    // A handle points to a pointer to its data, and the host's mark lies directly behind that
    // pointer.
    EXPECT_EQ(std::memcmp(reinterpret_cast<char*>(h) + sizeof(char*), "OTOF", 4), 0);
    // Large enough for a pointer and the mark, so a look at the mark stays inside the array.
    // Filled with zeros, it does not match.
    char foreign[16] = {};
    EXPECT_FALSE(IsHostHandle(reinterpret_cast<Handle>(foreign)));
    EXPECT_EQ(GetHostHandleSize(reinterpret_cast<Handle>(foreign)), 0);
    DisposeHostHandle(reinterpret_cast<Handle>(foreign)); // ignored
    DisposeHostHandle(h);
    EXPECT_FALSE(IsHostHandle(h));
}

// ---------------------------------------------------------------------------
// The manager on a temporary plug-in tree, with a menu of its own.

namespace {

// A menu held in memory, so that menu building can be checked without a window. An item with a
// popup is a submenu and has id 0; one without a popup is a command.
struct FakeMenu : CPluginMenu {
    struct Item {
        CString text;
        UINT id = 0;
        std::unique_ptr<FakeMenu> popup;
    };
    std::vector<Item> items;

    int GetItemCount() const override { return int(items.size()); }
    CString GetItemText(int i) const override { return items[size_t(i)].text; }
    // Null for a command, which tells the caller that there is no submenu at this place.
    CPluginMenu* GetSubMenu(int i) override { return items[size_t(i)].popup.get(); }
    // Turns a command into an empty submenu and keeps its text; the old command id is dropped.
    bool MakePopup(int i) override
    {
        items[size_t(i)].popup = std::make_unique<FakeMenu>();
        items[size_t(i)].id = 0;
        return true;
    }
    CPluginMenu* InsertPopup(int i, const CString& text) override
    {
        Item item{text, 0, std::make_unique<FakeMenu>()};
        // The vector may move its items when it grows, but the popup lives behind a unique_ptr.
        // The pointer returned stays good while more items are inserted.
        auto it = items.insert(items.begin() + i, std::move(item));
        return it->popup.get();
    }
    void InsertCommand(int i, UINT id, const CString& text) override
    {
        // Goes in before the item now at i; i equal to the count appends.
        items.insert(items.begin() + i, Item{text, id, nullptr});
    }
};

// Gives each test an empty folder of its own, so scans find exactly what the test put there.
class PluginTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "lumarbo-plugins-XXXXXX").string();
        // mkdtemp writes the real name over the X characters in place, so the string must be
        // writable and is read after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    // Symbolic links are removed as links and not followed, so a link back to the root does no
    // harm here.
    void TearDown() override { fs::remove_all(root_); }
    void Copy(const char* module, const fs::path& to, const char* folder = LUMARBO_TEST_PLUGIN_DIR)
    {
        fs::create_directories(to.parent_path());
        // Throws when the target exists already, so two copies in one test need different paths.
        fs::copy_file(Module(module, folder), to);
    }
    fs::path root_;
};

} // namespace

TEST_F(PluginTree, CategoriesMenusIdsAndLinks)
{
    // The capital extension is on purpose: modules are recognised whatever its case.
    Copy("InvertPlugin", root_ / "a" / "invert.8BF");
    Copy("TwoEntriesPlugin", root_ / "b" / "two.8bf");
    Copy("PimiPlugin", root_ / "elsewhere" / "pimi.8bf");
    Copy("AdvancePlugin", root_ / "c" / "advance.txt"); // not a module name
    // The folder elsewhere also lies below the root, yet its module counts once. A folder reached
    // through a link is not walked again under its own name, while a linked file such as again.8bf
    // is loaded anew.
    fs::create_directory_symlink(root_ / "elsewhere", root_ / "b" / "linked");
    fs::create_directory_symlink(root_, root_ / "c" / "loop"); // back to the root
    fs::create_symlink(root_ / "a" / "invert.8BF", root_ / "c" / "again.8bf");

    CPluginManager manager("None", "Default", 32930);
    manager.Scan(root_.string().c_str());
    // Walked in name order: a/invert, b/linked (pimi), b/two (alpha, Zeta),
    // c/again (a link to a module, loaded once more); the loop ends.
    ASSERT_EQ(manager.GetPluginCount(), 5);
    EXPECT_STREQ(manager.GetPlugin(0)->GetName(), "Invert");
    EXPECT_STREQ(manager.GetPlugin(1)->GetName(), "Mid Grey");
    EXPECT_STREQ(manager.GetPlugin(2)->GetName(), "alpha");
    EXPECT_STREQ(manager.GetPlugin(3)->GetName(), "Zeta");
    EXPECT_STREQ(manager.GetPlugin(4)->GetName(), "Invert");
    // The two names given to the constructor come first, followed by the categories found in the
    // modules.
    const std::vector<CString> expected = {"None", "Default", "Lumarbo Tests", "Old Style"};
    ASSERT_EQ(manager.GetCategories().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_STREQ(manager.GetCategories()[i], expected[i]);
    EXPECT_EQ(manager.GetCategoryCount(), 4);

    FakeMenu image;
    image.items.push_back({"&Image Size...", 32850, nullptr});
    image.items.push_back({"&Plugin Filters", 40000, nullptr});
    // Turns item 1 from a command into a submenu. Command ids start at 40000 and add the plug-in's
    // index, so the fifth plug-in gets 40004.
    manager.BuildMenu(image, 1, 40000);
    FakeMenu* plugins = static_cast<FakeMenu*>(image.GetSubMenu(1));
    ASSERT_NE(plugins, nullptr);
    EXPECT_STREQ(image.items[1].text, "&Plugin Filters");
    // "None" and "Default" have no plug-ins and therefore get no popup.
    ASSERT_EQ(plugins->GetItemCount(), 2); // one popup per category
    EXPECT_STREQ(plugins->GetItemText(0), "Lumarbo Tests");
    EXPECT_STREQ(plugins->GetItemText(1), "Old Style");
    auto* tests = static_cast<FakeMenu*>(plugins->GetSubMenu(0));
    // Byte order: capitals first; the equal name goes before the existing one.
    ASSERT_EQ(tests->GetItemCount(), 4);
    EXPECT_STREQ(tests->GetItemText(0), "Invert");
    // The plug-in loaded last stands above its namesake with id 40000, so the id and not the
    // position tells the two apart.
    EXPECT_EQ(tests->items[0].id, 40004u);
    EXPECT_STREQ(tests->GetItemText(1), "Invert");
    EXPECT_EQ(tests->items[1].id, 40000u);
    EXPECT_STREQ(tests->GetItemText(2), "Zeta");
    EXPECT_EQ(tests->items[2].id, 40003u);
    EXPECT_STREQ(tests->GetItemText(3), "alpha");
    EXPECT_EQ(tests->items[3].id, 40002u);

    EXPECT_EQ(manager.FindPlugin("Old Style", "Mid Grey"), manager.GetPlugin(1));
    // The lookup respects case, unlike the check of the file extension.
    EXPECT_EQ(manager.FindPlugin("Old Style", "mid grey"), nullptr);
}

// Each pass of the loop is like one start of the program. The first crashes and records the
// module, the second skips it with a message, and the third tries again because the file has
// changed.
TEST_F(PluginTree, AModuleThatCrashesTheScanIsSkippedUntilItChanges)
{
    const fs::path settings = root_ / "settings";
    fs::create_directories(settings);
    // The settings go to this test's folder, and the store is reset to make it read from there.
    // The folder lies beside the scanned tree and not inside it.
    setenv("LUMARBO_SETTINGS_ROOT", settings.c_str(), 1);
    SettingsStore::ResetForTests();
    std::vector<std::string> messages;
    SetMessageBoxHandler([&](const CString& text, UINT, UINT) {
        messages.push_back(text.GetStdString());
        return IDOK;
    });
    // The handler holds this test's locals: it goes with them, even when an
    // assertion ends the test early.
    struct HandlerGuard {
        ~HandlerGuard() { SetMessageBoxHandler(nullptr); }
    } handlerGuard;
    const fs::path crashing = root_ / "tree" / "a" / "crash.8bf";
    Copy("LoadCrashHostile", crashing, LUMARBO_TEST_HOSTILE_LOAD_DIR);
    Copy("InvertPlugin", root_ / "tree" / "b" / "invert.8bf");
    const CString tree((root_ / "tree").string().c_str());

    const struct {
        bool touch;
        const char* message;
    } starts[] = {
        {false, "crashed while it was being loaded"},
        {false, "was skipped: it crashed when the plug-ins were last loaded"},
        {true, "crashed while it was being loaded"},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.message);
        // A whole hour makes the new time differ even where the file system stores times coarsely.
        if (start.touch)
            fs::last_write_time(crashing, fs::last_write_time(crashing) + std::chrono::hours(1));
        messages.clear();
        // A new manager each time, so what is remembered between the passes has to come from
        // outside it.
        CPluginManager manager("None", "Default", 32930);
        manager.Scan(tree);
        // The scan goes on past the module, and the next module runs.
        ASSERT_EQ(manager.GetPluginCount(), 1);
        EXPECT_STREQ(manager.GetPlugin(0)->GetName(), "Invert");
        // One message per scan, whether the module crashed or was skipped.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(crashing.string()), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find(start.message), std::string::npos) << messages[0];
        EXPECT_TRUE(CPluginCrashList::IsListed(crashing.string()));
        Dib dib(3, 3);
        CAdobePlugin* invert = manager.GetPlugin(0);
        invert->SetDIB(dib.Header());
        invert->SetFilterRect(0, 0, 3, 3);
        invert->SetImageMode(3);
        EXPECT_EQ(invert->Run(), 0);
    }
    SetMessageBoxHandler(nullptr);
    // The variable goes before the reset, so the store does not pick up the folder that is about
    // to be deleted.
    unsetenv("LUMARBO_SETTINGS_ROOT");
    SettingsStore::ResetForTests();
}

// With nothing to load, the two names from the constructor must still be there.
TEST_F(PluginTree, EmptyTreeKeepsOnlyTheFixedCategories)
{
    CPluginManager manager("None", "Default", 32930);
    manager.Scan(root_.string().c_str());
    EXPECT_EQ(manager.GetCategoryCount(), 2);
    EXPECT_EQ(manager.GetPluginCount(), 0);
}

// ---------------------------------------------------------------------------
// Stored form.

namespace {

std::vector<uint8_t> Store(CObject& object)
{
    CMemFile file;
    {
        // The archive buffers its output and writes it out when it is destroyed. The inner block
        // ends before the length is asked for; otherwise bytes would be missing.
        CArchive ar(&file, CArchive::store);
        object.Serialize(ar);
    }
    const auto length = size_t(file.GetLength());
    std::vector<uint8_t> bytes(length);
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(length));
    return bytes;
}

void Load(CObject& object, const std::vector<uint8_t>& bytes)
{
    CMemFile file;
    file.Write(bytes.data(), UINT(bytes.size()));
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    // Serialize is called directly, without the class information that would normally set the
    // schema, so it is set by hand.
    ar.SetObjectSchema(10);
    object.Serialize(ar);
}

// Turns pairs of hex digits into bytes and skips spaces between them. Each group needs an even
// number of digits, because the pointer moves on by two for every byte.
std::vector<uint8_t> Hex(const char* text)
{
    std::vector<uint8_t> out;
    for (const char* p = text; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        unsigned v = 0;
        std::sscanf(p, "%2x", &v);
        out.push_back(uint8_t(v));
        p += 2;
    }
    return out;
}

} // namespace

// Fixes the stored layout byte for byte, as files that were written before must stay readable. It
// then loads the same bytes and compares each part.
TEST(PluginParams, StoredFormRoundTrip)
{
    CPluginParams params;
    params.GetRecordImage()[120] = 'M';
    // The last byte of the record; it would be lost if the record were stored one byte short.
    params.GetRecordImage()[451] = 0x5A;
    params.SetDataHandle(0x11223344);
    Handle h = NewHostHandle(3);
    // One step through the handle leads to the data; the handle itself is the address of the
    // pointer.
    std::memcpy(*h, "\x01\x02\x03", 3);
    params.SetParametersHandle(h);
    const std::vector<uint8_t> bytes = Store(params);

    // Version 13, the 452-byte record, the data value, then the counted
    // parameter bytes and the (empty) data bytes.
    std::vector<uint8_t> expected = {13};
    std::vector<uint8_t> record(452, 0);
    record[120] = 'M';
    record[451] = 0x5A;
    expected.insert(expected.end(), record.begin(), record.end());
    // Numbers are stored low byte first, so 0x11223344 becomes 44 33 22 11. The count 3 and its
    // three bytes follow, then a count of 0 for the data.
    const std::vector<uint8_t> tail = Hex("44332211 03000000 010203 00000000");
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(bytes, expected);

    CPluginParams loaded;
    Load(loaded, bytes);
    EXPECT_EQ(loaded.GetRecordImage()[451], 0x5A);
    EXPECT_EQ(loaded.GetDataHandle(), 0x11223344u);
    ASSERT_TRUE(IsHostHandle(loaded.GetParametersHandle()));
    EXPECT_EQ(GetHostHandleSize(loaded.GetParametersHandle()), 3);
    EXPECT_EQ(std::memcmp(*loaded.GetParametersHandle(), "\x01\x02\x03", 3), 0);
    // Loading makes a handle of its own; sharing the old one would tie two objects to one block.
    EXPECT_NE(loaded.GetParametersHandle(), h);

    // A copy never shares a handle.
    CPluginParams copy(loaded);
    EXPECT_EQ(copy.GetParametersHandle(), nullptr);

    // A handle the host did not make stores no bytes.
    char foreign[16] = {};
    CPluginParams other;
    other.SetParametersHandle(reinterpret_cast<Handle>(foreign));
    const std::vector<uint8_t> otherBytes = Store(other);
    // The count of parameter bytes follows the version byte, the record and the 4-byte data value,
    // at offset 457.
    EXPECT_EQ(At<int32_t>(otherBytes.data(), 1 + 452 + 4), 0);
    other.SetParametersHandle(nullptr);
}

// Damaged input must end in an archive exception and not in a half-filled object or a huge
// allocation.
TEST(PluginParams, BadVersionsAndCountsRaise)
{
    CPluginParams params;
    std::vector<uint8_t> bytes = Store(params);
    for (uint8_t version : {uint8_t(9), uint8_t(14)}) {
        bytes[0] = version;
        CPluginParams loaded;
        // Caught by hand because the cause is checked too: a wrong version must be reported as a
        // bad schema.
        try {
            Load(loaded, bytes);
            ADD_FAILURE() << "version " << int(version);
        } catch (CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
        }
    }
    // The good version goes back in, so that the count below is what makes the load fail.
    bytes[0] = 13;
    const uint32_t huge = 0x7FFFFFFF;
    // Claims about two billion parameter bytes while four bytes are left in the file.
    std::memcpy(bytes.data() + 1 + 452 + 4, &huge, 4);
    CPluginParams loaded;
    EXPECT_THROW(Load(loaded, bytes), CArchiveException);
}

// The id of a distort filter is found by walking the bound list and comparing names; -1 means that
// no filter has that name.
TEST(PluginFilter, StoredFormAndDistortLookup)
{
    CPluginFilter filter;
    filter.SetName("Twirl");
    CPluginFilter copy;
    copy = filter;
    EXPECT_STREQ(copy.GetName(), "Twirl");
    // Nothing bound: no distort filter, so nothing runs.
    SetDistortFilterBinding({});
    EXPECT_EQ(filter.FindDistortFilterId(), -1);

    DistortFilterBinding fake;
    fake.getFirst = [](CString* name, int* id) {
        *name = "Twirl";
        *id = 0;
        return 1;
    };
    // The id passed in is the filter reported last. After 0 comes "Wave" with id 1, and after that
    // an empty name, which ends the list although the return value is still 1.
    fake.getNext = [](CString* name, int* id) {
        *name = *id == 0 ? "Wave" : "";
        *id += 1;
        return 1;
    };
    fake.go = [](BITMAPINFOHEADER*, int) { return 0; };
    SetDistortFilterBinding(fake);
    filter.SetName("Wave");
    EXPECT_EQ(filter.FindDistortFilterId(), 1);
    filter.SetName("Ripples");
    // The walk passes "Twirl" and "Wave", meets the empty name and gives up.
    EXPECT_EQ(filter.FindDistortFilterId(), -1);
    SetDistortFilterBinding({});

    const std::vector<uint8_t> bytes = Store(filter);
    EXPECT_EQ(bytes[0], 13);
    CPluginFilter loaded;
    Load(loaded, bytes);
    EXPECT_STREQ(loaded.GetName(), "Ripples");
    // The name comes back from the stored form, but no plug-in entry is bound by loading alone.
    EXPECT_EQ(loaded.GetEntry(), nullptr);
}
