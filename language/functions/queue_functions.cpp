/*
 * Implements the queue functions as objects in two stages: CheckCall finds the queue variable in
 * the call's syntax tree, and Evaluate then works on that queue. The link between the stages is a
 * pointer kept in the instance, so CheckCall has to find a queue before Evaluate runs. For a push,
 * the check also settles which class of value the queue takes and whether the value is a literal
 * or a variable; the variable itself is read anew at each run. Registration pairs a factory for
 * each function with its row number.
 */
#include "language/functions/queue_functions.h"

#include "language/eval/call_nodes.h"
#include "language/eval/value_nodes.h"
#include "language/functions/procedure_limits.h"
#include "language/parser/alpha_node.h"
#include "language/values/queue_values.h"

namespace tarvik {

namespace {

// Kinds are folded into these classes so that a push can compare a queue with a value: a float
// variable and a queue of longs are both ClassNumber and match, a string and a queue of floats do
// not.
enum ValueClass : int32_t { ClassNumber = 0, ClassText = 1, ClassLocation = 2, ClassResource = 3, Class3D = 4 };

// The class of elements or values of a kind code; -1 for kinds no class serves.
int32_t ClassOfKind(int32_t kind)
{
    // A typed queue shares the class of its elements. A plain KindQueue reaches the default, so
    // callers ask such a queue for its element kind instead.
    switch (kind) {
    case KindFloat: case KindDouble: case KindShort: case KindLong: case KindInt:
    case KindQueueFloat: case KindQueueLong:
        return ClassNumber;
    case KindString: case KindQueueString: return ClassText;
    case KindLocation3D: case KindQueueLocation3D: return ClassLocation;
    case KindResource: case KindQueueResource: return ClassResource;
    case Kind3D: return Class3D;
    default: return -1;
    }
}

class QueueBase : public Function {
public:
    QueueBase(const char* prototype, const char* help) : help_(help)
    {
        SetName(prototype, 0);
        parameters.AddBound("a", &a_);
    }
    std::string GetHelpText() const override { return std::string("Internally defined.\n") + help_; }
    // CheckCall stores the queue pointer in the instance; two call sites sharing one would
    // overwrite each other's queue.
    bool NeedsOwnInstance() const override { return true; }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        AlphaNode* first = callNode ? callNode->child0.get() : nullptr;
        NumObj* variable = first ? first->variable : nullptr;
        // The range below goes by numeric code, so the plain location and resource kinds are
        // excluded by name; the static_cast that follows does not test the type.
        if (variable && variable->Kind() == KindQueue)
            elementQueue = static_cast<NumObjQueueNO*>(variable);
        else if (variable && variable->Kind() >= KindQueue && variable->Kind() <= KindQueueResource &&
                 variable->Kind() != KindLocation3D && variable->Kind() != KindResource)
            typedQueue = static_cast<NumObjQueue*>(variable);
        if (!elementQueue && !typedQueue)
            context.ReportError("First parameter of " + GetName() + " must be a defined variable of type queue.", -1);
    }

protected:
    // Needs a CheckCall that found a queue, since it dereferences one of the two pointers without
    // testing that either is set.
    NumObjQueue& Queue() { return elementQueue ? *elementQueue : *typedQueue; }

    const char* help_;
    float a_ = 0.0f;
    // CheckCall sets one of these two at most. They do not own the variable, which has to outlive
    // this instance.
    NumObjQueueNO* elementQueue = nullptr;
    NumObjQueue* typedQueue = nullptr;
};

// Self is the derived class, so the clone has exactly that type. It is default constructed, not
// copied: its constructor binds the parameters to its own fields, and its queue pointers stay null
// until CheckCall runs on it.
template <class Self>
class QueueFunction : public QueueBase {
public:
    using QueueBase::QueueBase;
    std::unique_ptr<Function> CloneForCall(ProcedureContext&) const override { return std::make_unique<Self>(); }
};

class QueueClear final : public QueueFunction<QueueClear> {
public:
    QueueClear() : QueueFunction("_QueueClear(queue)", "Removes all items from the queue.  The return value is 0.") {}
    float Evaluate() override
    {
        Queue().Clear();
        return 0.0f;
    }
};

class QueueErase final : public QueueFunction<QueueErase> {
public:
    QueueErase()
        : QueueFunction("_QueueErase(queue,n)",
                        "Removes the nth element from the front of the queue.  The queue size will immediately "
                        "change and values will shift accordingly.  The return value is 0.")
    {
        parameters.AddBound("n", &index_);
    }
    float Evaluate() override
    {
        Queue().Erase(index_);
        return 0.0f;
    }

private:
    int32_t index_ = 0;
};

class QueueSize final : public QueueFunction<QueueSize> {
public:
    QueueSize() : QueueFunction("_QueueSize(queue)", "Returns the current size of the queue.") {}
    float Evaluate() override { return static_cast<float>(Queue().Size()); }
};

class QueuePopFront final : public QueueFunction<QueuePopFront> {
public:
    QueuePopFront()
        : QueueFunction("_QueuePopFront(queue)", "Removes the front entry from a queue.  Returns value is meaningless.")
    {
    }
    float Evaluate() override
    {
        Queue().PopFront();
        return 0.0f;
    }
};

class QueuePopBack final : public QueueFunction<QueuePopBack> {
public:
    QueuePopBack()
        : QueueFunction("_QueuePopBack(queue)", "Removes the back entry from a queue.  Returns value is meaningless.")
    {
    }
    float Evaluate() override
    {
        Queue().PopBack();
        return 0.0f;
    }
};

// Pushes the second argument: a literal, or the value of a variable of the
// queue's element class.
template <class Self, bool Back>
class QueuePushBase : public QueueFunction<Self> {
public:
    QueuePushBase(const char* prototype, const char* help) : QueueFunction<Self>(prototype, help)
    {
        this->parameters.AddBound("x", &x_);
    }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        QueueBase::CheckCall(callNode, context);
        if ((!this->elementQueue && !this->typedQueue) || !callNode->child0->child2)
            return;
        NumObj& queue = this->Queue();
        // If no class serves the element kind, valueClass_ keeps its default and the queue is
        // handled as one of numbers.
        int32_t queueClass = ClassOfKind(this->elementQueue ? queue.GetKind(true) : queue.Kind());
        if (queueClass >= 0)
            valueClass_ = queueClass;
        AlphaNode& value = *callNode->child0->child2;
        // Stays false for an argument that is neither a literal nor a node with a variable, so
        // that is reported as well.
        bool accepted = false;
        if (value.kind == AlphaKind::Constant) {
            accepted = valueClass_ != ClassText;
        } else if (value.kind == AlphaKind::ConstantText) {
            literalText_ = value.name;
            accepted = valueClass_ == ClassText;
        } else if (value.variable) {
            valueVariable_ = value.variable;
            int32_t kind = value.variable->Kind() == KindQueue ? value.variable->GetKind(true) : value.variable->Kind();
            // Kinds without a class, and typed queues of locations or resources, become -1 and
            // pass whatever the target queue holds. A string variable pushed to a queue of floats
            // compares 1 with 0 and is refused.
            int32_t variableClass = kind == KindQueueLocation3D || kind == KindQueueResource ? -1 : ClassOfKind(kind);
            accepted = variableClass < 0 || variableClass == valueClass_;
        }
        if (!accepted)
            context.ReportError(this->GetName() + " is unable to resolve the different data types of the two parameters",
                                -1);
    }
    float Evaluate() override
    {
        NumObjQueue& queue = this->Queue();
        // Comes before the push, so that a refusal leaves the queue as it was.
        CheckQueueRoom(this->GetName(), queue, static_cast<std::size_t>(queue.Size()));
        if (this->elementQueue) {
            if (valueClass_ == ClassText)
                Push(queue, ValueText());
            else
                Push(queue, x_);
            return 0.0f;
        }
        // A typed queue first grows by a zero entry, which the setter for its class then
        // overwrites. With three entries beforehand, a push at the back writes index 3 and one at
        // the front index 0. In the location, resource and 3D classes the zero entry stays when
        // the argument is not a variable.
        Push(queue, 0.0f);
        int index = Back ? queue.Size() - 1 : 0;
        switch (valueClass_) {
        case ClassText: queue.SetIndexedValue(index, ValueText()); break;
        case ClassLocation:
            if (valueVariable_)
                queue.SetIndexedValue(index, Element(*valueVariable_).AsLocation3D());
            break;
        case ClassResource:
            if (valueVariable_)
                queue.SetIndexedValue(index, Element(*valueVariable_).AsResource());
            break;
        case Class3D:
            if (valueVariable_)
                queue.SetIndexedValue(index, Element(*valueVariable_).As3D());
            break;
        default: queue.SetIndexedValue(index, x_); break;
        }
        return 0.0f;
    }

private:
    template <class T>
    static void Push(NumObjQueue& queue, const T& value)
    {
        if (Back)
            queue.PushBack(value);
        else
            queue.PushFront(value);
    }
    // The value the second argument names: an indexed argument's element.
    NumObj& Element(NumObj& variable)
    {
        // The index is read at each evaluation, so one call site can push a different element
        // every time it runs. Without an index, or when GetElement gives null, the whole variable
        // is the value.
        HSANParameter* second = this->arguments ? this->arguments->nextArgument.get() : nullptr;
        if (second && second->indexedNode) {
            if (NumObj* element = variable.GetElement(second->indexedNode->currentIndex))
                return *element;
        }
        return variable;
    }
    std::string ValueText()
    {
        if (!valueVariable_)
            return literalText_;
        HSANParameter* second = this->arguments ? this->arguments->nextArgument.get() : nullptr;
        // A queue supplies the text of the indexed entry itself; a variable that is not a queue
        // fails the cast and goes through Element.
        if (second && second->indexedNode)
            if (auto* queue = dynamic_cast<NumObjQueue*>(valueVariable_))
                return queue->GetIndexedText(second->indexedNode->currentIndex);
        return Element(*valueVariable_).GetString();
    }

    NumObj* valueVariable_ = nullptr;
    float x_ = 0.0f;
    int32_t valueClass_ = ClassNumber;
    std::string literalText_;
};

class QueuePushFront final : public QueuePushBase<QueuePushFront, false> {
public:
    QueuePushFront() : QueuePushBase("_QueuePushFront(queue,value)", "Adds the parameter to the front of the queue.") {}
};

class QueuePushBack final : public QueuePushBase<QueuePushBack, true> {
public:
    QueuePushBack() : QueuePushBase("_QueuePushBack(queue,value)", "Adds the parameter to the back of the queue.") {}
};

template <class T>
BuiltInEntry Made(int32_t row)
{
    return {row, [](ProcedureContext&) { return std::make_unique<T>(); }};
}

} // namespace

void AddQueueBuiltIns(std::vector<BuiltInEntry>& entries)
{
    // Rows 135 to 141 are used once each, directly after the steam functions' 129 to 134.
    entries.push_back(Made<QueueClear>(135));
    entries.push_back(Made<QueueErase>(136));
    entries.push_back(Made<QueuePopFront>(137));
    entries.push_back(Made<QueuePushFront>(138));
    entries.push_back(Made<QueuePopBack>(139));
    entries.push_back(Made<QueuePushBack>(140));
    entries.push_back(Made<QueueSize>(141));
}

} // namespace tarvik
