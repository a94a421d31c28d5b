/*
 * Checks the functions that split, join and shorten paths against two global strings, BaseFolder
 * and RelativePathFolder. StoreFolderOfPath sets both, and the other functions resolve names
 * against them without changing them. Since that state outlives a test, the fixture puts it back
 * afterwards. Apart from the existence tests, paths are handled as text and need not exist on
 * disk.
 */
#include "core/archive/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace tarvik {
namespace {

class Paths : public ::testing::Test {
protected:
    void SetUp() override { saved = BaseFolder; }
    void TearDown() override
    {
        // Both globals get the same value back, just as StoreFolderOfPath gives both the same
        // folder.
        BaseFolder = saved;
        RelativePathFolder = saved;
    }
    void Folder(const char* path)
    {
        // An empty path handed to StoreFolderOfPath works from the current folder, so clearing it
        // first keeps a case independent of the one before.
        BaseFolder = "";
        StoreFolderOfPath(path);
    }
    std::string saved;
};

TEST_F(Paths, StoreFolderOfPathKeepsTheFolder)
{
    struct Case {
        const char* path;
        const char* folder;
    };
    // Backslashes count as separators and are stored as '/'. "/plant.sos" must keep its slash: cut
    // to "" it would mean the current folder instead of the root.
    const Case cases[] = {
        {"/sims/plant.sos", "/sims"},
        {"/sims/sub/plant.sos", "/sims/sub"},
        {"sims/plant.sos", "sims"},
        {"sims\\plant.sos", "sims"},
        {"plant.sos", ""},
        {"/plant.sos", "/"},
        {"C:\\sims\\plant.sos", "C:/sims"}, // a stored drive name is kept as text
        {"C:\\plant.sos", "C:"},
    };
    for (const Case& c : cases) {
        Folder(c.path);
        EXPECT_EQ(BaseFolder, c.folder) << c.path;
        EXPECT_EQ(RelativePathFolder, c.folder) << c.path;
    }
}

TEST_F(Paths, AnEmptyPathMovesOneFolderUp)
{
    struct Case {
        const char* start;
        std::vector<std::string> steps;
    };
    // Going up stops where nothing is left to cut: "/" and "C:" stay as they are, and so does
    // "sims", which has no separator. It does not become "", and the steps repeat the last value
    // to show that.
    const Case cases[] = {
        {"/sims/sub/x.sos", {"/sims", "/", "/"}},
        {"C:\\sims\\sub\\x.sos", {"C:/sims", "C:", "C:"}},
        {"sims/x.sos", {"sims", "sims"}},
        {"x.sos", {"", ""}},
    };
    for (const Case& c : cases) {
        Folder(c.start);
        for (const std::string& step : c.steps) {
            StoreFolderOfPath("");
            EXPECT_EQ(BaseFolder, step) << c.start;
            EXPECT_EQ(RelativePathFolder, step) << c.start;
        }
    }
}

TEST_F(Paths, MakeFullPathResolvesAgainstTheFolder)
{
    struct Case {
        const char* folderOf;
        const char* name;
        const char* full;
    };
    // Names that start with a drive or a slash are absolute and come back unchanged, backslashes
    // included. A leading "./" is dropped, but ".." stays in the text unresolved, and an empty
    // name gives the folder itself.
    const Case cases[] = {
        {"/sims/a.sos", "useroptions.dat", "/sims/useroptions.dat"},
        {"/sims/a.sos", "./a.dat", "/sims/a.dat"},
        {"/sims/a.sos", ".\\a.dat", "/sims/a.dat"},
        {"/sims/a.sos", "lib\\a.lib", "/sims/lib/a.lib"},
        {"/sims/a.sos", "D:\\x.dat", "D:\\x.dat"},
        {"/sims/a.sos", "/etc/x.dat", "/etc/x.dat"},
        {"/sims/a.sos", "", "/sims"},
        {"/sims/a.sos", "../x.dat", "/sims/../x.dat"},
        {"/a.sos", "x.dat", "/x.dat"},
        // Without a folder, names stay relative to the current folder rather than landing in '/'.
        {"a.sos", "useroptions.dat", "useroptions.dat"},
        {"a.sos", "./autosave/a.sos", "autosave/a.sos"},
    };
    for (const Case& c : cases) {
        Folder(c.folderOf);
        EXPECT_EQ(MakeFullPath(c.name), c.full) << c.folderOf << " + " << c.name;
    }
    Folder("/sims/a.sos");
    EXPECT_EQ(JoinBaseFolder("system/libdirectory.jdr"), "/sims/system/libdirectory.jdr");
    EXPECT_EQ(BaseFolder, "/sims"); // resolving changes nothing
}

TEST_F(Paths, MakeRelativePathBelowTheFolder)
{
    Folder("/sims/a.sos");
    struct Case {
        const char* path;
        const char* relative;
    };
    // The comparison is case-sensitive and needs a separator after the folder, so neither "/Sims"
    // nor "/sims2" counts as below "/sims".
    const Case cases[] = {
        {"/sims/lib/a.lib", "./lib/a.lib"},
        {"/sims\\lib\\a.lib", "./lib/a.lib"},
        {"/other/lib/a.lib", "/other/lib/a.lib"},
        {"/Sims/lib/a.lib", "/Sims/lib/a.lib"},
        {"/sims2/a.lib", "/sims2/a.lib"}, // only a whole folder name matches
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeRelativePath(c.path), c.relative) << c.path;
        if (*c.path) {
            // Both sides pass through MakeFullPath because the round trip turns backslashes into
            // '/', and the raw path would then differ.
            EXPECT_EQ(MakeFullPath(MakeRelativePath(c.path)), MakeFullPath(c.path)) << c.path;
        }
    }
    // With no folder stored, no path counts as lying below it, so an absolute path stays absolute.
    Folder("plant.sos");
    EXPECT_EQ(MakeRelativePath("/sims/lib/a.lib"), "/sims/lib/a.lib");
}

TEST_F(Paths, ExistenceTests)
{
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("paths_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::string file = (folder / "f.dat").string();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // checks.
    std::ofstream(file) << "x";
    EXPECT_TRUE(PathExists(folder.string()));
    EXPECT_TRUE(PathExists(file));
    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(FileReadable(file));
    // A folder exists as a path but is not a file.
    EXPECT_FALSE(FileExists(folder.string()));
    EXPECT_FALSE(PathExists(file + ".missing"));
    EXPECT_FALSE(FileExists(file + ".missing"));
    EXPECT_FALSE(PathExists(""));
    EXPECT_FALSE(FileExists(""));
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace tarvik
