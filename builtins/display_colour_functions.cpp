// The 2D display's colours, blinking, formats and visibility: by the variable
// an element shows (or a display group's name) and by element number.
#include "builtins/display_links.h"
#include "builtins/display_support.h"
#include "builtins/simulation_builtins.h"
#include "core/exception_code.h"
#include "simulation/objects/simobj_base.h"
#include "simulation/runtime/executive.h"

namespace tarvik {
namespace {

// Turns calls in a procedure into direct writes on the drawing elements of the item that owns the
// procedure. The item is taken from the compile context when a call site's instance is built; each
// evaluation then looks up its drawing and elements afresh. Calls by variable match elements by
// the identity of the argument object and do nothing when none match, whereas most calls by
// element number throw on an unknown id. The shared templates do the work, thin final classes
// supply prototype and target, and the function at the end publishes each class under its row
// number.
constexpr int32_t kValueColours = 0x40000;
// Belongs in format.options, next to kValueColours; the foreground and background blinking bits
// below belong in format.state. A mask applied to the other word would change an unrelated flag.
constexpr int32_t kGraphicBlinking = 0x400000;
constexpr int32_t kForegroundBlinking = 0x100;
constexpr int32_t kBackgroundBlinking = 0x200;

// Used as a template argument, so each colour built-in has its target fixed at compile time and
// shares one Evaluate with its siblings.
enum class Colour { Background, Foreground, Blink };

// Taking the array by reference to exactly three ints makes a target of another size a compile
// error. The numbers are stored as given, without clamping.
void Store(int32_t (&triple)[3], int32_t r, int32_t g, int32_t b)
{
    triple[0] = r;
    triple[1] = g;
    triple[2] = b;
}

// Inline here: a call over every element of a large drawing is the built-in's whole cost.
void SetColour(NODrawingData& element, Colour which, int32_t r, int32_t g, int32_t b)
{
    // Background goes through the element's own method because it may have to reach further
    // elements; foreground and blink are plain writes to this one element.
    switch (which) {
    case Colour::Background: element.SetBackground(r, g, b); break; // also down a trend head's chain
    case Colour::Foreground: Store(element.format.foreground, r, g, b); break;
    case Colour::Blink: Store(element.format.blink, r, g, b); break;
    }
}

// Being noreturn, it lets callers use a pointer straight after the null test that leads here, with
// no return of their own. The two codes are the same for every failure raised through it, so the
// text alone tells them apart.
[[noreturn]] void Fail(const std::string& text)
{
    throw ExceptionCode(6, -2, text);
}

// Shared by the three colour-by-variable built-ins, so an edit here changes the help of all of
// them.
const char* const kValueColourHelp =
    "The first value must be an existing variable.  The second value is the integer value of the new display "
    "state.  The display state is an attribute for a variable.  It should be used to control how the variable "
    "displays its data in the graphic window.  How it is interpreted and thus how it affects display of the data "
    "is determined by the options in the display window.  /n/nThe return value is always zero.";

// The colour of every element of the calling object that shows the variable
// and takes value colours; failing that, of every element of the display
// group that a text names.
template <class Self, Colour kWhich>
class SetValueColor : public SimulationBuiltIn<Self> {
public:
    // The item is resolved once, here, and kept as a plain pointer that this object does not own.
    // It may be null when the context has no calling item.
    SetValueColor(const char* prototype, ProcedureContext* context)
        : SimulationBuiltIn<Self>(prototype, kValueColourHelp), item_(CallingItem(context))
    {
        // The first parameter is bound as text so that it can carry a display group's name; when a
        // variable is meant, Evaluate goes by the argument object instead of this text.
        this->parameters.Add("a", &a_, 0);
        this->parameters.AddBound("r", &r_);
        this->parameters.AddBound("g", &g_);
        this->parameters.AddBound("b", &b_);
    }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        // The verdict is kept for Evaluate, which falls back to a display group only when this is
        // non-zero. An instance that never had its call checked keeps 0 and so never looks for a
        // group.
        byName_ = CheckVariableOrGroup(*this, callNode, context);
    }
    float Evaluate() override
    {
        // The argument object itself is needed, not its value: two variables that both hold 5 are
        // still different targets.
        const NumObj* target = ArgumentValue(this->arguments, 0);
        // Records whether an element was really coloured, not merely whether the variable was
        // found. An element that shows the variable but lacks the value-colours option leaves this
        // false, so the group look-up can still follow.
        bool set = false;
        if (SOBDrawingData* drawing = DrawingOf(item_); drawing && target)
            for (auto& element : drawing->elements)
                if (element->variable == target && (element->format.options & kValueColours)) {
                    SetColour(*element, kWhich, r_, g_, b_);
                    set = true;
                }
        // The two routes exclude each other within a call: once one element of the item has been
        // coloured, the group is left alone. The group comes from the executive's system rather
        // than from this item's drawing.
        if (!set && byName_)
            for (NODrawingData* element : Executive().system.GetDisplayGroup(a_))
                SetColour(*element, kWhich, r_, g_, b_);
        return 0.0f;
    }

private:
    SimObjBase* item_;
    std::string a_;
    int32_t r_ = 0, g_ = 0, b_ = 0;
    uint8_t byName_ = 0;
};

// Passes itself as Self so that CloneForCall, inherited from SimulationBuiltIn, creates this class
// and not the shared template. A copied sibling that kept the old Self would clone the wrong
// built-in.
class SetValueBackgroundColor final : public SetValueColor<SetValueBackgroundColor, Colour::Background> {
public:
    // CloneForCall constructs the instance with just a context pointer, so this signature has to
    // stay callable that way.
    explicit SetValueBackgroundColor(ProcedureContext* context)
        : SetValueColor("_SetValueBackgroundColor(variable,red,green,blue)", context)
    {
    }
};
class SetValueForegroundColor final : public SetValueColor<SetValueForegroundColor, Colour::Foreground> {
public:
    explicit SetValueForegroundColor(ProcedureContext* context)
        : SetValueColor("_SetValueForegroundColor(variable,red,green,blue)", context)
    {
    }
};
class SetValueBlinkColor final : public SetValueColor<SetValueBlinkColor, Colour::Blink> {
public:
    explicit SetValueBlinkColor(ProcedureContext* context)
        : SetValueColor("_SetValueBlinkColor(variable,red,green,blue)", context)
    {
    }
};

// A blinking state bit of every element of the calling object that shows the variable.
template <class Self, int32_t kBit>
class SetValueBlinking : public SimulationBuiltIn<Self> {
public:
    // Both instantiations share this text and differ in prototype and bit alone; the bit is a
    // template argument and applies to format.state.
    SetValueBlinking(const char* prototype, ProcedureContext* context)
        : SimulationBuiltIn<Self>(prototype,
                                  "The first value must be an existing variable.  If the second value is a "
                                  "non-zero integer then blinking will occur, if it is a zero then blinking will "
                                  "not occur.  /n/nThe return value is always zero."),
          item_(CallingItem(context))
    {
        this->parameters.AddBound("a", &a_);
        this->parameters.AddBound("blink", &blink_);
    }
    // Unlike the colour calls, no group name is accepted: the first child of the call node must
    // carry a variable. A missing node, a missing argument and a literal all end in the same
    // reported error.
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        AlphaNode* argument = callNode ? callNode->child0.get() : nullptr;
        if (!argument || !argument->variable)
            context.ReportError("First parameter of " + std::string(this->GetKey()) +
                                    " must be a defined variable.",
                                -1);
    }
    float Evaluate() override
    {
        // Matching is by object identity, and no option bit is required, so an element without
        // value colours can blink too.
        const NumObj* target = ArgumentValue(this->arguments, 0);
        if (SOBDrawingData* drawing = DrawingOf(item_); drawing && target)
            for (auto& element : drawing->elements)
                if (element->variable == target) {
                    // Changes one bit and keeps the rest. With state 0x300 and the background bit
                    // 0x200, a blink value of 0 gives 0x300 & ~0x200 = 0x100, so foreground
                    // blinking goes on.
                    if (blink_ != 0)
                        element->format.state |= kBit;
                    else
                        element->format.state &= ~kBit;
                }
        return 0.0f;
    }

private:
    SimObjBase* item_;
    // Receives the first argument's number as a declared parameter; which elements change depends
    // on the argument object, not on this value.
    float a_ = 0.0f;
    int32_t blink_ = 0;
};

class SetValueBackgroundBlinking final : public SetValueBlinking<SetValueBackgroundBlinking, kBackgroundBlinking> {
public:
    explicit SetValueBackgroundBlinking(ProcedureContext* context)
        : SetValueBlinking("_SetValueBackgroundBlinking(variable,blinkstate)", context)
    {
    }
};
class SetValueForegroundBlinking final : public SetValueBlinking<SetValueForegroundBlinking, kForegroundBlinking> {
public:
    explicit SetValueForegroundBlinking(ProcedureContext* context)
        : SetValueBlinking("_SetValueForegroundBlinking(variable,blinkstate)", context)
    {
    }
};

// A colour of one element by number.
template <class Self, Colour kWhich>
class Set2DColor : public SimulationBuiltIn<Self> {
public:
    // The id picks one element of the calling item's drawing, so neither a variable nor a display
    // group plays a part, and no CheckCall override is needed.
    Set2DColor(const char* prototype, ProcedureContext* context)
        : SimulationBuiltIn<Self>(prototype,
                                  "The first value must indicate the item (-1) or the sub-image id.  The second, "
                                  "third, and fourth numbers control the color.  Values range 0-255.  /n/nThe "
                                  "return value is always zero."),
          item_(CallingItem(context))
    {
        this->parameters.AddBound("id", &id_);
        this->parameters.AddBound("r", &r_);
        this->parameters.AddBound("g", &g_);
        this->parameters.AddBound("b", &b_);
    }
    float Evaluate() override
    {
        // The name is taken from the instance so that one template can report errors under
        // whichever of its built-ins was called.
        const std::string key(this->GetKey());
        // Negative ids are refused before the drawing is looked at, so -1 gives this message even
        // when the item has no drawing.
        if (id_ < 0)
            Fail("Item blink not supported in " + key + ".");
        SOBDrawingData* drawing = DrawingOf(item_);
        // A missing drawing and an unknown id both become null and share one error below.
        NODrawingData* element = drawing ? drawing->FindElementById(id_) : nullptr;
        if (!element)
            Fail("Invalid sub-image id in " + key + ".");
        SetColour(*element, kWhich, r_, g_, b_);
        return 0.0f;
    }

private:
    SimObjBase* item_;
    int32_t id_ = 0, r_ = 0, g_ = 0, b_ = 0;
};

class Set2DBackgroundColor final : public Set2DColor<Set2DBackgroundColor, Colour::Background> {
public:
    explicit Set2DBackgroundColor(ProcedureContext* context)
        : Set2DColor("_Set2DBackgroundColor(variable,red,green,blue)", context)
    {
    }
};
class Set2DForegroundColor final : public Set2DColor<Set2DForegroundColor, Colour::Foreground> {
public:
    explicit Set2DForegroundColor(ProcedureContext* context)
        : Set2DColor("_Set2DForegroundColor(variable,red,green,blue)", context)
    {
    }
};
class Set2DBlinkColor final : public Set2DColor<Set2DBlinkColor, Colour::Blink> {
public:
    explicit Set2DBlinkColor(ProcedureContext* context)
        : Set2DColor("_Set2DBlinkColor(variable,red,green,blue)", context)
    {
    }
};

// The element-number built-ins' shared part.
template <class Self>
class Set2DGraphicBase : public SimulationBuiltIn<Self> {
public:
    // Registers the id first, so a derived constructor that adds its own parameter afterwards gets
    // the second position in the call. Reversing that order would swap the arguments.
    Set2DGraphicBase(const char* prototype, const char* help, ProcedureContext* context)
        : SimulationBuiltIn<Self>(prototype, help), item_(CallingItem(context))
    {
        this->parameters.AddBound("id", &id_);
    }

protected:
    // Looks the element up on every call and keeps no pointer, so an element removed between calls
    // yields null instead of a stale address. Callers decide what null means; those that use it
    // here throw.
    NODrawingData* Element() const
    {
        SOBDrawingData* drawing = DrawingOf(item_);
        return drawing ? drawing->FindElementById(id_) : nullptr;
    }

    SimObjBase* item_;
    int32_t id_ = 0;
};

class Set2DFormat final : public Set2DGraphicBase<Set2DFormat> {
public:
    explicit Set2DFormat(ProcedureContext* context)
        : Set2DGraphicBase("_Set2DFormat(item or subimage id, graphic or color name)",
                           "The first value defines the id of the sub-image.  The second value is a string "
                           "containing the format to be used when displaying the value.  /n/nThe return value "
                           "is always zero.",
                           context)
    {
        // Follows the id added by the base constructor, which makes it the second argument.
        parameters.Add("format", &format_, 0);
    }
    float Evaluate() override
    {
        NODrawingData* element = Element();
        if (!element)
            Fail("Invalid sub-image id in _Set2DFormat.");
        // Replaces the whole format text, an empty one included; the text is not checked here.
        element->formatText = format_;
        return 0.0f;
    }

private:
    std::string format_;
};

// Graphics by name are not drawn by the displays: the calls are accepted and change nothing.
template <class Self>
class Set2DGraphicByName : public Set2DGraphicBase<Self> {
public:
    Set2DGraphicByName(const char* prototype, const char* help, ProcedureContext* context)
        : Set2DGraphicBase<Self>(prototype, help, context)
    {
        // Still declared, so that calls with two arguments match the prototype although the text
        // has no effect.
        this->parameters.Add("image", &image_, 0);
    }
    // Returns before any look-up, so an unknown or negative id raises no error here, unlike in the
    // other element-number built-ins.
    float Evaluate() override { return 0.0f; }

private:
    std::string image_;
};

class Set2DGraphic final : public Set2DGraphicByName<Set2DGraphic> {
public:
    explicit Set2DGraphic(ProcedureContext* context)
        : Set2DGraphicByName("_Set2DGraphic(item or subimage id, graphic or color name)",
                             "The first value defines the item (-1) or the id of the sub-image.  The second "
                             "value is a string identifying a graphic or color./n/nThe return value is always "
                             "zero.",
                             context)
    {
    }
};

class Set2DBlinkGraphic final : public Set2DGraphicByName<Set2DBlinkGraphic> {
public:
    explicit Set2DBlinkGraphic(ProcedureContext* context)
        : Set2DGraphicByName("_Set2DBlinkGraphic(item or subimage id, graphic or color name)",
                             "The first value defines the item (-1) or the id of the sub-image.  The second "
                             "value is a string identifying a graphic or color.  The graphic will only be "
                             "displayed when the value display options are set to graphic and blinking is "
                             "activated (most likely with a call to Set2DGraphicBlink).  /n/nThe return value "
                             "is always zero.",
                             context)
    {
    }
};

class Set2DGraphicBlinking final : public Set2DGraphicBase<Set2DGraphicBlinking> {
public:
    explicit Set2DGraphicBlinking(ProcedureContext* context)
        : Set2DGraphicBase("_Set2DGraphicBlinking(item or sub-image,blinkstate)",
                           "The first value defines the item (-1) or the id of the sub-image.  If the second "
                           "value is a non-zero integer then blinking will occur, if it is a zero then blinking "
                           "will not occur.  Blinking will consist of flipping between the normal graphic and "
                           "the blink graphic./n/nThe return value is always zero.",
                           context)
    {
        parameters.AddBound("blink", &blink_);
    }
    float Evaluate() override
    {
        // Has to come before the look-up: otherwise -1 would be reported as an invalid sub-image
        // id rather than as an unsupported item.
        if (id_ < 0)
            Fail("Item blink not supported in _Set2DGraphicBlinking.");
        NODrawingData* element = Element();
        if (!element)
            Fail("Invalid sub-image id in _Set2DGraphicBlinking.");
        // Switches a bit of format.options, while the by-variable blinking calls switch bits of
        // format.state; the two kinds of blinking are therefore independent of each other.
        if (blink_ != 0)
            element->format.options |= kGraphicBlinking;
        else
            element->format.options &= ~kGraphicBlinking;
        return 0.0f;
    }

private:
    int32_t blink_ = 0;
};

class Copy2DSubImageColor final : public SimulationBuiltIn<Copy2DSubImageColor> {
public:
    explicit Copy2DSubImageColor(ProcedureContext* context)
        : SimulationBuiltIn("_Copy2DSubImageColor(to,from)",
                            "Both values must be an existing variables.  The color information for the second "
                            "variable will be copied to the first variable.  The display color is an attribute "
                            "for a variable.  It should be used to control how the variable displays its data "
                            "in the graphic window.  How it is interpreted and thus how it affects display of "
                            "the data is determined by the options in the display window.  /n/nThe return "
                            "value is always zero."),
          item_(CallingItem(context))
    {
        // The destination comes first and the source second, as in the prototype.
        parameters.AddBound("image1", &to_);
        parameters.AddBound("image2", &from_);
    }
    float Evaluate() override
    {
        SOBDrawingData* drawing = DrawingOf(item_);
        // The destination is checked first, so when both ids are unknown the error names the first
        // parameter.
        NODrawingData* to = drawing ? drawing->FindElementById(to_) : nullptr;
        if (!to)
            Fail("Invalid sub-image for first parameter in _Copy2DSubImageColor.");
        // The drawing needs no second null test: a destination was found in it, and Fail does not
        // return.
        NODrawingData* from = drawing->FindElementById(from_);
        if (!from)
            Fail("Invalid sub-image for second parameter in _Copy2DSubImageColor.");
        // The three colour triples only: flags, format and the rest stay.
        for (int i = 0; i < 3; ++i) {
            to->format.foreground[i] = from->format.foreground[i];
            // Written directly instead of through SetBackground, so the copy touches this one
            // element and follows no chain.
            to->format.background[i] = from->format.background[i];
            to->format.blink[i] = from->format.blink[i];
        }
        return 0.0f;
    }

private:
    SimObjBase* item_;
    // Both start at -1 until a call binds its arguments.
    int32_t to_ = -1, from_ = -1;
};

// Differs from its neighbours in reporting an unknown id through its return value, 0, rather than
// by throwing. It also keeps memory between calls: the last id found, held separately by each call
// site because each has its own instance.
class SetSubImageVisibleState final : public SimulationBuiltIn<SetSubImageVisibleState> {
public:
    explicit SetSubImageVisibleState(ProcedureContext* context)
        : SimulationBuiltIn("_SetSubImageVisibleState(sub_image_id,state)",
                            "If the 'state' parameter is zero, the sub-image and and handlers are suppressed\n"
                            "   == 1, both sub-image and handlers are fully present.\n"
                            "     == 2, the sub-image is completely suppressed, but the handlers are active\n"
                            "    == 3, the sub-image is visually suppressed, but the handlers are active, ie. in "
                            "3D it is present but invisible\n\nThe return value is 0 if the sub-image is not "
                            "found, otherwise it is 1."),
          item_(CallingItem(context))
    {
        parameters.AddBound("nodd_id", &id_);
        parameters.AddBound("state", &state_);
    }
    float Evaluate() override
    {
        SOBDrawingData* drawing = DrawingOf(item_);
        // Here -1 means the element this call site found last. If it earlier found id 7, a call
        // with -1 changes the existence of 7's 3D item, but leaves the element's visible bit as it
        // was. The result is 1 even when nothing has been remembered or the element has gone.
        if (id_ == -1) {
            // The element found last is looked up again: it may have gone since.
            NODrawingData* last = drawing && remembered_ ? drawing->FindElementById(lastId_) : nullptr;
            // An element need not have a 3D item, so both pointers are tested before the world is
            // asked to change anything.
            if (last && last->item3D)
                World().Set3DItemExistence(last->item3D.get(), state_ != 0);
            return 1.0f;
        }
        NODrawingData* element = drawing ? drawing->FindElementById(id_) : nullptr;
        if (!element)
            return 0.0f;
        // Reached only after a successful look-up, so a call with an unknown id keeps the earlier
        // memory intact.
        remembered_ = true;
        lastId_ = id_;
        // The state is tested against zero alone, so 1, 2 and 3 all set the bit in the same way.
        if (state_ != 0)
            element->format.state |= NODrawingData::kStateVisible;
        else
            element->format.state &= ~NODrawingData::kStateVisible;
        // The 2D flag and the 3D item are separate records of visibility; both are updated here so
        // that they agree for this element.
        if (element->item3D)
            World().Set3DItemExistence(element->item3D.get(), state_ != 0);
        return 1.0f;
    }

private:
    SimObjBase* item_;
    int32_t id_ = -1, state_ = 1;
    // Needed beside lastId_, whose starting value 0 could otherwise be taken for an element that
    // had been found.
    bool remembered_ = false;
    int32_t lastId_ = 0;
};

template <class T>
BuiltInEntry Entry(int32_t row)
{
    // The lambda captures nothing and builds a fresh instance from the context it is given; T must
    // therefore accept a ProcedureContext pointer.
    return {row, [](ProcedureContext& context) { return std::make_unique<T>(&context); }};
}

} // namespace

// Appends to the caller's list and leaves its existing entries alone. Each entry carries its own
// row, so the number beside a class, not its place in this sequence, ties the two together;
// swapping two numbers would swap the built-ins behind those rows.
void AddDisplayColourBuiltIns(std::vector<BuiltInEntry>& entries)
{
    entries.push_back(Entry<SetSubImageVisibleState>(23));
    entries.push_back(Entry<SetValueBackgroundColor>(69));
    entries.push_back(Entry<SetValueForegroundColor>(70));
    entries.push_back(Entry<SetValueBlinkColor>(71));
    entries.push_back(Entry<SetValueBackgroundBlinking>(72));
    entries.push_back(Entry<SetValueForegroundBlinking>(73));
    entries.push_back(Entry<Set2DFormat>(74));
    entries.push_back(Entry<Set2DGraphicBlinking>(75));
    entries.push_back(Entry<Set2DGraphic>(76));
    entries.push_back(Entry<Set2DBlinkGraphic>(77));
    entries.push_back(Entry<Set2DBackgroundColor>(78));
    entries.push_back(Entry<Set2DForegroundColor>(79));
    entries.push_back(Entry<Set2DBlinkColor>(80));
    entries.push_back(Entry<Copy2DSubImageColor>(81));
}

} // namespace tarvik
