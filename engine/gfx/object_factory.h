#pragma once
// The engine's back end as the rest of the program reaches it. Exactly one
// back end is live at a time: its `GFX` creates its `ObjectFactory` at once
// and stores it in `TheObjectFactory`, and every other back-end object is made
// through that factory and owned by whoever asked for it. The slot order of
// the virtual operations is the one every back end fills.
#include "engine/gfx/light_parameters.h"

#include <memory>
#include <string>
#include <vector>

namespace tarvik {

class GFX;
class GFXView;
class InputDevice;
class InputDeviceHandler;
class NodeRenderer;
class NodeRendererFloor;
class ObjectCubeTexture;
class ObjectSound;
class ObjectTexture;
class SND;
class ShaderProcedure;
class ShaderProgram;
class TimeEvent;
class VertexStream;
class VertexStreamOwner;

// Module and window handles are only passed through to the back end.
using InstanceHandle = void*;
using WindowHandle = void*;

// Every creating operation returns a new object that the caller owns, or
// null. The objects of the engine's own classes come as unique pointers; those
// of classes defined above this library (views, vertex streams, cube textures,
// input and shader objects) as plain pointers for the caller to take over, so
// that code here and its fakes need not see those classes.
class ObjectFactory {
public:
    // Stores both and fills the default lights.
    ObjectFactory(GFX* owner, InstanceHandle instance);
    ObjectFactory(const ObjectFactory&) = delete;
    ObjectFactory& operator=(const ObjectFactory&) = delete;

    virtual ~ObjectFactory();                                                           // 0
    virtual std::unique_ptr<NodeRenderer> CreateTriMeshRenderer() = 0;                  // 1
    virtual std::unique_ptr<NodeRendererFloor> CreateFloorRenderer() = 0;               // 2
    virtual std::unique_ptr<NodeRenderer> CreatePolygonRenderer() = 0;                  // 3
    virtual std::unique_ptr<NodeRenderer> CreateCoordSystemRenderer() = 0;              // 4
    virtual std::unique_ptr<ObjectTexture> CreateTexture() = 0;                         // 5
    virtual ObjectCubeTexture* CreateCubeTexture() = 0;                 // 6
    // An unattached view; `GFX::CreateView` attaches it.
    virtual GFXView* CreateView() = 0;                                  // 7
    virtual std::unique_ptr<SND> CreateSoundSystem() = 0;                               // 8
    virtual std::unique_ptr<ObjectSound> CreateSound(SND* system) = 0;                  // 9
    virtual VertexStream* CreateVertexStream(VertexStreamOwner* owner) = 0; // 10
    virtual InputDeviceHandler* CreateInputDeviceHandler(WindowHandle window) = 0; // 11
    virtual InputDevice* CreateInputDevice() = 0;                       // 12
    virtual ShaderProgram* CreateShaderProgram() = 0;                   // 13
    virtual ShaderProcedure* CreateShaderProcedure(ShaderProgram* owner) = 0; // 14
    // One clock for every back end.
    virtual std::unique_ptr<TimeEvent> CreateTimeEvent() = 0;                           // 15
    // The walk windows raise the process priority while they are open; here a no-op.
    virtual void RaisePriority() {}                                                     // 16
    virtual void RestorePriority() {}                                                   // 17

    GFX* GetOwner() const { return owner; }
    InstanceHandle GetInstance() const { return instance; }

private:
    InstanceHandle instance;
    GFX* owner; // not owned
};

// The live back end's factory; null before the engine starts and after it stops.
extern ObjectFactory* TheObjectFactory;

// The abstract graphics back end. Its shared state and the view list belong
// to the engine run-time; the scene reaches the back end only through the
// factory's owner.
class GFX {
public:
    GFX();
    GFX(const GFX&) = delete;
    GFX& operator=(const GFX&) = delete;

    // False when the back end cannot run.
    virtual bool Start(InstanceHandle instance, bool devicePerView) = 0;                // 0
    // Rebuilds device resources after a lost device.
    virtual void ResetDevice() = 0;                                                     // 1
    virtual ~GFX();                                                                     // 2
    // -1 and -1 while the device has not been asked.
    virtual void GetMaxTextureSize(int& width, int& height) = 0;                        // 3
    virtual bool SupportsDynamicTextures() = 0;                                         // 4
    // 0 none, 1 clockwise, 2 counter-clockwise (swapped while mirrored geometry is drawn).
    virtual void SetCullMode(int mode) = 0;                                             // 5
    virtual void SetStencil(bool enable, int function, int reference, int passOp, int failOp, int depthFailOp,
                            unsigned readMask, unsigned writeMask) = 0;                // 6
    virtual void SetColorWriteMask(bool red, bool green, bool blue, bool alpha) = 0;    // 7
    virtual void SetDepthWrite(bool enable) = 0;                                        // 8
    // Builds this back end's factory and stores it in `TheObjectFactory`.
    virtual void CreateObjectFactory(InstanceHandle instance) = 0;                      // 9

    // The last step of a successful start: makes the back end's own texture
    // (through which the staging image is reached) and lowers the texture-size
    // ceiling to the device's smaller edge (a device without known limits
    // lowers nothing). Returns that edge.
    int PostStart();
    ObjectTexture* GetOwnTexture() const { return ownTexture.get(); }

    // The views, oldest first. Null when a second view is asked for while
    // the device belongs to the first, or when the view cannot be attached.
    GFXView* CreateView(WindowHandle window, const std::string& title, int width, int height, bool fullScreen,
                        int spare);
    // Removes and deletes the view; a view left alone re-applies its states.
    void DestroyView(GFXView* view);
    // The view need not be listed.
    void SetActiveView(GFXView* view);
    const std::vector<GFXView*>& GetViews() const { return views; }
    SND* GetSoundSystem() const { return soundSystem.get(); }
    InputDevice* GetInputDevice() const { return inputDevice; }

    bool cullFlip = false;        // while mirrored geometry is drawn
    int displayWidth = -1;
    int displayHeight = -1;
    int multisample = 1;
    bool devicePerView = false;   // Start's second argument
    bool surfaceBlend = false;    // while a reflective surface is drawn over its reflection
    float surfaceBlendFactor = 0.5f;
    int stencilBits = 0;
    int textureSizeLimit = 1024;

protected:
    // The shutdown every back end's destructor ends with, in this order: the
    // own texture, the sound system, the input handlers and device, the
    // factory. Views still listed belong to their owners.
    void ReleaseBackEnd();

    std::unique_ptr<ObjectTexture> ownTexture;
    std::vector<GFXView*> views;
    std::unique_ptr<SND> soundSystem;
    InputDevice* inputDevice = nullptr; // owned; only a drawing back end makes one
};

// The engine's default lights: four point lights around the scene and one
// directional light whose diffuse colour is the scene's global light colour.
// Built empty at program start; every factory construction fills them.
struct DefaultLights {
    LightParameters directional;
    LightParameters points[4];
};
DefaultLights& GetDefaultLights();
// The values a factory construction writes.
void FillDefaultLights(DefaultLights& lights);

// The largest texture edge the engine creates; starts at 512 and is lowered
// to what the device supports when a back end starts.
int GetTextureSizeCeiling();
void SetTextureSizeCeiling(int edge);

} // namespace tarvik
