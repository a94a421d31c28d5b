// The current 2D picture (the area it shows, switching it, its change zones)
// and the calling object's place and size on it.
#include "builtins/display_links.h"
#include "builtins/display_support.h"
#include "builtins/simulation_builtins.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/executive.h"
#include "simulation/runtime/message_log.h"

namespace tarvik {
namespace {

// Connects script calls to the current 2D picture and to the calling object's drawing data. A
// factory builds a built-in from the procedure context, its constructor binds parameters to
// fields, CheckCall (where overridden) resolves output arguments while the call is compiled, and
// Evaluate then does the work. Display and zone calls go through Pictures(), while the place and
// size calls use the item taken from the context at construction. The end of the code holds the
// two shared pointers to the installed pictures and world, which are never null because a default
// object stands in.
class ChangeDisplay final : public SimulationBuiltIn<ChangeDisplay> {
public:
    explicit ChangeDisplay(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_ChangeDisplay(item)",
                            "Changes the display to show the designated item.  This will be done by shifting the "
                            "display to the process area that contains the item.\n\nReturn value is 0.")
    {
        // The parameter keeps the address of the field, and Evaluate reads the item id from there
        // rather than from an argument list.
        parameters.AddBound("itemid", &itemId_);
    }
    bool NeedsOwnInstance() const override { return false; }
    float Evaluate() override
    {
        // SetDisplayItem is reached only while a 2D picture is current. Otherwise the call does
        // nothing, and the script gets 0 in both cases.
        if (Pictures().Current2D())
            Pictures().SetDisplayItem(itemId_);
        return 0.0f;
    }

private:
    int32_t itemId_ = 0;
};

class GetCurrent2DDisplay final : public SimulationBuiltIn<GetCurrent2DDisplay> {
public:
    explicit GetCurrent2DDisplay(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_GetCurrent2DDisplay()",
                            "Returns the id for the currently selected display. A return value of 0 indicates an "
                            "error of some sort.")
    {
    }
    bool NeedsOwnInstance() const override { return false; }
    float Evaluate() override
    {
        // A result of 0 has two sources: the current picture is not 2D, or it is 2D but shows no
        // process area.
        return Pictures().Current2D() ? static_cast<float>(Pictures().DisplayedAreaId()) : 0.0f;
    }
};

class SetChangeZone final : public SimulationBuiltIn<SetChangeZone> {
public:
    explicit SetChangeZone(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_SetChangeZone(change zone, item id)",
                            "Sets the specified change zone to the specified item.\n\nNorth zone = -1\nEast zone "
                            "= -2\nSouth zone = -3\n West zone = -4\n\nReturn is 0.")
    {
        parameters.AddBound("zone", &zone_);
        parameters.AddBound("item", &itemId_);
    }
    bool NeedsOwnInstance() const override { return false; }
    // Every call site is told when the simulation has no zones to set. A
    // notice, not an error: the call still compiles and runs.
    void CheckCall(AlphaNode*, ProcedureContext& context) override
    {
        // The test runs when the call is checked, not when it is evaluated, so zones added later
        // do not take back a notice already posted.
        if (!Executive().system.changeZones.empty())
            return;
        MessageLocation notice;
        notice.text = "There are no change zones defined.";
        // A negative owner number is posted as item 0: -1 becomes 0, while 42 stays 42.
        notice.itemId = context.OwnerItemNumber() < 0 ? 0 : context.OwnerItemNumber();
        notice.category = context.kind;
        GetMessageLog().PostMessage(notice);
    }
    float Evaluate() override
    {
        // False means that there is no current picture, which is also what the default pictures
        // answer. The failure goes to the message log only, since the script gets 0 either way.
        if (!Pictures().SetChangeZone(zone_, itemId_))
            GetMessageLog().PostText("SetChangeZone::Evaluate(), unable to execute command. No 2D view open?");
        return 0.0f;
    }
    // A call used as text still has to set the zone, so this runs Evaluate for its effect and
    // gives back an empty string.
    std::string EvaluateString() override
    {
        Evaluate();
        return {};
    }

private:
    int32_t zone_ = 0, itemId_ = 0;
};

class ClearChangeZone final : public SimulationBuiltIn<ClearChangeZone> {
public:
    explicit ClearChangeZone(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_ClearChangeZone(change zone)",
                            "Clears the specified change zone.  Return is 0.")
    {
        parameters.AddBound("zone", &zone_);
    }
    bool NeedsOwnInstance() const override { return false; }
    float Evaluate() override
    {
        // Reports failure the same way as _SetChangeZone: a line in the log, and 0 to the script.
        if (!Pictures().ClearChangeZone(zone_))
            GetMessageLog().PostText("ClearChangeZone::Evaluate(), unable to execute command. No 2D view open?");
        return 0.0f;
    }

private:
    int32_t zone_ = -1;
};

// Gives its results through the two arguments. The return value is 1 even when there is no calling
// item, and the arguments then keep their old values.
class GetItemCenter2D final : public SimulationBuiltIn<GetItemCenter2D> {
public:
    explicit GetItemCenter2D(ProcedureContext* context)
        : SimulationBuiltIn("_GetItemCenter2D(&x, &y)",
                            "Returns the x and y coordinates for the center of the item.  The values are "
                            "returned in the calling parameters."),
          item_(CallingItem(context))
    {
        // These two bindings only declare the parameters. Evaluate never reads x_ or y_; it writes
        // straight to the argument values at positions 0 and 1.
        parameters.AddBound("x", &x_);
        parameters.AddBound("y", &y_);
    }
    float Evaluate() override
    {
        if (item_) {
            const SOBDrawingData& drawing = item_->drawing;
            // Both edges belong to the rectangle, hence the + 1: left 10 and right 19 make a width
            // of 10 and a centre of 10 + 5 = 15. The difference is taken in 64 bits because two
            // 32-bit edges can lie too far apart for 32 bits, as with -2000000000 and 2000000000.
            const auto centreX = static_cast<int32_t>(drawing.left + (int64_t{drawing.right} - drawing.left + 1) / 2);
            const auto centreY = static_cast<int32_t>(drawing.top + (int64_t{drawing.bottom} - drawing.top + 1) / 2);
            AssignInteger(ArgumentValue(arguments, 0), centreX);
            AssignInteger(ArgumentValue(arguments, 1), centreY);
        }
        return 1.0f;
    }

private:
    // Taken once from the context and never deleted here. It can be null, so Evaluate tests it
    // before use.
    SimObjBase* item_;
    float x_ = 0.0f, y_ = 0.0f;
};

class MoveItem2D final : public SimulationBuiltIn<MoveItem2D> {
public:
    explicit MoveItem2D(ProcedureContext* context)
        : SimulationBuiltIn("_MoveItem2D(x,y)", "Moves the item to the given x,y coordinates."),
          item_(CallingItem(context))
    {
        parameters.AddBound("x", &x_);
        parameters.AddBound("y", &y_);
    }
    float Evaluate() override
    {
        // static_cast checks nothing itself, so the kind test must come before it, and the null
        // test before that. Items of another kind stay where they are, and the result is still 1.
        if (item_ && item_->IsKindOf(kTypeSimObj))
            static_cast<SimObj*>(item_)->CentreDrawingAt(x_, y_);
        return 1.0f;
    }

private:
    SimObjBase* item_;
    int32_t x_ = 0, y_ = 0;
};

const char* const kDimensionsHelp = "Returns the coordinates  of the calling item's rectangle.";

// Height first, as the prototype says, for an element's handler and for the
// calling object's own rectangle alike.
class GetDimensions2D final : public SimulationBuiltIn<GetDimensions2D> {
public:
    // The context's element number is kept as a pointer and read again at each evaluation, so one
    // instance can serve different elements. The number it points to must outlive this object.
    explicit GetDimensions2D(ProcedureContext* context)
        : SimulationBuiltIn("_GetDimensions2D(height, width)", kDimensionsHelp), item_(CallingItem(context)),
          elementNumber_(context ? context->displayElementNumber : nullptr)
    {
        parameters.AddBound("placeholderx", &placeholderX_);
        parameters.AddBound("placeholdery", &placeholderY_);
    }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        // Resolves the variables that receive the results; until this has run, height_ and width_
        // are null. Argument 0 is the height here, the reverse of _GetValueDimensions2D.
        height_ = CheckVariableArgument(callNode, context, 0, NumberArgument);
        width_ = CheckVariableArgument(callNode, context, 1, NumberArgument);
    }
    float Evaluate() override
    {
        if (!item_)
            return 0.0f;
        // Within an element's handler only that element counts. If its number is not found, both
        // arguments stay unchanged; the object's rectangle is not used in its place.
        if (elementNumber_) {
            if (NODrawingData* element = item_->drawing.FindElementById(*elementNumber_)) {
                AssignInteger(height_, element->height);
                AssignInteger(width_, element->width);
            }
            return 0.0f;
        }
        const SOBDrawingData& drawing = item_->drawing;
        // Top 5 and bottom 14 give a height of 10, as both edges count. Widening to 64 bits comes
        // before the subtraction, so distant edges do not overflow it.
        AssignInteger(height_, static_cast<int32_t>(int64_t{drawing.bottom} - drawing.top + 1));
        AssignInteger(width_, static_cast<int32_t>(int64_t{drawing.right} - drawing.left + 1));
        return 0.0f;
    }

private:
    SimObjBase* item_;
    const int32_t* elementNumber_;
    int32_t placeholderX_ = 0, placeholderY_ = 0;
    NumObj* height_ = nullptr;
    NumObj* width_ = nullptr;
};

class GetValueDimensions2D final : public SimulationBuiltIn<GetValueDimensions2D> {
public:
    explicit GetValueDimensions2D(ProcedureContext* context)
        : SimulationBuiltIn("_GetValueDimensions2D(variable, width, height)", kDimensionsHelp),
          item_(CallingItem(context))
    {
        parameters.Add("a", &a_, 0);
        parameters.AddBound("placeholderx", &placeholderX_);
        parameters.AddBound("placeholdery", &placeholderY_);
    }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        // Remembers whether the first argument may name a display group, which Evaluate needs for
        // its second lookup.
        byName_ = CheckVariableOrGroup(*this, callNode, context);
        width_ = CheckVariableArgument(callNode, context, 1, NumberArgument);
        height_ = CheckVariableArgument(callNode, context, 2, NumberArgument);
    }
    float Evaluate() override
    {
        // An element of the calling object that shows the variable wins. The group is searched
        // only if there is none and CheckCall allowed a name.
        NODrawingData* element = FirstElementShowing(DrawingOf(item_), ArgumentValue(arguments, 0));
        if (!element && byName_) {
            const std::vector<NODrawingData*> group = Executive().system.GetDisplayGroup(a_);
            // Calling front() on an empty vector is undefined, so a group without elements must
            // leave the pointer null.
            if (!group.empty())
                element = group.front();
        }
        // With no element found, width and height keep their old values and the result is the same
        // 0.
        if (element) {
            AssignInteger(width_, element->width);
            AssignInteger(height_, element->height);
        }
        return 0.0f;
    }

private:
    SimObjBase* item_;
    std::string a_;
    int32_t placeholderX_ = 0, placeholderY_ = 0;
    uint8_t byName_ = 0;
    NumObj* width_ = nullptr;
    NumObj* height_ = nullptr;
};

template <class T>
BuiltInEntry Entry(int32_t row)
{
    // The lambda captures nothing and builds a fresh object per call, so T needs a constructor
    // that takes a ProcedureContext pointer. The object lives on the heap, which keeps the bound
    // field addresses valid when the owning pointer is moved.
    return {row, [](ProcedureContext& context) { return std::make_unique<T>(&context); }};
}

} // namespace

// Appends to the caller's list without clearing it. The row numbers do not overlap those in
// AddDisplayShapeBuiltIns, which holds 107 to 112 between the rows used here.
void AddDisplayPictureBuiltIns(std::vector<BuiltInEntry>& entries)
{
    entries.push_back(Entry<GetCurrent2DDisplay>(67));
    entries.push_back(Entry<ChangeDisplay>(68));
    entries.push_back(Entry<MoveItem2D>(96));
    entries.push_back(Entry<GetItemCenter2D>(97));
    entries.push_back(Entry<ClearChangeZone>(104));
    entries.push_back(Entry<SetChangeZone>(105));
    entries.push_back(Entry<GetDimensions2D>(113));
    entries.push_back(Entry<GetValueDimensions2D>(114));
}

// --- The installed pictures and world ---------------------------------------

namespace {
DisplayPictures noPictures;
// Must not become null, since Pictures() dereferences it without a test. An installed object is
// not owned, so its owner has to keep it alive until another is installed.
DisplayPictures* pictures = &noPictures;
DisplayWorld noWorld;
DisplayWorld* world = &noWorld;
} // namespace

DisplayPictures& Pictures()
{
    return *pictures;
}

DisplayPictures* InstallDisplayPictures(DisplayPictures* installed)
{
    // Read before the pointer is overwritten. The default is reported as null, so the result can
    // be passed back to undo an installation: installing A over the default returns null, and
    // installing null then returns A and restores the default.
    DisplayPictures* previous = pictures == &noPictures ? nullptr : pictures;
    pictures = installed ? installed : &noPictures;
    return previous;
}

DisplayWorld& World()
{
    return *world;
}

DisplayWorld* InstallDisplayWorld(DisplayWorld* installed)
{
    // Follows the same rule as for the pictures: null stands for the default world, both as
    // argument and as result.
    DisplayWorld* previous = world == &noWorld ? nullptr : world;
    world = installed ? installed : &noWorld;
    return previous;
}

} // namespace tarvik
