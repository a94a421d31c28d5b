// IO systems seen from a running procedure: tags of the "User Defined"
// system created and connected to item variables, and tag values of any
// loaded IO system written and read by name.
#include <limits>

#include "dcs/cvalue.h"
#include "dcs/interfaces.h"
#include "builtins/builtin_support.h"
#include "builtins/simulation_builtins.h"
#include "simulation/objects/simio.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/executive.h"

namespace tarvik {
namespace {

// CreateTag and ConnectTag compare the system name with this text character by character, so a
// name that differs only in case is answered with code 2 even if the lookup found a server for it.
const char kUserDefined[] = "User Defined";

class CreateTag final : public SimulationBuiltIn<CreateTag> {
public:
    explicit CreateTag(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_CreateTag(string tagname, string io_system, queue<string> parameters)",
                            "Creates a new I/O tag.  Parameters depend on the selected I/O system.  The 'User "
                            "Defined' I/O system does not use any parameters.  \n\nReturn values:\n0 - Success\n1 - "
                            "designated I/O system not loaded\n2 - designated I/O system does not support tag "
                            "creation\n3 - tag already exists\n4 - failure, reason unknown")
    {
        // The order of these calls fixes the indexes: Evaluate reads the tag name with At(0) and
        // the system with At(1), and CheckCall looks for the queue at index 2.
        parameters.AddString("tagname");
        parameters.AddString("iosystem");
        parameters.AddBound("a", &placeholder_);
    }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        // The "User Defined" system takes no parameters; the queue is only kept.
        queue_ = CheckVariableArgument(callNode, context, 2, StringQueueArgument);
    }
    // The checks run from the system to the tag and the first one that fails decides the code. An
    // unloaded system therefore gives 1 whatever its name is, and 2 means a loaded system other
    // than the user-defined one.
    float Evaluate() override
    {
        const std::string system = parameters.At(1)->GetString();
        Ptr<DCSIServer> server = Executive().FindIOSystemByName(system);
        if (!server)
            return 1.0f;
        if (system != kUserDefined)
            return 2.0f;
        const std::string tag = parameters.At(0)->GetString();
        // Looking for the tag first keeps a duplicate name (3) apart from a creation that the
        // server turned down (4).
        if (server->FindItem(tag.c_str()))
            return 3.0f;
        return server->CreateItem({tag}) ? 0.0f : 4.0f;
    }

private:
    float placeholder_ = 0.0f;
    NumObj* queue_ = nullptr;
};

// What ConnectTag does for each attribute number of the variable.
struct AttributeRule {
    // The lookup key, compared with what GetAttribute returns for the variable.
    int32_t attribute;
    // Chooses between EnsureDigitalFor and EnsureAnalogFor when the variable has no IO attached
    // yet.
    bool digital;
    // Set on the tag list of the IO after the connection is made.
    uint16_t ioFlags;
    // Applied to the tag itself; 0 leaves the tag untouched, as for attributes 6 and 7.
    int tagBits;
};
// Numbers without a row, such as 5 or 8, get no IO created for them. Attributes 12 and 13 carry
// both bits of the earlier rows: 0x0800 | 0x0008 = 0x0808.
constexpr AttributeRule kAttributeRules[] = {
    {1, false, 0x0800, 0x0800}, {2, false, 0x0008, 0x0008}, {3, true, 0x0800, 0x0800},
    {4, true, 0x0008, 0x0008},  {6, true, 0x0008, 0},       {7, false, 0x0008, 0},
    {12, false, 0x0808, 0x0808}, {13, true, 0x0808, 0x0808},
};
constexpr int32_t kDigitalStateSet = 3;

// Scans the table from the top and returns a pointer into it, which stays valid for the whole run.
// Null means the attribute has no row, and ConnectTag has to test for that before each use.
const AttributeRule* RuleFor(int32_t attribute)
{
    for (const AttributeRule& rule : kAttributeRules)
        if (rule.attribute == attribute)
            return &rule;
    return nullptr;
}

class ConnectTag final : public SimulationBuiltIn<ConnectTag> {
public:
    explicit ConnectTag(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_ConnectTag(string tagname, string io_system, string item, string variable)",
                            "Connects the specified tag to the selected dynamic variable on the given item "
                            "(designated by pathname).  \n\nReturn values:\n0 - Success\n1 - designated I/O system "
                            "not loaded\n2 - designated I/O system does not support tag connection\n3 - unable to "
                            "resolve item name\n4 - unable to find variable on item\n5 - connection failed, "
                            "variable may not have I/O configuration\n6 - connection already exists\n7 - "
                            "connection failed, reason unknown")
    {
        // Evaluate reads these by position, so this order must match the prototype: 0 tag, 1
        // system, 2 item path, 3 variable.
        for (const char* parameter : {"tagname", "iosystem", "item", "variable"})
            parameters.AddString(parameter);
    }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        for (int32_t i = 0; i < 4; ++i)
            CheckValueArgument(callNode, context, i, StringArgument);
    }
    // Resolves the server, tag, item and variable in turn before it changes anything. After that
    // it finds or creates the IO for the variable, adds the connection, binds it and sets the
    // flags.
    float Evaluate() override
    {
        SimulationExecutive& executive = Executive();
        const std::string tagName = parameters.At(0)->GetString();
        const std::string system = parameters.At(1)->GetString();
        Ptr<DCSIServer> server = executive.FindIOSystemByName(system);
        if (!server)
            return 1.0f;
        if (system != kUserDefined)
            return 2.0f;
        if (!server->FindItem(tagName.c_str()))
            return 3.0f;
        SimObjBase* item = executive.system.FindItemByPath(parameters.At(2)->GetString());
        if (!item)
            return 3.0f;
        const std::string variableName = parameters.At(3)->GetString();
        NumObj* variable = item->dynamicVariables.Find(variableName);
        if (!variable)
            return 4.0f;
        // Null for an attribute without a row. An IO that is already attached can still be
        // connected in that case, but none is created.
        const AttributeRule* rule = RuleFor(variable->GetAttribute());
        SimIO* io = item->FindAttachedIoByTag(variableName);
        // An attached IO is used as it is, even if its kind differs from the rule's; the rule's
        // kind matters just for a new one.
        if (!io && rule) {
            if (rule->digital)
                item->EnsureDigitalFor(&executive.system, kDigitalStateSet, variableName);
            else
                item->EnsureAnalogFor(&executive.system, variableName);
            // The lookup is repeated because the result of the Ensure calls is not used. Finding
            // the IO by the variable's name also shows whether one was really attached.
            io = item->FindAttachedIoByTag(variableName);
        }
        if (!io)
            return 5.0f;
        const int32_t serverId = DcsServerId(server.get());
        // Find gives an index, so 0 is a valid hit and a negative result means absent. The key is
        // the tag name together with the server id.
        if (io->tagList.Find(tagName, serverId) >= 0)
            return 6.0f;
        if (!io->tagList.AddConnection(tagName, serverId))
            return 7.0f;
        // Binding comes after AddConnection, so that the new entry is in the list when the loaded
        // systems are handed to it, and before GetItem reads the tag back.
        io->BindTags(&executive.ioSystems);
        Ptr<DCSIItem> tag = io->tagList.GetItem(io->tagList.Find(tagName, serverId));
        // Without a rule the flags are set to 0, which replaces whatever the list of an existing
        // IO held.
        io->tagList.SetFlags(rule ? rule->ioFlags : 0);
        // The tag may still be null after binding; the connection then stands and the bits are
        // skipped.
        if (rule && rule->tagBits && tag)
            tag->ApplyBits(rule->tagBits, 3);
        // Requested on success alone; the returns above leave the flag as it was.
        executive.rebuildRequested = true;
        return 0.0f;
    }
};

// Resolves the IO system and its tag by name on every evaluation, so that a
// system reloaded in the meantime is found by its present name.
class IOSystemBase : public SimulationFunction {
public:
    // Binds the two names to members, so Resolve can read them directly. Derived constructors run
    // afterwards, which puts their own value parameter at index 2.
    IOSystemBase(const char* prototype, const char* help) : SimulationFunction(prototype, help)
    {
        parameters.Add("tagname", &tagName_, 0);
        parameters.Add("iosystem", &systemName_, 0);
    }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        CheckValueArgument(callNode, context, 0, StringArgument);
        CheckValueArgument(callNode, context, 1, StringArgument);
    }

protected:
    // Must run first in an evaluation, since the other steps read server_ and tag_. When the
    // system is not found the tag is reset too, so a tag from an earlier call cannot be used by
    // mistake.
    void Resolve()
    {
        server_ = Executive().FindIOSystemByName(systemName_);
        tag_ = server_ ? server_->FindItem(tagName_.c_str()) : Ptr<DCSIItem>();
    }

    std::string tagName_;
    std::string systemName_;
    Ptr<DCSIServer> server_;
    Ptr<DCSIItem> tag_;
};

// Both write functions share this text, so their return codes have to stay the same.
const char kWriteHelp[] =
    "Write the given value to the given tag of the given I/O system.  \n\nA return of -1 indicates the I/O system "
    "could not be found.\nA return of -2 indicates the tag could not be found\nA return of -3 is an unknown "
    "error.\nA return of 0, means success.";

class WriteNumberToIOSystem final : public SimulationBuiltIn<WriteNumberToIOSystem, IOSystemBase> {
public:
    explicit WriteNumberToIOSystem(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_WriteNumberToIOSystem(string tagname, string io_system, float value)", kWriteHelp)
    {
        parameters.AddBound("value", &value_);
    }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        IOSystemBase::CheckCall(callNode, context);
        CheckValueArgument(callNode, context, 2, NumberArgument);
    }
    // The server is tested before the tag because a missing server also leaves the tag null; the
    // other way round, -1 could not be told from -2.
    float Evaluate() override
    {
        Resolve();
        if (!server_)
            return -1.0f;
        if (!tag_)
            return -2.0f;
        // SetValue takes a value object, so the bound float is wrapped in one first.
        CValueFloat value;
        value.Set(value_);
        return tag_->SetValue(value) ? 0.0f : -3.0f;
    }

private:
    float value_ = 0.0f;
};

class WriteStringToIOSystem final : public SimulationBuiltIn<WriteStringToIOSystem, IOSystemBase> {
public:
    explicit WriteStringToIOSystem(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_WriteStringToIOSystem(string tagname, string io_system, string value)", kWriteHelp)
    {
        parameters.Add("value", &value_, 0);
    }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        IOSystemBase::CheckCall(callNode, context);
        CheckValueArgument(callNode, context, 2, StringArgument);
    }
    float Evaluate() override
    {
        Resolve();
        if (!server_)
            return -1.0f;
        if (!tag_)
            return -2.0f;
        // The text goes to the tag as it is, with no conversion to a number here.
        return tag_->SetTextValue(value_) ? 0.0f : -3.0f;
    }

private:
    std::string value_;
};

class ReadValueFromIOSystem final : public SimulationBuiltIn<ReadValueFromIOSystem, IOSystemBase> {
public:
    explicit ReadValueFromIOSystem(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_ReadValueFromIOSystem(string tagname, string io_system)",
                            "Returns the value for the given tag of the given I/O system.  A return of infinity "
                            "normally indicates a problem, very rarely the value could be infinity.")
    {
    }
    // Infinity is set beforehand and stays the result when the system, the tag or its value is
    // missing.
    float Evaluate() override
    {
        Resolve();
        float result = std::numeric_limits<float>::infinity();
        if (server_ && tag_) {
            if (CValue* value = tag_->GetValue())
                value->Get(result);
        }
        return result;
    }
    std::string EvaluateString() override
    {
        Resolve();
        // Clearing first makes a failed read return empty text instead of the text of the previous
        // call.
        text_.clear();
        if (server_ && tag_) {
            if (CValue* value = tag_->GetValue())
                value->GetText(text_);
        }
        return text_;
    }

private:
    std::string text_;
};

template <class T>
BuiltInEntry Entry(int32_t row)
{
    // The lambda captures nothing, because T is fixed by the template argument; the context
    // arrives when the built-in is created.
    return {row, [](ProcedureContext& context) { return std::make_unique<T>(&context); }};
}

} // namespace

void AddIOBuiltIns(std::vector<BuiltInEntry>& entries)
{
    entries.push_back(Entry<CreateTag>(87));
    entries.push_back(Entry<ConnectTag>(89));
    entries.push_back(Entry<WriteNumberToIOSystem>(90));
    entries.push_back(Entry<WriteStringToIOSystem>(91));
    entries.push_back(Entry<ReadValueFromIOSystem>(92));
}

} // namespace tarvik
