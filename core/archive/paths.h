#pragma once
// Data files are found relative to one folder, the folder of the simulation
// in hand. Stored names may use '\' or '/'; names made here use '/'. A name is
// absolute when it begins with '/'. A name holding ':' (a stored Windows drive
// name such as "C:\sims\a.dat") is kept as text and simply fails to open.
// While the folder is empty, names are relative to the current folder.
#include <string>
#include <string_view>

namespace tarvik {

// The folder names are resolved against, without a trailing separator
// ("/" for the root). Set only by StoreFolderOfPath.
extern std::string BaseFolder;
// The copy of BaseFolder that MakeRelativePath compares against.
extern std::string RelativePathFolder;

// Sets BaseFolder to the folder of a file path, or moves it one folder up for
// an empty path; then copies it to RelativePathFolder.
void StoreFolderOfPath(std::string_view path);
// The name resolved against BaseFolder (names with ':' and absolute names unchanged).
std::string MakeFullPath(std::string_view name);
// A path below RelativePathFolder as "./rest"; any other path unchanged.
std::string MakeRelativePath(std::string_view path);
// BaseFolder, a separator and the name.
std::string JoinBaseFolder(std::string_view name);
// True when a file or folder of that name exists.
bool PathExists(std::string_view path);
// True when the file opens for reading.
bool FileExists(std::string_view path);
inline bool FileReadable(std::string_view path) { return FileExists(path); }

} // namespace tarvik
