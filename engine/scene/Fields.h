#pragma once
// Field reflection: a component (or a plain record) describes its fields once, in
//     void describe(Fields& f) { f.field("speed", speed); ... }
// and that one description serves loading from scene files, cloning (remapping references), and the
// state dump. A Fields object is a visitor: each kind of use is one subclass.

#include <concepts>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Refs.h"

namespace eng {

class Fields;

// One name that a content file may write for a value of an enumeration instead of its number.
struct EnumName {
    std::string_view name;
    int value;
};

// An enumeration whose values content files may write by name: beside it, its namespace declares
//     std::span<const eng::EnumName> enumNames(E);
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    { enumNames(e) } -> std::convertible_to<std::span<const EnumName>>;
};

template <class T>
concept Describable = requires(T& t, Fields& f) {
    t.describe(f);
};

class Fields {
  public:
    virtual ~Fields() = default;

    virtual void field(std::string_view name, bool& value) = 0;
    virtual void field(std::string_view name, int& value) = 0;
    virtual void field(std::string_view name, float& value) = 0;
    virtual void field(std::string_view name, std::string& value) = 0;
    virtual void field(std::string_view name, Vec2& value) = 0;
    virtual void field(std::string_view name, Vec3& value) = 0;
    virtual void field(std::string_view name, Vec4& value) = 0;
    virtual void field(std::string_view name, Quat& value) = 0;
    virtual void field(std::string_view name, NodeRef& value) = 0;
    virtual void field(std::string_view name, ComponentRefBase& value) = 0;
    virtual void field(std::string_view name, TemplateRef& value) = 0;

    // A number that a reader may also take as one of `names`; every other visitor sees the number.
    virtual void field(std::string_view name, int& value, std::span<const EnumName> names) {
        (void)names;
        field(name, value);
    }

    template <class E>
    requires std::is_enum_v<E>
    void field(std::string_view name, E& value) {
        int number = static_cast<int>(value);
        if constexpr (NamedEnum<E>)
            field(name, number, enumNames(value));
        else
            field(name, number);
        value = static_cast<E>(number);
    }

    template <Describable S>
    void field(std::string_view name, S& record) {
        if (!beginRecord(name))
            return;
        record.describe(*this);
        endRecord();
    }

    template <class T>
    void field(std::string_view name, std::vector<T>& list) {
        size_t count = beginList(name, list.size());
        if (count == kSkip)
            return;
        if (count != list.size())
            list.resize(count);
        for (auto& element : list)
            element_(element);
        endList();
    }

    // std::vector<bool> has no references to its elements; it gets its own path.
    void field(std::string_view name, std::vector<bool>& list);

  protected:
    static constexpr size_t kSkip = static_cast<size_t>(-1);
    // Returns the number of elements to visit (kSkip: leave the list alone). Elements are visited with
    // an empty name, in order.
    virtual size_t beginList(std::string_view name, size_t currentSize) = 0;
    virtual void endList() = 0;
    // Returns false to leave the record alone.
    virtual bool beginRecord(std::string_view name) = 0;
    virtual void endRecord() = 0;

  private:
    template <class T>
    void element_(T& element) {
        field(std::string_view{}, element);
    }
};

inline void Fields::field(std::string_view name, std::vector<bool>& list) {
    size_t count = beginList(name, list.size());
    if (count == kSkip)
        return;
    list.resize(count);
    for (size_t i = 0; i < count; ++i) {
        bool value = list[i];
        field(std::string_view{}, value);
        list[i] = value;
    }
    endList();
}

}  // namespace eng
