/*
 * Keeps the process-wide set of procedure libraries and moves them between memory, their own files
 * and a caller's archive. The bulk loaders append to the set first and then call Recombine, which
 * rebuilds the shared function and template libraries from all members. Loading a single file
 * skips that last step, so its caller must recombine before the new contents show up in the merged
 * libraries. Each rebuild or deletion raises a shared generation counter. Readers and writers must
 * keep the same block order, because the blocks are read straight after one another from one
 * stream.
 */
#include "libraries/library_set.h"

#include "core/archive/archive.h"
#include "core/archive/paths.h"
#include "core/base/user_folders.h"
#include "core/base/user_notice.h"
#include "core/exception_code.h"
#include "simulation/objects/port.h"
#include "simulation/runtime/message_log.h"

#include <exception>

namespace tarvik {

namespace {

// Null until SetLibraryFileChooser runs, so LoadLibraryFile tests it before the call.
LibraryFileChooser fileChooser = nullptr;
// Only ever incremented; users compare it with a remembered value to notice a change.
int32_t generation = 0;

// Far more libraries than any configuration names; a larger count is damage.
constexpr int32_t MaxStoredLibraries = 1 << 16;

void Tell(const std::string& text)
{
    GetUserNotice().Show(text, "Tarvik");
}

} // namespace

void SetLibraryFileChooser(LibraryFileChooser chooser)
{
    fileChooser = chooser;
}

std::string LibraryDirectoryPath()
{
    return UserConfigFile("system/libdirectory.jdr");
}

// Checks byte by byte: "a_1" passes, while "1a" and "_a" fail at index 0 because the first
// character must be a letter.
bool IsValidIdentifier(const std::string& text)
{
    if (text.empty())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of 128 and above turn negative here and fall outside every range, so accented or
        // UTF-8 text is refused.
        signed char c = static_cast<signed char>(text[i]);
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        bool digit = c >= '0' && c <= '9';
        if (i == 0 && !letter)
            return false;
        if (!letter && !digit && c != '_')
            return false;
    }
    return true;
}

LibrarySet& GetLibrarySet()
{
    static LibrarySet set;
    return set;
}

int32_t LibraryGeneration()
{
    return generation;
}

void RaiseLibraryGeneration()
{
    ++generation;
}

ProcedureLibrary::ProcedureLibrary() = default;
ProcedureLibrary::~ProcedureLibrary() = default;

// The order of the blocks is the file format: ReadContents expects port types, then functions,
// then templates.
void ProcedureLibrary::WriteContents(Archive& archive, int32_t saveMode)
{
    GetPortTypeTable().Save(archive);
    GetFunctionLibrary().SaveIfOpen(archive);
    templates.Save(archive, saveMode);
}

void ProcedureLibrary::ReadContents(Archive& archive)
{
    GetPortTypeTable().Load(archive);
    functions.LoadIfOpen(archive);
    // Stops before the template block when the earlier blocks ran into a stream error, so
    // templates are not parsed from bad data.
    if (!archive.Good())
        throw ExceptionCode(8, -1, "ProcedureLibrary::ReadContents");
    templates.Load(archive);
}

bool ProcedureLibrary::Save(int32_t saveMode)
{
    // LoadLibraryFile sets loaded only after the whole file was read. A half-read library is
    // therefore refused here and cannot replace its file with partial contents.
    if (!loaded || fileName.empty())
        return false;
    const std::string target = MakeFullPath(fileName);
    // The archive writes a temporary beside the target and renames it over
    // the target only when every write and the close succeeded.
    Archive archive;
    if (!archive.Open(target, "w", 0, true, 0)) {
        Tell("Unable to save library to file '" + target + "'");
        return false;
    }
    WriteContents(archive, saveMode);
    // Close comes before the Good test because closing can fail too, and its result decides
    // whether the target was replaced.
    archive.Close();
    if (!archive.Good()) {
        Tell("Problems saving library to file '" + target + "'");
        return false;
    }
    functions.flags[0] = 0;
    // Equal counts mean no template change since the last save; this is reached only after a
    // successful write.
    templates.savedChangeCount = templates.changeCount;
    return true;
}

LibrarySet::~LibrarySet() = default;

void LibrarySet::Reset()
{
    // DeleteAll empties the function library, so the built-ins have to be created after it, not
    // before.
    DeleteAll();
    GetFunctionLibrary().CreateBuiltIns();
}

ProcedureLibrary* LibrarySet::FindByFileName(const std::string& text) const
{
    for (const auto& library : libraries) {
        if (library->fileName == text)
            return library.get();
    }
    return nullptr;
}

std::string LibrarySet::LibraryNameOf(const TemplateLibrary* templates) const
{
    for (const auto& library : libraries) {
        // Compares addresses, not contents: only the templates member of a library in this set is
        // recognised.
        if (&library->templates == templates)
            return library->fileName;
    }
    return "unknown";
}

// Returns false only for an empty name or when the user gives up the search. True means the
// library is in the set, not that its contents were read; check loaded for that.
bool LibrarySet::LoadLibraryFile(const std::string& requested)
{
    if (requested.empty())
        return false;
    // A name already in the set counts as success and is not read twice.
    if (FindByFileName(requested))
        return true;
    std::string name = requested;
    std::string fullPath = MakeFullPath(name);
    Archive archive;
    // Repeats until a file opens or the user declines. A chosen path replaces both the name and
    // the full path, so the library is listed under the new place.
    while (!archive.Open(fullPath, "r", 0, true, 0)) {
        if (!GetUserNotice().Ask("Unable to open library file '" + fullPath +
                                     "'.  Do you wish to search for the file?",
                                 "Tarvik"))
            return false;
        fullPath = fileChooser ? fileChooser("Project (*.jlb)|*.jlb") : std::string();
        name = fullPath;
    }
    // Added before reading, so a library whose contents fail stays listed with loaded at 0, and
    // SaveByReference still writes its name.
    libraries.push_back(std::make_unique<ProcedureLibrary>());
    ProcedureLibrary& library = *libraries.back();
    library.fileName = name;
    library.fullPath = fullPath;
    try {
        library.ReadContents(archive);
        library.loaded = 1;
    } catch (const ExceptionCode& error) {
        // Any other code leaves the library unloaded in the set; the log says
        // which one (a damaged file, or a template image that needs the 3D scene).
        if (error.code == 7)
            Tell("This executable has a release level below that of file '" + name +
                 "' and is unable continue loading the library.");
        else
            GetMessageLog().PostText("Problem loading library file '" + name + "'.");
    } catch (...) {
        Tell("Problem loading library file '" + name + "'.");
    }
    archive.Close();
    return true;
}

void LibrarySet::LoadFromDirectory()
{
    Archive archive;
    if (!archive.Open(LibraryDirectoryPath(), "r", 0, true, 0)) {
        Tell("No library directory file (libdirectory.jdr) found.  A new one will be created.");
        DeleteAll();
        return;
    }
    try {
        int32_t count = archive.ReadLong();
        GetFunctionLibrary().CreateBuiltIns();
        // A negative count reads nothing, and a damaged large one ends after 65536 names at the
        // latest.
        for (int32_t i = 0; i < count && i < MaxStoredLibraries; ++i) {
            std::string name = archive.ReadStringObject();
            if (!archive.Good())
                throw ExceptionCode(8, -1, "LibrarySet::LoadFromDirectory");
            // The result is ignored on purpose of the loop: a library the user declines is passed
            // over and the next name is read.
            LoadLibraryFile(name);
        }
    } catch (...) {
        Tell("Unknown problem loading libraries.");
    }
    archive.Close();
    GetFunctionLibrary().CompileCustomFunctions();
    // Runs after the catch as well, so libraries read before a failure still reach the merged
    // libraries.
    Recombine();
}

// Reads the same count and names as the directory file, but from a caller's archive, which is left
// open for whatever follows.
void LibrarySet::LoadByReference(Archive& archive, float)
{
    try {
        int32_t count = archive.ReadLong();
        GetFunctionLibrary().CreateBuiltIns();
        for (int32_t i = 0; i < count && i < MaxStoredLibraries; ++i) {
            std::string name = archive.ReadStringObject();
            if (!archive.Good())
                throw ExceptionCode(8, -1, "LibrarySet::LoadByReference");
            LoadLibraryFile(name);
        }
    } catch (...) {
        Tell("Unknown problem loading libraries.");
    }
    Recombine();
}

void LibrarySet::LoadEmbedded(Archive& archive, float)
{
    try {
        int32_t count = archive.ReadLong();
        GetFunctionLibrary().CreateBuiltIns();
        for (int32_t i = 0; i < count && i < MaxStoredLibraries; ++i) {
            libraries.push_back(std::make_unique<ProcedureLibrary>());
            ProcedureLibrary& library = *libraries.back();
            library.fileName = archive.ReadStringObject();
            if (!archive.Good())
                throw ExceptionCode(8, -1, "LibrarySet::LoadEmbedded");
            // All libraries share one stream, so a failure here ends the loop: the start of the
            // next library is no longer known.
            library.ReadContents(archive);
        }
    } catch (const ExceptionCode& error) {
        // Code 7 comes from TemplateLibrary::Read when the template block is newer than
        // ProgramDataVersion.
        Tell(error.code == 7 ? "Libraries unable to load.  This executable has a release level below that of the "
                               "library data."
                             : "Libraries unable to load.  Unknown reason.");
    } catch (...) {
        Tell("Libraries unable to load.  Reason unknown.");
    }
    Recombine();
}

// Rebuilds from nothing, in set order. If libraries A and then B both hold "Pump", the merged
// entry ends up with B's contents and lists B before A.
void LibrarySet::Recombine()
{
    FunctionLibrary& functions = GetFunctionLibrary();
    TemplateLibrary& merged = GetMergedTemplateLibrary();
    functions.Clear();
    functions.CreateBuiltIns();
    merged.Clear();
    for (const auto& library : libraries) {
        functions.MergeCustomFunctions(library->functions);
        merged.MergeFrom(library->templates);
    }
    functions.CompileCustomFunctions();
    // Raised last, so whoever sees the new number finds finished libraries.
    RaiseLibraryGeneration();
}

void LibrarySet::DeleteAll()
{
    // Released libraries leave no changes to save.
    modified = 0;
    // Frees every library; pointers obtained from At or FindByFileName are invalid from here on.
    libraries.clear();
    GetPortTypeTable().Clear();
    GetFunctionLibrary().Clear();
    GetMergedTemplateLibrary().Clear();
    RaiseLibraryGeneration();
}

void LibrarySet::SaveAll()
{
    for (const auto& library : libraries)
        library->Save(0);
    modified = 0;
}

void LibrarySet::SaveByReference(Archive& archive)
{
    archive.WriteLong(static_cast<int32_t>(libraries.size()));
    for (const auto& library : libraries) {
        archive.WriteString(MakeRelativePath(library->fileName));
        // Only the name goes into the configuration, so the library's own file is written
        // alongside it.
        library->Save(0);
    }
    modified = 0;
}

void LibrarySet::SaveEmbedded(Archive& archive, int32_t saveMode)
{
    archive.WriteLong(static_cast<int32_t>(libraries.size()));
    for (const auto& library : libraries) {
        archive.WriteString(MakeRelativePath(library->fileName));
        // Puts the full contents into the caller's archive, right after the name, and leaves the
        // library files untouched.
        library->WriteContents(archive, saveMode);
    }
    modified = 0;
}

} // namespace tarvik
