#pragma once
// The library set: the program's one list of loaded procedure libraries.
// It loads library files by name, the libraries named in the old directory
// file and the library section of a configuration, saves every library to
// its file, and rebuilds the merged function and template libraries.
//
// Library file (".jlb", compressed archive): port-type block, function
// block, template block. Directory file: long count, count file names.
// Configuration section: long count, then per library its file name
// (by reference) or its file name and the three blocks (embedded).
#include "language/functions/function_library.h"
#include "libraries/template_library.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

class Archive;

class ProcedureLibrary {
public:
    ProcedureLibrary();
    ~ProcedureLibrary();
    ProcedureLibrary(const ProcedureLibrary&) = delete;
    ProcedureLibrary& operator=(const ProcedureLibrary&) = delete;

    // Writes the library file through a temporary beside it; false when
    // nothing was replaced (the old file stays as it was).
    bool Save(int32_t saveMode);
    void WriteContents(Archive& archive, int32_t saveMode);
    void ReadContents(Archive& archive);

    uint8_t loaded = 0;
    std::string fileName;
    std::string fullPath;
    TemplateLibrary templates;
    FunctionLibrary functions;
};

class LibrarySet {
public:
    LibrarySet() = default;
    ~LibrarySet();
    LibrarySet(const LibrarySet&) = delete;
    LibrarySet& operator=(const LibrarySet&) = delete;

    void Reset();
    bool LoadLibraryFile(const std::string& name);
    void LoadFromDirectory();
    void LoadByReference(Archive& archive, float version);
    void LoadEmbedded(Archive& archive, float version);
    void Recombine();
    void DeleteAll();
    void SaveAll();
    void SaveByReference(Archive& archive);
    void SaveEmbedded(Archive& archive, int32_t saveMode);
    ProcedureLibrary* FindByFileName(const std::string& text) const;
    std::string LibraryNameOf(const TemplateLibrary* templates) const;

    int Count() const { return static_cast<int>(libraries.size()); }
    ProcedureLibrary* At(int index) const { return libraries[static_cast<std::size_t>(index)].get(); }

    // 1 after a template of a library changed (the exit asks to save); 0 after
    // every save, and once the libraries are deleted.
    uint8_t modified = 0;

private:
    std::vector<std::unique_ptr<ProcedureLibrary>> libraries;
};

LibrarySet& GetLibrarySet();

// The generation of the merged libraries that procedures use: raised each
// time they are rebuilt, emptied or a template in them changes, so that the
// items can tell that they must take the new procedures over.
int32_t LibraryGeneration();
void RaiseLibraryGeneration();

// Where the user's library directory file lives:
// $XDG_CONFIG_HOME/tarvik/system/libdirectory.jdr (default ~/.config/tarvik/...).
std::string LibraryDirectoryPath();

// Asks the user for a library file; the shell installs its file chooser.
// Without one, the answer is always "cancelled" (an empty path).
using LibraryFileChooser = std::string (*)(const std::string& wildcard);
void SetLibraryFileChooser(LibraryFileChooser chooser);

// True when the text is a legal port or function name: not empty, not
// beginning with '_' or a digit, and only ASCII letters, digits and '_'.
bool IsValidIdentifier(const std::string& text);

} // namespace tarvik
