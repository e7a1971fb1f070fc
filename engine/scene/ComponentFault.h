#pragma once
// An exception that escaped a component, caught at the edge of the frame and told with the component's
// type, its node's path and what the scene was having it do, e.g.
//   DrillManager on "Hub/Drills" failed in update: Hub: CreateDrill expects ...
// The scene keeps running nothing after it: the runner reports the fault and ends the run.

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/scene/JsonFields.h"

namespace eng {

class Component;

class ComponentFault : public std::runtime_error {
  public:
    // `doing` completes "failed ...": "in update", "while being created".
    ComponentFault(const Component& component, std::string_view doing, std::exception_ptr cause);

    // What escaped the component, for a caller that tells faults apart.
    const std::exception_ptr& cause() const { return cause_; }

  private:
    std::exception_ptr cause_;
};

// Runs `call` on behalf of `component`; whatever escapes it comes out as a ComponentFault. A fault that
// already names a component (one created or started inside `call`) passes unchanged: it names the
// innermost culprit. So does a ContentError, which names its file and the fault, and which loaders and
// their callers tell apart by its type.
template <class Call>
void runForComponent(const Component& component, std::string_view doing, Call&& call) {
    try {
        call();
    } catch (const ComponentFault&) {
        throw;
    } catch (const ContentError&) {
        throw;
    } catch (...) {
        throw ComponentFault(component, doing, std::current_exception());
    }
}

}  // namespace eng
