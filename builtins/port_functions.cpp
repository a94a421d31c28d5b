// Ports seen from a running procedure: whether one of the caller's ports is
// connected, and the rewiring of two items' ports.
#include <cctype>

#include "builtins/builtin_support.h"
#include "builtins/simulation_builtins.h"
#include "language/parser/alpha_node.h"
#include "simulation/objects/port.h"
#include "simulation/objects/simobj.h"
#include "simulation/objects/type_names.h"
#include "simulation/runtime/executive.h"

namespace tarvik {
namespace {

// Only the text is lowered, so the prefix has to be given in lower case. "Port.In" matches
// "port.", while "por" does not.
bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    // The length test comes first, so a text shorter than the prefix fails before it is read past
    // its end. The cast to unsigned char is needed because tolower is undefined for negative
    // values.
    for (std::size_t i = 0; prefix[i]; ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

class IsPortConnected final : public SimulationBuiltIn<IsPortConnected> {
public:
    explicit IsPortConnected(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_IsPortConnected()", "Returns a 1 if the port is connected, 0 if unconnected.")
    {
        // Gives the call its one parameter. The value is not read; CheckCall takes the port from
        // the text of the argument instead.
        parameters.AddBound("dummy", &dummy_);
    }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        // Reset first, so that a failed check does not leave the port of an earlier one in use.
        port_ = nullptr;
        AlphaNode* argument = callNode ? callNode->child0.get() : nullptr;
        const std::string text = argument ? argument->name : std::string();
        if (StartsWithNoCase(text, "port.") || StartsWithNoCase(text, "port_remote.")) {
            // Cuts out the part between the first and second dot. For "port.Inlet.Flow" start is 5
            // and end is 11, which gives "Inlet". For "port_remote.Out" start is 12 and there is
            // no second dot, so the rest, "Out", is taken.
            const std::size_t start = text.find('.') + 1;
            const std::size_t end = text.find('.', start);
            const std::string portName = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            port_ = dynamic_cast<Port*>(context.FindPort(portName));
        }
        // Reached for a missing argument, another prefix, an unknown name and a result that is not
        // a Port; all of them get the same message.
        if (!port_)
            context.ReportError("Parameter of _IsPortConnected must define a port variable.", -1);
    }
    // Both ends must have an owner and must not be a reserved plug. The peer is read on each
    // evaluation, so rewiring after the check is seen.
    float Evaluate() override
    {
        if (!port_ || !port_->owner || port_->typeId == kPortReservedPlug)
            return 0.0f;
        const Port* partner = port_->peer;
        return partner && partner->typeId != kPortReservedPlug && partner->owner ? 1.0f : 0.0f;
    }

private:
    float dummy_ = 0.0f;
    Port* port_ = nullptr;
};

class ConnectPorts final : public SimulationBuiltIn<ConnectPorts> {
public:
    explicit ConnectPorts(ProcedureContext* context)
        : SimulationBuiltIn("_ConnectPorts(path for item1, port on item1, path for item2, port on item2)",
                            "Connects the port on the first item with port on the second item.  \n\nReturn "
                            "values:\n0 - Success\n1 - Item 1 does not exist.\n2 - Item 2 does not exist.\n3 - Port "
                            "1 is not on item 1.\n4 - Port 2 is not on item 2.\n5 - Unable to disconnect port 1 "
                            "from item 1\n6 - Unable to disconnect port 2 from item 2.\n7 - Ports cannot connect, "
                            "types may be incompatible.\n10 - Unknown error."),
          caller_(CallingItem(context))
    {
        for (const char* parameter : {"item1", "port1", "item2", "port2"})
            parameters.AddString(parameter);
        // Without a context there is nowhere to report to, so the error is skipped.
        if (context && !caller_)
            context->ReportError("_ConnectPorts must be associated with an item.", -1);
    }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        for (int32_t i = 0; i < 4; ++i)
            CheckVariableArgument(callNode, context, i, StringArgument);
    }
    // Resolves both items and both ports first, then refuses a call from an item involved. After
    // that it marks the items, frees both ports, asks both sides whether they fit and attaches
    // them.
    float Evaluate() override
    {
        SimulationExecutive& executive = Executive();
        SimulationObjectSystem& system = executive.system;
        SimObj* item1 = AsSimObj(system.FindItemByPath(parameters.At(0)->GetString()));
        if (!item1)
            return 1.0f;
        SimObj* item2 = AsSimObj(system.FindItemByPath(parameters.At(2)->GetString()));
        if (!item2)
            return 2.0f;
        const std::string name1 = parameters.At(1)->GetString();
        const std::string name2 = parameters.At(3)->GetString();
        Port* port1 = item1->FindPort(name1);
        if (!port1)
            return 3.0f;
        Port* port2 = item2->FindPort(name2);
        if (!port2)
            return 4.0f;
        // The present partners are read before the Disconnect calls, because they are reached
        // through the connections that those calls take apart.
        SimObj* partner1 = port1->peer ? port1->peer->owner : nullptr;
        SimObj* partner2 = port2->peer ? port2->peer->owner : nullptr;
        // The null test on the caller below is needed: a partner may be null as well, and a null
        // caller would compare equal to it.
        SimObjBase* caller = caller_;
        // An item does not rewire a connection it takes part in.
        if (caller && (caller == item1 || caller == item2 || caller == partner1 || caller == partner2))
            return 5.0f;
        // The former partners are marked along with the two items, since they lose their
        // connection too.
        item1->MarkChangedAndRecompile();
        if (partner1)
            partner1->MarkChangedAndRecompile();
        item2->MarkChangedAndRecompile();
        if (partner2)
            partner2->MarkChangedAndRecompile();
        if (!item1->Disconnect(name1))
            return 6.0f;
        if (!item2->Disconnect(name2))
            return 7.0f;
        // Asked in both directions, as each item judges from its own port. It comes after the
        // disconnecting, so the old connections cannot count against the new one.
        if (!item1->CanConnect(name1, item2, name2) || !item2->CanConnect(name2, item1, name1))
            return 8.0f;
        if (!item1->AttachPort(name1, item2, name2, false))
            return 10.0f;
        executive.rebuildRequested = true;
        return 0.0f;
    }

private:
    static SimObj* AsSimObj(SimObjBase* item)
    {
        // Gives null both for a path that was not found and for an item of another kind, so
        // Evaluate reports the two cases with the same code.
        return item && item->IsKindOf(kTypeSimObj) ? static_cast<SimObj*>(item) : nullptr;
    }
    SimObjBase* caller_;
};

} // namespace

void AddPortBuiltIns(std::vector<BuiltInEntry>& entries)
{
    // ConnectPorts uses its context in the constructor to find the calling item, whereas
    // IsPortConnected waits for the one passed to CheckCall.
    entries.push_back({88, [](ProcedureContext& context) { return std::make_unique<ConnectPorts>(&context); }});
    entries.push_back({106, [](ProcedureContext& context) { return std::make_unique<IsPortConnected>(&context); }});
}

} // namespace tarvik
