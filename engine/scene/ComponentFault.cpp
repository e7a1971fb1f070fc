/*
 * Turns a caught exception into one line naming the component, its node's path if it has a node,
 * and the activity, and keeps the exception itself for callers.
 */
#include "engine/scene/ComponentFault.h"

#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/TypeName.h"

namespace eng {

namespace {

std::string describeCause(const std::exception_ptr& cause) {
    // An exception_ptr shows its content only by being rethrown; `cause` must not be null.
    try {
        std::rethrow_exception(cause);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception that is not a std::exception";
    }
}

std::string describeFault(const Component& component, std::string_view doing,
                          const std::exception_ptr& cause) {
    std::string where = component.hasNode() ? " on \"" + component.node().path() + "\"" : "";
    return std::string(component.typeName()) + where + " failed " + std::string(doing) + ": " +
           describeCause(cause);
}

}  // namespace

// The base is initialised first, so the message reads `cause` before it is moved away.
ComponentFault::ComponentFault(const Component& component, std::string_view doing, std::exception_ptr cause)
    : std::runtime_error(describeFault(component, doing, cause)), cause_(std::move(cause)) {}

}  // namespace eng
