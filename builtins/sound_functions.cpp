// The engine sound, the 3D sound sets and the recording and replay of the
// walk through the 3D window, as procedures reach them. The work is the
// executive's and the engine's: these only pass requests on.
#include <array>
#include <string>
#include <vector>

#include "core/archive/paths.h"
#include "builtins/builtin_support.h"
#include "builtins/engine_builtins.h"
#include "language/values/queue_values.h"
#include "simulation/objects/simobj_base.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/sound_viewer.h"

namespace tarvik {
namespace {

// Each built-in here is a small object that binds its call's arguments to members in its
// constructor and acts on them in Evaluate, whose float is the value the procedure sees. Engine
// sounds go straight to the sound viewer, while 3D sound sets and tracking go through the
// executive or its system. Built-ins that depend on the call site take the calling item's id in
// the constructor, and those with queue arguments resolve the queues in CheckCall, which has to
// run before Evaluate can use them. AddSoundBuiltIns at the end is the way out of the unnamed
// namespace and hands a factory for each class to the registry.
SoundViewer* Viewer()
{
    // Read afresh on each call and not cached, so a viewer set or cleared later is noticed. It can
    // be null, and callers test it before use.
    return Executive().system.soundViewer;
}

// A built-in whose help text is given whole (some do not begin with the
// usual first line and its line break).
class WholeHelpFunction : public SimulationFunction {
public:
    using SimulationFunction::SimulationFunction;
    // Returns the stored text untouched, so a help text that needs a first line must carry it
    // itself.
    std::string GetHelpText() const override { return help_; }
};

// Plays one engine sound at a time: a new call replaces whatever engine sound is running.
class PlaySoundFile final : public SimulationBuiltIn<PlaySoundFile> {
public:
    explicit PlaySoundFile(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_PlaySoundFile(filename,count)",
                            "Plays the indicated sound.\n\nloop = -1 causes the sound to be repeated indefinitely,\n"
                            "loop = 1 causes the sound to only be played once.")
    {
        // The order of these two calls matters: Evaluate fetches the file name by position with
        // At(0), while the count arrives in count_ through its binding.
        parameters.AddString("filename");
        parameters.AddBound("count", &count_);
    }
    // The object keeps nothing about its call site beyond the argument storage, so it needs no
    // instance of its own.
    bool NeedsOwnInstance() const override { return false; }
    float Evaluate() override
    {
        if (SoundViewer* viewer = Viewer()) {
            // Stopping has to come first; the other way round, this call would silence the sound
            // it had just started.
            viewer->StopEngineSounds();
            // The count is reduced to a loop flag: -1 passes true, while 1, 0 or 5 all pass false.
            // The name is made a full path here, unlike in the 3D built-ins below, which hand it
            // on as given.
            viewer->PlayEngineSound(MakeFullPath(parameters.At(0)->GetString()), count_ == -1);
        }
        // The result is 1 even without a sound viewer, so it does not tell the procedure whether
        // anything was played.
        return 1.0f;
    }

private:
    int32_t count_ = 0;
};

// Stops the engine sounds that _PlaySoundFile starts; the 3D sounds have their own call,
// _DeleteAllSounds3D. Without a viewer it does nothing and still returns 0.
class CancelSound final : public SimulationBuiltIn<CancelSound> {
public:
    explicit CancelSound(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_CancelSound()", "Cancels any sound file currently being played by the computer.")
    {
    }
    bool NeedsOwnInstance() const override { return false; }
    float Evaluate() override
    {
        if (SoundViewer* viewer = Viewer())
            viewer->StopEngineSounds();
        return 0.0f;
    }
};

// Acts on the viewer's sound objects as a whole and needs no identifier, where _DeleteSound3D
// removes one set through the system.
class DeleteAllSounds3D final : public SimulationBuiltIn<DeleteAllSounds3D> {
public:
    explicit DeleteAllSounds3D(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_DeleteAllSounds3D()", "Cancels all current 3D sounds.  The return value is 0.")
    {
    }
    bool NeedsOwnInstance() const override { return false; }
    float Evaluate() override
    {
        if (SoundViewer* viewer = Viewer())
            viewer->StopAllSoundObjects();
        return 0.0f;
    }
};

// Shared by the help of both 3D play built-ins. It is a plain character array and therefore ready
// whenever their Help functions first build a text from it.
const char kPlacementHelp[] =
    "viewer = 1 makes the sound come equally from all speakers, as if it were coming from the viewer's vicinity,\n"
    "viewer = 0 causes the sound to come from the location of the item,\n";

// The single-file form of _PlaySoundFiles3D: it wraps its file and count as lists of one and makes
// the same executive call. It differs from the engine sound in that it remembers which item the
// call belongs to.
class PlaySoundFile3D final : public SimulationBuiltIn<PlaySoundFile3D> {
public:
    explicit PlaySoundFile3D(ProcedureContext* context)
        : SimulationBuiltIn("_PlaySoundFile3D(viewer,filename,iterations)", Help())
    {
        // The id is kept and not the pointer, so nothing dangles if the item is deleted. Without a
        // calling item callerId_ stays 0, which Evaluate reads as no item.
        if (SimObjBase* caller = CallingItem(context))
            callerId_ = caller->id;
        parameters.AddBound("viewer", &viewer_);
        parameters.AddString("file");
        parameters.AddBound("count", &count_);
    }
    float Evaluate() override
    {
        // The item by id: it may have gone since the call was compiled.
        SimObjBase* object = viewer_ == 0 && callerId_ ? Executive().system.FindItem(callerId_) : nullptr;
        // At(1) is the file, since "viewer" was added first as parameter 0. With viewer 0 and a
        // caller id of 12, the object is whatever FindItem(12) gives; with viewer 1, or a caller
        // id of 0, it is null and the sound is tied to no item.
        return static_cast<float>(Executive().AddSoundEntry(object, {parameters.At(1)->GetString()}, {count_}));
    }

private:
    static const char* Help()
    {
        // The static string is built once and lives until the program ends, so the returned
        // pointer stays valid. Help has to be a static member because it is called for the base
        // constructor's arguments, before this object's own members exist.
        static const std::string text = std::string("Plays the indicated sound file in 3D space.\n\n") + kPlacementHelp +
                                        "filename - the sound file to be played,\nrepetitions - the number of times "
                                        "to play the file, a value less than zero causes the sound file to loop.\n\n"
                                        "return value is a unique identifier associated with the playing of this "
                                        "set of sounds.";
        return text.c_str();
    }
    int32_t callerId_ = 0;
    int32_t viewer_ = 0;
    int32_t count_ = 0;
};

// Takes its files and repetitions from two queues. The queues are not read as parameter values but
// found as variables in CheckCall, and their elements are read at each call, so changes made to
// them between calls take effect.
class PlaySoundFiles3D final : public SimulationBuiltIn<PlaySoundFiles3D> {
public:
    explicit PlaySoundFiles3D(ProcedureContext* context)
        : SimulationBuiltIn("_PlaySoundFiles3D(viewer,filenames,repetitions)", Help())
    {
        if (SimObjBase* caller = CallingItem(context))
            callerId_ = caller->id;
        parameters.AddBound("viewer", &viewer_);
        // These two only hold the places of the queue arguments in the parameter list; Evaluate
        // never reads them.
        parameters.AddBound("placeholderfiles", &placeholderFiles_);
        parameters.AddBound("placeholdercounts", &placeholderCounts_);
    }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        // Indexes 1 and 2 are the arguments after "viewer". The cast yields null both when the
        // check returns null and when the variable is of another type, so Evaluate has one
        // condition to test.
        files_ = dynamic_cast<NumObjQueueString*>(CheckVariableArgument(callNode, context, 1, StringQueueArgument));
        counts_ = dynamic_cast<NumObjQueueLong*>(CheckVariableArgument(callNode, context, 2, IntegerQueueArgument));
    }
    float Evaluate() override
    {
        // Both queues are needed; if either is absent the call ends with -1 before the executive
        // is asked for anything.
        if (!files_ || !counts_)
            return -1.0f;
        SimObjBase* object = viewer_ == 0 && callerId_ ? Executive().system.FindItem(callerId_) : nullptr;
        const auto& names = files_->Elements();
        const auto& counts = counts_->Elements();
        // Both queues are passed as iterator ranges in their own order.
        return static_cast<float>(Executive().AddSoundEntry(object, {names.begin(), names.end()},
                                                            {counts.begin(), counts.end()}));
    }

private:
    static const char* Help()
    {
        static const std::string text = std::string("Plays the indicated sound files in 3D space.\n\n") +
                                        kPlacementHelp +
                                        "filenames - the list of sound files to be played,\nrepetitions - the number "
                                        "of times to play the file, a value less than zero causes the sound file to "
                                        "loop.\n\nreturn value is a unique identifier associated with the playing of "
                                        "this set of sounds.";
        return text.c_str();
    }
    int32_t callerId_ = 0;
    int32_t viewer_ = 0, placeholderFiles_ = 0, placeholderCounts_ = 0;
    NumObjQueueString* files_ = nullptr;
    NumObjQueueLong* counts_ = nullptr;
};

class PauseSound3D final : public SimulationBuiltIn<PauseSound3D> {
public:
    explicit PauseSound3D(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_PauseSound3D(identifier)",
                            "Pauses the indicated sound.  The sound identifier is returned from "
                            "_PlaySoundFiles3D(...)\n\nReturn is -1 if the identifier does not exist, otherwise 0")
    {
        parameters.AddBound("id", &id_);
    }
    bool NeedsOwnInstance() const override { return false; }
    // The result is passed on unchanged, so the -1 for an unknown identifier has to come from
    // PauseSoundSet. The identifier was handed out as a float and comes back here as an integer.
    float Evaluate() override { return static_cast<float>(Executive().system.PauseSoundSet(id_, 2)); }

private:
    int32_t id_ = 0;
};

class DeleteSound3D final : public SimulationBuiltIn<DeleteSound3D> {
public:
    explicit DeleteSound3D(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_DeleteSound3D(identifier)",
                            "Stops the indicated sound, and removes the entry from the system.  The id is no longer "
                            "valid.  The sound identifier is returned from _PlaySoundFiles3D(...)\n\nReturn is -1 if "
                            "the identifier does not exist, otherwise 0")
    {
        parameters.AddBound("id", &id_);
    }
    bool NeedsOwnInstance() const override { return false; }
    float Evaluate() override { return static_cast<float>(Executive().system.DeleteSoundSet(id_)); }

private:
    int32_t id_ = 0;
};

// --- Tracking -----------------------------------------------------------------------

class Start3DViewerTracking final : public SimulationBuiltIn<Start3DViewerTracking> {
public:
    explicit Start3DViewerTracking(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_Start3DViewerTracking()",
                            "Starts tracking the viewer location in the 3D window.  Tracking only starts when the "
                            "simulation is running./n/nThe return value is 0.")
    {
    }
    bool NeedsOwnInstance() const override { return false; }
    float Evaluate() override
    {
        // Recording state is held by the executive and not by this object, which is how a separate
        // _Finish3DViewerTracking call can end what this one began.
        Executive().StartTracking();
        return 0.0f;
    }
};

// The five queues of a recording, as the call site names them.
class TrackQueues : public WholeHelpFunction {
public:
    // Common base of the finishing and playback calls, which take the same five arguments: one
    // queue of locations followed by four integer queues. The caller id is kept so that the queues
    // can later be named relative to their item.
    TrackQueues(const char* prototype, const char* help, ProcedureContext* context)
        : WholeHelpFunction(prototype, help)
    {
        if (SimObjBase* caller = CallingItem(context))
            callerId_ = caller->id;
        // Registers five placeholders to give the call its five arguments; the queues themselves
        // come from CheckCall.
        for (int i = 0; i < 5; ++i)
            parameters.AddBound(kNames[i], &placeholders_[i]);
    }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        positions_ = dynamic_cast<NumObjQueueLocation3D*>(
            CheckVariableArgument(callNode, context, 0, LocationQueueArgument));
        // The integer queues start at argument 1, hence the offset: longs_[0] is argument 1 and
        // longs_[3] is argument 4. Each is cast on its own, so one that fails leaves null in its
        // slot without affecting the others.
        for (int i = 0; i < 4; ++i)
            longs_[i] = dynamic_cast<NumObjQueueLong*>(
                CheckVariableArgument(callNode, context, i + 1, IntegerQueueArgument));
    }

protected:
    static constexpr const char* kNames[5] = {"l", "s", "it", "im", "h"};
    int32_t callerId_ = 0;
    float placeholders_[5] = {};
    NumObjQueueLocation3D* positions_ = nullptr;
    NumObjQueueLong* longs_[4] = {};
};

class Finish3DViewerTracking final : public SimulationBuiltIn<Finish3DViewerTracking, TrackQueues> {
public:
    explicit Finish3DViewerTracking(ProcedureContext* context)
        : SimulationBuiltIn("_Finish3DViewerTracking(queue 3D, queue int time, queue int items, queue int images, "
                            "queue int handlers)",
                            "Internally defined./nStops tracking the 3D viewer.  _Start3DViewerTracking must have "
                            "been called prior to _Fishish3DViewerTrack, otherwise this function will simply "
                            "return./n/nIf there is data, and if a filename has been given, then the following "
                            "steps will occur:/n/n- the simulation will restore its dynamic state to as it was when "
                            "tracking started/n- the tracking data recorded will be placed in the variables passed "
                            "in _Finish3DViewerTracking/n- a dynamic save will be written out to the specified "
                            "file./n/nThe return value is 0 if a problem occurred, 1 otherwise.",
                            context)
    {
    }
    float Evaluate() override
    {
        // Named by item and name, found again when the step end fills them;
        // a queue that failed its check names nothing and is skipped.
        std::array<SimulationExecutive::TrackingTarget, 5> targets;
        // Lists the queues in argument order under their common base type, so one loop can read
        // the names. The position carries the meaning: longs_[2] is argument 3 and fills
        // targets[3], and a skipped queue leaves its target at the default instead of moving the
        // later ones up.
        const NumObj* queues[5] = {positions_, longs_[0], longs_[1], longs_[2], longs_[3]};
        for (int i = 0; i < 5; ++i)
            if (queues[i])
                targets[i] = {callerId_, queues[i]->GetName()};
        return Executive().FinishTracking("testdy.sos", targets) ? 1.0f : 0.0f;
    }
};

class Start3DViewerPlayback final : public SimulationBuiltIn<Start3DViewerPlayback, TrackQueues> {
public:
    explicit Start3DViewerPlayback(ProcedureContext* context)
        : SimulationBuiltIn("_Start3DViewerPlayback(queue 3D, queue int time, queue int items, queue int images, "
                            "queue int handlers)",
                            "Internally defined.\nStarts a 3D playback.  The data passed would have been returned by "
                            "_Finish3DViewerTracking../n/nThe return value is 0.",
                            context)
    {
    }
    float Evaluate() override
    {
        // The elements are copied, so the playback does not depend on the queues staying alive or
        // unchanged after this call. A queue that was not resolved gives an empty list.
        std::vector<Location3D> positions;
        if (positions_)
            positions.assign(positions_->Elements().begin(), positions_->Elements().end());
        std::vector<int32_t> tracks[4];
        for (int i = 0; i < 4; ++i)
            if (longs_[i])
                tracks[i].assign(longs_[i]->Elements().begin(), longs_[i]->Elements().end());
        // The vectors are locals not used again, so they are moved to spare a second copy. Their
        // order is that of the call's arguments, and as the last four share one type, the compiler
        // would not catch a swap.
        Executive().SetPlayback(std::move(positions), std::move(tracks[0]), std::move(tracks[1]),
                                std::move(tracks[2]), std::move(tracks[3]));
        return 1.0f;
    }
};

// Pairs a registry row with a factory. The lambda captures nothing and passes the context's
// address on, so each class listed below must have a constructor that accepts a ProcedureContext
// pointer, even if it ignores it.
template <class T>
BuiltInEntry Entry(int32_t row)
{
    return {row, [](ProcedureContext& c) { return std::make_unique<T>(&c); }};
}

} // namespace

// Only appends, leaving the entries of other families in place. A class added above stays out of
// reach of procedures until it has a line here.
void AddSoundBuiltIns(std::vector<BuiltInEntry>& entries)
{
    entries.push_back(Entry<Start3DViewerTracking>(82));
    entries.push_back(Entry<Finish3DViewerTracking>(83));
    entries.push_back(Entry<Start3DViewerPlayback>(84));
    entries.push_back(Entry<PlaySoundFile>(125));
    entries.push_back(Entry<CancelSound>(126));
    entries.push_back(Entry<PlaySoundFile3D>(142));
    entries.push_back(Entry<PlaySoundFiles3D>(143));
    entries.push_back(Entry<PauseSound3D>(144));
    entries.push_back(Entry<DeleteSound3D>(145));
    entries.push_back(Entry<DeleteAllSounds3D>(146));
}

} // namespace tarvik
