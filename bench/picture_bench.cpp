// A display of 1,000 live elements (numbers, horizontal bars and trends of 100
// samples), each its own child window:
// - BM_LiveRefresh: every value changes, then every element window's update
//   and its paint handler run synchronously (X paints arrive late under Xvfb);
// - BM_PlainPaintBound: the same texts, rectangles and polylines drawn with
//   plain wx calls into as many per-element bitmaps, with the same copy to the
//   same windows; the refresh is meant to stay within 2x of it;
// - BM_UnchangedRefresh: the same refresh with no value changed; meant to stay
//   under 5% of the live one;
// - BM_ShowArea: the 2D picture builds the same display from an area of the
//   object system (drawing copies, 1,000 element windows, stacking).
// Needs a display: without one the program runs itself again under xvfb-run.
#include "needs_display.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "app/tarvik_app.h"
#include "app/views/display_element_window.h"
#include "app/views/image_window.h"
#include "app/views/picture_base_2d.h"
#include "language/values/numobj.h"
#include "simulation/objects/drawing_data.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/object_system.h"
#include "simulation/runtime/trend.h"
#include "simulation/objects/type_names.h"

namespace tarvik {

class BenchApp : public wxTarvikApp {
public:
    bool OnInit() override { return true; }
    int OnExit() override { return 0; }
};

} // namespace tarvik

wxIMPLEMENT_APP_NO_MAIN(tarvik::BenchApp);

namespace tarvik {
namespace {

constexpr int kElements = 1000;
constexpr int kSamples = 100;
constexpr int kPoints = 9;
constexpr int kCellWidth = 105, kCellHeight = 45, kColumns = 23;

enum Kind { kNumber = 0, kBar = 1, kTrend = 5 };

Kind KindOf(int i)
{
    return i % 3 == 0 ? kNumber : i % 3 == 1 ? kBar : kTrend;
}

wxSize SizeOf(Kind kind)
{
    return kind == kTrend ? wxSize(100, 40) : wxSize(50, 14);
}

void PushSample(TrendHistory& history, float sample)
{
    if (!history.wrapped && history.samples.size() < static_cast<size_t>(kSamples)) {
        history.samples.push_back(sample);
        history.head = history.samples.size() - 1;
        return;
    }
    history.wrapped = true;
    history.head = (history.head + 1) % history.samples.size();
    history.samples[history.head] = sample;
}

// The newest sample first, as the trend plot runs.
float SampleAt(const TrendHistory& history, size_t k)
{
    const auto& s = history.samples;
    return history.wrapped ? s[(history.head + s.size() - k) % s.size()] : s[s.size() - 1 - k];
}

// One display: the values, their trend histories, the elements and their windows.
struct Display {
    std::unique_ptr<wxFrame> frameOwner;
    wxFrame* frame = nullptr;
    wxWindow* parent = nullptr;
    std::vector<float> numbers = std::vector<float>(kElements, -1.0f); // a value no tick gives
    std::vector<std::unique_ptr<NumObj>> values;
    std::vector<std::unique_ptr<TrendHistory>> histories;
    SOBDrawingData drawing;
    std::vector<NODrawingData*> elements;
    std::vector<wxDisplayNO*> windows;
    int tick = 0;

    Display()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(2460, 1560));
        parent = new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(2450, 1550));
        frame->Show();
        for (int i = 0; i < kElements; ++i) {
            const Kind kind = KindOf(i);
            values.push_back(std::make_unique<NumObj>("Value " + std::to_string(i), &numbers[i]));
            NODrawingData* e = drawing.AddElement();
            e->BindVariable(values.back().get(), 0, 0);
            e->displayKind = kind;
            e->width = SizeOf(kind).x;
            e->height = SizeOf(kind).y;
            e->formatText = "%.1f";
            e->field0to50 = kPoints;
            e->format.options = kind == kBar ? static_cast<int32_t>(wxDisplayNO::kA_FromLeft) : 0;
            e->format.trendSettings0 = 2;
            e->format.trendSettings1 = kSamples;
            e->format.trendSettings2 = 1;
            e->SetForeground(200, 0, 0);
            e->SetBackground(0, 0, 160);
            if (kind == kTrend) {
                histories.push_back(std::make_unique<TrendHistory>(nullptr, values.back().get(), kSamples, 1));
                for (int s = 0; s < kSamples; ++s)
                    PushSample(*histories.back(), 50.0f + 40.0f * std::sin((i + s) / 7.0f));
                e->trend = histories.back().get();
            }
            const int x = (i % kColumns) * kCellWidth, y = (i / kColumns) * kCellHeight;
            e->window->Create(nullptr, parent, {x, y, e->width + 1, e->height + 1});
            e->window->Attach(this, nullptr, e);
            elements.push_back(e);
            windows.push_back(DisplayWindowOf(e));
        }
        Settle();
    }
    ~Display()
    {
        frame->Destroy();
        Settle();
    }

    static void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            wxTheApp->ProcessPendingEvents();
            while (wxTheApp->Pending())
                wxTheApp->Dispatch();
        }
    }

    void ChangeEveryValue()
    {
        ++tick;
        size_t trend = 0;
        for (int i = 0; i < kElements; ++i) {
            numbers[i] = static_cast<float>((i * 7 + tick) % 100);
            if (KindOf(i) == kTrend)
                PushSample(*histories[trend++], 50.0f + 40.0f * std::sin((i + tick + kSamples) / 7.0f));
        }
    }

    // The picture's live refresh, with each paint handler run at once.
    int Refresh()
    {
        int painted = 0;
        for (wxDisplayNO* w : windows)
            if (w->Update(false)) {
                wxClientDC dc(w);
                w->PaintTo(dc);
                ++painted;
            }
        return painted;
    }
};

std::unique_ptr<Display> g_display;

Display& TheDisplay()
{
    if (!g_display)
        g_display = std::make_unique<Display>();
    return *g_display;
}

void DropDisplay()
{
    g_display.reset();
}

void BM_LiveRefresh(benchmark::State& state)
{
    Display& d = TheDisplay();
    int painted = 0;
    for (auto _ : state) {
        d.ChangeEveryValue();
        painted = d.Refresh();
        benchmark::DoNotOptimize(painted);
    }
    state.counters["painted"] = painted; // every window, or the figure flatters
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_LiveRefresh)->Unit(benchmark::kMillisecond);

void BM_UnchangedRefresh(benchmark::State& state)
{
    Display& d = TheDisplay();
    d.ChangeEveryValue();
    d.Refresh();
    int painted = 0;
    for (auto _ : state) {
        painted = d.Refresh();
        benchmark::DoNotOptimize(painted);
    }
    state.counters["painted"] = painted;
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_UnchangedRefresh)->Unit(benchmark::kMillisecond);

// The same drawing with plain wx calls, one bitmap per element.
void BM_PlainPaintBound(benchmark::State& state)
{
    Display& d = TheDisplay();
    std::vector<wxBitmap> bitmaps;
    for (int i = 0; i < kElements; ++i)
        bitmaps.emplace_back(SizeOf(KindOf(i)) + wxSize(1, 1));
    // The point size the element windows' scaling gives.
    const int pointSize = std::abs(GetTarvikApp()->ScalePointSize(kPoints) - 1);
    wxFont font(pointSize, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Arial");
    // What a plain program keeps between paints: its pens, brushes and names.
    const wxColour foreground(200, 0, 0), background(0, 0, 160);
    const wxPen backgroundPen(background), foregroundPen(foreground, 1);
    const wxBrush backgroundBrush(background), foregroundBrush(foreground);
    std::vector<wxString> names;
    for (const auto& value : d.values)
        names.push_back(wxString::From8BitData(value->GetName().c_str()));
    std::vector<wxPoint> points(kSamples);
    for (auto _ : state) {
        d.ChangeEveryValue();
        size_t trend = 0;
        for (int i = 0; i < kElements; ++i) {
            const Kind kind = KindOf(i);
            wxMemoryDC dc(bitmaps[i]);
            const wxSize size = bitmaps[i].GetSize();
            dc.SetPen(backgroundPen);
            dc.SetBrush(backgroundBrush);
            dc.DrawRectangle(wxPoint(0, 0), size);
            const float number = d.values[i]->GetFloat();
            if (kind == kNumber) {
                char text[32];
                std::snprintf(text, sizeof text, "%.1f", number);
                dc.SetFont(font);
                dc.SetTextForeground(foreground);
                dc.SetTextBackground(background);
                dc.DrawText(wxString::FromAscii(text), 0, 0);
            } else if (kind == kBar) {
                dc.SetPen(foregroundPen);
                dc.SetBrush(foregroundBrush);
                dc.DrawRectangle(0, 0, static_cast<int>(number / 100.0f * size.x), size.y);
            } else {
                const TrendHistory& history = *d.histories[trend++];
                const int plotWidth = size.x - 4, plotHeight = size.y - 4;
                for (int k = 0; k < kSamples; ++k)
                    points[static_cast<size_t>(k)] =
                        wxPoint(2 + k * plotWidth / (kSamples - 1),
                                2 + static_cast<int>((100.0f - SampleAt(history, static_cast<size_t>(k))) / 100.0f *
                                                     plotHeight - 1));
                dc.SetPen(foregroundPen);
                dc.DrawLines(kSamples, points.data());
                dc.SetFont(font);
                dc.SetTextForeground(foreground);
                dc.SetTextBackground(background);
                dc.DrawText(names[static_cast<size_t>(i)], size.x - 40, 0);
            }
            wxClientDC window(d.windows[i]);
            window.Blit(0, 0, size.x, size.y, &dc, 0, 0, wxCOPY);
        }
        benchmark::DoNotOptimize(bitmaps.data());
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_PlainPaintBound)->Unit(benchmark::kMillisecond);

// The same display built by the 2D picture from an area of the object system.
void BM_ShowArea(benchmark::State& state)
{
    InstallImageWindows();
    SimulationObjectSystem& system = GetSimulationExecutive().system;
    auto* area = static_cast<ProcessArea*>(system.Add(kTypeProcessArea, true));
    area->SetName("Display");
    constexpr int kObjects = 10;
    for (int o = 0; o < kObjects; ++o) {
        auto* object = static_cast<SimObj*>(system.Add(kTypeSimObj, true));
        std::string name = "Item";
        name += std::to_string(o); // appended: GCC 12 misreads a prefix insert as an overlapping copy
        object->SetName(name);
        area->AddMember(object);
        object->drawing.SetRect(0, o * 150, 39, o * 150 + 29);
        for (int i = 0; i < kElements / kObjects; ++i) {
            const int n = o * (kElements / kObjects) + i;
            const Kind kind = KindOf(n);
            std::string name = "V";
            name += std::to_string(i);
            NumObj* value = object->dynamicVariables.AddLocalFloat(name);
            value->SetFloat(static_cast<float>(n % 100));
            NODrawingData* e = object->drawing.AddElement();
            e->BindVariable(value, (n % kColumns) * kCellWidth, (n / kColumns) * kCellHeight);
            e->SetDisplayKind(kind, &system);
            e->width = SizeOf(kind).x;
            e->height = SizeOf(kind).y;
            e->formatText = "%.1f";
        }
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "picture", wxPoint(0, 0), wxSize(2460, 1560));
    auto* owner = new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(2450, 1550));
    frame->Show();
    {
        PictureBase_2D picture(owner, nullptr, false);
        for (auto _ : state) {
            picture.ShowArea(area);
            // The windows of the area shown before go once their events are over.
            Display::Settle();
            benchmark::DoNotOptimize(picture.Elements().size());
        }
        state.counters["elements"] = static_cast<double>(picture.Elements().size());
        picture.ClearAll();
    }
    frame->Destroy();
    Display::Settle();
    system.Clear();
}
BENCHMARK(BM_ShowArea)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tarvik

int main(int argc, char** argv)
{
    if (const int failed = tarvik::bench::RunWithDisplay(argc, argv, "2560x1600x24"))
        return failed;
    benchmark::Initialize(&argc, argv);
    int wxArgc = 1;
    char name[] = "picture_bench";
    char* wxArgv[] = {name, nullptr};
    if (!wxEntryStart(wxArgc, wxArgv) || !wxTheApp->CallOnInit())
        return 2;
    if (tarvik::InitializeProgram() < 0)
        return 3;
    tarvik::InstallDisplayElementWindows();
    benchmark::RunSpecifiedBenchmarks();
    tarvik::DropDisplay();
    benchmark::Shutdown();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
