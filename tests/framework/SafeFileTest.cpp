// Replacing a file safely: the old file's mode, links and hard links kept,
// read-only and changed files asked about, no temporary left behind, long
// names, and failures that say why.
#include "platform/framework/SafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/framework/MessageBox.h"

namespace {

// Gives a test its own temporary folder and replaces the message box by a handler that notes the
// question in questions_ and replies with answer_. Tests set answer_ before saving and count
// questions_ afterwards, so an unexpected question shows up as well as a missing one.
class SafeFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/safefile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // The handler captures this fixture, so TearDown has to remove it before the object is
        // destroyed.
        SetMessageBoxHandler([this](const CString& text, UINT, UINT) {
            questions_.push_back(text.GetString());
            return answer_;
        });
        // The last failure is kept outside the fixture and could otherwise come from an earlier
        // test.
        SafeFileClearLastFailure();
    }
    void TearDown() override
    {
        SetMessageBoxHandler({});
        // This switch is static, so a test that turned it on would change how later tests save.
        CSafeFile::SetNamedTemporaries(false);
        // Write permission is given back first, because rm cannot empty a folder that lacks it.
        const std::string command = "chmod -R u+w '" + folder_ + "' && rm -rf '" + folder_ + "'";
        (void)std::system(command.c_str());
    }

    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    // Creates a file with exactly the given mode. The stream is a temporary that closes at the end
    // of its statement, and chmod follows because the umask would otherwise remove bits from the
    // mode at creation.
    static void Put(const std::string& path, const std::string& text, mode_t mode = 0644)
    {
        std::ofstream(path, std::ios::binary) << text;
        chmod(path.c_str(), mode);
    }
    // A file that cannot be opened reads as an empty string, so a missing file and an empty one
    // look the same here.
    static std::string Get(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs the whole sequence of Open, Write and Commit and stops at the first step that fails. In
    // that case the CSafeFile is destroyed without a successful Commit, and the reason is left in
    // SafeFileLastFailure.
    static bool Save(const std::string& path, const std::string& text, unsigned flags = CSafeFile::askReadOnly,
                     const SafeFileStamp* seen = nullptr)
    {
        CSafeFile file;
        return file.Open(path.c_str(), flags, seen) && file.Write(text.data(), text.size()) && file.Commit();
    }
    // Lists hidden names too, so a leftover temporary is counted whatever it is called. A folder
    // that cannot be opened gives an empty list.
    std::vector<std::string> Entries(const std::string& folder) const
    {
        std::vector<std::string> names;
        if (DIR* dir = opendir(folder.c_str())) {
            while (const dirent* e = readdir(dir))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    names.emplace_back(e->d_name);
            closedir(dir);
        }
        return names;
    }
    // Sets access and modification time back by the given seconds, so that age rules can be tested
    // without waiting.
    static void MakeOld(const std::string& path, int seconds)
    {
        const time_t then = time(nullptr) - seconds;
        struct utimbuf times { then, then };
        utime(path.c_str(), &times);
    }

    std::string folder_;
    std::vector<std::string> questions_;
    int answer_ = IDYES;
};

TEST_F(SafeFileTest, ReplacementKeepsModeAndNewFilesFollowTheUmask)
{
    for (mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0755), mode_t(0604)}) {
        const std::string path = Path("kept");
        Put(path, "old", mode);
        ASSERT_TRUE(Save(path, "new")) << std::oct << mode;
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ(Get(path), "new");
        // Removed so that the next mode starts from a newly created file.
        unlink(path.c_str());
    }
    // New files start from 0666, and 0666 without the bits of 027 is 0640. The umask belongs to
    // the whole process, so it is put back right after the save.
    const mode_t old = umask(027);
    ASSERT_TRUE(Save(Path("fresh"), "x"));
    umask(old);
    struct stat st {};
    ASSERT_EQ(stat(Path("fresh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0640));
    // A caller's own mode for new files is taken as it is.
    CSafeFile file;
    ASSERT_TRUE(file.Open(Path("own").c_str(), 0, nullptr, 0600));
    ASSERT_TRUE(file.Commit());
    ASSERT_EQ(stat(Path("own").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0600));
    EXPECT_TRUE(questions_.empty());
}

TEST_F(SafeFileTest, SymbolicLinksAreFollowedAndStay)
{
    ASSERT_EQ(mkdir(Path("real").c_str(), 0755), 0);
    Put(Path("real/target"), "old", 0640);
    // Relative, absolute, a chain, and a link to a file not there yet.
    ASSERT_EQ(symlink("real/target", Path("relative").c_str()), 0);
    ASSERT_EQ(symlink(Path("real/target").c_str(), Path("absolute").c_str()), 0);
    ASSERT_EQ(symlink("relative", Path("chain").c_str()), 0);
    ASSERT_EQ(symlink("real/later", Path("dangling").c_str()), 0);
    for (const char* link : {"relative", "absolute", "chain", "dangling"}) {
        CSafeFile file;
        ASSERT_TRUE(file.Open(Path(link).c_str(), CSafeFile::askReadOnly)) << link;
        ASSERT_TRUE(file.Write(link, strlen(link)));
        ASSERT_TRUE(file.Commit()) << link;
        struct stat st {};
        // lstat looks at the link itself. With stat a link that had been replaced by a regular
        // file would go unnoticed.
        ASSERT_EQ(lstat(Path(link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
        EXPECT_EQ(Get(Path(link)), link);
    }
    // Three of the links lead to this file and the loop wrote it through relative, absolute and
    // chain in that order, so the last text remains.
    EXPECT_EQ(Get(Path("real/target")), "chain");
    EXPECT_EQ(Get(Path("real/later")), "dangling");
    struct stat st {};
    ASSERT_EQ(stat(Path("real/target").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0640));
    // Nothing was left in either folder.
    EXPECT_EQ(Entries(Path("real")).size(), 2u);
}

TEST_F(SafeFileTest, HardLinksSeeTheNewContent)
{
    const std::string path = Path("one");
    Put(path, std::string(5000, 'o'));
    ASSERT_EQ(link(path.c_str(), Path("two").c_str()), 0);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    // Shorter than before: the rest of the old bytes must go.
    ASSERT_TRUE(Save(path, "short"));
    EXPECT_EQ(Get(Path("two")), "short");
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // The same inode shows that the content was rewritten in place. Renaming a new file over this
    // name would leave the other name with the old bytes.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(Entries(folder_).size(), 2u);
}

TEST_F(SafeFileTest, ReadOnlyFilesAreAskedAboutEvenForTheSuperuser)
{
    const std::string path = Path("locked.png");
    // The superuser may write to a 0444 file, so a failed open cannot be the trigger for the
    // question: the mode bits have to be looked at.
    Put(path, "old", 0444);
    answer_ = IDNO;
    EXPECT_FALSE(Save(path, "new"));
    ASSERT_EQ(questions_.size(), 1u);
    EXPECT_EQ(questions_[0], "locked.png is read-only. Replace it?");
    // A refusal by the user is reported as its own error, so that callers can tell it from a real
    // failure.
    EXPECT_EQ(SafeFileLastFailure().error, ECANCELED);
    EXPECT_EQ(Get(path), "old");

    answer_ = IDYES;
    ASSERT_TRUE(Save(path, "new"));
    EXPECT_EQ(Get(path), "new");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The replacement is read-only again, so agreeing once does not unlock the file for later
    // saves.
    EXPECT_EQ(st.st_mode & 07777, mode_t(0444));

    // Writers that do not ask replace it as before; writable files ask nothing.
    questions_.clear();
    EXPECT_TRUE(Save(path, "quiet", 0));
    Put(Path("open"), "old", 0644);
    EXPECT_TRUE(Save(Path("open"), "new"));
    EXPECT_TRUE(questions_.empty());
}

TEST_F(SafeFileTest, AFileChangedSinceItWasSeenIsAskedAbout)
{
    const std::string path = Path("doc.vkp");
    Put(path, "mine");
    const SafeFileStamp seen = SafeFileStampOf(path.c_str());
    ASSERT_TRUE(seen.exists);
    EXPECT_TRUE(Save(path, "mine again", 0, &seen));
    EXPECT_TRUE(questions_.empty());

    // The save above changed the file, so the earlier stamp no longer describes it and a new one
    // is needed.
    const SafeFileStamp mine = SafeFileStampOf(path.c_str());
    Put(Path("other"), "theirs, longer");
    // The rename puts a different file of a different length under the same name, as another
    // program's save would.
    ASSERT_EQ(rename(Path("other").c_str(), path.c_str()), 0);
    answer_ = IDNO;
    EXPECT_FALSE(Save(path, "lost?", 0, &mine));
    ASSERT_EQ(questions_.size(), 1u);
    EXPECT_NE(questions_[0].find("doc.vkp has been changed by another program"), std::string::npos);
    EXPECT_EQ(Get(path), "theirs, longer");
    // This call asks on its own account and is the second question counted at the end. The save
    // after the unlink adds none.
    EXPECT_FALSE(SafeFileMayReplace(path.c_str(), mine));
    // A file that is gone is simply written.
    unlink(path.c_str());
    EXPECT_TRUE(Save(path, "back", 0, &mine));
    EXPECT_EQ(questions_.size(), 2u);
}

TEST_F(SafeFileTest, NothingNamedExistsUntilTheSaveIsComplete)
{
    Put(Path("pic"), "old");
    // Tries whether this file system supports files without a name. Where it does not, the
    // nameless round is skipped instead of failing.
    const int probe = open(folder_.c_str(), O_TMPFILE | O_RDWR, 0600);
    const bool nameless = probe >= 0;
    if (probe >= 0)
        close(probe);
    for (bool named : {false, true}) {
        if (!named && !nameless)
            continue;   // this file system refuses nameless files
        CSafeFile::SetNamedTemporaries(named);
        CSafeFile file;
        ASSERT_TRUE(file.Open(Path("pic").c_str()));
        // At this point the data is written but not committed, so the folder holds pic alone, or
        // pic and the temporary.
        ASSERT_TRUE(file.Write("new", 3));
        // Only the named fallback shows a temporary while writing.
        EXPECT_EQ(Entries(folder_).size(), named ? 2u : 1u) << named;
        file.Abandon();
        EXPECT_EQ(Entries(folder_).size(), 1u) << named;
        EXPECT_EQ(Get(Path("pic")), "old");
    }
}

TEST_F(SafeFileTest, LeftoversOfKilledSavesAreRemovedByTheNextSave)
{
    CSafeFile::SetNamedTemporaries(true);
    const std::string stale = Path(std::string(kSafeFileTempPrefix) + "Ab12Cd");
    const std::string fresh = Path(std::string(kSafeFileTempPrefix) + "Ef34Gh");
    const std::string held = Path(std::string(kSafeFileTempPrefix) + "Ij56Kl");
    // Has the prefix but not the six letters and digits that follow it in the others, so it must
    // survive although it is old enough.
    const std::string other = Path(std::string(kSafeFileTempPrefix) + "user-file");
    for (const std::string& p : {stale, fresh, held, other})
        Put(p, "x", 0600);
    // Three files are made two minutes old. The fresh one keeps its current time, so only its age
    // protects it.
    MakeOld(stale, 120);
    MakeOld(held, 120);
    MakeOld(other, 120);
    // A save in progress in another process holds its temporary locked.
    const int fd = open(held.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // flock locks belong to the open file description, so a lock held here also blocks a separate
    // open in the same process and can play the part of another process.
    ASSERT_EQ(flock(fd, LOCK_EX), 0);

    ASSERT_TRUE(Save(Path("pic"), "new"));
    EXPECT_NE(access(stale.c_str(), F_OK), 0);
    EXPECT_EQ(access(fresh.c_str(), F_OK), 0);
    EXPECT_EQ(access(held.c_str(), F_OK), 0);
    EXPECT_EQ(access(other.c_str(), F_OK), 0);
    close(fd);
}

TEST_F(SafeFileTest, NamesUpToTheLimitCanBeSaved)
{
    // 255 bytes is the longest name Linux file systems usually allow, so a temporary name cannot
    // be made by adding to the target's name.
    const std::string name(255, 'n');
    ASSERT_TRUE(Save(Path(name), "long"));
    EXPECT_EQ(Get(Path(name)), "long");
    CSafeFile::SetNamedTemporaries(true);
    ASSERT_TRUE(Save(Path(name), "longer"));
    EXPECT_EQ(Get(Path(name)), "longer");
    EXPECT_FALSE(Save(Path(name + "n"), "too long"));
    EXPECT_EQ(SafeFileLastFailure().error, ENAMETOOLONG);
}

TEST_F(SafeFileTest, FailuresSayWhyAndLeaveNothing)
{
    // A parent that is a regular file fails for every user, root too.
    Put(Path("plain"), "file");
    // A regular file stands where a folder is needed, which gives ENOTDIR.
    const std::string path = Path("plain/pic.png");
    EXPECT_FALSE(Save(path, "x"));
    EXPECT_EQ(SafeFileLastFailure().path, path);
    EXPECT_EQ(SafeFileLastFailure().error, ENOTDIR);
    // The message has three lines: the path, the caller's text and the system's reason.
    EXPECT_EQ(SafeFileFailureMessage(path, "Error saving file"), path + "\nError saving file\nNot a directory");

    // A write that fails (as on a full disk) keeps the old file whole.
    Put(Path("pic"), "old");
    {
        CSafeFile file;
        ASSERT_TRUE(file.Open(Path("pic").c_str()));
        // Plants the error after a successful Open, so Commit must refuse and leave the target
        // alone.
        file.Fail(ENOSPC);
        EXPECT_FALSE(file.Commit());
        EXPECT_EQ(file.GetError(), ENOSPC);
    }
    EXPECT_EQ(Get(Path("pic")), "old");
    EXPECT_EQ(SafeFileReason(SafeFileLastFailure().error), "No space left on device");
    // A folder is never replaced.
    ASSERT_EQ(mkdir(Path("dir").c_str(), 0755), 0);
    EXPECT_FALSE(Save(Path("dir"), "x"));
    EXPECT_EQ(SafeFileLastFailure().error, EISDIR);
    // Only plain, pic and dir are left, so none of the failed saves left a temporary.
    EXPECT_EQ(Entries(folder_).size(), 3u);
}

}  // namespace
