#pragma once
// What the portal world's tests share: the test shape registered, the dummy
// engine's object factory (so that mesh nodes get vertex streams) and helpers
// to write a shape record and read one back.
#include "core/archive/archive.h"
#include "engine/render/dummy_backend.h"
#include "world/tests/world_bytes.h"
#include "world/tests/world_test_shape.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tarvik::testing {

class WorldTest : public ::testing::Test {
protected:
    WorldTest() : previousFactory(TheObjectFactory)
    {
        factory = new ObjectFactoryDummy(&gfx, nullptr);
        TheObjectFactory = factory;
    }
    ~WorldTest() override
    {
        TheObjectFactory = previousFactory;
        delete factory;
        DestroyMeshGenerators();
    }

    // A closed square ring of side size at height y, centred on the origin.
    static OnePolygon Square(PolygonalPortalShape* owner, float size, float y)
    {
        OnePolygon ring(owner);
        ring.MakeSquare(size, y);
        return ring;
    }
    std::unique_ptr<TestPrismShape> MakePrism(float size, float height) { return MakeTestPrism(size, height); }
    static std::string Written(PortalShape& shape)
    {
        MemoryStream stream;
        {
            Archive archive(&stream, true);
            WriteShapeFile(archive, shape);
        }
        return std::string(stream.View());
    }
    static bool ReadBack(std::string_view bytes, float version, std::unique_ptr<PortalShape>& out)
    {
        ByteSpanStream stream(bytes.data(), bytes.size());
        Archive archive(&stream, false);
        return ReadShapeFile(archive, version, out, ShapeContext{});
    }

    TestShapeRegistration registration;
    GFX_Dummy gfx{nullptr};
    ObjectFactory* previousFactory;
    ObjectFactoryDummy* factory = nullptr;
};

} // namespace tarvik::testing
