// The library as the program sees it: linked by import, or opened by name,
// reached only through its exported entry points and virtual calls.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include "dcs/interfaces.h"

namespace tarvik {
namespace {

using FactoryEntry = Ptr<DCSIServerFactory> (*)();

class Library {
public:
    Library() : handle_(dlopen(MORVANE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL)) {}
    ~Library()
    {
        if (handle_)
            dlclose(handle_);
    }
    void* Find(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    void* handle_;
};

TEST(MorvaneLibrary, ExportsOnlyItsEntryPoints)
{
    Library library;
    ASSERT_TRUE(library) << dlerror();
    auto entry = reinterpret_cast<FactoryEntry>(library.Find("GetDCSIServerFactory"));
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(library.Find("_ZN6tarvik11DCSIUnknown6AddRefEv"), nullptr);
    EXPECT_NE(library.Find("_ZN6tarvik11DCSIUnknown7ReleaseEv"), nullptr);
    EXPECT_NE(library.Find("_ZN6tarvik11DCSIUnknown14QueryInterfaceEPKvPPv"), nullptr);
    // The servers' own code stays inside.
    EXPECT_EQ(library.Find("_ZN6tarvik8UDServerC1Ev"), nullptr);
    EXPECT_EQ(library.Find("_ZN6tarvik7MorvaneC1Ev"), nullptr);

    // The entry found by name is the one the import binds to: one factory.
    Ptr<DCSIServerFactory> byName = entry();
    Ptr<DCSIServerFactory> imported = GetDCSIServerFactory();
    ASSERT_TRUE(imported);
    EXPECT_EQ(byName, imported);
}

TEST(MorvaneLibrary, ReferencesBalanceAcrossTheBoundary)
{
    Ptr<DCSIServerFactory> factory = GetDCSIServerFactory();
    ASSERT_TRUE(factory);
    const uint32_t factoryCount = factory->GetRefCount();
    {
        Ptr<DCSIServer> server = factory->CreateServer("User Defined");
        ASSERT_TRUE(server);
        EXPECT_EQ(server->GetRefCount(), 2u); // the factory's list and ours
        ASSERT_TRUE(server->CreateItem({"FT-101"}));
        Ptr<DCSIItem> tag = server->FindItem("FT-101");
        ASSERT_TRUE(tag);
        EXPECT_EQ(tag->GetRefCount(), 2u);
        {
            Ptr<DCSIItem> copy = tag;
            Ptr<DCSIItem> byPath = server->FindItemByPath("FT-101");
            EXPECT_EQ(tag->GetRefCount(), 4u);
        }
        EXPECT_EQ(tag->GetRefCount(), 2u);

        // Values made on this side are handed over for one call.
        CValueFloat value(12.5f);
        EXPECT_TRUE(tag->SetValue(value));
        float read = 0;
        EXPECT_TRUE(tag->GetValue()->Get(read));
        EXPECT_EQ(read, 12.5f);
        std::string text;
        tag->GetValue()->GetText(text);
        EXPECT_EQ(text, "12.500000");

        // The run interval as the run-time drives it.
        EXPECT_TRUE(server->PrepareCycle(0, nullptr));
        EXPECT_TRUE(server->ReadValues());
        EXPECT_TRUE(server->AfterRead());
        EXPECT_TRUE(server->BeforeWrite());
        EXPECT_TRUE(server->WriteValues());

        EXPECT_TRUE(factory->RemoveServer(server));
        EXPECT_EQ(server->GetRefCount(), 1u);
        EXPECT_EQ(tag->GetRefCount(), 1u); // released by the server's shutdown
    }
    Ptr<DCSIServer> fisher = factory->CreateServer("Fisher - dummy connection");
    ASSERT_TRUE(fisher);
    EXPECT_TRUE(factory->Shutdown());
    EXPECT_EQ(fisher->GetRefCount(), 1u);
    EXPECT_EQ(factory->GetRefCount(), factoryCount);
}

} // namespace
} // namespace tarvik
