/*
 * Saves small documents as compound files and checks what can be read back, including from damaged
 * files and after a save that fails. The fixture gives each test a docs folder and one TestDoc
 * holding a 640 x 480 size and 3000 patterned bytes. The document's Serialize supplies the
 * Contents stream, and BuildPreview supplies both the preview and the summary's thumbnail. Some
 * tests reopen the file through the document class, while others use the storage class, libgsf or
 * its command-line tool, so the layout is also judged by a reader that did not write it.
 */
#include <gtest/gtest.h>

#include <gsf/gsf-doc-meta-data.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-meta-names.h>
#include <gsf/gsf-msole-utils.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/SettingsFolder.h"
#include "platform/common/TCFFDoc.h"
#include "platform/framework/Document.h"
#include "platform/framework/MemFile.h"

namespace fs = std::filesystem;

namespace {

// A small document: a size and some bytes, a bitmap preview and thumbnail.
class TestDoc : public TCFFDoc<CDocument> {
public:
    int width = 0;
    int height = 0;
    std::vector<BYTE> body;
    // Makes the next store throw before a byte is written, standing in for a save that breaks off
    // halfway.
    bool failStore = false;

    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            if (failStore)
                AfxThrowArchiveException(CArchiveException::genericException);
            ar << width << height << UINT(body.size());
            ar.Write(body.data(), UINT(body.size()));
        } else {
            UINT n = 0;
            ar >> width >> height >> n;
            // The size comes from the file, so it is checked against what is left in the archive
            // before memory is set aside for it.
            ar.EnsureAvailable(n);
            body.resize(n);
            ar.Read(body.data(), n);
        }
    }
    // Puts the size back to zero, the state the truncation test expects after a load that failed.
    void DeleteContents() override
    {
        width = height = 0;
        body.clear();
    }
    // One 4 x 2 bitmap serves twice: the preview takes a clone and the summary takes the original,
    // so each has its own to free. The colour reads alpha, blue, green, red from the top byte
    // down, so a row holds 0x30, 0x20, 0xA0, 0xFF.
    void BuildPreview() override
    {
        auto thumb = std::make_unique<TCBitmap>(4, 2);
        KitFillBitmap(thumb->GetKitBitmap(), 0xFF3020A0);
        auto preview = std::make_unique<TCFFBitmapPreview>();
        preview->SetBitmap(thumb->Clone().release());
        // Saving the same document twice comes here with a preview already set. The new one is
        // complete by now, so a throw above leaves the old pointer valid.
        delete m_pPreview;
        m_pPreview = preview.release();
        m_pSummaryInfo->SetThumbNail(thumb.release());
    }
};

// A file that cannot be opened gives an empty vector, not an error, so callers that need contents
// must check the size.
std::vector<BYTE> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// Writes the first count bytes and drops what the file held before; count must not exceed
// bytes.size().
void WriteAll(const fs::path& path, const std::vector<BYTE>& bytes, size_t count)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(count));
}

// Returns the command's standard output. The exit status is dropped, and a pipe that cannot be
// opened gives an empty string.
std::string RunCommand(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        // Appending by length keeps zero bytes, which the binary Contents stream is full of.
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

class CompoundFileTest : public SettingsFolder {
protected:
    void SetUp() override
    {
        SettingsFolder::SetUp();
        // A folder of its own for documents lets a test count its entries to find leftover files.
        dir_ = fs::path(folder_) / "docs";
        fs::create_directories(dir_);
        doc_.width = 640;
        doc_.height = 480;
        // The cast wraps at 256, so i = 36 gives 252 and i = 37 gives 3.
        for (int i = 0; i < 3000; ++i)
            doc_.body.push_back(BYTE(i * 7));
    }

    fs::path dir_;
    TestDoc doc_;
};

TEST_F(CompoundFileTest, SavedDocumentLoadsWithSummaryAndPreview)
{
    const fs::path path = dir_ / "pic.vkp";
    // Together with the time after loading, this brackets the save time without needing an exact
    // match.
    const time_t before = time(nullptr);
    // The document is saved twice because each save counts as a revision, and 2 is expected below.
    ASSERT_TRUE(doc_.OnSaveDocument(path.c_str())) << doc_.GetLastErrorMessage();
    ASSERT_TRUE(doc_.OnSaveDocument(path.c_str()));

    TestDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(path.c_str())) << loaded.GetLastErrorMessage();
    EXPECT_EQ(loaded.width, 640);
    EXPECT_EQ(loaded.height, 480);
    EXPECT_EQ(loaded.body, doc_.body);

    const TCFFSummaryInfo& info = *loaded.m_pSummaryInfo;
    EXPECT_EQ(info.GetRevNumber(), 2);
    EXPECT_EQ(info.GetNumberOfPages(), 1);
    EXPECT_EQ(info.GetTitle(), "pic.vkp");
    EXPECT_FALSE(info.GetLastAuthor().IsEmpty());
    EXPECT_GE(info.GetSaveTime(), before);
    EXPECT_LE(info.GetSaveTime(), time(nullptr));
    ASSERT_NE(info.GetThumbNail(), nullptr);
    const KitBitmap& thumb = info.GetThumbNail()->GetKitBitmap();
    ASSERT_EQ(thumb.width, 4);
    ASSERT_EQ(thumb.height, 2);
    EXPECT_EQ(thumb.Row(1)[0], 0x30);  // blue
    EXPECT_EQ(thumb.Row(1)[2], 0xA0);  // red

    auto* preview = dynamic_cast<TCFFBitmapPreview*>(loaded.m_pPreview);
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(preview->GetBitmap(), nullptr);
    EXPECT_EQ(preview->GetWidth(), 4);
    EXPECT_EQ(preview->GetBitmap()->GetKitBitmap().Row(0)[3], 0xFF);
}

TEST_F(CompoundFileTest, OtherReadersListTheStreamsAndReadTheSummary)
{
    const fs::path path = dir_ / "shared.vkp";
    ASSERT_TRUE(doc_.OnSaveDocument(path.c_str()));

    // The compound-file library reads our property set on its own.
    std::unique_ptr<TCFFRootStorage> root = TCFFRootStorage::OpenForRead(path.c_str());
    ASSERT_TRUE(root);
    GsfInput* summary = gsf_infile_child_by_name(root->GetInfile(), "\005SummaryInformation");
    ASSERT_NE(summary, nullptr);
    GsfDocMetaData* meta = gsf_doc_meta_data_new();
    // libgsf returns an error object on failure, so null means the property set was read.
    EXPECT_EQ(gsf_doc_meta_data_read_from_msole(meta, summary), nullptr);
    GsfDocProp* title = gsf_doc_meta_data_lookup(meta, GSF_META_NAME_TITLE);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(g_value_get_string(gsf_doc_prop_get_val(title)), "shared.vkp");
    GsfDocProp* pages = gsf_doc_meta_data_lookup(meta, GSF_META_NAME_PAGE_COUNT);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(g_value_get_int(gsf_doc_prop_get_val(pages)), 1);
    g_object_unref(meta);
    g_object_unref(summary);

    // The library checks above have already run at this point; the remaining ones need the tool,
    // and skipping leaves the test here.
    if (system("command -v gsf >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "the gsf tool is not installed";
    const std::string listing = RunCommand("gsf list '" + path.string() + "'");
    EXPECT_NE(listing.find("Contents"), std::string::npos) << listing;
    EXPECT_NE(listing.find("SummaryInformation"), std::string::npos) << listing;

    // Storing the document straight into memory gives the exact bytes the Contents stream must
    // hold, with nothing put before or after them.
    CMemFile expected;
    {
        CArchive ar(&expected, CArchive::store);
        doc_.Serialize(ar);
        ar.Close();
    }
    const std::vector<BYTE> want = expected.GetBytes();
    const std::string contents = RunCommand("gsf cat '" + path.string() + "' Contents");
    EXPECT_EQ(std::vector<BYTE>(contents.begin(), contents.end()), want);
}

TEST_F(CompoundFileTest, HeaderPeekReadsOnlyTheStartOfAStream)
{
    const fs::path path = dir_ / "peek.vkp";
    ASSERT_TRUE(doc_.OnSaveDocument(path.c_str()));

    TCFFStorage storage(path.c_str());
    ASSERT_TRUE(storage.IsOpen());
    EXPECT_EQ(storage.OpenArchive("Missing", nullptr, TCFFStorage::modeHeader), nullptr);
    CArchive* ar = storage.OpenArchive("Contents", nullptr, TCFFStorage::modeHeader);
    ASSERT_NE(ar, nullptr);
    int width = 0, height = 0;
    *ar >> width >> height;
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    // Reopening starts from the beginning again.
    storage.AbortArchive();
    ar = storage.OpenArchive("Contents", nullptr, TCFFStorage::modeHeader, false);
    ASSERT_NE(ar, nullptr);
    *ar >> width;
    // Had reading gone on from the old position, the next value would be the body size, 3000, and
    // not the width.
    EXPECT_EQ(width, 640);
    storage.CloseArchive();

    TCFFPreview* preview = nullptr;
    // The preview is created for the caller, who has to delete it.
    storage.StoragePreview(&preview, nullptr, TCFFStorage::modeHeader);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetHeight(), 2);
    delete preview;

    EXPECT_FALSE(TCFFStorage((dir_ / "none.vkp").c_str()).IsOpen());
}

TEST_F(CompoundFileTest, TruncatedOrForeignFilesNeverOpen)
{
    const fs::path path = dir_ / "whole.vkp";
    ASSERT_TRUE(doc_.OnSaveDocument(path.c_str()));
    const std::vector<BYTE> bytes = ReadAll(path);
    // Keeps the loop below from passing on an empty file: more than 1000 bytes means at least 11
    // cuts.
    ASSERT_GT(bytes.size(), 1000u);

    const fs::path cut = dir_ / "cut.vkp";
    // Starts with an empty file and stops short of the full length. A step of 97 shares no factor
    // with 512, so the cuts fall at shifting places within sectors.
    for (size_t n = 0; n < bytes.size(); n += 97) {
        WriteAll(cut, bytes, n);
        TestDoc loaded;
        EXPECT_FALSE(loaded.OnOpenDocument(cut.c_str())) << "cut at " << n;
        // A size read before the data ran out must not stay in the document.
        EXPECT_EQ(loaded.width, 0) << "cut at " << n;
        EXPECT_FALSE(loaded.GetLastErrorMessage().IsEmpty());
    }

    // Long enough to hold a header, but without a compound file's signature.
    WriteAll(cut, std::vector<BYTE>(4096, 'x'), 4096);
    TestDoc loaded;
    EXPECT_FALSE(loaded.OnOpenDocument(cut.c_str()));
}

TEST_F(CompoundFileTest, AFailedSaveLeavesTheOldFile)
{
    const fs::path path = dir_ / "keep.vkp";
    ASSERT_TRUE(doc_.OnSaveDocument(path.c_str()));
    // Set after the first save, so the later check shows that saving over a file takes its mode
    // from that file.
    fs::permissions(path, fs::perms(0640));
    const std::vector<BYTE> before = ReadAll(path);

    // The new contents differ from the saved ones, so a partial overwrite would show in the byte
    // comparison.
    doc_.body.assign(10, 1);
    doc_.failStore = true;
    doc_.SetModifiedFlag(TRUE);
    EXPECT_FALSE(doc_.OnSaveDocument(path.c_str()));
    EXPECT_TRUE(doc_.IsModified());
    EXPECT_FALSE(doc_.GetLastErrorMessage().IsEmpty());
    EXPECT_EQ(ReadAll(path), before);

    // No temp file stays behind, and a good save keeps the file's mode.
    doc_.failStore = false;
    ASSERT_TRUE(doc_.OnSaveDocument(path.c_str()));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms(0640));
    // Just keep.vkp may be left; a temp file from either save would make the count 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

    // A folder that does not exist fails before anything is written.
    EXPECT_FALSE(doc_.OnSaveDocument((dir_ / "no" / "such.vkp").c_str()));
}

TEST_F(CompoundFileTest, SaveNotesTheFolderInTheSettings)
{
    TCAppRegistry::ResetInstance();
    // Has to come before the save, since there is no registry to note the folder in until the
    // instance is set up.
    TCAppRegistry::Instance()->InitInstance("Software\\Tamsk", "Software\\Tamsk\\Common", "Lumarbo", "6.0", "Misc");
    ASSERT_TRUE(doc_.OnSaveDocument((dir_ / "note.vkp").c_str()));
    CString folder;
    EXPECT_TRUE(TCAppRegistry::Instance()->GetRegistry(0)->Get(TCResString(TCResString::kCurrentFolderSection),
                                                               TCResString(TCResString::kCurrentFolderValue), folder));
    EXPECT_EQ(folder, dir_.c_str());
    TCAppRegistry::ResetInstance();
}

}  // namespace
