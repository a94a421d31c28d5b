#pragma once
// The start-up's reading of the command line: which simulation file to open,
// the quiz to run, the data file for the procedures, auto-start, the quiz-list
// export that runs and ends, and the parameter file that can say the same.
#include <string>
#include <vector>

namespace tarvik {

class CommandLine {
public:
    // Takes the program's arguments (argv[0] first). Every argument "/editor"
    // asks for the editor layout and is taken out of the argument text.
    void SetArguments(const std::vector<std::string>& arguments);

    // Reads the switches or the parameter file and stores the simulation file
    // in the hub. False when the start-up is to end without a message (a
    // quiz-list export was carried out, or the parameter file is unusable).
    bool Read();
    bool ParseSwitches(const std::string& simulationFile);
    bool ReadParameterFile(const std::string& parameterFile);
    static bool FindQuotedValue(const std::string& text, const std::string& key, std::string& value);

    // Sets LaunchMode and the launch globals. False, with the message for the
    // user in `message`, when the named simulation file cannot be opened.
    bool DecideLaunchMode(std::string& message);

    // Every argument followed by one blank, double quotes removed.
    std::string joinedCommandLine;
    // argv[0], whole: a folder name may hold blanks.
    std::string programName;
    // The parameter file that the start-up read, or empty.
    std::string parameterFile;
    // The arguments after the program's own name, each followed by one blank.
    std::string argumentText;
    std::string quizName;
    std::string dataFile;
    std::string quizList; // nothing else reads it
    bool editorLayout = false;
    bool hasArguments = false;
};

// The text that `studio --help` prints.
std::string CommandLineHelp();

} // namespace tarvik
