/*
 * Checks the shader library on a fake engine: saving and loading its tree, binding procedures to
 * locations, choosing a vertex and pixel pair for a mesh, and giving out ids. Procedures compile
 * by a script that names the ones to fail, and a factory makes the same scripted objects when a
 * tree is loaded. The tests share one process-wide library, so the fixture empties it before and
 * after each. A program is filled with procedures, then built, and only then can it be marked
 * stable and get an id. Loading replaces the whole tree, so references taken earlier end there.
 */
#include "engine/render/shader_library.h"

#include "core/archive/archive.h"
#include "engine/gfx/testing/recording_backend.h"
#include "engine/scene/scene_nodes.h"
#include "engine/scene/testing/scene_fakes.h"
#include "engine/scene/vertex_formats.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace tarvik {
namespace {

using testing::FakeGFX;
using testing::FakeObjectFactory;
using testing::MemoryVertexStream;
using testing::ScopedObjectFactory;

// Compiles every procedure but those named in `failing`, which report line 11.
struct CompileScript {
    std::set<std::string> failing;
    int compiles = 0;
    int cacheReleases = 0;
};
// Points at the running fixture's counters and is null between tests. The scripted classes use it
// without a check, so they may compile or release caches only while a fixture is alive.
CompileScript* script = nullptr;

class ScriptedProcedure : public ShaderProcedure {
public:
    using ShaderProcedure::ShaderProcedure;
    // Counts every attempt, failed ones included, so tests can tell how often and how far a build
    // went. Either output may be null. The line number and the text differ on purpose (11 and 12),
    // which shows that each is passed on separately.
    bool Compile(int* errorLine, std::string* errorText) override
    {
        ++script->compiles;
        if (!script->failing.count(name))
            return true;
        if (errorLine)
            *errorLine = 11;
        if (errorText)
            *errorText = "(12): error";
        return false;
    }
};

class ScriptedProgram : public ShaderProgram {
public:
    void ReleaseBackEndCache() override { ++script->cacheReleases; }
};

// Loading a library creates its programs and procedures through the object factory, so this makes
// loaded trees as scripted as those built by hand.
class ShaderFactory : public FakeObjectFactory {
public:
    using FakeObjectFactory::FakeObjectFactory;
    ShaderProgram* CreateShaderProgram() override { return new ScriptedProgram; }
    ShaderProcedure* CreateShaderProcedure(ShaderProgram* owner) override { return new ScriptedProcedure(owner); }
};

class RenderShaderLibrary : public ::testing::Test {
protected:
    RenderShaderLibrary() : live(&factory)
    {
        // Has to come before the first Clear, which may release a back end cache and so reach the
        // counters.
        script = &compiles;
        factory.makeVertexStream = [](VertexStreamOwner* owner) -> VertexStream* {
            return new MemoryVertexStream(owner);
        };
        library.Clear();
        library.SetEngine(&gfx);
    }
    ~RenderShaderLibrary() override
    {
        // The library outlives the fixture, so it is emptied while the factory, the fake engine
        // and the counters still exist; only then is the script pointer dropped.
        library.Clear();
        library.SetEngine(nullptr);
        script = nullptr;
    }

    // The program takes ownership, so the returned reference is good as long as the program is.
    // Kind 0 is a vertex and 1 a pixel procedure; location is the number of lights it serves, with
    // -1 for the default entry.
    static ScriptedProcedure& Add(ShaderProgram& program, const std::string& name, int kind, int location,
                                  int streams = 1, int interfaceCode = 0)
    {
        auto& procedure = static_cast<ScriptedProcedure&>(
            program.AddProcedure(std::make_unique<ScriptedProcedure>(&program)));
        procedure.name = name;
        procedure.kind = kind;
        procedure.location = location;
        procedure.streamCount = streams;
        procedure.interfaceCode = interfaceCode;
        return procedure;
    }
    // A new program still needs a build and has no id until MarkStable gives it one.
    ShaderProgram& NewProgram(ShaderProgramNode& parent, const std::string& name)
    {
        auto& program = static_cast<ShaderProgram&>(parent.Append(std::make_unique<ScriptedProgram>()));
        program.name = name;
        return program;
    }

    CompileScript compiles;
    FakeGFX gfx;
    ShaderFactory factory{&gfx};
    // Declared after the factory it installs, so it is taken down first and the factory is never
    // in use after its end.
    ScopedObjectFactory live;
    ShaderLibrary& library = TheShaderLibrary();
};

std::pair<ShaderProcedure*, ShaderProcedure*> NoPair()
{
    return {nullptr, nullptr};
}

// Writes the version in front of the node, the layout LoadFrom expects. The inner block ends the
// archive before the buffer is read, so nothing it might still hold back is missed.
std::string Saved(const ShaderProgramNode& node, float version = 2.296f)
{
    std::stringbuf bytes;
    {
        Archive archive(&bytes, true);
        archive.WriteFloat(version);
        node.Save(archive);
    }
    return bytes.str();
}

TEST_F(RenderShaderLibrary, TreesSaveAndLoadToTheSameBytes)
{
    ShaderProgramNode& folder = library.GetRoot().Append(std::make_unique<ShaderProgramNode>("Water"));
    ShaderProgram& program = NewProgram(folder, "Ripple");
    program.source = "vertex ripple ...";
    program.notes = "for the basin";
    program.requiredMask = ElementMask(*VertexInfoForFVF(274));
    ShaderProcedure& vertex = Add(program, "vs", ShaderProcedure::kVertex, -1, 2, 7);
    // One procedure has every flag set and the other a single one, so a flag stored in the wrong
    // place would change the bytes.
    vertex.semantics.fill(true);
    Add(program, "ps", ShaderProcedure::kPixel, 3, 1, 7).semantics[kSemanticArbitrary] = true;
    // The build has to come first, since MarkStable refuses a program that still needs one. The id
    // it gives, 1, is what the lookups after the load use.
    ASSERT_TRUE(program.Build(nullptr, nullptr, nullptr));
    ASSERT_TRUE(program.MarkStable());
    NewProgram(library.GetRoot(), "Empty");

    const std::string first = Saved(library.GetRoot());
    const auto bytes = reinterpret_cast<const unsigned char*>(first.data());
    // The load empties the library before reading, so folder, program and vertex refer to
    // destroyed objects from here on. The bytes live in first, outside the library, and stay
    // valid.
    ASSERT_TRUE(library.LoadFrom(bytes, first.size()));
    EXPECT_EQ(Saved(library.GetRoot()), first);

    ASSERT_EQ(library.GetRoot().children.size(), 2u);
    const ShaderProgramNode& water = *library.GetRoot().children[0];
    EXPECT_EQ(water.name, "Water");
    EXPECT_EQ(water.AsProgram(), nullptr);
    const ShaderProgram* ripple = water.children.at(0)->AsProgram();
    ASSERT_NE(ripple, nullptr);
    EXPECT_EQ(library.FindProgram(1), ripple);
    EXPECT_EQ(FindShaderProgram(1), ripple);
    EXPECT_EQ(ripple->notes, "for the basin");
    ASSERT_EQ(ripple->GetProcedures().size(), 2u);
    const ShaderProcedure& vs = *ripple->GetProcedures()[0];
    EXPECT_EQ(vs.streamCount, 2);
    EXPECT_EQ(vs.interfaceCode, 7);
    EXPECT_EQ(vs.owner, ripple);
    for (bool flag : vs.semantics)
        EXPECT_TRUE(flag);
    EXPECT_FALSE(ripple->NeedsBuild()); // LoadFrom builds everything
}

TEST_F(RenderShaderLibrary, ProcedureFlagsAreReadAboveTheirVersions)
{
    // Every stored flag set, then a sentinel: a reader out of step misses it.
    const struct {
        float version;
        std::vector<ShaderSemantic> unread;
    } cases[] = {
        {2.26f, {kSemanticMaterialDiffuse, kSemanticEnvStrength, kSemanticArbitrary, kSemanticBoundingMatrix,
                  kSemanticInvBoundingMatrix, kSemanticInvWorldMatrix, kSemanticInvViewMatrix}},
        {2.27f, {kSemanticArbitrary, kSemanticBoundingMatrix, kSemanticInvBoundingMatrix, kSemanticInvWorldMatrix,
                 kSemanticInvViewMatrix}},
        {2.29f, {kSemanticBoundingMatrix, kSemanticInvBoundingMatrix, kSemanticInvWorldMatrix,
                 kSemanticInvViewMatrix}},
        {2.294f, {kSemanticInvWorldMatrix, kSemanticInvViewMatrix}},
        {2.296f, {}},
    };
    const int storedFlags[] = {8, 9, 10, 11, 13, 15}; // flags present up to 2.265, 2.269, 2.273, 2.293, 2.295, now
    for (const auto& c : cases) {
        // The literals are floats and the limits doubles: 2.27f is slightly below 2.27 but still
        // above 2.269, so ten flags are written. That fits the row, which lists five of the
        // fifteen as unread.
        const double v = c.version;
        const int present = v > 2.295   ? storedFlags[5]
                            : v > 2.293 ? storedFlags[4]
                            : v > 2.273 ? storedFlags[3]
                            : v > 2.269 ? storedFlags[2]
                            : v > 2.265 ? storedFlags[1]
                                        : storedFlags[0];
        std::stringbuf bytes;
        {
            Archive out(&bytes, true);
            out.WriteString("p");
            for (int32_t v : {1, 1, 0, 5})
                out.WriteLong(v);
            for (int i = 0; i < present; ++i)
                out.WriteLong(1);
            out.WriteLong(4242);
        }
        Archive in(&bytes, false);
        ScriptedProcedure procedure(nullptr);
        procedure.Load(in, c.version);
        // Reading one flag too few would return a 1 here, and one too many would swallow the
        // sentinel.
        EXPECT_EQ(in.ReadLong(), 4242) << c.version;
        EXPECT_EQ(procedure.kind, ShaderProcedure::kPixel);
        EXPECT_EQ(procedure.interfaceCode, 5);
        for (std::size_t s = 0; s < kSemanticCount; ++s) {
            const bool unread = std::count(c.unread.begin(), c.unread.end(), static_cast<ShaderSemantic>(s)) != 0;
            // Flags the version does not store must come out false, not merely be skipped.
            EXPECT_EQ(procedure.semantics[s], !unread) << c.version << " flag " << s;
        }
    }
}

TEST_F(RenderShaderLibrary, BindReportsConflictsStreamCountsAndMisfits)
{
    struct Proc {
        const char* name;
        int kind, location, streams, interfaceCode;
    };
    // Two procedures of one kind conflict when location and stream count are both equal; one and
    // two streams may share a location. A pixel procedure placed where vertex procedures exist
    // must have the interface code of one of them: 3 matches neither 1 nor 2 and is refused, while
    // 2 fits the second. Messages are compared exactly, double spaces included.
    const struct {
        std::vector<Proc> procedures;
        const char* message; // null: binds
    } cases[] = {
        {{{"a", 0, 2, 1, 0}, {"b", 0, 2, 1, 0}}, "The procedure  'b' conflicts with 'a'."},
        {{{"a", 0, 2, 1, 0}, {"b", 0, 2, 2, 0}}, nullptr},
        {{{"m", 0, -1, 3, 0}}, "Invalid stream count for procedure 'm'."},
        {{{"v", 0, 1, 1, 1}, {"w", 0, 1, 2, 2}, {"p", 1, 1, 1, 3}},
         "Cannot find a proper location for the procedure  'p'."},
        {{{"v", 0, 1, 1, 1}, {"w", 0, 1, 2, 2}, {"p", 1, 1, 1, 2}}, nullptr},
        {{{"p", 1, 0, 1, 0}, {"q", 1, 0, 1, 0}}, "The procedure  'q' conflicts with 'p'."},
        {{{"p", 1, 2000000000, 1, 0}}, "Invalid location for procedure 'p'."},
        {{{"v", 0, -7, 1, 0}, {"p", 1, -9, 1, 0}}, nullptr}, // below -1 is the default entry
    };
    for (const auto& c : cases) {
        ScriptedProgram program;
        for (const Proc& p : c.procedures)
            Add(program, p.name, p.kind, p.location, p.streams, p.interfaceCode);
        // Starts with old text to show that a successful build empties it.
        std::string error = "stale";
        EXPECT_EQ(program.Build(nullptr, nullptr, &error), c.message == nullptr) << c.procedures[0].name;
        EXPECT_EQ(error, c.message ? c.message : "") << c.procedures[0].name;
        // After a failed bind the program still counts as needing a build.
        EXPECT_EQ(program.NeedsBuild(), c.message != nullptr);
    }
}

TEST_F(RenderShaderLibrary, SelectProceduresFitsTheNodesStreamsAndLights)
{
    ScriptedProgram program;
    program.requiredMask = ElementMask(*VertexInfoForFVF(274));
    ShaderProcedure& vDefault = Add(program, "v", 0, -1);
    ShaderProcedure& pDefault = Add(program, "p", 1, -1);
    ShaderProcedure& vTwo = Add(program, "v2", 0, 2, 1, 5);
    ShaderProcedure& vMorph = Add(program, "vm", 0, -1, 2);
    ShaderProcedure& pOther = Add(program, "p1", 1, 1, 1, 0);

    SceneNodeTriMesh node(nullptr);
    EXPECT_EQ(program.SelectProcedures(&node), NoPair()); // no stream
    // Selecting builds the program on demand, even for a node that ends up with no pair.
    EXPECT_FALSE(program.NeedsBuild());
    node.SetFormat(274, 3, false);
    node.FindStream(0, true);
    // The light count picks the location, and an empty one falls back to the default. One light
    // finds no vertex procedure at 1, so the default joins p1, both with code 0. Two lights find
    // v2 with code 5, but the only pixel candidate is the default with code 0, so that half is
    // null.
    const struct {
        int lights;
        bool morph;
        ShaderProcedure* vertex;
        ShaderProcedure* pixel;
    } cases[] = {
        {0, false, &vDefault, &pDefault},
        {1, false, &vDefault, &pOther},
        {2, false, &vTwo, nullptr}, // interface codes differ: no pixel half
        {3, false, &vDefault, &pDefault}, // beyond the table: the default pair
        {0, true, &vMorph, &pDefault},
    };
    for (const auto& c : cases) {
        node.lights.assign(static_cast<std::size_t>(c.lights), 0);
        // The second stream stays on the node, so the morph case has to be the last row. With two
        // streams the vertex procedure made for two is taken.
        if (c.morph)
            node.FindStream(10, true);
        const auto [vertex, pixel] = program.SelectProcedures(&node);
        EXPECT_EQ(vertex, c.vertex) << c.lights << c.morph;
        EXPECT_EQ(pixel, c.pixel) << c.lights << c.morph;
    }
    EXPECT_EQ(program.SelectProcedures(nullptr), NoPair());

    // Another format: nothing.
    SceneNodeTriMesh plain(nullptr);
    plain.SetFormat(18, 3, false);
    plain.FindStream(0, true);
    // This format lacks elements that requiredMask asks for, so no vertex procedure is offered.
    EXPECT_EQ(program.SelectProcedures(&plain).first, nullptr);

    // A failed build is tried once, not on every frame.
    compiles.failing = {"v2"};
    // Makes the program need a build again; without it the earlier successful build would simply
    // be used.
    program.Invalidate();
    compiles.compiles = 0;
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(program.SelectProcedures(&node).first, nullptr);
    // Compiling follows the order of adding and stops at v2, which makes three. Building again on
    // each of the three frames would make nine.
    EXPECT_EQ(compiles.compiles, 3); // v, p and the failing v2, once
    EXPECT_TRUE(program.BuildFailed());
}

TEST_F(RenderShaderLibrary, IdsAreGivenOnceAndNeverLeftBehind)
{
    ShaderProgram& a = NewProgram(library.GetRoot(), "a");
    ShaderProgram& b = NewProgram(library.GetRoot(), "b");
    ShaderProgram& c = NewProgram(library.GetRoot(), "c");
    EXPECT_FALSE(a.MarkStable()); // needs a build
    ASSERT_TRUE(library.BuildAll(nullptr, nullptr, nullptr));
    ASSERT_TRUE(a.MarkStable());
    ASSERT_TRUE(b.MarkStable());
    // Marking a second time succeeds and changes nothing.
    EXPECT_TRUE(a.MarkStable());
    EXPECT_EQ(a.GetId(), 1u); // kept for life
    EXPECT_EQ(b.GetId(), 2u);
    EXPECT_TRUE(library.GetRoot().HasStableProgram());
    EXPECT_FALSE(library.GetRoot().HasProgramWithValue());
    c.value = 3;
    EXPECT_TRUE(library.GetRoot().HasProgramWithValue());
    EXPECT_TRUE(library.GetRoot().IsInSubtree(&c));
    EXPECT_FALSE(c.IsInSubtree(&library.GetRoot()));

    // A file that holds id 4 and then id 1 twice: the second 1 is not entered.
    std::stringbuf stored;
    {
        Archive out(&stored, true);
        out.WriteFloat(2.296f);
        out.WriteString("Root");
        out.WriteLong(3);
        // Each entry is a 1 for a program, its name, three numbers with the child count first and
        // the id second, two empty texts and a procedure count of 0.
        for (int32_t id : {4, 1, 1}) {
            out.WriteLong(1);
            out.WriteString("p");
            for (int32_t v : {0, id, 0})
                out.WriteLong(v);
            out.WriteString("");
            out.WriteString("");
            out.WriteLong(0);
        }
    }
    const std::string bytes = stored.str();
    // Clearing in the fixture may have counted already, so the check compares with the number
    // before the load. One load means one release, although three programs were in the library.
    const int releases = compiles.cacheReleases;
    ASSERT_TRUE(library.LoadFrom(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    EXPECT_EQ(compiles.cacheReleases, releases + 1); // LoadFrom clears first
    EXPECT_EQ(library.GetIds().size(), 2u);
    const auto& loaded = library.GetRoot().children;
    EXPECT_EQ(library.FindProgram(4), loaded[0]->AsProgram());
    EXPECT_EQ(library.FindProgram(1), loaded[1]->AsProgram());
    // The duplicate stays in the tree but its id is reset to 0, so a lookup of 1 has one answer.
    EXPECT_EQ(loaded[2]->AsProgram()->GetId(), 0u);
    ShaderProgram& fresh = NewProgram(library.GetRoot(), "fresh");
    ASSERT_TRUE(fresh.Build(nullptr, nullptr, nullptr));
    ASSERT_TRUE(fresh.MarkStable());
    // Gaps are not filled: with 4 and 1 in use the next id is 5, although 2 and 3 are free.
    EXPECT_EQ(fresh.GetId(), 5u); // after the largest

    library.Clear();
    EXPECT_TRUE(library.GetIds().empty());
    EXPECT_EQ(library.FindProgram(4), nullptr);
    // An id of 0 means that none was given, so it never finds a program.
    EXPECT_EQ(library.FindProgram(0), nullptr);
}

TEST_F(RenderShaderLibrary, BuildAllStopsAtTheFirstFailure)
{
    ShaderProgram& first = NewProgram(library.GetRoot(), "first");
    Add(first, "ok", 0, -1);
    // Sits between the two root programs to show the order of the build: the tree is walked depth
    // first, first, then second inside the folder, then third.
    ShaderProgramNode& folder = library.GetRoot().Append(std::make_unique<ShaderProgramNode>("f"));
    ShaderProgram& second = NewProgram(folder, "second");
    ShaderProcedure& broken = Add(second, "broken", 0, -1);
    Add(second, "after", 1, -1);
    ShaderProgram& third = NewProgram(library.GetRoot(), "third");
    compiles.failing = {"broken"};

    ShaderProcedure* failed = nullptr;
    int line = 0;
    std::string error;
    EXPECT_FALSE(library.BuildAll(&failed, &line, &error));
    EXPECT_EQ(failed, &broken);
    EXPECT_EQ(line, 11);
    EXPECT_EQ(error, "(12): error");
    // The two are "ok" and "broken"; the failure ends the walk within the program as well as
    // across the tree.
    EXPECT_EQ(compiles.compiles, 2); // "after" is not compiled
    EXPECT_FALSE(first.NeedsBuild());
    EXPECT_TRUE(third.NeedsBuild());

    library.SetEngine(nullptr);
    EXPECT_FALSE(library.BuildAll(&failed, &line, &error));
    EXPECT_EQ(error, "Can't build the shader programs with an uninitialized engine.");
    // The outputs still held the earlier failure, so they must be overwritten: no procedure is to
    // blame here, and the line is -1.
    EXPECT_EQ(failed, nullptr);
    EXPECT_EQ(line, -1);
}

TEST_F(RenderShaderLibrary, DamagedLibrariesEndCleanly)
{
    const auto load = [this](const std::string& bytes) {
        return library.LoadFrom(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    };
    // Even without data the root is left named and empty, so the library stays usable after a
    // failed load.
    EXPECT_FALSE(library.LoadFrom(nullptr, 0));
    EXPECT_EQ(library.GetRoot().name, "Root");
    EXPECT_TRUE(library.GetRoot().children.empty());

    // An empty root is a library too.
    EXPECT_TRUE(load(Saved(ShaderProgramNode("Root"))));

    // Folders nested far deeper than any library: refused, nothing overflows.
    std::stringbuf deep;
    {
        Archive out(&deep, true);
        out.WriteFloat(2.296f);
        out.WriteString("Root");
        // Each round writes a child count of 1, a 0 for a folder and its name, and the final 0
        // closes the innermost folder. The data is complete, so only the depth can be the reason
        // for refusing it.
        for (int i = 0; i < 5000; ++i) {
            out.WriteLong(1);
            out.WriteLong(0);
            out.WriteString("f");
        }
        out.WriteLong(0);
    }
    EXPECT_FALSE(load(deep.str()));

    // Counts far beyond the data end with the data.
    for (const int32_t hostile : {0x7FFFFFFF, 1000000}) {
        std::stringbuf bytes;
        {
            Archive out(&bytes, true);
            out.WriteFloat(2.296f);
            out.WriteString("Root");
            out.WriteLong(hostile);
            out.WriteLong(1); // a program
            out.WriteString("p");
            out.WriteLong(0);
            out.WriteLong(3);
            out.WriteLong(0);
            out.WriteString("src");
            out.WriteString("");
            out.WriteLong(hostile); // procedures
        }
        EXPECT_FALSE(load(bytes.str()));
        // A failed load keeps what it had read: the one program stays in the tree and is found
        // under its id 3. The next load clears it away.
        ASSERT_EQ(library.GetRoot().children.size(), 1u);
        EXPECT_EQ(library.FindProgram(3), library.GetRoot().children[0]->AsProgram());
    }

    // A number where the name belongs, and a program with children.
    std::stringbuf wrong;
    {
        Archive out(&wrong, true);
        out.WriteFloat(2.296f);
        out.WriteString("Root");
        out.WriteLong(1);
        out.WriteLong(1);
        out.WriteString("p");
        // The other hand-written programs have a child count of 0 in this place. The 2 announces
        // children that a program may not have, and nothing follows it.
        out.WriteLong(2);
    }
    EXPECT_FALSE(load(wrong.str()));
}

} // namespace
} // namespace tarvik
