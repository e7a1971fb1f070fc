#pragma once
// A bound operation: an owner and one of its member functions, held through a weak handle.
// Once the owner is gone the callback does nothing, so a registry can never call a removed object.
// Two callbacks are equal when they name the same owner and the same member function, which lets an
// owner unregister by binding the same operation again.

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>

namespace eng {

class Component;

// A component whose node has left the scene counts as gone even while something still holds it (a node
// removed at once stays alive until the frame's removals).
bool isRemovedComponent(const Component* component);

class CallbackIdentity {
  public:
    CallbackIdentity() = default;

    template <class T, class Member>
    static CallbackIdentity of(const T* owner, Member member) {
        static_assert(sizeof(Member) <= kMaxMemberSize, "member function pointer too large");
        CallbackIdentity id;
        id.owner_ = owner;
        id.type_ = std::type_index(typeid(Member));
        std::memcpy(id.member_.data(), &member, sizeof(Member));
        return id;
    }

    // An identity equal only to itself (callbacks made from plain functions).
    static CallbackIdentity unique();

    bool operator==(const CallbackIdentity& other) const {
        return owner_ == other.owner_ && type_ == other.type_ && member_ == other.member_ &&
               serial_ == other.serial_;
    }
    const void* owner() const { return owner_; }

  private:
    static constexpr size_t kMaxMemberSize = 2 * sizeof(void*);
    const void* owner_ = nullptr;
    std::type_index type_ = std::type_index(typeid(void));
    std::array<unsigned char, kMaxMemberSize> member_{};
    unsigned long long serial_ = 0;
};

template <class... Args>
class Callback {
  public:
    Callback() = default;

    // Binds `member` of `owner`. `owner` must be managed by a shared_ptr (enable_shared_from_this).
    template <class T, class Base = T>
    static Callback bind(T* owner, void (Base::*member)(Args...)) {
        Callback c;
        c.identity_ = CallbackIdentity::of(owner, member);
        c.alive_ = owner->weak_from_this();
        c.component_ = componentOf(owner);
        c.call_ = [owner, member](Args... args) { (owner->*member)(std::forward<Args>(args)...); };
        return c;
    }

    // A callback guarded by `owner` that runs `function`; equal only to itself.
    template <class T, class F>
    static Callback guarded(T* owner, F&& function) {
        Callback c;
        c.identity_ = CallbackIdentity::unique();
        c.alive_ = owner->weak_from_this();
        c.component_ = componentOf(owner);
        c.call_ = std::forward<F>(function);
        return c;
    }

    // A callback with no owner (always alive); equal only to itself.
    template <class F>
    static Callback function(F&& function) {
        Callback c;
        c.identity_ = CallbackIdentity::unique();
        c.unowned_ = true;
        c.call_ = std::forward<F>(function);
        return c;
    }

    explicit operator bool() const { return static_cast<bool>(call_); }
    bool alive() const {
        return call_ && (unowned_ || (!alive_.expired() && !isRemovedComponent(component_)));
    }

    // Calls the operation if its owner still exists; returns whether it was called.
    bool operator()(Args... args) const {
        if (!call_)
            return false;
        if (unowned_) {
            call_(std::forward<Args>(args)...);
            return true;
        }
        auto keep = alive_.lock();  // keeps the owner alive for the duration of the call
        if (!keep || isRemovedComponent(component_))
            return false;
        call_(std::forward<Args>(args)...);
        return true;
    }

    bool operator==(const Callback& other) const { return identity_ == other.identity_; }
    const CallbackIdentity& identity() const { return identity_; }

  private:
    template <class T>
    static const Component* componentOf(T* owner) {
        if constexpr (std::is_base_of_v<Component, T>)
            return owner;
        else
            return nullptr;
    }

    CallbackIdentity identity_;
    std::weak_ptr<const void> alive_;
    const Component* component_ = nullptr;  // the owner again, when it is a component
    bool unowned_ = false;
    std::function<void(Args...)> call_;
};

}  // namespace eng
