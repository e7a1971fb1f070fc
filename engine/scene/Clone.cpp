#include "engine/scene/Clone.h"

#include <unordered_map>

namespace eng {

namespace {

using NodeMap = std::unordered_map<const Node*, Node*>;
using ComponentMap = std::unordered_map<const Component*, Component*>;

// Points every reference into the source tree at the matching object of the copy.
class ReferenceRemapper : public Fields {
  public:
    ReferenceRemapper(const NodeMap& nodes, const ComponentMap& components)
        : nodes_(nodes), components_(components) {}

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
    void field(std::string_view, NodeRef& ref) override {
        auto it = nodes_.find(ref.lock().get());
        if (it != nodes_.end())
            ref = it->second->shared_from_this();
    }
    void field(std::string_view, ComponentRefBase& ref) override {
        auto it = components_.find(ref.untyped());
        if (it != components_.end())
            ref.assign(it->second->shared_from_this());
    }

  protected:
    size_t beginList(std::string_view, size_t size) override { return size; }
    void endList() override {}
    bool beginRecord(std::string_view) override { return true; }
    void endRecord() override {}

  private:
    const NodeMap& nodes_;
    const ComponentMap& components_;
};

std::shared_ptr<Node> copyTree(const Node& source, Node* parent, NodeMap& nodes, ComponentMap& components) {
    auto copy = std::make_shared<Node>(source.name());
    copy->setLocalPose(source.localPosition(), source.localRotation());
    copy->setLocalScale(source.localScale());
    copy->setActive(source.activeSelf());
    // Attached before its own children are made, so no finished subtree is marked moved again.
    if (parent)
        copy->setParent(parent, false);
    nodes[&source] = copy.get();
    for (const auto& component : source.components()) {
        auto cloned = component->clone();
        components[component.get()] = cloned.get();
        copy->attach(std::move(cloned));
    }
    for (const auto& child : source.children())
        copyTree(*child, copy.get(), nodes, components);
    return copy;
}

}  // namespace

std::shared_ptr<Node> cloneTree(const Node& source) {
    NodeMap nodes;
    ComponentMap components;
    auto copy = copyTree(source, nullptr, nodes, components);
    ReferenceRemapper remapper(nodes, components);
    for (auto& [original, cloned] : components)
        cloned->describe(remapper);
    return copy;
}

}  // namespace eng
