// The IO changes dialog over a scan of 10,000 lost and 10,000 mismatched
// tags, each with two connected parameters, in a simulation of 10,000 IO
// objects. Two pairs, each bound doing the same work on the same data:
//  - finding the connections of every listed tag and writing the report
//    (atomically), against plain fprintf of the same lines to a file;
//  - filling the dialog's lists (the form loaded, the scan judged), against
//    plain wxListCtrl inserts of the same rows. These need a display: run the
//    program under xvfb-run; without one only the first pair runs.
#include "app/dialogs/io_changes_dialog.h"
#include "app/forms.h"
#include "core/base/atomic_file.h"
#include "dcs/interfaces.h"
#include "simulation/objects/io_values.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/executive.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <charconv>
#include <string_view>
#include <vector>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

namespace tarvik {
namespace {

// Sets every size at once: this many lost tags, as many mismatched ones, and one controller with
// one IO object per pair. The numbers 100000 + i must keep six digits, since FindItem accepts
// names of eight characters only.
constexpr int kTags = 10000;

// Tag and Server need the same bit overrides on two different bases, so the base is a template
// parameter.
template <class Base>
class WithBits : public Base {
public:
    int GetBits() const override { return 0; }
    int ApplyBits(int value, int) override { return value; }
    void SetBit(unsigned, bool) override {}
    // Agrees with GetBits giving 0: a clear bit matches when false is expected, so expected false
    // returns true and expected true returns false.
    bool TestBit(unsigned, bool expected) const override { return !expected; }
};

// Serves both as a listed tag and as one of its parameters; a parameter is a Tag whose children
// stay empty.
class Tag : public WithBits<DCSIItem> {
public:
    explicit Tag(std::string name) : name_(std::move(name)) {}
    const char* GetName() override { return name_.c_str(); }
    int GetCount() override { return static_cast<int>(children.size()); }
    // The index is not checked, so it must lie in 0 to GetCount() - 1. The children vector keeps
    // its reference to the item handed out.
    DCSIItem* GetItem(int index) override { return children[static_cast<size_t>(index)].get(); }
    std::vector<Ptr<DCSIItem>> children;

private:
    std::string name_;
};

// A connected server that refuses to create, delete, load or save anything; the look-up and the
// inherited tag lists are the parts with content.
class Server : public WithBits<DCSIServer> {
public:
    bool IsConnected() override { return true; }
    bool IsDiagnosticEnabled() override { return true; }
    bool CreateItem(const std::vector<std::string>&) override { return false; }
    bool DeleteItem(const char*) override { return false; }
    void Start() override {}
    void Stop() override {}
    bool SaveStructureFile(const char*) override { return false; }
    bool SaveValuesFile(const char*) override { return false; }
    bool LoadStructureFile(const char*, int32_t) override { return false; }
    bool LoadValuesFile(const char*) override { return false; }
    // The tags are "LT" or "MT" and a number from 100000: the double finds
    // them by that number, so that its own look-up costs next to nothing.
    Ptr<DCSIItem> FindItem(const char* name) override
    {
        const std::string_view text = name;
        // A parameter path such as "LT100005.PV" has eleven characters and so finds nothing; just
        // the bare tag name matches.
        if (text.size() != 8 || text[1] != 'T' || (text[0] != 'L' && text[0] != 'M'))
            return nullptr;
        int number = 0;
        // The result code can be ignored: when parsing stops early, at most five digits were read,
        // so number stays below 100000 and the index turns out negative.
        std::from_chars(text.data() + 2, text.data() + text.size(), number);
        const int index = number - 100000;
        // "LT100005" gives index 5, while "MT110000" gives 10000, one past the last tag, and
        // returns null.
        if (index < 0 || index >= kTags)
            return nullptr;
        return (text[0] == 'L' ? lostTags : mismatchedTags)[static_cast<size_t>(index)];
    }
    // A tag's position must equal its number minus 100000, because FindItem indexes by it; the
    // fixture appends in that order.
    std::vector<Ptr<DCSIItem>> lostTags, mismatchedTags;
};

struct Fixture {
    SimulationExecutive executive;
    // Holds the reference that keeps the server alive; the raw pointer below is the same object
    // under its own type, for access to the double's vectors.
    Ptr<DCSIServer> held;
    Server* server = nullptr;
    std::string folder;

    Fixture()
    {
        server = new Server;
        held = Ptr<DCSIServer>(server);
        SimulationObjectSystem& system = executive.system;
        system.BuildTypeLibrary();
        auto* area = static_cast<ProcessArea*>(system.Add(kTypeProcessArea, true));
        area->SetName("Unit 1");
        for (int i = 0; i < kTags; ++i) {
            // Starting from 100000 keeps the names equally long: i = 0 gives "LT100000" and i =
            // 9999 gives "LT109999".
            const std::string lost = "LT" + std::to_string(100000 + i);
            const std::string mismatched = "MT" + std::to_string(100000 + i);
            for (const std::string& name : {lost, mismatched}) {
                auto* tag = new Tag(name);
                // The child names must match the ".PV" and ".SP" endings connected below.
                tag->children = {Ptr<DCSIItem>(new Tag("PV")), Ptr<DCSIItem>(new Tag("SP"))};
                (name[0] == 'L' ? server->lostTags : server->mismatchedTags).push_back(Ptr<DCSIItem>(tag));
            }
            server->lostItems.push_back(lost);
            server->mismatchedItems.push_back(mismatched);
            // One controller and one IO object per pair of tags.
            auto* item = static_cast<SimObj*>(system.Add(kTypeSimObj, true));
            item->SetName("Controller " + std::to_string(i));
            area->AddMember(item);
            item->dynamicVariables.AddLocalFloat("Measured");
            auto* io = static_cast<SimIO*>(system.Add(kTypeAnalog, true));
            io->tagName = "Measured";
            item->TryAttach(io);
            // Two tags with two parameters each make four connections per IO object, 40,000 in the
            // whole simulation.
            for (const std::string& name : {lost, mismatched}) {
                io->tagList.AddConnection(name + ".PV", -1);
                io->tagList.AddConnection(name + ".SP", -1);
            }
        }
        server->newItems = {"NEW1"};
        // The process id keeps the folders of two runs at the same time apart.
        folder = (std::filesystem::temp_directory_path() / ("tarvik_io_bench_" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(folder);
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
};

Fixture& Data()
{
    // Built on the first call and shared by the benchmarks, which call it before their timed
    // loops, so building the simulation is not measured.
    static Fixture fixture;
    return fixture;
}

// The rows both sides write and show, found once.
struct Rows {
    std::vector<TagConnection> lost, changed;
};

const Rows& SameRows()
{
    static const Rows rows = [] {
        Fixture& data = Data();
        // Starts from the same state as an iteration of the report benchmark, so both sides work
        // from rows found the same way.
        data.executive.ForgetConnections();
        return Rows{ConnectionEntries(data.executive, *data.server, data.server->lostItems),
                    ConnectionEntries(data.executive, *data.server, data.server->mismatchedItems)};
    }();
    return rows;
}

void BM_FindConnectionsAndWriteReport(benchmark::State& state)
{
    Fixture& data = Data();
    const std::string path = data.folder + "/ours.txt";
    for (auto _ : state) {
        // Done inside the loop so that no iteration can start from the connections the one before
        // looked up.
        data.executive.ForgetConnections();
        std::vector<TagConnection> lost = ConnectionEntries(data.executive, *data.server, data.server->lostItems);
        std::vector<TagConnection> changed =
            ConnectionEntries(data.executive, *data.server, data.server->mismatchedItems);
        const std::string report = TagChangesReport(lost, false, changed, false);
        benchmark::DoNotOptimize(WriteFileAtomically(path, report));
    }
    // Counts tags, not rows: 20,000 per iteration, although each tag brings two parameters. The
    // plain version counts the same way, so the rates compare directly.
    state.SetItemsProcessed(state.iterations() * 2 * kTags);
}

// The same lines written straight from rows already in hand.
void WriteSection(std::FILE* file, const std::vector<TagConnection>& entries)
{
    std::fprintf(file, "|--- Element Name ----| Parameter -|- Variable Name --|--- Process Item ---\n");
    const std::string* previous = nullptr;
    for (const TagConnection& entry : entries) {
        // The name is printed for the first row of a run and left out while neighbouring rows
        // share it. Both formats put 35 characters before the next column (22 + 1 + 12 against 1 +
        // 34), so the columns line up.
        if (!previous || *previous != entry.elementName)
            std::fprintf(file, "%22s %12s %18s %s\n", entry.elementName.c_str(), entry.parameter.c_str(),
                         entry.variableName.c_str(), entry.processItem.c_str());
        else
            std::fprintf(file, " %34s %18s %s\n", entry.parameter.c_str(), entry.variableName.c_str(),
                         entry.processItem.c_str());
        // Points into the entries, which stay unchanged during the loop, so no string is copied.
        previous = &entry.elementName;
    }
}

void BM_PlainFprintfOfTheSameLines(benchmark::State& state)
{
    // Fetched before the loop, so the search for connections is not part of this time.
    const Rows& rows = SameRows();
    const std::string path = Data().folder + "/plain.txt";
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "w");
        std::fprintf(file, "Lost Tags\n\n");
        WriteSection(file, rows.lost);
        std::fprintf(file, "\n\n\nChanged Tags\n\n");
        WriteSection(file, rows.changed);
        // Closing flushes the buffered rest of the text, so it has to stay inside the timed loop.
        benchmark::DoNotOptimize(std::fclose(file));
    }
    state.SetItemsProcessed(state.iterations() * 2 * kTags);
}

// These two register themselves at start-up and need no window; main adds the list pair once a
// display is known to work.
BENCHMARK(BM_FindConnectionsAndWriteReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFprintfOfTheSameLines)->Unit(benchmark::kMillisecond);

void BM_DialogFillsItsLists(benchmark::State& state)
{
    Fixture& data = Data();
    for (auto _ : state) {
        // Constructing the dialog is the work measured; its destruction at the end of the
        // iteration is timed too, as it is for the plain dialog.
        wxIOChangesDetectedDlg dialog(&data.executive, data.held, nullptr);
        benchmark::DoNotOptimize(dialog.ChangedEntries().size());
    }
    // Counts rows: two lists of 10,000 tags with two parameters each make 40,000.
    state.SetItemsProcessed(state.iterations() * 4 * kTags);
}

void FillPlainList(wxListCtrl* list, const std::vector<TagConnection>& entries)
{
    // Holds back repainting until Thaw, so the inserts are not mixed with a redraw per row.
    list->Freeze();
    long row = 0;
    for (const TagConnection& entry : entries) {
        // InsertItem fills column 0 and returns the row's actual index, which the second column
        // then uses. From8BitData takes each byte as one character, so no name can fail to decode.
        const long at = list->InsertItem(row++, wxString::From8BitData(entry.elementName.c_str()));
        list->SetItem(at, 1, wxString::From8BitData(entry.parameter.c_str()));
    }
    list->Thaw();
}

// A dialog with two plain report lists of the same size, and the same rows.
void BM_PlainListCtrlInserts(benchmark::State& state)
{
    const Rows& rows = SameRows();
    for (auto _ : state) {
        wxDialog dialog(nullptr, wxID_ANY, "Plain");
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        wxListCtrl* lists[2];
        // A reference to the pointer, so that each new control is stored in the array.
        for (wxListCtrl*& list : lists) {
            list = new wxListCtrl(&dialog, wxID_ANY, wxDefaultPosition, wxSize(150, 120), wxLC_REPORT | wxLC_SINGLE_SEL);
            list->AppendColumn("Tag", wxLIST_FORMAT_LEFT, 70);
            list->AppendColumn("Connection");
            sizer->Add(list);
        }
        // The dialog takes over the sizer and, as parent, the lists; all of them go with it at the
        // end of the iteration.
        dialog.SetSizerAndFit(sizer);
        FillPlainList(lists[0], rows.lost);
        FillPlainList(lists[1], rows.changed);
        benchmark::DoNotOptimize(lists[1]->GetItemCount());
    }
    state.SetItemsProcessed(state.iterations() * 4 * kTags);
}

// GTK needs an application object.
class BenchApp : public wxApp {
public:
    // Skips the base version, which would parse a command line; the flags here belong to the
    // benchmark library.
    bool OnInit() override { return true; }
};

} // namespace
} // namespace tarvik

// Supplies the application factory without a main, since the program has its own below.
wxIMPLEMENT_APP_NO_MAIN(tarvik::BenchApp);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The list pair needs a display; without one it is left out.
    int wxArgc = 1;
    char name[] = "io_changes_bench";
    char* wxArgv[] = {name, nullptr};
    // The order matters: without DISPLAY the toolkit is never started, and wxTheApp is used only
    // after wxEntryStart has succeeded.
    bool display = std::getenv("DISPLAY") && wxEntryStart(wxArgc, wxArgv) && wxTheApp->CallOnInit();
    if (display) {
        wxXmlResource::Get()->InitAllHandlers();
        display = tarvik::LoadMainXrc();
    }
    // Tested again because loading the forms can fail as well, which also leaves the list pair
    // out.
    if (display) {
        benchmark::RegisterBenchmark("BM_DialogFillsItsLists", tarvik::BM_DialogFillsItsLists)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_PlainListCtrlInserts", tarvik::BM_PlainListCtrlInserts)
            ->Unit(benchmark::kMillisecond);
    } else {
        std::fprintf(stderr, "io_changes_bench: no display, the list pair is left out\n");
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (display)
        wxEntryCleanup();
    return 0;
}
