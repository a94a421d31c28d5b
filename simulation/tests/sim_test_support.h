#pragma once
// Helpers shared by the simulation tests: an object system with its type
// library, an in-memory archive pair, and a small encoder that spells out the
// archive's tagged bytes by hand for golden-byte checks.
#include "core/archive/archive.h"
#include "simulation/objects/port.h"
#include "simulation/runtime/message_log.h"
#include "simulation/runtime/object_system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace tarvik::testing {

class ObjectSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        system.BuildTypeLibrary();
        SetLiveObjectSystem(&system);
        GetMessageLog().ClearLog();
    }
    void TearDown() override {
        SetLiveObjectSystem(nullptr);
        GetMessageLog().ClearLog();
    }
    std::vector<std::string> LogTexts() const {
        std::vector<std::string> texts;
        for (const MessageLocation& m : GetMessageLog().Messages())
            texts.push_back(m.GetText(true));
        return texts;
    }
    // A new item of the system, named.
    template <class T>
    T* Make(int32_t type, const std::string& name) {
        auto* item = static_cast<T*>(system.Add(type, true));
        item->SetName(name);
        return item;
    }

    SimulationObjectSystem system;
};

// A system whose port table holds one type, "flow", with a "pressure" variable.
class FlowPortTest : public ObjectSystemTest {
protected:
    void SetUp() override {
        ObjectSystemTest::SetUp();
        GetPortTypeTable().Clear();
        flow = GetPortTypeTable().AddType("flow");
        GetPortTypeTable().FindTypeById(flow)->variables.AddLocalFloat("pressure");
    }
    int32_t flow = 0;
};

// Tagged bytes as the archive stores them: short and long big-endian, float
// little-endian, strings as a tag-3 length and the bytes.
class Bytes {
public:
    Bytes& Short(int16_t v) {
        out_ += '\x02';
        out_ += static_cast<char>((v >> 8) & 0xff);
        out_ += static_cast<char>(v & 0xff);
        return *this;
    }
    Bytes& Long(int32_t v) {
        out_ += '\x03';
        for (int shift = 24; shift >= 0; shift -= 8)
            out_ += static_cast<char>((v >> shift) & 0xff);
        return *this;
    }
    Bytes& Float(float v) {
        out_ += '\x04';
        char raw[4];
        std::memcpy(raw, &v, 4);
        out_.append(raw, 4);
        return *this;
    }
    Bytes& String(const std::string& s) {
        out_ += '\x06';
        Long(static_cast<int32_t>(s.size()));
        out_ += s;
        return *this;
    }
    // An empty variable list: long 0, float list version.
    Bytes& EmptyList() { return Long(0).Float(2.296f); }
    Bytes& Raw(const std::string& bytes) {
        out_ += bytes;
        return *this;
    }
    const std::string& str() const { return out_; }

private:
    std::string out_;
};

// Writes with `write` into memory and answers the bytes.
template <class F>
std::string WriteBytes(F write) {
    std::stringbuf buffer;
    {
        Archive ar(&buffer, true);
        write(ar);
    }
    return buffer.str();
}

// Reads `bytes` with `read`.
template <class F>
void ReadBytes(const std::string& bytes, F read) {
    std::stringbuf buffer(bytes);
    Archive ar(&buffer, false);
    read(ar);
}

} // namespace tarvik::testing
