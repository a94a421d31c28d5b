#pragma once
// Reference counting of every object that crosses the library boundary.
// The library creates such objects with a count of 0 and destroys them at the
// Release that brings the count back to 0; both sides hold them through Ptr.
#include <cstdint>
#include <utility>

#include "dcs/export.h"

namespace tarvik {

// The 16-bit count. It saturates instead of wrapping: an object that once
// reached 65535 references is pinned for the life of the process, because
// after a refused AddRef the holders outnumber the count and a later Release
// must never free it under one of them.
class RefCount {
public:
    static constexpr uint16_t kSaturated = 0xFFFF;

protected:
    RefCount() = default;
    RefCount(const RefCount&) : count_(0) {}
    RefCount& operator=(const RefCount&) { return *this; }
    ~RefCount() = default;

    virtual void OnFinalRelease() = 0;

    uint16_t count_ = 0;
};

class DCSIUnknown : protected RefCount {
public:
    // Slot order: OnFinalRelease, destructor, Shutdown.
    void OnFinalRelease() override;
    virtual ~DCSIUnknown() = default;
    virtual bool Shutdown() { return true; }

    MORVANE_EXPORT uint32_t AddRef();
    MORVANE_EXPORT uint32_t Release();
    // Any identifier answers this object itself, counted.
    MORVANE_EXPORT int32_t QueryInterface(const void* interfaceId, void** out);

    uint32_t GetRefCount() const { return count_; }
};

// Intrusive holder: copies take a reference, destruction gives it back.
template <class T>
class Ptr {
public:
    Ptr() = default;
    Ptr(std::nullptr_t) {}
    Ptr(T* raw) : p_(raw) { Take(p_); }
    Ptr(const Ptr& other) : p_(other.p_) { Take(p_); }
    Ptr(Ptr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    template <class U>
    Ptr(const Ptr<U>& other) : p_(other.get()) { Take(p_); }
    // Takes over the other's reference: nothing to count.
    template <class U>
    Ptr(Ptr<U>&& other) noexcept : p_(other.Detach()) {}
    ~Ptr() { reset(); }

    // The new pointer is counted before the old one is given back, so
    // self-assignment and assigning what only the old pointer kept alive are safe.
    Ptr& operator=(T* raw)
    {
        Take(raw);
        T* old = std::exchange(p_, raw);
        Give(old);
        return *this;
    }
    Ptr& operator=(const Ptr& other) { return *this = other.p_; }
    Ptr& operator=(Ptr&& other) noexcept
    {
        if (this != &other) {
            T* old = std::exchange(p_, std::exchange(other.p_, nullptr));
            Give(old);
        }
        return *this;
    }

    void reset()
    {
        T* old = std::exchange(p_, nullptr);
        Give(old);
    }

    T* get() const { return p_; }
    // Gives up the pointer without giving back its reference (the caller now holds it).
    T* Detach() noexcept { return std::exchange(p_, nullptr); }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator!() const { return p_ == nullptr; }
    bool operator==(const Ptr& other) const { return p_ == other.p_; }

private:
    // Counting goes to the object's one DCSIUnknown part, also through virtual bases.
    static void Take(T* p)
    {
        if (p)
            static_cast<DCSIUnknown*>(p)->AddRef();
    }
    static void Give(T* p)
    {
        if (p)
            static_cast<DCSIUnknown*>(p)->Release();
    }

    T* p_ = nullptr;
};

} // namespace tarvik
