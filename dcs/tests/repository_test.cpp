/*
 * Pins down the byte format and the file handling of STLRepository. Open chooses the direction and
 * the starting offset, Read, Write or a Serialize method moves the data, and Close or the
 * destructor finishes the job. Written bytes reach the target only at that end, so a save that is
 * abandoned or broken off leaves the old file. On the reading side a failure sticks until the next
 * Open, and destinations keep their earlier values.
 */
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "dcs/cvalue.h"
#include "dcs/stl_repository.h"
#include "dcs/tests/test_files.h"

namespace tarvik {
namespace {

using test::ReadAll;
using test::WriteAll;

class RepositoryTest : public ::testing::Test {
protected:
    // Has to stay ahead of `path`: members are initialised in order of declaration, and the
    // initialiser of `path` calls into the folder.
    test::TempFolder folder;
    std::string path = folder.File("data.bin");
};

TEST_F(RepositoryTest, EncodesEveryKindLittleEndianWithNothingAdded)
{
    STLRepository out;
    ASSERT_TRUE(out.Open(path, IRepository::kWriteNew, 0));
    EXPECT_TRUE(out.IsWriting());
    out.Write(std::string("User Defined"));
    out.Write(std::string());
    out.Write(true);
    out.Write(int16_t{-2});
    out.Write(uint32_t{0x01020304});
    out.Write(2.5f);
    out.Write(-1.0);
    out.Close();
    ASSERT_FALSE(out.Failed());

    // A string is a 4-byte length and its characters: 12 is 0C 00 00 00, and an empty string is
    // just four zero bytes. The bool takes one byte and -2 as int16 is FE FF. The first literal
    // needs an explicit size because it contains zero bytes. In all 4+12+4+1+2+4+4+8 = 39 bytes.
    const std::string expected = std::string("\x0C\0\0\0", 4) + "User Defined" + std::string(4, '\0') + "\x01" +
                                 "\xFE\xFF" + "\x04\x03\x02\x01" + test::F32(2.5f) + test::F64(-1.0);
    EXPECT_EQ(ReadAll(path), expected);

    STLRepository in;
    ASSERT_TRUE(in.Open(path, IRepository::kRead, 0));
    // Both start non-empty so that reading the empty string has to clear `b`, not merely leave it
    // alone.
    std::string a = "x", b = "x";
    bool flag = false;
    int16_t s = 0;
    uint32_t u = 0;
    float f = 0;
    double d = 0;
    // The file carries no type marks, so the reads must repeat the order and the types of the
    // writes.
    in.Read(a);
    in.Read(b);
    in.Read(flag);
    in.Read(s);
    in.Read(u);
    in.Read(f);
    in.Read(d);
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(a, "User Defined");
    EXPECT_EQ(b, "");
    EXPECT_TRUE(flag);
    EXPECT_EQ(s, -2);
    EXPECT_EQ(u, 0x01020304u);
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(d, -1.0);
}

TEST_F(RepositoryTest, AnyNonZeroByteReadsAsTrueAndOffsetsSkipBytes)
{
    WriteAll(path, std::string("\x09\x02", 2));
    STLRepository in;
    // Offset 1 skips the 0x09, so the flag comes from the 0x02 and nothing remains.
    ASSERT_TRUE(in.Open(path, IRepository::kRead, 1));
    bool flag = false;
    in.Read(flag);
    EXPECT_TRUE(flag);
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST_F(RepositoryTest, ShortDataLeavesDestinationsAndStaysFailed)
{
    // A string that claims 2 GiB in a file of a few bytes is refused before
    // anything is allocated for it; later reads fail too.
    WriteAll(path, test::I32(0x7FFFFFFF) + "abc" + test::I32(5));
    STLRepository in;
    ASSERT_TRUE(in.Open(path, IRepository::kRead, 0));
    std::string text = "unchanged";
    in.Read(text);
    EXPECT_TRUE(in.Failed());
    EXPECT_EQ(text, "unchanged");
    int32_t n = 17;
    in.Read(n);
    // At least seven bytes still follow the length, enough for an int32, so `n` keeps 17 only
    // because the earlier failure sticks.
    EXPECT_EQ(n, 17);

    WriteAll(path, std::string("\x01\x02", 2));
    ASSERT_TRUE(in.Open(path, IRepository::kRead, 0));
    // Opening again clears the failure left by the previous file.
    EXPECT_FALSE(in.Failed());
    // Two bytes are there and four are needed; the two must not end up in `n` as a partial value.
    in.Read(n);
    EXPECT_TRUE(in.Failed());
    EXPECT_EQ(n, 17);

    WriteAll(path, test::I32(-4));
    ASSERT_TRUE(in.Open(path, IRepository::kRead, 0));
    // The length is signed, and -4 has to be refused rather than turned into a huge unsigned size.
    in.Read(text);
    EXPECT_TRUE(in.Failed());
}

TEST_F(RepositoryTest, VersionGoesThroughOnlyWhenOpen)
{
    STLRepository r;
    r.SetVersion(1.06f);
    // With no file open this does nothing, and the version that was set stays.
    r.SerializeVersion();
    EXPECT_EQ(r.GetVersion(), 1.06f);
    EXPECT_FALSE(r.IsReading() || r.IsWriting());

    ASSERT_TRUE(r.Open(path, IRepository::kWriteNew, 0));
    r.SerializeVersion();
    r.Close();
    EXPECT_EQ(ReadAll(path), test::F32(1.06f));
    ASSERT_TRUE(r.Open(path, IRepository::kRead, 0));
    // Cleared first so that 1.06 can only come from the file. The exact comparison holds because
    // the float travels bit for bit.
    r.SetVersion(0);
    r.SerializeVersion();
    EXPECT_EQ(r.GetVersion(), 1.06f);
}

TEST_F(RepositoryTest, SavesAreAtomic)
{
    WriteAll(path, "old");
    {
        STLRepository out;
        ASSERT_TRUE(out.Open(path, IRepository::kWriteNew, 0));
        out.Write(std::string("new"));
        EXPECT_EQ(ReadAll(path), "old"); // the target changes only at Close
    }
    // No Close was called; leaving the scope finished the save. The bytes are the length 3 and
    // then "new".
    EXPECT_EQ(ReadAll(path), test::Str("new"));
    EXPECT_EQ(folder.EntryCount(), 1u); // no temporary left

    // A save keeps the mode the user gave the file.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    {
        STLRepository again;
        ASSERT_TRUE(again.Open(path, IRepository::kWriteNew, 0));
        again.Write(std::string("newer"));
    }
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions. The save has to carry 0640
    // over, since a newly created file would get a mode of its own.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A save through a symbolic link replaces the file it points to.
    const std::string link = folder.File("link.bin");
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    {
        STLRepository linked;
        ASSERT_TRUE(linked.Open(link, IRepository::kWriteNew, 0));
        linked.Write(std::string("linked"));
    }
    struct stat linkStat {};
    // lstat describes the link itself; stat would follow it and could not show that the link had
    // been replaced by a plain file.
    ASSERT_EQ(lstat(link.c_str(), &linkStat), 0);
    EXPECT_TRUE(S_ISLNK(linkStat.st_mode));
    EXPECT_EQ(ReadAll(path), test::Str("linked"));

    // A save cut short by an exception, abandoned, or whose section failed keeps the old bytes.
    const std::string before = ReadAll(path);
    // The destructor runs here too, during unwinding. It must tell this from a normal end of
    // scope, where the same destructor completes the save.
    try {
        STLRepository cut;
        ASSERT_TRUE(cut.Open(path, IRepository::kWriteNew, 0));
        cut.Write(std::string("cut"));
        throw std::runtime_error("save cut short");
    } catch (const std::runtime_error&) {
    }
    {
        STLRepository abandoned;
        ASSERT_TRUE(abandoned.Open(path, IRepository::kWriteNew, 0));
        abandoned.Write(std::string("abandoned"));
        abandoned.Abandon();
    }
    // The callback's false means that its section failed: the result is passed on, and "half" must
    // not reach the file.
    EXPECT_FALSE(RunFileSection(path.c_str(), IRepository::kWriteNew, 0, [](IRepository* r) {
        r->Write(std::string("half"));
        return false;
    }));
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(folder.EntryCount(), 2u); // the file and the link: no temporary left

    STLRepository out;
    // Refused opens: a folder that does not exist, a missing file to read, and both directions at
    // once. None of them leaves the repository in a direction.
    EXPECT_FALSE(out.Open(folder.File("missing/folder/data.bin"), IRepository::kWriteNew, 0));
    EXPECT_FALSE(out.Open(folder.File("absent.bin"), IRepository::kRead, 0));
    EXPECT_FALSE(out.Open(path, IRepository::kIn | IRepository::kOut, 0));
    EXPECT_FALSE(out.IsReading() || out.IsWriting());
}

// An IO database is read only from a regular file: a FIFO would hold the open
// until a writer came, a device would never end.
TEST_F(RepositoryTest, OnlyRegularFilesAreRead)
{
    const std::string fifo = folder.File("fifo.dcs");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(folder.File("folder.dcs").c_str(), 0700), 0);
    for (const std::string& name : {fifo, folder.File("folder.dcs"), std::string("/dev/zero")}) {
        STLRepository in;
        EXPECT_FALSE(in.Open(name, IRepository::kRead, 0)) << name;
    }
}

TEST_F(RepositoryTest, AReadOnlyFileIsNotReplaced)
{
    // The permission bits below do not hold root back, so the refusal could not be seen.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    WriteAll(path, "old");
    ASSERT_EQ(chmod(path.c_str(), 0440), 0);
    STLRepository out;
    // Replacing a file by renaming needs rights on its folder, not on the file, so the refusal has
    // to come from looking at the file itself.
    EXPECT_FALSE(out.Open(path, IRepository::kWriteNew, 0));
    EXPECT_EQ(ReadAll(path), "old");
}

TEST_F(RepositoryTest, ValuesStoreTheirText)
{
    STLRepository out;
    ASSERT_TRUE(out.Open(path, IRepository::kWriteNew, 0));
    EXPECT_EQ(CValueLong(-123456).Serialize(&out), 1);
    // The text has six decimals, so 0.1234567 is stored as "0.123457" and the seventh digit is
    // lost. The value read back is therefore compared with the rounded number.
    EXPECT_EQ(CValueFloat(0.1234567f).Serialize(&out), 1);
    out.Close();
    EXPECT_EQ(ReadAll(path), test::Str("-123456") + test::Str("0.123457"));

    STLRepository in;
    ASSERT_TRUE(in.Open(path, IRepository::kRead, 0));
    CValueLong l;
    CValueFloat f;
    l.Serialize(&in);
    f.Serialize(&in);
    EXPECT_TRUE(l.IsEqual(CValueLong(-123456)));
    EXPECT_FLOAT_EQ(f.value(), 0.123457f);
    // Past the end the value keeps what it had and the status says failure.
    EXPECT_EQ(l.Serialize(&in), 0);
    EXPECT_EQ(l.value(), -123456);
}

} // namespace
} // namespace tarvik
