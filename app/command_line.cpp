/*
 * Turns the program's arguments into the hub's simulation file and the launch settings.
 * SetArguments must come first, as it builds the text that Read searches. Read takes the leading
 * name and goes on with either the parameter file or the switches; DecideLaunchMode then checks
 * the file that the hub holds and sets the launch globals. A quiz-list export is done inside the
 * reading, which then returns false so that the start-up ends there.
 */
#include "app/command_line.h"

#include "core/base/xml_entities.h"

#include <cstdio>
#include <strings.h>

#include "app/central_command.h"
#include "app/shell_state.h"
#include "app/subsystem_links.h"

namespace tarvik {
namespace {

// The program that asked for the list reads the file; when it cannot be written
// the old file stays, so the caller is told on the error stream.
void ExportQuizList(const std::string& simulationFile, const std::string& outputFile, bool xml)
{
    if (!Simulation().ExportQuizList(simulationFile, outputFile, xml))
        std::fprintf(stderr, "Unable to write the quiz list to '%s'.\n", outputFile.c_str());
}

void TrimLeadingBlanks(std::string& text)
{
    // A text of blanks only has no first non-blank and is erased whole.
    text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
}

void TrimTrailingBlanks(std::string& text)
{
    std::size_t last = text.find_last_not_of(' ');
    text.erase(last == std::string::npos ? 0 : last + 1);
}

// The text after `word` up to the next " /", or nullopt-like false when the
// word is absent. Switch values lose their trailing blanks (the arguments are
// joined with one blank after each).
bool FindSwitch(const std::string& text, const char* word, std::string* value)
{
    // The words carry their own leading blank, so " /quizlist " does not match inside "
    // /getquizlist ". In "plant.sos /quiz Q1 /datafile d.txt ", " /quiz " gives "Q1", cut at the
    // next " /", and " /datafile " gives "d.txt" after the trim. An absent word leaves the value
    // untouched.
    std::size_t at = text.find(word);
    if (at == std::string::npos)
        return false;
    std::size_t start = at + std::char_traits<char>::length(word);
    std::size_t end = text.find(" /", start);
    if (value) {
        *value = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        TrimTrailingBlanks(*value);
    }
    return true;
}

} // namespace

// For studio, plant.sos, /editor, /quiz, Q1 the argument text becomes "plant.sos /quiz Q1 " and
// the joined line "studio plant.sos /editor /quiz Q1 ". The blank after each argument is what lets
// a switch word that ends in a blank match.
void CommandLine::SetArguments(const std::vector<std::string>& arguments)
{
    joinedCommandLine.clear();
    argumentText.clear();
    parameterFile.clear();
    programName = arguments.empty() ? std::string() : arguments[0];
    editorLayout = false;
    hasArguments = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        for (char c : arguments[i]) {
            if (c != '"')
                joinedCommandLine += c;
        }
        joinedCommandLine += ' ';
        if (i == 0)
            continue;
        if (arguments[i] == "/editor") {
            editorLayout = true;
            continue;
        }
        argumentText += arguments[i];
        argumentText += ' ';
        hasArguments = true;
    }
}

bool CommandLine::Read()
{
    // Without arguments, or with "/editor" alone, the hub's simulation file stays as it was and
    // the start-up goes on.
    if (!hasArguments)
        return true;
    std::size_t first = argumentText.find_first_not_of(" \"");
    if (first != std::string::npos)
        argumentText.erase(0, first);

    std::string name = argumentText.substr(0, argumentText.find(" /"));
    if (std::size_t quote = name.rfind('"'); quote != std::string::npos)
        name.erase(0, quote + 1);
    TrimLeadingBlanks(name);
    TrimTrailingBlanks(name);

    // The size test asks for at least one character before the extension. The comparison is
    // case-sensitive, so "run.XML" is taken as a simulation file.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0) {
        parameterFile = name;
        return ReadParameterFile(name);
    }
    return ParseSwitches(name);
}

bool CommandLine::ParseSwitches(const std::string& simulationFile)
{
    const std::string& text = argumentText;
    FindSwitch(text, " /quiz ", &quizName);
    // An export returns before the hub is given a simulation file; the name goes straight to the
    // export.
    if (FindSwitch(text, " /getquizlist ", &dataFile)) {
        ExportQuizList(simulationFile, dataFile, false);
        return false;
    }
    FindSwitch(text, " /datafile ", &dataFile);
    FindSwitch(text, " /quizlist ", &quizList);
    if (FindSwitch(text, " /autostart", nullptr))
        g_ShellState.autoStart = true;
    TrimLeadingBlanks(quizName);
    TrimLeadingBlanks(dataFile);
    g_CentralCommand.SetSimulationFile(simulationFile);
    return true;
}

// Searches the text for the attributes instead of parsing XML, so "SimulationFile SOSFile=" must
// stand there exactly, with one blank. That attribute is required; the other two may be missing.
bool CommandLine::ReadParameterFile(const std::string& parameterFile)
{
    std::FILE* file = std::fopen(parameterFile.c_str(), "rb");
    if (!file)
        return false;
    std::string text;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    // Asked before fclose, after which the stream may not be used. The fclose stands first in the
    // test below so that the file is closed after a failed read too.
    bool readFailed = std::ferror(file) != 0;
    if (std::fclose(file) != 0 || readFailed)
        return false;

    std::string simulationFile;
    if (!FindQuotedValue(text, "SimulationFile SOSFile=", simulationFile))
        return false;
    g_CentralCommand.SetSimulationFile(simulationFile);

    std::string exportFlag;
    bool exportList = FindQuotedValue(text, "getquizlist=", exportFlag) && strcasecmp(exportFlag.c_str(), "true") == 0;
    FindQuotedValue(text, "datafile=", dataFile);
    if (exportList) {
        ExportQuizList(simulationFile, dataFile, true);
        return false;
    }
    return true;
}

// The closing quote is looked for before entities are resolved, so a quote written as an entity
// does not cut the value short. The output changes only on success: datafile="a&amp;b.txt" gives
// a&b.txt.
bool CommandLine::FindQuotedValue(const std::string& text, const std::string& key, std::string& value)
{
    std::size_t at = text.find(key);
    if (at == std::string::npos)
        return false;
    std::size_t open = text.find('"', at);
    if (open == std::string::npos)
        return false;
    std::size_t close = text.find('"', open + 1);
    if (close == std::string::npos)
        return false;
    // An XML writer stores "&" in a name as "&amp;".
    value = UnescapeXmlEntities(text.substr(open + 1, close - open - 1));
    return true;
}

bool CommandLine::DecideLaunchMode(std::string& message)
{
    std::string simulationFile = g_CentralCommand.GetSimulationFile();
    if (simulationFile.empty()) {
        LaunchMode = 2;
    } else {
        // Opened only to learn whether it can be read, and closed at once.
        std::FILE* file = std::fopen(simulationFile.c_str(), "rb");
        if (!file) {
            message = "Unable to open simulation file '" + simulationFile + "'.  Execution terminated.";
            return false;
        }
        std::fclose(file);
        if (!quizName.empty()) {
            LaunchMode = 1;
            g_LaunchQuizName = quizName;
        } else {
            LaunchMode = 2;
        }
        g_LaunchDataFile = dataFile;
    }
    // The editor layout is any launch mode other than 1 and 2; the quiz and
    // data file named stay in the launch globals.
    if (editorLayout)
        LaunchMode = 0;
    return true;
}

// A switch added to ParseSwitches or SetArguments needs its line here too.
std::string CommandLineHelp()
{
    return "Usage: studio [simulation.sos] [switches]\n"
           "       studio parameters.xml\n"
           "\n"
           "Switches (each after the simulation file, written as shown):\n"
           "  /quiz NAME          load the simulation and run the quiz NAME\n"
           "  /datafile FILE      the data file that procedures may ask for\n"
           "  /quizlist LIST      a quiz list (kept, not used)\n"
           "  /autostart          accepted for compatibility; it has no effect\n"
           "  /getquizlist FILE   write the simulation's quizzes to FILE and end\n"
           "  /editor             open the editor layout with its menus and toolbar\n"
           "\n"
           "A name ending in .xml is read as a parameter file with the attributes\n"
           "SimulationFile SOSFile=\"...\", getquizlist=\"true\" and datafile=\"...\".\n"
           "  --help              print this text\n";
}

} // namespace tarvik
