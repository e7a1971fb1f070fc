#include "engine/scene/Clone.h"

#include <algorithm>
#include <functional>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/scene/ChunkAllocator.h"

namespace eng {

namespace {

// Source-to-copy pairs, sorted by source once the copy is made. A block template has a dozen nodes and is
// cloned thousands of times per planet: a hash map would cost an allocation per entry.
template <class T>
class CopyMap {
  public:
    // Room for a block template's worth, so that a clone grows its list once at most.
    CopyMap() { pairs_.reserve(32); }

    void add(const T* source, T* copy) { pairs_.emplace_back(source, copy); }
    void sort() {
        std::sort(pairs_.begin(), pairs_.end(),
                  [](const auto& a, const auto& b) { return std::less<const T*>()(a.first, b.first); });
    }
    T* find(const T* source) const {
        auto it = std::lower_bound(pairs_.begin(), pairs_.end(), source, [](const auto& pair, const T* key) {
            return std::less<const T*>()(pair.first, key);
        });
        return it != pairs_.end() && it->first == source ? it->second : nullptr;
    }
    // The copies in the order they were made.
    std::vector<T*> copiesInOrder() const {
        std::vector<T*> copies;
        copies.reserve(pairs_.size());
        for (const auto& pair : pairs_)
            copies.push_back(pair.second);
        return copies;
    }

  private:
    std::vector<std::pair<const T*, T*>> pairs_;
};

using NodeMap = CopyMap<Node>;
using ComponentMap = CopyMap<Component>;

// Walks a component's fields for its references only: every other kind of field is passed over.
class ReferenceFields : public Fields {
  public:
    using Fields::field;
    void field(std::string_view, bool&) override {}
    void field(std::string_view, int&) override {}
    void field(std::string_view, float&) override {}
    void field(std::string_view, std::string&) override {}
    void field(std::string_view, Vec2&) override {}
    void field(std::string_view, Vec3&) override {}
    void field(std::string_view, Vec4&) override {}
    void field(std::string_view, Quat&) override {}
    void field(std::string_view, TemplateRef&) override {}

  protected:
    size_t beginList(std::string_view, size_t size) override { return size; }
    void endList() override {}
    bool beginRecord(std::string_view) override { return true; }
    void endRecord() override {}
};

// Points every reference into the source tree at the matching object of the copy.
class ReferenceRemapper : public ReferenceFields {
  public:
    ReferenceRemapper(const NodeMap& nodes, const ComponentMap& components)
        : nodes_(nodes), components_(components) {}

    using ReferenceFields::field;
    void field(std::string_view, NodeRef& ref) override {
        if (Node* copy = nodes_.find(ref.identity()))
            ref.assign(copy->weak_from_this(), copy);
    }
    void field(std::string_view, ComponentRefBase& ref) override {
        if (Component* copy = components_.find(ref.untyped()))
            ref.assign(copy->shared_from_this());
    }

  private:
    const NodeMap& nodes_;
    const ComponentMap& components_;
};

// Whether a component class can hold a reference at all: its describe() names no reference and no list
// (a list shows its elements only when it has some). Most cloned components, such as renderers, hold
// none, and a clone of a planet's blocks need not walk their fields. Asked once per class.
class ReferenceFinder : public ReferenceFields {
  public:
    bool found = false;

    using ReferenceFields::field;
    void field(std::string_view, NodeRef&) override { found = true; }
    void field(std::string_view, ComponentRefBase&) override { found = true; }

    static bool mayHoldReferences(Component& component) {
        // A handful of classes, looked up for every cloned component: a short list of type identities
        // beats hashing their names.
        const std::type_info* type = &typeid(component);
        for (const auto& [known, holds] : classes_)
            if (known == type)
                return holds;
        ReferenceFinder finder;
        component.describe(finder);
        classes_.emplace_back(type, finder.found);
        return finder.found;
    }

  protected:
    size_t beginList(std::string_view, size_t) override {
        found = true;
        return kSkip;
    }

  private:
    static inline std::vector<std::pair<const std::type_info*, bool>> classes_;
};

// The copy of `source`, made under `parent`; only a copy made on no parent is returned (the others are
// held by their parents).
std::shared_ptr<Node> copyTree(const Node& source, Node* parent, NodeMap& nodes, ComponentMap& components) {
    auto made = makePooled<Node>(source.name());
    Node* copy = made.get();
    copy->setLocalPose(source.localPosition(), source.localRotation());
    copy->setLocalScale(source.localScale());
    copy->setActive(source.activeSelf());
    // Attached before its own children are made, so no finished subtree is marked moved again.
    if (parent)
        parent->appendChild(std::move(made));
    nodes.add(&source, copy);
    copy->reserveComponents(source.components().size());
    for (const auto& component : source.components()) {
        auto cloned = component->clone();
        components.add(component.get(), cloned.get());
        copy->attach(std::move(cloned));
    }
    copy->reserveChildren(source.childCount());
    for (const auto& child : source.children())
        copyTree(*child, copy, nodes, components);
    return made;
}

}  // namespace

std::shared_ptr<Node> cloneTree(const Node& source) {
    NodeMap nodes;
    ComponentMap components;
    auto copy = copyTree(source, nullptr, nodes, components);
    const std::vector<Component*> copies = components.copiesInOrder();
    nodes.sort();
    components.sort();
    ReferenceRemapper remapper(nodes, components);
    for (Component* cloned : copies)
        if (ReferenceFinder::mayHoldReferences(*cloned))
            cloned->describe(remapper);
    return copy;
}

}  // namespace eng
