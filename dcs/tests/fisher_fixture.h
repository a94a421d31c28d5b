#pragma once
// A connected Fisher server over a fake CHIP database, current for every tag.
#include <gtest/gtest.h>

#include "dcs/fisher/fisher_server.h"
#include "dcs/tests/fake_chip.h"

namespace tarvik::test {

class FisherFixture : public ::testing::Test {
protected:
    FisherFixture()
    {
        auto fake = std::make_unique<FakeChip>();
        chip = fake.get();
        server->GetConnection().SetLibrary(std::move(fake));
        DFCServerBase::SetCurrentServer(server.get());
        server->GetConnection().StartAccess();
    }
    ~FisherFixture() override
    {
        for (auto& tag : tags)
            tag->Shutdown();
    }

    // A tag that the test owns (shut down at the end), at `dbi`.
    DFCTag& NewTag(int type, uint16_t dbi = 1)
    {
        tags.push_back(NewFisherTag(type));
        tags.back()->SetDBI(dbi);
        return *tags.back();
    }
    static DFCVarBase& Var(DFCTag& tag, const char* name) { return *tag.VariableNamed(name); }
    static float FloatOf(DFCVarBase& v)
    {
        float f = 0;
        v.GetValue()->Get(f);
        return f;
    }
    static void Store(DFCTag& tag, const char* name, float value) { Var(tag, name).GetValue()->Set(value); }
    DFCChipConnection& Connection() { return server->GetConnection(); }

    Ptr<DFCServerBase> server{new DFCServerBase};
    FakeChip* chip = nullptr;
    std::vector<Ptr<DFCTag>> tags;
};

} // namespace tarvik::test
