/*
 * Checks how registry export text becomes sections and values and back again. Some tests write a
 * whole file under root_ and read it through the store, which takes in the decoding and the typed
 * reads; the others hand strings to RegistryFile::Parse and look at the Key it returns. A damaged
 * value line costs only itself, while a damaged section line costs the values under it. The last
 * test changes a parsed Key in place and checks that lookups by name keep up.
 */
#include "SettingsTestSupport.h"

#include "platform/settings/RegistryFile.h"

namespace {

using Root = SettingsStore::Root;
using Bytes = std::vector<uint8_t>;

// The key that a parsed text belongs to: a section line such as [S] that names no root is taken
// relative to it.
constexpr std::string_view kKey = "HKEY_CURRENT_USER\\Software\\Tamsk\\Lumarbo\\6.0";

class RegistryFileTest : public SettingsFolderTest {};

TEST_F(RegistryFileTest, HandWrittenFileInTheExportSyntax)
{
    WriteFile(root_ + "/user/Lumarbo-6.0.reg",
              "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
              "; a comment\r\n"
              "[HKEY_CURRENT_USER\\Software\\Tamsk\\Lumarbo\\6.0]\r\n"
              "@=\"root\"\r\n"
              "[Preferences]\r\n"                       // relative to the key
              "\"Units\" = DWORD:0000000A\r\n"
              "\"Blob\"=hex:01,02,\\\r\n"
              "  03,04,\\\r\n"
              "  ff\r\n"
              "\"Expand\"=hex(2):25,00,00,00\r\n"
              "\"Wide\"=hex(1):41,00,e9,00,00,00\r\n"
              "\"Gone\"=dword:1\r\n"
              "\"Gone\"=-\r\n"
              "\"units\"=dword:0000000b\r\n"           // a later line wins, in place
              "[HKEY_CURRENT_USER\\Software\\Tamsk\\Common\\Misc]\r\n"
              "\"Foreign\"=dword:1\r\n"                // another key: not ours
              "[Old\\Stuff]\r\n"
              "\"X\"=dword:1\r\n"
              "[-Old]\r\n");
    SettingsStore& s = Store();
    EXPECT_EQ(s.ReadString(Root::UserApp, "", ""), "root");
    // Units is first 0x0A (10); the later units line has the same name without case, so it sets
    // 0x0b (11) but keeps the first line's spelling and place.
    EXPECT_EQ(s.ReadDword(Root::UserApp, "Preferences", "Units"), 11u);
    EXPECT_EQ(s.ReadBinary(Root::UserApp, "Preferences", "Blob"), (Bytes{1, 2, 3, 4, 255}));
    // Type 2 is not offered as text by ReadString, but QueryValue still reports its type and its
    // four raw bytes.
    EXPECT_FALSE(s.ReadString(Root::UserApp, "Preferences", "Expand"));
    auto expand = s.QueryValue(Root::UserApp, "Preferences", "Expand");
    ASSERT_TRUE(expand);
    EXPECT_EQ(expand->type, 2u);
    EXPECT_EQ(expand->size, 4u);
    // hex(1) holds UTF-16LE: 41,00 is A, e9,00 is U+00E9, which becomes C3 A9 in UTF-8, and the
    // closing 00,00 is not part of the text.
    EXPECT_EQ(s.ReadString(Root::UserApp, "Preferences", "Wide"), "A\xC3\xA9");
    EXPECT_EQ(s.EnumValues(Root::UserApp, "Preferences"),
              (std::vector<std::string>{"Units", "Blob", "Expand", "Wide"}));
    // Misc was named under the Common key, and [-Old] removes Old\Stuff along with everything
    // below Old.
    EXPECT_FALSE(s.SectionExists(Root::UserApp, "Misc"));
    EXPECT_FALSE(s.SectionExists(Root::UserApp, "Old"));

    // A rewrite keeps the value of a type the store does not read.
    ASSERT_TRUE(s.WriteDword(Root::UserApp, "Preferences", "New", 1));
    Reload();
    EXPECT_EQ(s.QueryValue(Root::UserApp, "Preferences", "Expand")->type, 2u);
    EXPECT_EQ(s.ReadString(Root::UserApp, "Preferences", "Wide"), "A\xC3\xA9");
}

TEST_F(RegistryFileTest, DamagedLinesAreSkippedAndTheRestKept)
{
    // Each bad line sits between two good values, which must both survive.
    const char* bad[] = {
        "\"A\"=dword:123456789",        // too many digits
        "\"A\"=dword:12x4",              // not hex
        "\"A\"=dword:",                  // no digits
        "\"A\"=hex:01,0g",               // bad byte
        "\"A\"=hex:01,,02",              // empty byte
        "\"A\"=hex:1,02",                // short byte
        "\"A\"=hex(4):01,02",            // a DWORD of two bytes
        "\"A\"=hex(zz):01",              // bad type
        "\"A\"=\"unterminated",          // truncated string
        "\"A\"=\"text\" trailing",       // junk after the text
        "\"A\"=\"cut short\\",           // truncated at a backslash
        "\"A\"=sz:text",                 // unknown form
        "\"A\"",                         // no data
        "\"A=dword:1",                   // name never closed
        "A=dword:1",                     // unquoted name
        "\x01\x02\xff garbage",
    };
    for (const char* line : bad) {
        // The good value after the bad line shows that parsing resumes at the next line; a final
        // backslash in a text must not join the two lines as it does in a hex list.
        std::string text = std::string("Windows Registry Editor Version 5.00\n[S]\n\"Before\"=dword:1\n") +
                           line + "\n\"After\"=dword:2\n";
        RegistryFile::Key key = RegistryFile::Parse(text, kKey);
        ASSERT_EQ(key.sections.size(), 1u) << line;
        const auto& values = key.sections[0].values;
        ASSERT_EQ(values.size(), 2u) << line;
        EXPECT_EQ(values[0].name, "Before") << line;
        EXPECT_EQ(values[1].name, "After") << line;
    }
}

TEST_F(RegistryFileTest, ValuesUnderADamagedSectionLineAreDropped)
{
    RegistryFile::Key key = RegistryFile::Parse(
        "[Good]\n\"A\"=dword:1\n[Broken\n\"B\"=dword:2\n[Good2]\n\"C\"=dword:3\n", kKey);
    // B must not fall into Good, the last valid section, so Good still has one value.
    ASSERT_EQ(key.sections.size(), 2u);
    EXPECT_EQ(key.sections[0].values.size(), 1u);
    EXPECT_EQ(key.sections[1].path, "Good2");
    EXPECT_EQ(key.sections[1].values.size(), 1u);
    // Values before any section have no home either.
    EXPECT_TRUE(RegistryFile::Parse("\"A\"=dword:1\n", kKey).sections.empty());
}

TEST_F(RegistryFileTest, DamagedFileOnDiskReadsWhatItCan)
{
    WriteFile(root_ + "/user/Lumarbo-6.0.reg",
              "Windows Registry Editor Version 5.00\n[Misc]\n\"Good\"=dword:00000001\n"
              "\"Bad\"=hex:zz\n\"Text\"=\"ok\"\n\"Cut\"=hex:01,02,\\");   // truncated file
    SettingsStore& s = Store();
    EXPECT_EQ(s.ReadDword(Root::UserApp, "Misc", "Good"), 1u);
    EXPECT_EQ(s.ReadString(Root::UserApp, "Misc", "Text"), "ok");
    EXPECT_FALSE(s.QueryValue(Root::UserApp, "Misc", "Bad"));
    EXPECT_FALSE(s.QueryValue(Root::UserApp, "Misc", "Cut"));   // its list never ended
    EXPECT_TRUE(s.WriteDword(Root::UserApp, "Misc", "More", 2));
}

TEST_F(RegistryFileTest, Utf16ExportFromWindowsIsRead)
{
    // The literal is split before the e because a hex escape takes all the hex digits that follow,
    // and \x9Fe would be one escape.
    std::string utf8 = "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
                       "[HKEY_CURRENT_USER\\Software\\Tamsk\\Lumarbo\\6.0\\Misc]\r\n"
                       "\"Name\"=\"Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80\"\r\n";
    // Encode as UTF-16LE by hand (BOM, then units; the emoji as a surrogate pair).
    std::u32string cps;
    // Starts after the three bytes of the UTF-8 BOM; the UTF-16 one is added separately.
    for (size_t i = 3; i < utf8.size();) {
        unsigned char c = utf8[i];
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // Keeps the payload bits of the lead byte: for n = 2 the mask is 0x1F, so C3 BC gives 3,
        // then 3 << 6 | 0x3C = 0xFC.
        char32_t cp = n == 1 ? c : c & (0xFF >> (n + 1));
        for (int k = 1; k < n; ++k)
            cp = (cp << 6) | (utf8[i + k] & 0x3F);
        cps += cp;
        i += n;
    }
    std::string wide = "\xFF\xFE";
    auto unit = [&](uint32_t u) { wide += char(u & 0xFF); wide += char(u >> 8); };
    for (char32_t cp : cps) {
        if (cp >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600: its top ten bits, 0x3D, give D83D and its low ten,
            // 0x200, give DE00.
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
    }
    WriteFile(root_ + "/user/Lumarbo-6.0.reg", wide);
    EXPECT_EQ(Store().ReadString(Root::UserApp, "Misc", "Name"), "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80");
}

TEST_F(RegistryFileTest, FormatThenParseIsTheSameKey)
{
    RegistryFile::Key key;
    auto& a = key.AddSection("");
    a.values.push_back({"", RegistryFile::kTypeString, {'x'}});
    auto& b = key.AddSection("Help\\Websites");
    // The name needs both escapes, quote and backslash, and the data is low byte first,
    // 0x80000001, with the top bit set.
    b.values.push_back({"Odd \"name\" \\", RegistryFile::kTypeDword, {1, 0, 0, 0x80}});
    // A type with no form of its own is written as hex(7), and an odd byte count must come back
    // unpadded.
    b.values.push_back({"Multi", 7, {'a', 0, 'b', 0, 0}});
    b.values.push_back({"Empty", RegistryFile::kTypeBinary, {}});
    key.AddSection("Empty Section");

    RegistryFile::Key back = RegistryFile::Parse(RegistryFile::Format(key, kKey), kKey);
    ASSERT_EQ(back.sections.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.sections[i].path, key.sections[i].path);
        ASSERT_EQ(back.sections[i].values.size(), key.sections[i].values.size());
        for (size_t j = 0; j < key.sections[i].values.size(); ++j) {
            EXPECT_EQ(back.sections[i].values[j].name, key.sections[i].values[j].name);
            EXPECT_EQ(back.sections[i].values[j].type, key.sections[i].values[j].type);
            EXPECT_EQ(back.sections[i].values[j].data, key.sections[i].values[j].data);
        }
    }
    EXPECT_NE(RegistryFile::Format(key, kKey).find("\"Multi\"=hex(7):61,00,62,00,00\n"),
              std::string::npos);
}

}  // namespace

TEST_F(RegistryFileTest, HashedLookupsFollowEveryChangeOfTheKey)
{
    RegistryFile::Key key = RegistryFile::Parse(
        "[Tools\\Brush]\n\"A\"=dword:1\n\"B\"=dword:2\n\"C\"=dword:3\n[Tools\\Pen]\n[Other]\n", kKey);
    RegistryFile::Section* brush = key.FindSection("TOOLS\\brush");
    ASSERT_NE(brush, nullptr);

    // Removing a value moves the ones after it; they are still found.
    EXPECT_TRUE(brush->Remove("a"));
    EXPECT_FALSE(brush->Remove("a"));
    // C was third and is now second, so a remembered position would be off by one.
    ASSERT_NE(brush->Find("c"), nullptr);
    EXPECT_EQ(brush->Find("c")->data[0], 3);
    brush->Set({"A", RegistryFile::kTypeDword, {9, 0, 0, 0}});
    EXPECT_EQ(brush->values.back().name, "A");
    EXPECT_EQ(brush->Find("a")->data[0], 9);
    // A value pushed straight onto the vector is found too.
    brush->values.push_back({"D", RegistryFile::kTypeString, {'d'}});
    ASSERT_NE(brush->Find("d"), nullptr);
    EXPECT_EQ(brush->Find("d")->type, RegistryFile::kTypeString);

    // Sections: a path exists when a section lies at or below it.
    EXPECT_TRUE(key.HasSectionAtOrBelow(""));
    EXPECT_TRUE(key.HasSectionAtOrBelow("tools"));
    // Only whole path parts match: Tool is a prefix of the text Tools but no parent of it.
    EXPECT_FALSE(key.HasSectionAtOrBelow("Tool"));
    // The count is of sections removed. brush pointed at this one and must not be used from here
    // on.
    EXPECT_EQ(key.RemoveSubtree("Tools\\Brush"), 1u);
    EXPECT_TRUE(key.HasSectionAtOrBelow("Tools"));
    // Other moved from index 2 to 1 and must be found at its new place.
    EXPECT_EQ(key.FindSection("Other"), &key.sections[1]);
    EXPECT_EQ(key.RemoveSubtree("tools"), 1u);
    EXPECT_FALSE(key.HasSectionAtOrBelow("Tools"));
    EXPECT_EQ(key.FindSection("Tools\\Pen"), nullptr);
    EXPECT_EQ(key.AddSection("Tools\\Pen").path, "Tools\\Pen");
    EXPECT_TRUE(key.HasSectionAtOrBelow("TOOLS"));
    EXPECT_EQ(key.sections.size(), 2u);
}
