#pragma once
// A light of the scene: named light parameters keyed over the animation's
// frames. Setting a frame shows the parameters interpolated between the keys
// around it.
//
// Light record, in the order the values appear:
//   long   number of keys
//   per key, in ascending frame order: long frame, the light parameters record
//   long   the current frame        (read above 2.253)
//   string the name                 (read above 2.253)
#include "engine/gfx/light_parameters.h"
#include "engine/scene/animation_interface.h"

#include <cstdint>
#include <map>
#include <string>

namespace tarvik {

class Archive;

class ObjectLight : public AnimationInterface {
public:
    // One key at frame 0 with the default parameters, which it shows.
    ObjectLight();

    uint32_t GetFirstFrame() const override;
    uint32_t GetLastFrame() const override;
    uint32_t GetCurrentFrame() const override { return currentFrame; }
    // Clamped to the keys; a frame it already shows is not evaluated again.
    void SetFrame(uint32_t frame) override;

    // Shows the parameters of frame: the key's own at a key, else the mix of
    // the keys around it; nothing changes outside the keys.
    void Evaluate(uint32_t frame);
    // The parameters of an exact key, or null.
    LightParameters* GetKey(uint32_t frame);
    const LightParameters* GetKey(uint32_t frame) const;
    // Makes or replaces a key.
    void SetKey(uint32_t frame, const LightParameters& parameters) { keys[frame] = parameters; }
    bool RemoveKey(uint32_t frame) { return keys.erase(frame) != 0; }
    // The nearest key frame (the later one on a tie); 0 without keys.
    uint32_t NearestKey(uint32_t frame) const;
    // The first key frame after frame, else the last key frame; 0 without keys.
    uint32_t NextKey(uint32_t frame) const;
    const std::map<uint32_t, LightParameters>& GetKeys() const { return keys; }

    const LightParameters& GetParameters() const { return current; }
    const std::string& GetName() const { return name; }
    void SetName(const std::string& text) { name = text; }

    void Save(Archive& archive) const;
    // A record that ends early leaves the keys read so far and marks the archive failed.
    void Load(Archive& archive, float version);

private:
    uint32_t currentFrame = 0;
    std::string name;
    LightParameters current;
    std::map<uint32_t, LightParameters> keys;
};

} // namespace tarvik
