// Procedures: the stored forms, currency, text operations, and name
// resolution through ports, the scene and included templates (with fakes of
// the layers that own them).
#include "core/archive/archive.h"
#include "language/eval/value_nodes.h"
#include "language/functions/function_library.h"
#include "language/parser/compile_procedure.h"
#include "language/procedures/procedure.h"
#include "language/procedures/procedure_kinds.h"
#include "language/procedures/procedure_script.h"
#include "language/procedures/syntax_tree_archive.h"
#include "language/values/location_values.h"
#include "language/values/object_values.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace tarvik {
namespace {

// Reduces the messages to their texts, so that one comparison covers number, order and wording of
// all of them.
std::vector<std::string> Texts(const std::vector<MessageRecord>& records)
{
    std::vector<std::string> texts;
    for (const MessageRecord& record : records)
        texts.push_back(record.text);
    return texts;
}

// A procedure of an object whose dynamic variables the test fills.
class ProcedureTest : public ::testing::Test, public ProcedureOwner {
protected:
    // The built-in functions are created before any text is compiled. The last three arguments of
    // Bind are the item number, the procedure kind and the scenario; a test that needs another
    // kind binds again.
    void SetUp() override
    {
        GetFunctionLibrary().CreateBuiltIns();
        procedure.Bind(this, true, 12, 0, 0);
    }
    int32_t GetItemNumber() const override { return 12; }
    NumObjList* GetStaticVariables() override { return &statics; }
    NumObjList* GetDynamicVariables() override { return &dynamics; }
    PortListView* GetPortList() override { return ports; }

    // Goes through SetText, so the new text is the one compiled. A test that assigns
    // procedure.text directly gets different treatment: the old program stays in use until a
    // revision changes.
    bool Compile(const std::string& text)
    {
        procedure.SetText(text);
        return procedure.Compile();
    }

    // `loaded`, bound as `procedure` is, reads what `procedure` saves with its tree.
    void SaveAndReload(ProcedureForSimObj& loaded)
    {
        // The buffer outlives both archives. The writer sits in its own scope, so it is gone
        // before the reader opens the same buffer.
        std::stringbuf buffer;
        {
            Archive writer(&buffer, true);
            // Mode 1 stores the syntax tree of a text that parses; one that does not parse is
            // stored as text instead.
            procedure.Save(writer, 1);
        }
        loaded.Bind(this, true, 12, 0, 0);
        Archive reader(&buffer, false);
        loaded.Load(CurrentFileVersion, reader);
    }

    ProcedureScript unitsReady;
    NumObjList statics{ScopeStatic};
    NumObjList dynamics{ScopeDynamic};
    // Null means an owner without ports. A test that wants ports points this at its own list
    // before it binds.
    PortListView* ports = nullptr;
    // Declared after the variable lists, so it is destroyed before them: the compiled program goes
    // while the variables it works on still exist.
    ProcedureForSimObj procedure;
};

TEST_F(ProcedureTest, EmptyTextIsTheEmptyProgram)
{
    EXPECT_TRUE(Compile(""));
    EXPECT_TRUE(procedure.IsEmpty());
    EXPECT_EQ(procedure.Run(), 0.0f);
}

TEST_F(ProcedureTest, KindNamesAndUserNames)
{
    // Kinds 0 and 15 have names, while 3 is a gap within the range and 16 lies past its end; both
    // of these give the question marks instead of failing.
    EXPECT_EQ(ProcedureKindName(0), "Prgm: Simulate");
    EXPECT_EQ(ProcedureKindName(15), "Ex3D: OnChangeZone");
    EXPECT_EQ(ProcedureKindName(3), "??????");
    EXPECT_EQ(ProcedureKindName(16), "??????");
    // The user name shows for kind 7 alone of the two kinds tried: bound as kind 4, the procedure
    // goes by its fixed name although userName is still set.
    procedure.userName = "My procedure";
    procedure.Bind(this, true, 12, 7, 0);
    EXPECT_EQ(procedure.GetName(), "My procedure");
    procedure.Bind(this, true, 12, 4, 0);
    EXPECT_EQ(procedure.GetName(), "Prgm: End of Pass");
}

TEST_F(ProcedureTest, StaysCurrentUntilARevisionChanges)
{
    // The text changes behind the compiled program's back, so what a run adds
    // shows whether the procedure was compiled again (the program's address
    // cannot: a new program may be allocated where the old one was).
    NumObj* x = dynamics.AddLocalFloat("x");
    ASSERT_TRUE(Compile("x = x + 1;"));
    // Assigned to the member and not through SetText, so the procedure gets no notice of the
    // change. The run below still adds 1 and takes x from 0 to 1.
    procedure.text = "x = x + 10;";
    EXPECT_TRUE(procedure.IsCurrent());
    procedure.Run();
    EXPECT_EQ(x->GetFloat(), 1.0f);
    // A changed function library makes the compiled program stale. IsCurrent still answers true,
    // and the next run uses the text as it now stands: 1 + 10 = 11.
    ++GetFunctionLibrary().changeCounter;
    EXPECT_TRUE(procedure.IsCurrent());
    procedure.Run();
    EXPECT_EQ(x->GetFloat(), 11.0f);
    // No revision moves this time, so the program of the previous text stays in use and x goes
    // from 11 to 21, not to 111.
    procedure.text = "x = x + 100;";
    EXPECT_TRUE(procedure.IsCurrent());
    procedure.Run();
    EXPECT_EQ(x->GetFloat(), 21.0f);
    // The library registry has a revision of its own, apart from the function library's counter,
    // and a change of it leads to a new compile as well: 21 + 100 = 121.
    RaiseLibraryRegistryRevision();
    EXPECT_TRUE(procedure.IsCurrent());
    procedure.Run();
    EXPECT_EQ(x->GetFloat(), 121.0f);
}

TEST_F(ProcedureTest, FailedCompileKeepsItsMessagesAndRunsNothing)
{
    EXPECT_FALSE(Compile("y = 1;"));
    EXPECT_EQ(Texts(procedure.messages), std::vector<std::string>{"Unable to make sense of 'y' as a variable."});
    // The message carries the item number given to Bind, which lets a user find the object at
    // fault.
    EXPECT_EQ(procedure.messages[0].itemNumber, 12);
    EXPECT_EQ(procedure.messages[0].place, MessagePlace::Object);
    // Running after a failed compile is allowed and yields 0; callers need not check first.
    EXPECT_EQ(procedure.Run(), 0.0f);
}

TEST_F(ProcedureTest, ThrownNumbersAndOtherFailures)
{
    // The empty compile leaves the procedure in a compiled state. The programs assigned to it
    // below then stand in for the compiled one, and Run executes them.
    ASSERT_TRUE(Compile(""));
    // A program that leaves by an exception of a chosen type: an int for 0, a double for 1, a
    // string for any other value. It covers the three ways in which Run treats what is thrown.
    struct Thrower final : HSANCompute {
        explicit Thrower(int what) : what(what) {}
        float Execute() override
        {
            if (what == 0)
                throw 5;
            if (what == 1)
                throw 2.5;
            throw std::string("odd");
        }
        int what;
    };
    procedure.program = std::make_unique<Thrower>(0);
    // A thrown number ends the run and becomes its result, converted to float, so int 5 and double
    // 2.5 come back as 5.0f and 2.5f.
    EXPECT_EQ(procedure.Run(), 5.0f);
    procedure.program = std::make_unique<Thrower>(1);
    EXPECT_EQ(procedure.Run(), 2.5f);
    procedure.program = std::make_unique<Thrower>(2);
    try {
        procedure.Run();
        // Reached if the string did not come out of Run as an exception.
        FAIL();
    } catch (const ExceptionCode& error) {
        // Something thrown that is not a number is turned into an ExceptionCode. Its text names
        // the procedure by kind and item, as the original object says nothing about where it came
        // from.
        EXPECT_EQ(error.code, 6);
        EXPECT_EQ(error.value, 0);
        EXPECT_EQ(error.text, "Prgm: Simulate, id=12");
    }
}

TEST_F(ProcedureTest, TextOperations)
{
    procedure.text = "aba";
    // Replacement goes on behind the inserted text. Were the new "aa" searched again, each "a" in
    // it would match once more and the operation would not end. Here both letters double and "b"
    // stays.
    procedure.ReplaceText("a", "aa");
    EXPECT_EQ(procedure.text, "aabaa");

    procedure.text = "";
    // The result tells whether the include was put into an empty text, not whether the text
    // changed. The second call replaces Valve by Pump and still returns false; the third finds
    // other code without an include and leaves it alone.
    EXPECT_TRUE(procedure.SetInclude("Pump"));
    EXPECT_EQ(procedure.text, "#include(Pump);");
    procedure.text = "#include(Valve);\nx=1;";
    EXPECT_FALSE(procedure.SetInclude("Pump"));
    EXPECT_EQ(procedure.text, "#include(Pump);\nx=1;");
    procedure.text = "x=1;";
    EXPECT_FALSE(procedure.SetInclude("Pump"));
    EXPECT_EQ(procedure.text, "x=1;");

    procedure.text = "x = 1; x = 2;\r\ny = 3;\nx = x";
    std::vector<MessageRecord> hits;
    // One hit per line that a newline ends; the last line finds each occurrence.
    EXPECT_EQ(procedure.FindText("x", hits, this), 3);
    ASSERT_EQ(hits.size(), 3u);
    // The hit shows the whole line without its "\r\n", so a carriage return does not end up in the
    // message list.
    EXPECT_EQ(hits[0].text, "x = 1; x = 2;");
    EXPECT_EQ(hits[0].line, 1);
    EXPECT_EQ(hits[1].line, 3);
    EXPECT_EQ(hits[2].line, 3);
    EXPECT_EQ(hits[2].text, "x = x");
    EXPECT_EQ(hits[2].itemNumber, 12);
    EXPECT_EQ(hits[2].detail, "x");
}

TEST(SyntaxTreeArchive, EmptyRootIsKindValueTwoStringsAndSixFlags)
{
    // The node is written by hand instead of parsed, which pins the stored layout apart from what
    // the parser produces.
    AlphaNode root;
    root.kind = AlphaKind::Empty;
    root.value = 0.0f;
    std::stringbuf buffer;
    {
        Archive writer(&buffer, true);
        WriteAlphaTree(root, writer);
    }
    Archive reader(&buffer, false);
    // The number of AlphaKind::Empty as it stands in stored trees. Renumbering the kind would
    // change the meaning of trees already saved.
    EXPECT_EQ(reader.ReadLong(), 107);
    EXPECT_EQ(reader.ReadFloat(), 0.0f);
    EXPECT_EQ(reader.ReadString(), std::optional<std::string>(""));
    EXPECT_EQ(reader.ReadString(), std::optional<std::string>(""));
    // Zero says that no linked node follows. The root has none, so the six flags are all zero and
    // the record ends with them.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(reader.ReadShort(), 0);
    // Nothing is left in the buffer, which shows that the writer added no field beyond those read
    // above.
    EXPECT_EQ(reader.ReadType(), 0);
}

TEST(SyntaxTreeArchive, ReadingStopsAtTheEndOfDamagedData)
{
    // The record is cut off right after the first flag, which announces a child. The reader must
    // stop there by itself, since no later field tells it that the data has ended.
    std::stringbuf buffer;
    {
        Archive writer(&buffer, true);
        writer.Write(static_cast<int32_t>(30));
        writer.Write(1.0f);
        writer.Write(std::string_view("x"));
        writer.Write(std::string_view(""));
        writer.Write(static_cast<int16_t>(1)); // a child that never comes
    }
    Archive reader(&buffer, false);
    AlphaNode root;
    ReadAlphaTree(root, reader, CurrentFileVersion);
    EXPECT_EQ(root.kind, 30);
    EXPECT_EQ(root.name, "x");
    // The child was created because its flag was set, but its own fields lie past the end. It
    // stays without children, so the recursion stops one level down.
    ASSERT_NE(root.child0, nullptr);
    EXPECT_EQ(root.child0->child0, nullptr);
}

TEST_F(ProcedureTest, CompiledFormRoundTripsAndRunsAgain)
{
    NumObj* x = dynamics.AddLocalFloat("x");
    // Traced over the three runs of this test: 3 gives 3 * 2 + 1 = 7, 7 gives 15, and 15 is no
    // longer below 10, so the else branch sets 0.
    ASSERT_TRUE(Compile("if (x < 10) { x = x * 2 + 1; } else x = 0;"));
    ProcedureForSimObj loaded;
    SaveAndReload(loaded);
    // A tree-form procedure has its tree and no text, so Compile must build from the tree.
    EXPECT_TRUE(loaded.treeForm);
    EXPECT_TRUE(loaded.text.empty());
    ASSERT_TRUE(loaded.Compile());
    x->SetFloat(3.0f);
    loaded.Run();
    EXPECT_EQ(x->GetFloat(), 7.0f);
    // Compiling again from the held tree works the same: the checks never
    // rewrote the stored tree.
    ASSERT_TRUE(loaded.Compile());
    loaded.Run();
    EXPECT_EQ(x->GetFloat(), 15.0f);

    ProcedureForSimObj copy;
    copy.Bind(this, true, 12, 0, 0);
    // Copying from a source in tree form needs no text: the copy has its own tree and compiles by
    // itself.
    copy.CopyFrom(&loaded, true);
    EXPECT_TRUE(copy.treeForm);
    ASSERT_TRUE(copy.Compile());
    copy.Run();
    EXPECT_EQ(x->GetFloat(), 0.0f);
}

TEST_F(ProcedureTest, ACompiledTextHoldsNoTreeButCopiesAndSavesOne)
{
    NumObj* x = dynamics.AddLocalFloat("x");
    ASSERT_TRUE(Compile("x = x * 2 + 1;"));
    // Once a text is compiled its tree is dropped. Whoever needs the tree later gets it by parsing
    // the text again, so code must not count on syntaxTree after a compile.
    EXPECT_EQ(procedure.syntaxTree, nullptr);

    // A copy in tree form takes the tree the text parses to.
    ProcedureForSimObj copy;
    copy.Bind(this, true, 12, 0, 0);
    copy.CopyFrom(&procedure, false);
    EXPECT_TRUE(copy.treeForm);
    ASSERT_NE(copy.syntaxTree, nullptr);
    // The tree parsed for the copy belongs to the copy; the source is left as it was. Saving below
    // behaves the same way.
    EXPECT_EQ(procedure.syntaxTree, nullptr);
    ASSERT_TRUE(copy.Compile());
    // Three separate programs now work on the one x in turn: the copy makes 3 into 7, the reloaded
    // one 7 into 15, and the first procedure 15 into 31.
    x->SetFloat(3.0f);
    copy.Run();
    EXPECT_EQ(x->GetFloat(), 7.0f);

    // Saved in tree form, reloaded and run: the same program.
    ProcedureForSimObj loaded;
    SaveAndReload(loaded);
    EXPECT_EQ(procedure.syntaxTree, nullptr);
    ASSERT_TRUE(loaded.treeForm);
    ASSERT_TRUE(loaded.Compile());
    loaded.Run();
    EXPECT_EQ(x->GetFloat(), 15.0f);
    procedure.Run();
    EXPECT_EQ(x->GetFloat(), 31.0f);
}

TEST_F(ProcedureTest, SaveModesAndAnUnparsableText)
{
    std::stringbuf text;
    {
        Archive writer(&text, true);
        procedure.text = "x = (;";
        procedure.Save(writer, 1); // does not parse: kept as text
    }
    Archive reader(&text, false);
    // A leading 0 marks the text form, and the text follows unchanged. Code with a syntax error
    // therefore survives a save, and the user can go on repairing it.
    EXPECT_EQ(reader.ReadShort(), 0);
    EXPECT_EQ(reader.ReadStringObject(), "x = (;");

    dynamics.AddLocalFloat("x");
    // Assigned directly and not compiled, so Save has to work from the text alone.
    procedure.text = "x = 1;";
    std::stringbuf mode3;
    {
        Archive writer(&mode3, true);
        procedure.Save(writer, 3); // pass programs carry no tree in mode 3
    }
    Archive modeReader(&mode3, false);
    // The record says tree form (1) but no tree (0), and then come an empty string and a zero. The
    // statement itself is in none of these fields.
    EXPECT_EQ(modeReader.ReadShort(), 1);
    EXPECT_EQ(modeReader.ReadShort(), 0);
    EXPECT_EQ(modeReader.ReadStringObject(), "");
    EXPECT_EQ(modeReader.ReadLong(), 0);
}

TEST_F(ProcedureTest, OldFilesHaveNoTreeFlagOrUserName)
{
    // In the old layout the record is just the text, with no flag before it and no name after it.
    std::stringbuf buffer;
    {
        Archive writer(&buffer, true);
        writer.Write(std::string_view("x = 2;"));
        writer.Write(std::string_view("after"));
    }
    Archive reader(&buffer, false);
    // The version number alone decides the layout. Reading by the current one would take the first
    // bytes of the text for a flag.
    procedure.Load(1.617f, reader);
    EXPECT_EQ(procedure.text, "x = 2;");
    EXPECT_EQ(procedure.userName, "");
    // The next string is still there to read, so Load took exactly the one string. Reading more
    // would shift everything that follows the procedure in the file.
    EXPECT_EQ(reader.ReadStringObject(), "after");
}

// Ports of the owner: Inlet is connected to a port of item 34, Outlet to a
// reserved plug, Spare to nothing.
class FakePort final : public PortView {
public:
    // The owner is an item number; the plug of the port test uses -1, as it belongs to no item.
    explicit FakePort(std::string name, int32_t owner) : name_(std::move(name)), owner_(owner) {}
    const std::string& GetPortName() const override { return name_; }
    // Yields null for a name the port does not have, which the compile turns into a message.
    NumObj* FindPortVariable(const std::string& name) override { return variables.Find(name); }
    PortView* GetConnectedPort() override { return connected; }
    void MarkInUse() override { inUse = true; }
    int32_t GetOwnerItemNumber() override { return owner_; }

    NumObjList variables{ScopeLocal};
    PortView* connected = nullptr;
    bool inUse = false;

private:
    std::string name_;
    int32_t owner_;
};

class FakePorts final : public PortListView {
public:
    int32_t GetPortCount() const override { return static_cast<int32_t>(ports.size()); }
    // The index is not checked: callers stay from 0 to GetPortCount() - 1.
    PortView* GetPort(int32_t index) override { return ports[static_cast<std::size_t>(index)]; }
    // Not owned; the ports live in the test that fills this list and must outlast its use.
    std::vector<PortView*> ports;
};

class FakeObjects final : public ObjectSystemView {
public:
    // Item 34 is the one with a path, so a wrong item number shows up as an empty string.
    std::string FullItemName(int32_t item) override { return item == 34 ? "Area/Tank" : ""; }
    uint32_t IntervalCount() override { return 9; }
    ProcedureOwner* FindOwner(int32_t) override { return nullptr; }
};

// What binding sets reaches the context alike whether the context was made
// before the binding or after it; a procedure that never compiles a text
// makes none.
TEST_F(ProcedureTest, BindingReachesTheContextMadeBeforeOrAfterIt)
{
    FakePorts list;
    ports = &list;
    FakeObjects objects;
    // Handed over by address, so it is declared before the procedures that read it and outlives
    // them.
    const int32_t elementNumber = 7;
    auto bind = [&](ProcedureForSimObj& target) {
        target.Bind(this, true, 34, 2, 3);
        target.SetObjectSystem(&objects);
        target.SetDisplayElementNumber(&elementNumber);
    };
    for (bool madeFirst : {false, true}) {
        SCOPED_TRACE(madeFirst ? "context made first" : "context made on first use");
        ProcedureForSimObj target;
        // Context() makes the context on demand, so here it exists before anything is bound.
        if (madeFirst)
            target.Context();
        bind(target);
        if (!madeFirst) {
            // An empty text compiles without any names to resolve, so no context is needed.
            // FindContext looks without creating one, whereas Context() would make the check
            // meaningless.
            target.SetText("");
            EXPECT_TRUE(target.Compile());
            EXPECT_EQ(target.FindContext(), nullptr);
        }
        ProcedureContext& context = target.Context();
        EXPECT_EQ(&target.Context(), &context);
        EXPECT_EQ(context.kind, 2);
        EXPECT_EQ(context.scenario, 3);
        EXPECT_EQ(context.OwnerItemNumber(), 34);
        EXPECT_EQ(context.ownerObject, this);
        EXPECT_EQ(context.portList, &list);
        EXPECT_EQ(context.objectSystem, &objects);
        EXPECT_EQ(context.DisplayElementNumber(), 7);
        // The context points into the procedure that made it, at its scopes, locals and messages,
        // so it must not be used after that procedure is gone.
        EXPECT_EQ(context.scopeChain, &target.scopes);
        EXPECT_EQ(context.localList, &target.locals);
        EXPECT_EQ(context.messageSink, &target.messages);
        // With false the item number is kept from view and the context reports -1. The context
        // follows at once, without being bound again.
        target.SetOwnerItem(false, 34);
        EXPECT_EQ(context.OwnerItemNumber(), -1);
        // The failing compile is there for its message, which must carry the item number set last,
        // 35, and not the 34 from Bind.
        target.SetOwnerItem(true, 35);
        target.SetText("y = 1;");
        EXPECT_FALSE(target.Compile());
        ASSERT_EQ(target.messages.size(), 1u);
        EXPECT_EQ(target.messages[0].itemNumber, 35);
    }
}

TEST_F(ProcedureTest, PortNamesResolveLocallyOrThroughTheConnection)
{
    FakePort inlet("Inlet", 12), remote("Far", 34), outlet("Outlet", 12), plug("Plug", -1), spare("Spare", 12);
    // This variable has the name of its port. It lets port.Inlet, written without a variable,
    // resolve to a value of the port itself.
    inlet.variables.AddLocalFloat("Inlet");
    inlet.variables.AddLocalFloat("Flow");
    // The same name exists on both sides of the connection. The 4 is at the far side, so c shows
    // that port_remote follows the connection and does not read Inlet's own Flow.
    remote.variables.AddLocalFloat("Flow")->SetFloat(4.0f);
    inlet.connected = &remote;
    outlet.connected = &plug;
    FakePorts list;
    list.ports = {&inlet, &outlet, &spare};
    ports = &list;
    FakeObjects objects;
    procedure.Context().objectSystem = &objects;
    procedure.Bind(this, true, 12, 0, 0);
    dynamics.AddLocalFloat("a");
    dynamics.AddLocalFloat("b");
    dynamics.AddLocalFloat("c");
    dynamics.AddLocalFloat("d");
    dynamics.AddString("s");
    // The spelling varies on purpose: port and Port, _item_id and _Item_Id all resolve, so these
    // words are matched without regard to case.
    ASSERT_TRUE(Compile("a = port.Inlet; b = Port.Inlet.Flow; c = port_remote.Inlet.Flow;"
                        "d = port_remote.Inlet._item_id + port_remote.Outlet._Item_Id;"
                        "s = port_remote.Inlet._Item_Path;"))
        << (procedure.messages.empty() ? "" : procedure.messages[0].text);
    procedure.Run();
    EXPECT_TRUE(inlet.inUse);
    EXPECT_EQ(dynamics.Find("c")->GetFloat(), 4.0f);
    EXPECT_EQ(dynamics.Find("d")->GetFloat(), 33.0f); // 34 + -1 for the plug
    EXPECT_EQ(dynamics.Find("s")->GetString(), "Area/Tank");
    // The item number is kept as a local of the procedure, named by an underscore and the name as
    // written. The program reads it like any other variable.
    EXPECT_EQ(procedure.locals.Find("_port_remote.Inlet._item_id")->GetLong(), 34);

    // Both statements are reported by one compile, so checking goes on after the first error. The
    // unconnected Spare fails on its parameter, while Nowhere already fails on the port.
    EXPECT_FALSE(Compile("a = port_remote.Spare._Item_Id; a = port.Nowhere.x;"));
    EXPECT_EQ(Texts(procedure.messages),
              (std::vector<std::string>{"Unable to locate parameter '_Item_Id' in 'port_remote.Spare._Item_Id'.",
                                        "Unable to locate port 'Nowhere' in 'port.Nowhere.x'."}));
    ports = nullptr;
    procedure.Bind(this, true, 12, 0, 0);
    // The context holds a list pointer of its own, so it is cleared along with the owner's before
    // the case without ports.
    procedure.Context().portList = nullptr;
    EXPECT_FALSE(Compile("a = port.Inlet.Flow;"));
    EXPECT_EQ(Texts(procedure.messages),
              std::vector<std::string>{"Unable to find any ports, much less 'Inlet' in 'port.Inlet.Flow'."});
}

// A scene with one text variable named by every reusable prefix.
class FakeSceneVariable final : public SceneVariable {
public:
    int32_t GetVariableKind() const override { return 6; }
    // A text variable has no number to give, and false tells the caller so.
    bool GetFloat(float&) const override { return false; }
    bool GetText(std::string& out) const override
    {
        out = text;
        return true;
    }
    std::string text;
};

class FakeScene final : public SceneNameResolver {
public:
    // An exclusion zone gets a new variable at every call, Valve gets the same one each time, and
    // any other name gets an empty reference, which the compile reports as unknown.
    VariableReference Resolve(ScenePrefix prefix, const std::string& rest, const ProcedureContext&) override
    {
        if (prefix == ScenePrefix::ObjectExclusionZone) {
            zones.emplace_back(new FakeSceneVariable());
            return zones.back();
        }
        if (rest == "Valve")
            return valveReference;
        return VariableReference();
    }
    bool AssignVariable(SceneVariable&, SceneVariable&) override { return false; }
    bool AssignText(SceneVariable& destination, const std::string& text) override
    {
        // The cast holds because this scene hands out FakeSceneVariable objects and nothing else.
        static_cast<FakeSceneVariable&>(destination).text = text;
        return true;
    }
    // Refusing a number makes the assignment of 5 to Valve fail when it runs, not when it
    // compiles.
    bool AssignNumber(SceneVariable&, float) override { return false; }

    // The variables are owned by their references; these keep them for the test.
    FakeSceneVariable& valve = *new FakeSceneVariable();
    // Declared after valve, since members are initialised in the order of their declaration and
    // this one takes the variable's address.
    VariableReference valveReference{&valve};
    std::vector<VariableReference> zones;
};

TEST_F(ProcedureTest, ScenePrefixesReuseVariablesOrMakeNewOnes)
{
    FakeScene scene;
    // The resolver is one setting for the whole program. The previous one is put back at the end,
    // before the local scene goes out of scope.
    SceneNameResolver* previous = SetSceneNameResolver(&scene);
    dynamics.AddLocalFloat("same");
    // Valve is named twice and each zone statement names 1.2. The cache therefore ends with 1 + 2
    // = 3 entries, although the text has just two different names.
    ASSERT_TRUE(Compile("g_ex3d.Valve = \"open\"; same = g_ex3d.Valve == \"open\"; ez_ex3d.1.2 = \"a\"; ez_ex3d.1.2 = \"b\";"))
        << (procedure.messages.empty() ? "" : procedure.messages[0].text);
    procedure.Run();
    EXPECT_EQ(scene.valve.text, "open");
    EXPECT_EQ(dynamics.Find("same")->GetFloat(), 1.0f);
    EXPECT_EQ(procedure.Context().cache3D.size(), 3u); // one Valve, two zones
    // The first name has nothing after its prefix, and the second is unknown to the scene. Both
    // lead to the ordinary message for an unknown variable.
    EXPECT_FALSE(Compile("same = ex3d.; same = EX3D.Light;"));
    EXPECT_EQ(Texts(procedure.messages),
              (std::vector<std::string>{"Unable to make sense of 'ex3d.' as a variable.",
                                        "Unable to make sense of 'EX3D.Light' as a variable."}));
    ASSERT_TRUE(Compile("g_ex3d.Valve = 5;"));
    try {
        procedure.Run();
        ADD_FAILURE();
    } catch (const ExceptionCode& error) {
        // The names are fine, so the compile passes; the scene's refusal of a number comes out of
        // the run as code 12.
        EXPECT_EQ(error.code, 12);
    }
    SetSceneNameResolver(previous);
}

// Templates by name; Loop includes itself, Bad does not parse, Shared has a
// static variable x.
class FakeTemplate final : public ProcedureLibraryEntry {
public:
    explicit FakeTemplate(std::string source) : source_(std::move(source)) {}
    // Has code for kind 0 and none for the other kinds.
    std::string GetProcedureText(int32_t kind) override { return kind == 0 ? source_ : std::string(); }
    Procedure* GetPassProcedure(int32_t) override { return &procedure_; }
    // Gives out static variables alone; a null list says that the template has none of that scope.
    NumObjList* GetVariableList(int32_t scope) override { return scope == ScopeStatic ? &statics : nullptr; }
    void SetUsed() override { used = true; }
    // Null reports that no port clashes, so these includes get past the port check.
    const std::string* MergePorts(ProcedureContext&, bool) override { return nullptr; }

    NumObjList statics{ScopeStatic};
    bool used = false;

private:
    std::string source_;
    Procedure procedure_;
};

class FakeTemplates final : public TemplateLibraryView {
public:
    ProcedureLibraryEntry* FindTemplate(const std::string& name) override
    {
        // An unknown name yields null, and the compile turns that into its message.
        auto found = templates.find(name);
        return found == templates.end() ? nullptr : found->second.get();
    }
    std::map<std::string, std::unique_ptr<FakeTemplate>> templates;
};

TEST_F(ProcedureTest, IncludesMergeVariablesAndRunTheTemplate)
{
    FakeTemplates library;
    // The template uses y without declaring it, so y must come from the including object, while
    // static.x comes along with the template.
    library.templates["Shared"] = std::make_unique<FakeTemplate>("y = y + 1; static.x = 5;");
    library.templates["Shared"]->statics.AddLocalFloat("x");
    library.templates["Loop"] = std::make_unique<FakeTemplate>("#include(Loop);");
    library.templates["Bad"] = std::make_unique<FakeTemplate>("y = (;");
    TemplateLibraryView* previous = SetTemplateLibrary(&library);
    dynamics.AddLocalFloat("y");

    // The included code runs at the place of the include: y goes from 0 to 1 and is then
    // multiplied to 10. Run in the other order it would end as 1.
    ASSERT_TRUE(Compile("#include(Shared);\ny = y * 10;"))
        << (procedure.messages.empty() ? "" : procedure.messages[0].text);
    EXPECT_TRUE(library.templates["Shared"]->used);
    procedure.Run();
    EXPECT_EQ(dynamics.Find("y")->GetFloat(), 10.0f);
    // The object got a static x of its own through the include, and the 5 was stored there.
    ASSERT_NE(statics.Find("x"), nullptr);
    EXPECT_EQ(statics.Find("x")->GetFloat(), 5.0f);

    // The repeated include is noticed by name, so the compile ends with messages instead of
    // including without end. The inner report comes first, then that of the include around it.
    EXPECT_FALSE(Compile("#include(Loop);"));
    EXPECT_EQ(Texts(procedure.messages),
              (std::vector<std::string>{"While including procedure 'Loop' an infinite recursive call was detected.  "
                                        "In some fashion the invoked template is invoking itself.",
                                        "While including procedure 'Loop' errors occured."}));
    // The position in the parser's message counts within the template's own text: in "y = (;" the
    // semicolon is the sixth character, hence row 6.
    EXPECT_FALSE(Compile("#include(Bad);"));
    EXPECT_EQ(Texts(procedure.messages),
              (std::vector<std::string>{"While including procedure 'Bad' errors occured.",
                                        "Parser exception (error string: 'Syntax error', message: '', bad lexeme: '', "
                                        "line: 1, row: 6')"}));
    // Whether an include is allowed depends on the kind: the same template that worked for kind 0
    // is refused for kind 6.
    procedure.Bind(this, true, 12, 6, 0);
    EXPECT_FALSE(Compile("#include(Shared);"));
    EXPECT_EQ(Texts(procedure.messages), std::vector<std::string>{"'#include' not allowed in this location."});
    SetTemplateLibrary(previous);
}

TEST_F(ProcedureTest, ObjectVariablesAndMembers)
{
    // The definitions are shared by the whole program, so the test clears them at its end;
    // otherwise Pump would still be known to later tests.
    NumObjList* definition = GetObjectDefinitions().FindOrCreate("Pump");
    definition->AddLocalFloat("flow");
    definition->AddQueueFloat("history");
    dynamics.AddObject("p", ObjectRef::MakeCopy(definition, "Pump", nullptr));
    dynamics.AddLocalFloat("f");
    // A queue that is a member of an object cannot be read as a value. The message names both the
    // type and the object variable.
    EXPECT_FALSE(Compile("f = p.history;"));
    EXPECT_EQ(Texts(procedure.messages),
              std::vector<std::string>{"Unsupported object parameter: queue,for variable 'p'."});
    // As the first statement of the text, creating an object is refused; inside the block below it
    // is accepted.
    EXPECT_FALSE(Compile("_new.Pump; f = 1;"));
    EXPECT_EQ(Texts(procedure.messages), std::vector<std::string>{"Wrong syntax for '_new.Pump'."});
    EXPECT_TRUE(Compile("f = 1; { _new.Pump; }"));

    // The stored compiled form has been through the checks; it compiles again.
    dynamics.AddObject("q", ObjectRef::MakeCopy(definition, "Pump", nullptr));
    // The object assignment is traced by value: flow is set to 3 through p, q then takes over p,
    // and reading flow through q must give 3.
    procedure.SetText("p.flow = 3; q = p; f = q.flow;");
    ProcedureForSimObj loaded;
    SaveAndReload(loaded);
    ASSERT_TRUE(loaded.Compile()) << (loaded.messages.empty() ? "" : loaded.messages[0].text);
    loaded.Run();
    EXPECT_EQ(dynamics.Find("f")->GetFloat(), 3.0f);
    GetObjectDefinitions().Clear();
}

// Nesting. The checks, the conversion and the evaluation recurse once per
// level of the tree, so a compile refuses a tree nested deeper than
// kMaxAlphaNesting; the deepest tree it accepts compiles, runs and is freed
// within the stack (the tests run with the sanitizers' larger frames).

std::string Repeat(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// The limit is spelled out in the text. If kMaxAlphaNesting changes and the message with it, this
// line has to follow.
const std::string kNestedTooDeeply = "Expression nested too deeply (more than 1000 levels).";

// One way of nesting, as a generator that takes the number of repetitions. The lambdas capture
// nothing and so convert to plain function pointers, which lets the table be constant.
struct NestingShape {
    const char* name;
    std::string (*text)(int n);
    // Needed because the repeated piece is not all there is: n ifs around one assignment make n +
    // 1 levels, whereas n chained assignments make just n.
    int depthOverN;      // the tree of text(n) nests n + depthOverN deep
    float (*x)(int n);   // x after a run; null: not looked at
};

// Worked for n = 3: the negations give -1, "!!!1" gives 0, and either sum gives 4. In the loops
// the innermost one counts x up to 5, after which the conditions of all outer loops fail too. The
// two sums differ in the side on which the tree grows.
const NestingShape kNestingShapes[] = {
    {"negations", [](int n) { return "x = " + Repeat("-(", n) + "1" + Repeat(")", n) + ";"; }, 1,
     [](int n) { return n % 2 ? -1.0f : 1.0f; }},
    {"not", [](int n) { return "x = " + Repeat("!", n) + "1;"; }, 1, [](int n) { return n % 2 ? 0.0f : 1.0f; }},
    {"left-leaning sum", [](int n) { return "x = 1" + Repeat(" + 1", n) + ";"; }, 1,
     [](int n) { return static_cast<float>(n + 1); }},
    {"right-leaning sum", [](int n) { return "x = " + Repeat("1 + (", n) + "1" + Repeat(")", n) + ";"; }, 1,
     [](int n) { return static_cast<float>(n + 1); }},
    {"assignments", [](int n) { return Repeat("x = ", n) + "1;"; }, 0, nullptr},
    {"calls", [](int n) { return "x = " + Repeat("_max(", n) + "0" + Repeat(", 1)", n) + ";"; }, 2,
     [](int) { return 1.0f; }},
    {"ifs", [](int n) { return Repeat("if (1) ", n) + "x = 7;"; }, 1, [](int) { return 7.0f; }},
    {"blocks and loops", [](int n) { return Repeat("while (x < 5) { ", n) + "x = x + 1;" + Repeat(" }", n); }, 2,
     [](int) { return 5.0f; }},
};

TEST_F(ProcedureTest, NestingUpToTheLimitRunsAndBeyondItIsACompileError)
{
    NumObj* x = dynamics.AddLocalFloat("x");
    for (const NestingShape& shape : kNestingShapes) {
        SCOPED_TRACE(shape.name);
        // Turns the limit on tree depth into a count of repetitions. With a limit of 1000, the ifs
        // get 999 and the calls 998.
        const int deepest = kMaxAlphaNesting - shape.depthOverN;
        // The loops count up from 0 and would do nothing if x still held a 5 or more from an
        // earlier shape.
        x->SetFloat(0.0f);
        ASSERT_TRUE(Compile(shape.text(deepest))) << ::testing::PrintToString(Texts(procedure.messages));
        procedure.Run();
        if (shape.x) {
            EXPECT_EQ(x->GetFloat(), shape.x(deepest));
        }

        // A single repetition more is refused, which pins the limit to the exact level.
        EXPECT_FALSE(Compile(shape.text(deepest + 1)));
        EXPECT_EQ(Texts(procedure.messages), std::vector<std::string>{kNestedTooDeeply});
        // Far deeper, and twice: still one message.
        EXPECT_FALSE(Compile(shape.text(100000) + "\n" + shape.text(100000)));
        EXPECT_EQ(Texts(procedure.messages), std::vector<std::string>{kNestedTooDeeply});
        // Nothing of the refused text is run, nor is the program of the last good compile.
        EXPECT_EQ(procedure.Run(), 0.0f);
    }
}

TEST_F(ProcedureTest, ParenthesesAndLongListsDoNotNest)
{
    NumObj* x = dynamics.AddLocalFloat("x");
    // Parentheses group but add no level to the tree, so a hundred times the nesting limit is
    // still fine here.
    ASSERT_TRUE(Compile("x = " + Repeat("(", 100000) + "3" + Repeat(")", 100000) + ";"));
    procedure.Run();
    EXPECT_EQ(x->GetFloat(), 3.0f);
    x->SetFloat(0.0f);
    // Statements in sequence are linked side by side, not one below the other, so their number is
    // not held to the nesting limit.
    ASSERT_TRUE(Compile(Repeat("x = x + 1;\n", 100000)));
    procedure.Run();
    // Exact in float, which holds all whole numbers up to 16777216.
    EXPECT_EQ(x->GetFloat(), 100000.0f);
}

// The procedure record of an object's procedure in tree form.
void StoreTree(std::stringbuf& buffer, const AlphaNode& root)
{
    Archive writer(&buffer, true);
    writer.Write(static_cast<int16_t>(1)); // tree form
    writer.Write(static_cast<int16_t>(1)); // with a tree
    WriteAlphaTree(root, writer);
    writer.Write(std::string_view(""));
    writer.Write(static_cast<int32_t>(0));
}

// A stored tree of `depth` negations of 1 assigned to x, as an object's
// procedure in tree form stores it.
void StoreNegations(std::stringbuf& buffer, int depth)
{
    auto root = std::make_unique<AlphaNode>();
    root->kind = AlphaKind::Assign;
    root->child0 = std::make_unique<AlphaNode>();
    root->child0->kind = AlphaKind::VariableUse;
    root->child0->name = "x";
    // Points at the empty link that takes the next node, so the chain grows in a loop and not by
    // recursion. For depth 2 the assignment's child1 is a negation, its child0 a second one, and
    // below that hangs the constant 1.
    std::unique_ptr<AlphaNode>* slot = &root->child1;
    for (int i = 0; i < depth; ++i) {
        *slot = std::make_unique<AlphaNode>();
        (*slot)->kind = AlphaKind::Negate;
        slot = &(*slot)->child0;
    }
    *slot = std::make_unique<AlphaNode>();
    (*slot)->kind = AlphaKind::Constant;
    (*slot)->value = 1.0f;
    StoreTree(buffer, *root);
}

TEST_F(ProcedureTest, StoredTreesNestedTooDeeplyAreRefused)
{
    NumObj* x = dynamics.AddLocalFloat("x");
    // With a limit of 1000 these give 1000 levels, which is accepted, then 1001, which is one too
    // many, and finally a tree far beyond it.
    for (int depth : {kMaxAlphaNesting - 1, kMaxAlphaNesting, 100000}) {
        SCOPED_TRACE(depth);
        std::stringbuf buffer;
        StoreNegations(buffer, depth);
        Archive reader(&buffer, false);
        ProcedureForSimObj loaded;
        loaded.Bind(this, true, 12, 0, 0);
        // Loading takes a tree of any of these depths; the refusal comes from Compile.
        loaded.Load(CurrentFileVersion, reader);
        ASSERT_TRUE(loaded.treeForm);
        // The negations hang below the assignment: one level more than their count.
        if (depth + 1 <= kMaxAlphaNesting) {
            ASSERT_TRUE(loaded.Compile()) << ::testing::PrintToString(Texts(loaded.messages));
            loaded.Run();
            // The one accepted depth is 999, an odd number of negations, so x becomes -1.
            EXPECT_EQ(x->GetFloat(), depth % 2 ? -1.0f : 1.0f);
        } else {
            EXPECT_FALSE(loaded.Compile());
            EXPECT_EQ(Texts(loaded.messages), std::vector<std::string>{kNestedTooDeeply});
            EXPECT_EQ(loaded.Run(), 0.0f);
        }
    }
}

// A stored tree of "x = <operator>" whose operator lacks one operand, as a
// damaged file may hold it.
void StoreLopsidedOperator(std::stringbuf& buffer, int32_t kind, bool withLeft)
{
    auto root = std::make_unique<AlphaNode>();
    root->kind = AlphaKind::Assign;
    root->child0 = std::make_unique<AlphaNode>();
    root->child0->kind = AlphaKind::VariableUse;
    root->child0->name = "x";
    root->child1 = std::make_unique<AlphaNode>();
    // The operator sits on the right of the assignment, so a failure in it must leave x untouched.
    root->child1->kind = kind;
    auto operand = std::make_unique<AlphaNode>();
    operand->kind = AlphaKind::Constant;
    operand->value = 2.0f;
    (withLeft ? root->child1->child0 : root->child1->child1) = std::move(operand);
    StoreTree(buffer, *root);
}

// An operator missing an operand fails when it runs, as a missing condition
// does, instead of reaching for the operand; fused or plain alike.
TEST_F(ProcedureTest, StoredOperatorsMissingAnOperandFailWhenTheyRun)
{
    NumObj* x = dynamics.AddLocalFloat("x");
    const int32_t kinds[] = {AlphaKind::Add,        AlphaKind::Subtract,   AlphaKind::Multiply,
                             AlphaKind::Divide,     AlphaKind::Exponent,   AlphaKind::LogicalAnd,
                             AlphaKind::LogicalOr,  AlphaKind::EqualTo,    AlphaKind::NotEqualTo,
                             AlphaKind::LessThan,   AlphaKind::GreaterThan, AlphaKind::Negate};
    for (bool fused : {true, false}) {
        // The switch applies to the whole program, so its value is kept and put back after each
        // round.
        const bool kept = evaluationFusion;
        evaluationFusion = fused;
        for (int32_t kind : kinds)
            for (bool withLeft : {true, false}) {
                // On the left the operand would make the negation complete, and it would run
                // without an error.
                if (kind == AlphaKind::Negate && withLeft)
                    continue; // a negation needs its left operand only
                SCOPED_TRACE(testing::Message() << "kind " << kind << (withLeft ? ", left only" : ", right only")
                                                << (fused ? ", fused" : ", plain"));
                std::stringbuf buffer;
                StoreLopsidedOperator(buffer, kind, withLeft);
                Archive reader(&buffer, false);
                ProcedureForSimObj loaded;
                loaded.Bind(this, true, 12, 0, 0);
                loaded.Load(CurrentFileVersion, reader);
                // The checks accept such a tree; the missing operand shows up when the program
                // reaches it.
                ASSERT_TRUE(loaded.Compile()) << ::testing::PrintToString(Texts(loaded.messages));
                x->SetFloat(5.0f);
                // A logical operator that the one operand decides never reads the other.
                const bool decided = (kind == AlphaKind::LogicalOr && withLeft);
                try {
                    loaded.Run();
                    // Reached when Run did not throw, which is right for the decided case alone;
                    // there the "or" yields 1.
                    EXPECT_TRUE(decided);
                    EXPECT_EQ(x->GetFloat(), 1.0f);
                } catch (const ExceptionCode& error) {
                    EXPECT_FALSE(decided);
                    EXPECT_EQ(error.code, 6);
                    EXPECT_EQ(error.text, "Looking for a value and found something else.");
                    // The failure came before the assignment, so x still has the value set above.
                    EXPECT_EQ(x->GetFloat(), 5.0f);
                }
            }
        evaluationFusion = kept;
    }
}

TEST_F(ProcedureTest, IncludedTreesNestBelowTheirInclude)
{
    FakeTemplates library;
    // The assignment and its 600 negations make 601 levels, well within a limit of 1000 as long as
    // little lies above the include.
    library.templates["Deep"] =
        std::make_unique<FakeTemplate>("x = " + Repeat("-(", 600) + "1" + Repeat(")", 600) + ";");
    TemplateLibraryView* previous = SetTemplateLibrary(&library);
    NumObj* x = dynamics.AddLocalFloat("x");
    ASSERT_TRUE(Compile("#include(Deep);")) << ::testing::PrintToString(Texts(procedure.messages));
    procedure.Run();
    EXPECT_EQ(x->GetFloat(), 1.0f);
    // 600 ifs around the include and 601 levels inside it exceed 1000 together, though either part
    // alone would pass.
    EXPECT_FALSE(Compile(Repeat("if (1) ", 600) + "#include(Deep);"));
    // The depth is reported first, from within the included code, and then the include that led
    // there.
    EXPECT_EQ(Texts(procedure.messages),
              (std::vector<std::string>{kNestedTooDeeply, "While including procedure 'Deep' errors occured."}));
    SetTemplateLibrary(previous);
}

// Each function body nests within the limit, but calls within calls multiply
// the depth: a run that would exhaust the stack stops with an execution error.
TEST(ProcedureNesting, DeepCallsWithinCallsStopBeforeTheStackRunsOut)
{
    // The lines that start with slashes are the script's directives: they declare the function and
    // x and state the expected error. The body has 900 ifs, below the limit, but calls itself
    // without end.
    const std::string text = "// function forever(a) = " + Repeat("if (1) ", 900) +
                             "return forever(a + 1);\n"
                             "// var float x\n"
                             "x = forever(1);\n"
                             "// expect runtime error: 6 Procedure stopped after nesting function calls too deeply "
                             "in 'forever(a)'.\n";
    ProcedureScript script;
    std::string problem;
    ASSERT_TRUE(script.Read(text, problem)) << problem;
    ScriptOutcome outcome = script.Run();
    // The compile must pass, as each body by itself is shallow enough; the stop belongs to the
    // run.
    EXPECT_TRUE(outcome.compiled);
    for (const std::string& failure : script.Check(outcome))
        ADD_FAILURE() << failure;
}


// Messages as the tests compare them: text and line.
using Reports = std::vector<std::pair<std::string, int32_t>>;

// Keeps the line beside the text, so a message that is right but points to the wrong place also
// fails.
Reports TextsAndLines(const std::vector<MessageRecord>& records)
{
    Reports reports;
    for (const MessageRecord& record : records)
        reports.emplace_back(record.text, record.line);
    return reports;
}

// What the conversion reports about trees the parser and the checks let
// through, written as procedure text.
struct TextCase {
    const char* text;
    Reports messages;
};

// The names v and q are the vector and the queue that the test below declares. In the last row one
// mistake gives two messages: the argument without an index cannot be built, and then the call
// lacks its data.
const TextCase kConversionTextCases[] = {
    {"for (x = 0; x < 3; x + 1) y = y + 1;", {{"Syntax error: assignment in 'for' loop must have an '='.", -1}}},
    {"for (x = 0; x < 3; _max(x, 1)) x = x + 1;", {{"Syntax error: assignment in 'for' loop must have an '='.", -1}}},
    {"y = v;", {{"Syntax error: vector 'v' must have an index.", -1}}},
    {"v = 1;", {{"Syntax error: vector 'v' must have an index.", -1}}},
    {"q = 1;", {{"Syntax error: queue 'q' must have an index.", -1}}},
    {"y = _max(v, 1);",
     {{"Syntax error: vector 'v' must have an index.", -1},
      {"SYSTEM ERROR: HSANParameter failed to locate data for the function call.", -1}}},
};

TEST_F(ProcedureTest, ConversionReportsWhatTheChecksLetThrough)
{
    NumObj* x = dynamics.AddLocalFloat("x");
    dynamics.AddLocalFloat("y");
    dynamics.AddVector("v", nullptr, KindFloat, 3);
    dynamics.AddQueueFloat("q");
    for (const TextCase& row : kConversionTextCases) {
        SCOPED_TRACE(row.text);
        // A value that the loops would change: their first part sets x to 0, so a 5 afterwards
        // proves that not even the start of the loop was executed.
        x->SetFloat(5.0f);
        EXPECT_FALSE(Compile(row.text));
        EXPECT_EQ(TextsAndLines(procedure.messages), row.messages);
        EXPECT_EQ(procedure.Run(), 0.0f);
        EXPECT_EQ(x->GetFloat(), 5.0f); // nothing ran
    }
    // The same loop with a proper assignment compiles, so the first two rows fail because of their
    // last part and nothing else.
    ASSERT_TRUE(Compile("for (x = 0; x < 3; x = x + 1) y = y + 1;"));
}

// A text that does not parse keeps the parser's own text, with the line and
// column of the offending token, among the procedure's messages.
const TextCase kSyntaxErrorCases[] = {
    {"x = = 2;",
     {{"Parser exception (error string: 'Syntax error', message: '', bad lexeme: '', line: 1, row: 5')", 1}}},
    {"x = 1;\n\n  y = (x;",
     {{"Parser exception (error string: 'Syntax error', message: '', bad lexeme: '', line: 3, row: 9')", 3}}},
    {"x = 1;\r\nif (x) {\r\n  y = 2;\r\n",
     {{"Parser exception (error string: 'Unexpected end of file', message: '', bad lexeme: '', line: 4, row: 1')",
       4}}},
    {"x = 1e5;",
     {{"Parser exception (error string: 'Syntax error', message: '', bad lexeme: '', line: 1, row: 6')", 1}}},
};

TEST_F(ProcedureTest, SyntaxErrorsKeepTheParsersTextAndPosition)
{
    NumObj* x = dynamics.AddLocalFloat("x");
    dynamics.AddLocalFloat("y");
    for (const TextCase& row : kSyntaxErrorCases) {
        SCOPED_TRACE(row.text);
        x->SetFloat(5.0f);
        EXPECT_FALSE(Compile(row.text));
        EXPECT_EQ(TextsAndLines(procedure.messages), row.messages);
        EXPECT_EQ(procedure.Run(), 0.0f);
        EXPECT_EQ(x->GetFloat(), 5.0f);
    }
    // A later compile that succeeds leaves no stale message behind.
    EXPECT_TRUE(Compile("x = 1;"));
    EXPECT_TRUE(procedure.messages.empty());
}

// Stored trees (the tree form of a saved configuration) are checked and then
// converted whatever the checks found, so the conversion's own reports follow
// the checks' ones. Stored nodes carry line 0.
std::unique_ptr<AlphaNode> Node(int32_t kind, std::string name = {}, float value = 0.0f)
{
    auto node = std::make_unique<AlphaNode>();
    node->kind = kind;
    node->name = std::move(name);
    node->value = value;
    return node;
}

// The member pointer picks the link to fill. The node is handed back, so calls can be nested to
// build a tree in one expression, and ownership passes along with it.
std::unique_ptr<AlphaNode> Link(std::unique_ptr<AlphaNode> node, std::unique_ptr<AlphaNode> AlphaNode::*link,
                                std::unique_ptr<AlphaNode> child)
{
    (*node).*link = std::move(child);
    return node;
}

std::unique_ptr<AlphaNode> Var(std::string name)
{
    return Node(AlphaKind::VariableUse, std::move(name));
}

// The index hangs below the variable as its child0; without that child the same node names the
// whole vector.
std::unique_ptr<AlphaNode> Element(std::string name, float index)
{
    return Link(Var(std::move(name)), &AlphaNode::child0, Node(AlphaKind::Constant, {}, index));
}

// Either side may be null, which leaves that link empty; the stored cases use this for incomplete
// assignments.
std::unique_ptr<AlphaNode> Assign(std::unique_ptr<AlphaNode> target, std::unique_ptr<AlphaNode> value)
{
    return Link(Link(Node(AlphaKind::Assign), &AlphaNode::child0, std::move(target)), &AlphaNode::child1,
                std::move(value));
}

std::unique_ptr<AlphaNode> One()
{
    return Node(AlphaKind::Constant, {}, 1.0f);
}

// A statement of `kind` with the condition 1 and no bodies.
std::unique_ptr<AlphaNode> Bodiless(int32_t kind)
{
    return Link(Node(kind), &AlphaNode::child4, One());
}

// Writes the record of a procedure in tree form: both flags set, then the tree, an empty string
// and a zero.
void StoreTreeForm(std::stringbuf& buffer, const AlphaNode& root)
{
    Archive writer(&buffer, true);
    writer.Write(static_cast<int16_t>(1)); // tree form
    writer.Write(static_cast<int16_t>(1)); // with a tree
    WriteAlphaTree(root, writer);
    writer.Write(std::string_view(""));
    writer.Write(static_cast<int32_t>(0));
}

struct StoredCase {
    // The tree is a function and not a finished tree, because a unique_ptr cannot be copied out of
    // a constant table; every call builds a new one.
    const char* name;
    std::unique_ptr<AlphaNode> (*tree)();
    Reports messages;
};

// Where a check and the conversion both complain, the check's message stands first. A missing
// template, for example, is reported by name; its include node stays in the tree, and the
// conversion then meets a kind it does not know, 110.
const StoredCase kStoredTreeCases[] = {
    {"unknown kind", [] { return Node(999); },
     {{"During conversion to high speed, encountered an unknown AlphaNode type = '999'.", 0}}},
    {"function name as a value", [] { return Assign(Var("x"), Node(AlphaKind::FunctionName, "f")); },
     {{"During conversion to high speed, encountered an unknown AlphaNode type = '0'.", 0}}},
    {"include of a missing template", [] { return Node(AlphaKind::Include, "Nowhere"); },
     {{"Unable to find template 'Nowhere' in the Template Library.", 0},
      {"During conversion to high speed, encountered an unknown AlphaNode type = '110'.", 0}}},
    {"included procedure without its tree", [] { return Node(AlphaKind::IncludedProcedure, "Nowhere"); },
     {{"Unable to find template 'Nowhere' in the Template Library.", 0},
      {"SYSTEM ERROR: HSANComputeLocal missing left operation branch.", -1}}},
    {"if without body", [] { return Bodiless(AlphaKind::If); },
     {{"SYSTEM ERROR: HSANComputeIf missing 'true' execution branch.", -1}}},
    {"while without body", [] { return Bodiless(AlphaKind::While); },
     {{"SYSTEM ERROR: HSANComputeIf missing 'true' execution branch.", -1}}},
    {"do-while without body", [] { return Bodiless(AlphaKind::DoWhile); },
     {{"SYSTEM ERROR: HSANComputeIf missing 'true' execution branch.", -1}}},
    {"if-else without else",
     [] { return Link(Bodiless(AlphaKind::IfElse), &AlphaNode::child0, Assign(Var("x"), One())); },
     {{"SYSTEM ERROR: HSANComputeIfElse missing 'false' execution branch.", -1}}},
    {"if-else without either body", [] { return Bodiless(AlphaKind::IfElse); },
     {{"SYSTEM ERROR: HSANComputeIf missing 'true' execution branch.", -1},
      {"SYSTEM ERROR: HSANComputeIfElse missing 'false' execution branch.", -1}}},
    {"assignment without value", [] { return Assign(Var("x"), nullptr); },
     {{"SYSTEM ERROR: HSANAssign missing right side of '='.", -1}}},
    {"vector element without value", [] { return Assign(Element("v", 0.0f), nullptr); },
     {{"SYSTEM ERROR: HSANAssignVector missing right side of assignment.", -1}}},
    {"vector without index or value", [] { return Assign(Var("v"), nullptr); },
     {{"Syntax error: vector 'v' must have an index.", -1}}},
    {"queue without index or value", [] { return Assign(Var("q"), nullptr); },
     {{"Syntax error: queue 'q' must have an index.", -1}}},
    {"assignment without target", [] { return Assign(nullptr, One()); },
     {{"Missing variable on left side of '='.", 0}, {"SYSTEM ERROR: HSANAssign missing destination variable.", -1}}},
    {"assignment to a constant", [] { return Assign(One(), One()); },
     {{"Only a variable may exist on the left side of '='.", 0},
      {"SYSTEM ERROR: HSANAssign missing destination variable.", -1}}},
    {"unresolved variable", [] { return Assign(Var("x"), Var("nothing")); },
     {{"Unable to make sense of 'nothing' as a variable.", 0},
      {"HSAN: Unable to finish build operation.  Corrupt variable.", 0}}},
    {"call of an unknown function",
     [] { return Assign(Var("x"), Link(Node(AlphaKind::FunctionCall, "_nowhere"), &AlphaNode::child0, One())); },
     {{"Undefined function '_nowhere'.", 0}, {"SYSTEM ERROR: No function found.", -1}}},
    {"new object without its prefix", [] { return Node(AlphaKind::NewObject, "x"); },
     {{"SYSTEM ERROR: HSANNewObject '_new.object.' incorrect", -1}}},
};

TEST_F(ProcedureTest, StoredTreesReportWhatTheConversionCannotBuild)
{
    NumObj* x = dynamics.AddLocalFloat("x");
    dynamics.AddVector("v", nullptr, KindFloat, 3);
    dynamics.AddQueueFloat("q");
    for (const StoredCase& row : kStoredTreeCases) {
        SCOPED_TRACE(row.name);
        std::stringbuf buffer;
        // The temporary tree lives until this call returns, which is long enough as it is written
        // out here.
        StoreTreeForm(buffer, *row.tree());
        Archive reader(&buffer, false);
        ProcedureForSimObj loaded;
        loaded.Bind(this, true, 12, 0, 0);
        loaded.Load(CurrentFileVersion, reader);
        ASSERT_TRUE(loaded.treeForm);
        // Several of the trees assign 1 to x, so a 5 that is still there afterwards shows that no
        // part of them ran.
        x->SetFloat(5.0f);
        EXPECT_FALSE(loaded.Compile());
        EXPECT_EQ(TextsAndLines(loaded.messages), row.messages);
        EXPECT_EQ(loaded.Run(), 0.0f);
        EXPECT_EQ(x->GetFloat(), 5.0f);
    }
}

// The derivative kinds exist only in stored trees. Each run is one interval:
// d1 = (y - previous y) / seconds per interval, d2 = the change of two such
// values over the interval.
TEST_F(ProcedureTest, StoredDerivativesFollowTheirOperandFromRunToRun)
{
    NumObj* y = dynamics.AddLocalFloat("y");
    NumObj* d1 = dynamics.AddLocalFloat("d1");
    NumObj* d2 = dynamics.AddLocalFloat("d2");
    // Each of the two nodes has y as its own operand. The second assignment is linked through
    // next, so it runs after the first in the same interval.
    auto root = Assign(Var("d1"), Link(Node(41), &AlphaNode::child0, Var("y")));
    root->next = Assign(Var("d2"), Link(Node(42), &AlphaNode::child0, Var("y")));
    std::stringbuf buffer;
    StoreTreeForm(buffer, *root);
    Archive reader(&buffer, false);
    ProcedureForSimObj loaded;
    loaded.Bind(this, true, 12, 0, 0);
    loaded.Load(CurrentFileVersion, reader);
    ASSERT_TRUE(loaded.Compile()) << ::testing::PrintToString(Texts(loaded.messages));

    // The interval length is shared by the whole program; it is put back at the end of the test.
    // Half a second makes the divisions exact in float.
    const float previousSeconds = GetEvaluationOptions().secondsPerInterval;
    GetEvaluationOptions().secondsPerInterval = 0.5f;
    struct Interval {
        float y, d1, d2;
    };
    // For the third row, d1 = (4 - 1) / 0.5 = 6 and d2 = (6 - 2) / 0.5 = 8. The first row has no
    // earlier y, so d1 is 0. In the second, d2 is still 0 and not 4, because it needs two
    // differences, that is, three values of y. The last row gives (0 - 10) / 0.5 = -20.
    const Interval intervals[] = {{0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 0.0f}, {4.0f, 6.0f, 8.0f}, {9.0f, 10.0f, 8.0f},
                                  {9.0f, 0.0f, -20.0f}};
    for (const Interval& interval : intervals) {
        SCOPED_TRACE(interval.y);
        y->SetFloat(interval.y);
        loaded.Run();
        EXPECT_EQ(d1->GetFloat(), interval.d1);
        EXPECT_EQ(d2->GetFloat(), interval.d2);
    }
    GetEvaluationOptions().secondsPerInterval = previousSeconds;
}

// Include failures that stop before anything of the template is merged.
class PortedTemplate final : public ProcedureLibraryEntry {
public:
    std::string GetProcedureText(int32_t kind) override { return kind == 0 ? "y = 1;" : std::string(); }
    Procedure* GetPassProcedure(int32_t) override { return &procedure_; }
    NumObjList* GetVariableList(int32_t scope) override { return scope == ScopeStatic ? &statics : nullptr; }
    void SetUsed() override { used = true; }
    // Called in two ways: with checkOnly it changes nothing and returns the name of a clashing
    // port or null; without it the ports are taken over, which is counted here. The returned
    // pointer refers to a member and is valid as long as the template is.
    const std::string* MergePorts(ProcedureContext&, bool checkOnly) override
    {
        if (checkOnly)
            return clash.empty() ? nullptr : &clash;
        ++merges;
        return nullptr;
    }

    NumObjList statics{ScopeStatic};
    std::string clash;
    bool used = false;
    int merges = 0;

private:
    Procedure procedure_;
};

class EntryLibrary final : public TemplateLibraryView {
public:
    ProcedureLibraryEntry* FindTemplate(const std::string& name) override
    {
        auto found = entries.find(name);
        return found == entries.end() ? nullptr : found->second;
    }
    // Not owned; the test keeps the templates and must keep them longer than the library is in
    // use.
    std::map<std::string, ProcedureLibraryEntry*> entries;
};

TEST_F(ProcedureTest, IncludeConflictsStopBeforeAnythingIsMerged)
{
    PortedTemplate ported;
    ported.clash = "Inlet";
    // The port check comes before the variables are merged, so z must be missing from the object
    // after the clash.
    ported.statics.AddLocalFloat("z");
    EntryLibrary library;
    library.entries["Ported"] = &ported;
    TemplateLibraryView* previous = SetTemplateLibrary(&library);
    dynamics.AddLocalFloat("y");

    EXPECT_FALSE(Compile("#include(Ported);"));
    EXPECT_EQ(TextsAndLines(procedure.messages),
              (Reports{{"While including procedure 'Ported', port 'Inlet' already exists and is of a different type.",
                        1}}));
    EXPECT_EQ(statics.Find("z"), nullptr);
    EXPECT_FALSE(ported.used);
    EXPECT_EQ(ported.merges, 0);

    // A procedure without variable lists (a template's own procedure) cannot
    // include; the lists are looked at before the kind.
    for (int32_t kind : {0, 6}) {
        SCOPED_TRACE(kind);
        // Made without Bind, so there is no owner to supply variable lists. For kind 6 the message
        // about the forbidden place could be expected, but the missing lists are reported first.
        Procedure bare(kind);
        bare.Context().ownerTemplate = &ported;
        bare.SetText("#include(Ported);");
        EXPECT_FALSE(bare.Compile());
        EXPECT_EQ(TextsAndLines(bare.messages),
                  (Reports{{"While including procedure 'Ported', unable to locate variable lists.", 1}}));
    }
    EXPECT_FALSE(ported.used);

    // A variable of the template that the object already has, even of another
    // kind, is no conflict: the object's own variable is used.
    ported.clash.clear();
    // A string here, a float in the template. The value shows afterwards whether the object's
    // variable was left alone or replaced.
    statics.AddString("z")->SetString("kept");
    EXPECT_TRUE(Compile("#include(Ported);")) << ::testing::PrintToString(Texts(procedure.messages));
    EXPECT_EQ(statics.Count(), 1);
    EXPECT_EQ(statics.Find("z")->GetString(), "kept");
    EXPECT_TRUE(ported.used);
    // One successful compile takes over the ports once; the failed attempts before it did not
    // count.
    EXPECT_EQ(ported.merges, 1);
    SetTemplateLibrary(previous);
}

// A build from the held tree starts from nothing of the last one, as a build
// from text does: a procedure in tree form is built again whenever the
// function library changes.
TEST_F(ProcedureTest, AStoredTreeBuildsTheSameEveryTime)
{
    // The block's local is not yet known where the object's x is set.
    NumObj* x = dynamics.AddLocalFloat("x");
    // The first statement sets the object's x to 1. The block then declares its own x, which goes
    // from 5 to 6 and leaves the object's at 1.
    ASSERT_TRUE(Compile("x = 1;\nif (x > 0) {\nint x = 5;\nx = x + 1;\n}\n"));
    ProcedureForSimObj loaded;
    SaveAndReload(loaded);
    ASSERT_TRUE(loaded.treeForm);
    for (int build = 0; build < 3; ++build) {
        SCOPED_TRACE(build);
        ASSERT_TRUE(loaded.Compile());
        x->SetFloat(0.0f);
        loaded.Run();
        // If the block's x were left over from the last build, the first statement would find that
        // one instead and the object's x would stay 0.
        EXPECT_EQ(x->GetFloat(), 1.0f);
        // Still one local after the third build, so the locals are started afresh and not added
        // to.
        EXPECT_EQ(loaded.locals.Count(), 1);
    }

    // A variable missing at one build and added before the next: the old
    // build's report neither stays nor fails the new one.
    NumObj* later = dynamics.AddLocalFloat("later");
    ASSERT_TRUE(Compile("x = later + 1;\n"));
    // Saved while the variable still exists; the tree refers to it by name and is resolved again
    // at every build.
    SaveAndReload(loaded);
    dynamics.Remove("later");
    EXPECT_FALSE(loaded.Compile());
    // Looks at the first message alone, because the conversion may add its own about the same
    // variable.
    EXPECT_EQ(Texts(loaded.messages).front(), "Unable to make sense of 'later' as a variable.");
    later = dynamics.AddLocalFloat("later");
    later->SetFloat(2.0f);
    // The same tree now resolves, so the failed build left no mark in it, and its message is gone
    // as well: 2 + 1 = 3.
    ASSERT_TRUE(loaded.Compile()) << ::testing::PrintToString(Texts(loaded.messages));
    EXPECT_TRUE(loaded.messages.empty());
    loaded.Run();
    EXPECT_EQ(x->GetFloat(), 3.0f);
}

} // namespace
} // namespace tarvik
