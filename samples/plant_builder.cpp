/*
 * Builds a small plant of five units whose procedures pass values through global variables. The
 * pump sets the feed flow, the valve the drain flow, and the tank turns their difference into a
 * level; from this the controller sets the valve demand at the end of the pass. The heater works
 * by itself, from its own variables. Variables are created before the display and the tags refer
 * to them by name, and the server's items exist before values are set and tags bound.
 */
#include "samples/plant_builder.h"

#include "dcs/cvalue.h"
#include "dcs/interfaces.h"
#include "language/procedures/procedure.h"
#include "simulation/objects/io_values.h"
#include "simulation/objects/simobj.h"
#include "simulation/objects/type_names.h"
#include "simulation/runtime/executive.h"

namespace tarvik {
namespace {

// The system holds the new object, and callers just borrow the pointer. The cast relies on
// kTypeCustom creating a SimObj.
SimObj* MakeUnit(SimulationObjectSystem& system, const std::string& name)
{
    // Custom objects, as an author makes them: the editor selects them.
    auto* item = static_cast<SimObj*>(system.Add(kTypeCustom, true));
    item->SetName(name);
    return item;
}

// Replaces the text in the unit's default program block. The unit is then marked, so that the new
// text is compiled.
void SetProcedure(SimObj* item, int32_t kind, const std::string& text)
{
    item->programBlocks->DefaultBlock().Get(kind)->SetText(text);
    item->MarkChangedAndRecompile();
}

// Tag must be the class that the type number creates, because the cast is unchecked: Analog goes
// with kTypeAnalog, Digital with kTypeDigital. The names are easy to swap: tagName takes the
// unit's variable, while the server's tag goes into the connection list.
template <class Tag>
Tag* AttachTag(SimulationObjectSystem& system, SimObj* owner, int32_t type, const std::string& variable,
               const std::string& tag, int32_t server, uint16_t flags)
{
    auto* io = static_cast<Tag*>(system.Add(type, true));
    io->tagName = variable;
    owner->TryAttach(io);
    io->tagList.AddConnection(tag, server);
    io->tagList.flags = flags;
    return io;
}

// One display element of an item's drawing at (x, y) on the picture.
NODrawingData* ShowValue(SimulationObjectSystem& system, SimObj* owner, const std::string& variable,
                         int32_t displayKind, int32_t x, int32_t y, int32_t width, int32_t height)
{
    NODrawingData* e = owner->drawing.AddElement();
    // The variable is looked up by name at this moment, so the unit must already have it.
    e->BindVariable(owner->FindVariable(variable), x, y);
    e->SetDisplayKind(displayKind, &system);
    e->width = width;
    e->height = height;
    e->SetForeground(20, 30, 60);
    e->SetBackground(235, 240, 248);
    return e;
}

NODrawingData* Caption(SimulationObjectSystem& system, SimObj* owner, const std::string& variable,
                       const std::string& text, int32_t x, int32_t y)
{
    // A caption is bound to a variable like the other elements, though its text comes from the
    // label. Its background replaces the one ShowValue has just set.
    NODrawingData* e = ShowValue(system, owner, variable, 3, x, y, 150, 18);
    e->label = text;
    e->SetBackground(210, 215, 225);
    return e;
}

// The operator display: the units in a row with their captions, the tank's
// level as a bar, a number and a trend, the valve opening and the heater's
// outlet temperature as numbers, and the pump's run switch as a button.
void AddOperatorDisplay(SimulationObjectSystem& system, SimObj* pump, SimObj* tank, SimObj* valve, SimObj* heater,
                        SimObj* controller)
{
    const int32_t top = 40;
    // Units stand 200 apart, at x 40, 240, 440 and 640, with the controller below the valve.
    // Elements take picture positions of their own, so moving a unit means changing the x and y of
    // its elements below as well.
    pump->drawing.SetRect(40, top, 79, top + 39);
    tank->drawing.SetRect(240, top, 279, top + 39);
    valve->drawing.SetRect(440, top, 479, top + 39);
    heater->drawing.SetRect(640, top, 679, top + 39);
    controller->drawing.SetRect(440, top + 220, 479, top + 259);

    Caption(system, pump, "Running", "Run switch", 40, top + 50);
    NODrawingData* run = ShowValue(system, pump, "Running", 4, 40, top + 75, 100, 30);
    run->label = "Run / stop";
    run->format.state |= 0x800; // clickable while the plant runs
    // The click runs the same change-over as the pump's own procedure: 1 - 1 gives 0, and 1 - 0
    // gives 1.
    run->handlers.FindOrCreate(ProcedureKind::LeftClick2D, &system)->SetText("Running = 1 - Running;\n");
    // Whether the pump runs: 1 running, 0 stopped, beside the switch.
    NODrawingData* state = ShowValue(system, pump, "Running", 0, 150, top + 75, 60, 30);
    state->formatText = "%.0f";

    Caption(system, tank, "Level", "Level (m)", 240, top + 50);
    NODrawingData* bar = ShowValue(system, tank, "Level", 2, 240, top + 75, 40, 140);
    // The bar and the trend share the range 0 to 8 and should be changed together. It limits the
    // display alone: the tank's procedure stops the level at 0 but sets no upper end.
    bar->lowLimit = 0.0f;
    bar->highLimit = 8.0f;
    bar->SetFlagsA(bar->FlagsA() | (1u << 9)); // grows from the bottom
    bar->SetForeground(30, 110, 200);
    NODrawingData* level = ShowValue(system, tank, "Level", 0, 290, top + 75, 90, 24);
    level->formatText = "%.2f";

    Caption(system, valve, "Opening", "Opening", 440, top + 50);
    NODrawingData* opening = ShowValue(system, valve, "Opening", 0, 440, top + 75, 90, 24);
    opening->formatText = "%.3f";

    Caption(system, heater, "OutletTemp", "Outlet (deg F)", 640, top + 50);
    NODrawingData* outlet = ShowValue(system, heater, "OutletTemp", 0, 640, top + 75, 90, 24);
    outlet->formatText = "%.1f";

    // The trend belongs to the tank but lies at the left, under the pump, where there is room for
    // its width of 360.
    Caption(system, tank, "Level", "Tank level trend", 40, top + 250);
    NODrawingData* trend = ShowValue(system, tank, "Level", 5, 40, top + 275, 360, 150);
    trend->lowLimit = 0.0f;
    trend->highLimit = 8.0f;
    trend->SetBackground(250, 250, 250);
    trend->SetForeground(30, 110, 200);
}

void SetTag(DCSIServer& server, const char* name, const CValue& value)
{
    // A name the server does not have is passed over without a report, so the items must be
    // created first.
    if (Ptr<DCSIItem> item = server.FindItem(name))
        item->SetValue(value);
}

} // namespace

bool BuildSamplePlant(SimulationExecutive& executive, const SamplePlantValues& values)
{
    SimulationObjectSystem& system = executive.system;
    system.globalDynamic.AddLocalFloat("FeedFlow");
    // These three start with values because a procedure may read them before the one that writes
    // them has run. The controller, for one, sets ValveDemand only at the end of a pass.
    system.globalDynamic.AddLocalFloat("DrainFlow")->SetFloat(values.startDrain);
    system.globalDynamic.AddLocalFloat("TankLevel")->SetFloat(values.startLevel);
    system.globalDynamic.AddLocalFloat("ValveDemand")->SetFloat(values.bias);
    // Set by a click on the pump in the 3D world; the pump changes over.
    system.globalDynamic.AddLocalFloat("PumpToggle");
    system.configurationText = "Sample plant: feed tank with level control and a steam heater.";

    SimObj* pump = MakeUnit(system, "P101 Feed pump");
    pump->staticVariables.AddLocalFloat("Rate")->SetFloat(values.pumpRate);
    pump->dynamicVariables.AddLocalShort("Running")->SetShort(1);
    // PumpToggle is a one-time request: it is cleared as it is used, so one click changes the pump
    // once. With Rate 12, FeedFlow is 12 while Running is 1 and 0 otherwise.
    SetProcedure(pump, ProcedureKind::Simulate,
                 "if (d_global.PumpToggle > 0) { Running = 1 - Running; d_global.PumpToggle = 0; }\n"
                 "d_global.FeedFlow = static.Rate * Running;\n");

    SimObj* tank = MakeUnit(system, "T101 Feed tank");
    tank->staticVariables.AddLocalFloat("Area")->SetFloat(values.tankArea);
    tank->dynamicVariables.AddLocalFloat("Level")->SetFloat(values.startLevel);
    // The balance has no time step, so a flow counts as volume per pass: feed 12, drain 10 and
    // area 4 raise the level by 0.5. An emptied tank stays at 0 rather than going negative.
    SetProcedure(tank, ProcedureKind::Simulate,
                 "Level = Level + (d_global.FeedFlow - d_global.DrainFlow) / static.Area;\n"
                 "if (Level < 0) { Level = 0; }\n"
                 "d_global.TankLevel = Level;\n");

    SimObj* valve = MakeUnit(system, "LV101 Outflow valve");
    valve->staticVariables.AddLocalFloat("Capacity")->SetFloat(values.valveCapacity);
    valve->dynamicVariables.AddLocalFloat("Opening")->SetFloat(values.bias);
    SetProcedure(valve, ProcedureKind::Simulate,
                 "Opening = d_global.ValveDemand;\n"
                 "d_global.DrainFlow = static.Capacity * Opening;\n");

    SimObj* controller = MakeUnit(system, "LIC101 Level controller");
    controller->staticVariables.AddLocalFloat("Setpoint")->SetFloat(values.setpoint);
    controller->staticVariables.AddLocalFloat("Gain")->SetFloat(values.gain);
    controller->staticVariables.AddLocalFloat("Bias")->SetFloat(values.bias);
    controller->dynamicVariables.AddLocalFloat("Output")->SetFloat(values.bias);
    // Proportional control: with bias 0.5, gain 0.25 and setpoint 4, a level of 5 gives 0.75, and
    // a level of 7 gives 1.25, cut to 1. A positive gain opens the valve as the level rises. At
    // the setpoint the output equals the bias, so the level settles there only if that opening
    // drains as much as the pump feeds.
    SetProcedure(controller, ProcedureKind::EndOfPass,
                 "Output = static.Bias + static.Gain * (d_global.TankLevel - static.Setpoint);\n"
                 "if (Output < 0) { Output = 0; }\n"
                 "if (Output > 1) { Output = 1; }\n"
                 "d_global.ValveDemand = Output;\n");

    SimObj* heater = MakeUnit(system, "E101 Steam heater");
    heater->staticVariables.AddLocalFloat("SteamPressure")->SetFloat(values.steamPressure);
    heater->staticVariables.AddLocalFloat("Effectiveness")->SetFloat(values.effectiveness);
    heater->dynamicVariables.AddLocalFloat("InletTemp")->SetFloat(values.inletTemperature);
    heater->dynamicVariables.AddLocalFloat("SteamTemp");
    heater->dynamicVariables.AddLocalFloat("OutletTemp")->SetFloat(values.inletTemperature);
    // Effectiveness is the share of the gap to the steam temperature that is closed: inlet 60,
    // steam 300 and 0.5 give 180. At 0 the outlet equals the inlet, at 1 the steam.
    SetProcedure(heater, ProcedureKind::Simulate,
                 "SteamTemp = _SteamTemperatureFromPressure(static.SteamPressure, 1);\n"
                 "OutletTemp = InletTemp + static.Effectiveness * (SteamTemp - InletTemp);\n");

    AddOperatorDisplay(system, pump, tank, valve, heater, controller);

    Ptr<DCSIServerFactory> factory = GetDCSIServerFactory();
    const char* connection = factory ? factory->GetConnectionName(kUserDefined) : nullptr;
    // A missing factory or connection name ends in an empty server and a false result. The units
    // are in the system by then, so a caller that gets false has to clear it, as make_plant does.
    Ptr<DCSIServer> server = connection ? factory->CreateServer(connection) : Ptr<DCSIServer>();
    if (!server)
        return false;
    for (const char* tag : {"LI101", "TI102", "XS101"})
        if (!server->CreateItem({tag}))
            return false;
    // The first pass pulls the level tag into the tank, so it holds the start level.
    CValueFloat level, temperature;
    level.Set(values.startLevel);
    temperature.Set(values.inletTemperature);
    // The tags begin with the same values as the variables they are tied to: start level, inlet
    // temperature and a running pump.
    SetTag(*server, "LI101", level);
    SetTag(*server, "TI102", temperature);
    SetTag(*server, "XS101", CValueLong(1));
    const int32_t id = DcsServerId(server.get());
    AttachTag<Analog>(system, tank, kTypeAnalog, "Level", "LI101", id, kIoOutputAlways);
    AttachTag<Analog>(system, heater, kTypeAnalog, "OutletTemp", "TI102", id, kIoOutputAlways);
    // The run switch is the operator's: its state goes out to the tag, so
    // that the tag's value never undoes a change-over.
    AttachTag<Digital>(system, pump, kTypeDigital, "Running", "XS101", id, kIoOutputAlways);
    // The server joins the executive before the loop, because BindTags is given the executive's
    // I/O systems to find the tags in. The loop covers each I/O object in the system, not just the
    // three attached above.
    executive.AddIOSystem(server);
    for (const auto& [itemId, item] : system.Items())
        if (item->IsKindOf(kTypeSimIO))
            static_cast<SimIO*>(item.get())->BindTags(&executive.ioSystems);

    // Opening the plant starts the run.
    system.startFlagA = true;
    return true;
}

} // namespace tarvik
