// The built-ins that take scene variables: sound variables, the frame
// animations of linked items and lights, and procedure calls scheduled on the
// scene's clock. A number or a string where a scene variable belongs does
// nothing; a scene variable that is missing or of another kind is an error.
// Every check comes before the first effect.
#include <array>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "builtins/builtin_rows.h"
#include "builtins/builtin_support.h"
#include "builtins/scene_variable_builtins.h"
#include "builtins/scene_variable_support.h"
#include "core/base/float_to_int.h"
#include "core/exception_code.h"
#include "engine/render/node_modifiers.h"
#include "engine/scene/engine_item.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_variable.h"
#include "language/eval/call_nodes.h"

namespace tarvik {
namespace {

// Null until SetWalk3DExViews installs an object, and not owned here. Readers must test it before
// use.
Walk3DExViews* walkViews = nullptr;

// The animation a link or light variable selects. `valid` is false for a
// variable of another kind (the caller's error); the target is null when the
// link has no item in the scene graph or the light number is out of range.
AnimationInterface* AnimationTarget(Variable* variable, bool& valid)
{
    // Set before the tests, so the early returns below mean a right kind of variable whose target
    // may still be missing. Callers raise an error for false and quietly do nothing for null.
    valid = true;
    if (auto* link = OfKind<LinkVariable>(variable, KindLink)) {
        // The link may point to nothing, so the item is asked for only when a target is there.
        ItemLink* target = link->link.Get();
        EngineItem* item = target ? target->GetItem() : nullptr;
        return item && item->GetSlot() ? item : nullptr;
    }
    if (auto* light = OfKind<LightVariable>(variable, KindLight)) {
        const auto& lights = TheSceneEngine.GetLights();
        // The negative test comes before the conversion to an unsigned type. With three lights the
        // numbers 0 to 2 are accepted.
        if (light->light < 0 || static_cast<std::size_t>(light->light) >= lights.size())
            return nullptr;
        return lights[static_cast<std::size_t>(light->light)].get();
    }
    valid = false;
    return nullptr;
}

// The target's animation modifier, made on first use; it stays in the
// target's slot for later calls.
NodeModifierAnimation* ModifierOf(AnimationInterface* target)
{
    // The cast fails for an empty slot and for a modifier of another class; both cases go on to
    // make a new one.
    if (auto* present = dynamic_cast<NodeModifierAnimation*>(target->currentAnimation))
        return present;
    // Deleting null has no effect, so an empty slot needs no test. The old modifier has to go
    // before the new one is stored, because its destructor clears the slot and would otherwise
    // wipe out the new pointer.
    delete target->currentAnimation; // clears the slot through its owner field
    target->currentAnimation = new NodeModifierAnimation(target, &target->currentAnimation);
    // The cast is valid because the line above has just stored an object of this class.
    return static_cast<NodeModifierAnimation*>(target->currentAnimation);
}

// A member of a family on the scene variable of its first argument (`scene`)
// with at most one number after it, of type `Number`.
template <class Self, class Number>
class SceneRowBuiltIn : public RowBuiltIn<Self, SceneVariableFunction> {
public:
    // Self is still incomplete when this base is instantiated. Its kRow can be used in this body
    // and in the initializer of number_ because those are instantiated later; it could not appear
    // in a member declaration's type.
    explicit SceneRowBuiltIn(const char* scene)
    {
        this->AddScene(scene);
        // A row without a number name registers the scene variable alone, and number_ then keeps
        // its initial value.
        if (!Self::kRow.number)
            return;
        // The choice is made at compile time, since the address of number_ fits just one of the
        // two functions and the other call would not compile.
        if constexpr (std::is_same_v<Number, float>)
            this->AddFloat(Self::kRow.number, &number_);
        else
            this->AddInteger(Self::kRow.number, &number_);
    }

protected:
    // Starts from the row's value, for example 1.0 for _LoopItemAnimation.
    Number number_ = static_cast<Number>(Self::kRow.initial);
};

// Takes the hook first, while ScheduleCall wants the delay first. The delay is in milliseconds, so
// callers convert their seconds.
void Schedule(const ProcedureHook& hook, int32_t delayMilliseconds)
{
    TheSceneEngine.ScheduleCall(delayMilliseconds, hook);
}

// Sets the frame on the target directly and makes no animation modifier, unlike the functions
// built on ItemModifier.
class SetItemTime final : public SceneBuiltIn<SetItemTime> {
public:
    explicit SetItemTime(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_SetItemTime(item, time)", "Sets the current time for a given 3D item.")
    {
        AddScene("item");
        AddInteger("time", &time_);
    }
    float Run() override
    {
        Variable* variable;
        if (!SceneArgument(arguments, 0, variable))
            return 0.0f;
        bool valid;
        AnimationInterface* target = AnimationTarget(variable, valid);
        // An error is raised for a wrong kind of variable alone. A link without a placed item
        // passes this test and is skipped below.
        if (!valid)
            FailSceneCall("Invalid 1st parameter in _SetItemTime (item_link_3d or light expected).");
        if (target)
            target->SetFrame(static_cast<uint32_t>(time_));
        return 0.0f;
    }

private:
    int32_t time_ = 0;
};

// The sound variable of argument 0, or the error.
SoundVariable* SoundArgument(HSANParameter* arguments, bool& present, const char* error)
{
    Variable* variable;
    // False when the argument is a plain number or string; the caller then does nothing and
    // returns 0.
    present = SceneArgument(arguments, 0, variable);
    if (!present)
        return nullptr;
    SoundVariable* sound = OfKind<SoundVariable>(variable, KindSound);
    if (!sound)
        FailSceneCall(error);
    return sound;
}

// A built-in on the sound variable of its first argument, with at most one
// number after it.
template <class Self, class Number = int32_t>
class SoundBuiltIn : public SceneRowBuiltIn<Self, Number> {
public:
    SoundBuiltIn() : SceneRowBuiltIn<Self, Number>("sound") {}
    // Fetches and checks the sound, then passes it with the number to Self::Apply. A derived class
    // thus supplies just its row and a static Apply.
    float Run() override
    {
        bool present;
        SoundVariable* sound = SoundArgument(this->arguments, present, Self::kRow.error);
        return sound ? Self::Apply(*sound, this->number_) : 0.0f;
    }
};

class PlaySoundVar final : public SoundBuiltIn<PlaySoundVar> {
public:
    // The last entry names the number parameter, so the base registers it as an integer and Apply
    // receives it as loop.
    static constexpr BuiltInRow kRow{"_PlaySoundVar(sound, loop)", "Plays a sound variable.",
                                     "Invalid 1st parameter in _PlaySoundVar (sound_3d expected).", "loop"};
    explicit PlaySoundVar(ProcedureContext* = nullptr) {}
    static float Apply(SoundVariable& sound, int32_t loop)
    {
        sound.Play(loop != 0);
        return 0.0f;
    }
};

// The sound variable of argument 0 and the variable of `kind` of argument 1:
// false when either argument holds no scene variable, an error when either
// is missing or of another kind, the sound's error first.
template <class Second>
bool SoundAndSecond(HSANParameter* arguments, int32_t kind, const char* soundError, const char* secondError,
                    SoundVariable*& sound, Second*& second)
{
    Variable* first;
    Variable* other;
    // The second argument is not looked at when the first holds no scene variable, so no error
    // arises from it in that case.
    if (!SceneArgument(arguments, 0, first) || !SceneArgument(arguments, 1, other))
        return false;
    sound = OfKind<SoundVariable>(first, KindSound);
    // The callers use both pointers without a test after a true result, so the code relies on
    // FailSceneCall not returning.
    if (!sound)
        FailSceneCall(soundError);
    second = OfKind<Second>(other, kind);
    if (!second)
        FailSceneCall(secondError);
    return true;
}

class PlaySoundVarAndCallProc final : public SceneBuiltIn<PlaySoundVarAndCallProc> {
public:
    explicit PlaySoundVarAndCallProc(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_PlaySoundVarAndCallProc(sound, proc_call, delta)",
                       "Plays a sound variable and calls a procedure when the sound finishes and the given delta "
                       "time elapses after it has done so.")
    {
        AddScene("sound");
        AddScene("proc_call");
        AddFloat("delta", &delta_);
    }
    float Run() override
    {
        SoundVariable* sound;
        ProcCallVariable* call;
        if (!SoundAndSecond(arguments, KindProcCall, "Invalid 1st parameter in _PlaySoundVarAndCallProc(sound expected).",
                            "Invalid 2nd parameter in _PlaySoundVarAndCallProc(proc_call expected).", sound, call))
            return 0.0f;
        // The length is turned from seconds into whole milliseconds, and a fraction is cut off:
        // 2.5 becomes 2500.
        const int32_t length = TruncateToInt32(static_cast<double>(sound->GetLength()) * 1000.0);
        // The delay counts from now, so it is the length plus the delta. A length of 2500 with a
        // delta of 0.5 gives 2500 + 500 = 3000. The sum is formed in double and converted at the
        // end, so that a large delta does not overflow an integer addition.
        Schedule(call->hook, TruncateToInt32(static_cast<double>(length) + static_cast<double>(delta_) * 1000.0));
        sound->Play(false);
        return 0.0f;
    }

private:
    float delta_ = 0.0f;
};

class PlaySoundVar3D final : public SceneBuiltIn<PlaySoundVar3D> {
public:
    explicit PlaySoundVar3D(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_PlaySoundVar3D(sound, location, loop)", "Plays a sound variable at the given 3D location.")
    {
        AddScene("sound");
        AddScene("location");
        AddInteger("loop", &loop_);
    }
    // A link that leads to no item is not an error: the sound then plays without a position.
    float Run() override
    {
        SoundVariable* sound;
        LinkVariable* link;
        if (!SoundAndSecond(arguments, KindLink, "Invalid 1st parameter in _PlaySoundVar3D (sound_3d expected).",
                            "Invalid 2nd parameter in _PlaySoundVar3D (link_3d expected).", sound, link))
            return 0.0f;
        ItemLink* target = link->link.Get();
        // The item is tested here for existence alone; unlike AnimationTarget, it does not need a
        // slot in the scene graph.
        if (EngineItem* item = target ? target->GetItem() : nullptr)
            sound->Play3D(*item, loop_ != 0);
        else
            sound->Play(loop_ != 0); // unplaced
        return 0.0f;
    }

private:
    int32_t loop_ = 0;
};

class StopSoundVar final : public SoundBuiltIn<StopSoundVar> {
public:
    // No number name is given, so the call takes the sound alone and the integer passed to Apply
    // is ignored.
    static constexpr BuiltInRow kRow{"_StopSoundVar(sound)", "Stops the playback of a sound variable.",
                                     "Invalid 1st parameter in _StopSoundVar (sound_3d expected)."};
    explicit StopSoundVar(ProcedureContext* = nullptr) {}
    static float Apply(SoundVariable& sound, int32_t)
    {
        sound.Stop();
        return 0.0f;
    }
};

class IsSoundVarPlaying final : public SoundBuiltIn<IsSoundVarPlaying> {
public:
    static constexpr BuiltInRow kRow{"_IsSoundVarPlaying(sound)", "Checks wether the given sound variable is playing.",
                                     "Invalid 1st parameter in _IsSoundVarPlaying (sound_3d expected)."};
    explicit IsSoundVarPlaying(ProcedureContext* = nullptr) {}
    // The result goes back through SoundBuiltIn::Run, which also returns 0 when the argument is no
    // scene variable, so 0 covers both cases.
    static float Apply(SoundVariable& sound, int32_t) { return sound.IsPlaying() ? 1.0f : 0.0f; }
};

// The float argument makes the base register the volume as a float, so fractions of a decibel are
// kept.
class SetSoundVarVolume final : public SoundBuiltIn<SetSoundVarVolume, float> {
public:
    static constexpr BuiltInRow kRow{"_SetSoundVarVolume(sound, vol_dB)", "Sets the volume of the given sound variable.",
                                     "Invalid 1st parameter in _SetSoundVarVolume (sound_3d expected).", "vol_dB"};
    explicit SetSoundVarVolume(ProcedureContext* = nullptr) {}
    static float Apply(SoundVariable& sound, float volume)
    {
        sound.SetVolume(volume);
        return 0.0f;
    }
};

// The modifier of argument 0's animation, or null when the call does nothing.
NodeModifierAnimation* ItemModifier(HSANParameter* arguments, const char* error)
{
    Variable* variable;
    if (!SceneArgument(arguments, 0, variable))
        return nullptr;
    bool valid;
    AnimationInterface* target = AnimationTarget(variable, valid);
    if (!valid)
        FailSceneCall(error);
    // The modifier is made only after the checks have passed, so a failing call leaves the
    // target's animation as it was.
    return target ? ModifierOf(target) : nullptr;
}

// A built-in on the animation of the link or light of its first argument,
// with one number after it.
template <class Self, class Number>
class AnimationBuiltIn : public SceneRowBuiltIn<Self, Number> {
public:
    AnimationBuiltIn() : SceneRowBuiltIn<Self, Number>("item") {}
    // The result is 0 whether or not something was animated, so a procedure cannot tell a missing
    // target from a started animation.
    float Run() override
    {
        if (NodeModifierAnimation* modifier = ItemModifier(this->arguments, Self::kRow.error))
            Self::Apply(*modifier, this->number_);
        return 0.0f;
    }
};

class LoopItemAnimation final : public AnimationBuiltIn<LoopItemAnimation, float> {
public:
    static constexpr BuiltInRow kRow{
        .prototype = "_LoopItemAnimation(item, speed)",
        .help = "Starts an animation loop.",
        .error = "Invalid 1st parameter in _LoopItemAnimation(link_3d or light expected).",
        .number = "speed",
        .initial = 1.0f};
    explicit LoopItemAnimation(ProcedureContext* = nullptr) {}
    static void Apply(NodeModifierAnimation& modifier, float speed)
    {
        // Zero, negative and tiny speeds fall back to 1, and so does NaN, because it fails the
        // comparison. The speed is set before the loop starts.
        modifier.speed = speed > 1e-8f ? speed : 1.0f;
        modifier.PlayLoop();
    }
};

// The integer argument makes the base register the time as an integer; the conversion in Apply
// turns -1 into the largest unsigned value.
class ItemTimeDecrease final : public AnimationBuiltIn<ItemTimeDecrease, int32_t> {
public:
    static constexpr BuiltInRow kRow{"_ItemTimeDecrease(item, destin_time)",
                                     "Starts an animation which decreases the current time value to the given one.",
                                     "Invalid 1st parameter in _ItemTimeDecrease (link_3d or light expected).",
                                     "destin_time"};
    explicit ItemTimeDecrease(ProcedureContext* = nullptr) {}
    static void Apply(NodeModifierAnimation& modifier, int32_t time)
    {
        modifier.PlayBackwardTo(static_cast<uint32_t>(time)); // -1: the first frame
    }
};

class ItemTimeIncrease final : public AnimationBuiltIn<ItemTimeIncrease, int32_t> {
public:
    static constexpr BuiltInRow kRow{"_ItemTimeIncrease(item, destin_time)",
                                     "Starts an animation which increases the current time value to the given one.",
                                     "Invalid 1st parameter in _ItemTimeIncrease (link_3d or light expected).",
                                     "destin_time"};
    explicit ItemTimeIncrease(ProcedureContext* = nullptr) {}
    static void Apply(NodeModifierAnimation& modifier, int32_t time)
    {
        modifier.PlayForwardTo(static_cast<uint32_t>(time)); // -1: the last frame
    }
};

class ItemTimePlayAnimAndCallProc final : public SceneBuiltIn<ItemTimePlayAnimAndCallProc> {
public:
    explicit ItemTimePlayAnimAndCallProc(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_ItemTimePlayAnimAndCallProc(item, start_time, end_time, proc_call, delta, "
                       "start_avatar_height, end_avatar_height)",
                       "Plays an animation and executes some code when finished.")
    {
        AddScene("item");
        AddInteger("start_time", &start_);
        AddInteger("end_time", &end_);
        AddScene("proc_call");
        AddInteger("delta", &delta_); // taken, and without effect
        AddInteger("start_avatar_height", &startHeight_);
        AddInteger("end_avatar_height", &endHeight_);
    }
    float Run() override
    {
        // Without an open view the call ends before its arguments are examined, so a wrong
        // variable is not reported then either. The view is needed because PlayRange acts on it.
        GFXView* view = walkViews ? walkViews->Current3DExView() : nullptr;
        if (!view)
            return 0.0f;
        Variable* item;
        Variable* call;
        // The indexes follow the order of registration: the item is 0 and the procedure call is 3,
        // behind the two times.
        if (!SceneArgument(arguments, 0, item) || !SceneArgument(arguments, 3, call))
            return 0.0f;
        // Both kinds are checked before ModifierOf runs, because that call may delete the
        // animation the target has at present.
        auto* procedure = OfKind<ProcCallVariable>(call, KindProcCall);
        if (!procedure)
            FailSceneCall("Invalid 4th parameter in _ItemTimePlayAnimAndCallProc (proc_call expected).");
        bool valid;
        AnimationInterface* target = AnimationTarget(item, valid);
        if (!valid)
            FailSceneCall("Invalid 1st parameter in _ItemTimePlayAnimAndCallProc (link_3d or light expected).");
        // PlayRange receives the hook, so the call depends on the animation. When there is no
        // target nothing is played and the hook is not passed on.
        if (target)
            ModifierOf(target)->PlayRange(view, static_cast<uint32_t>(start_), static_cast<uint32_t>(end_),
                                          procedure->hook, startHeight_, endHeight_);
        return 0.0f;
    }

private:
    int32_t start_ = 0, end_ = 0, delta_ = 0, startHeight_ = 0, endHeight_ = 0;
};

class ScheduleProcCall final : public SceneBuiltIn<ScheduleProcCall> {
public:
    explicit ScheduleProcCall(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_ScheduleProcCall(proc_call, time_delta)", "Schedules a procedure.")
    {
        AddScene("proc_call");
        AddFloat("time_delta", &delta_);
    }
    // The delay is given in seconds: 1.5 is scheduled as 1500 milliseconds, with any fraction of a
    // millisecond cut off.
    float Run() override
    {
        Variable* variable;
        if (!SceneArgument(arguments, 0, variable))
            return 0.0f;
        auto* call = OfKind<ProcCallVariable>(variable, KindProcCall);
        if (!call)
            FailSceneCall("Invalid 1st parameter in _ScheduleProcCall (procedure_call expected).");
        Schedule(call->hook, TruncateToInt32(static_cast<double>(delta_) * 1000.0));
        return 0.0f;
    }

private:
    float delta_ = 0.0f;
};

template <class T>
BuiltInEntry Entry(int32_t row)
{
    // The context is passed on to T by address; the built-ins registered here take the parameter
    // and do not use it.
    return {row, [](ProcedureContext& c) { return std::make_unique<T>(&c); }};
}

} // namespace

Walk3DExViews* Current3DExWindow()
{
    return walkViews;
}

// Returning the former object lets a caller put it back later. Neither of the two is deleted here,
// so both stay with their owners.
Walk3DExViews* SetWalk3DExViews(Walk3DExViews* views)
{
    Walk3DExViews* previous = walkViews;
    walkViews = views;
    return previous;
}

// The numbers jump from 157 to 160, so a row must not be worked out from an entry's position in
// this list.
void AddSceneVariableBuiltIns(std::vector<BuiltInEntry>& entries)
{
    entries.push_back(Entry<SetItemTime>(147));
    entries.push_back(Entry<PlaySoundVar>(148));
    entries.push_back(Entry<PlaySoundVarAndCallProc>(149));
    entries.push_back(Entry<PlaySoundVar3D>(150));
    entries.push_back(Entry<StopSoundVar>(151));
    entries.push_back(Entry<IsSoundVarPlaying>(152));
    entries.push_back(Entry<SetSoundVarVolume>(153));
    entries.push_back(Entry<LoopItemAnimation>(154));
    entries.push_back(Entry<ItemTimeDecrease>(155));
    entries.push_back(Entry<ItemTimeIncrease>(156));
    entries.push_back(Entry<ItemTimePlayAnimAndCallProc>(157));
    entries.push_back(Entry<ScheduleProcCall>(160));
}

} // namespace tarvik
