/*
 * Turns markup text into a tree of elements, or throws ContentError naming the file and line. The
 * text is parsed as XML, then walked from the top tag down: each tag becomes an element, its
 * attributes are applied, and its children are filled the same way. A style attribute is cut into
 * declarations, each looked up in one shared table that pairs a property with a function that
 * parses the value and sets it. Value parsers know nothing of files, so they throw BadValue; the
 * property name is added on the way up, then the file and line where the attribute is handled.
 */
#include "engine/ui/UIMarkup.h"

#include "engine/math/Color.h"

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>

#include <pugixml.hpp>

#include "engine/platform/DataDirectory.h"
#include "engine/platform/NumberText.h"
#include "engine/scene/JsonFields.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageElement.h"
#include "engine/ui/Label.h"

namespace eng {
namespace {

// A fault in one style value; the caller adds the file and line.
struct BadValue : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Returns a narrower view of the same characters and copies nothing, so the result is valid only
// as long as the caller's buffer. The casts matter because std::isspace is undefined for negative
// values, which a plain char can hold for UTF-8 bytes.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

std::string quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

float parseNumber(std::string_view value) {
    ParsedFloat number = readFloat(value);
    if (!number)
        throw BadValue("expected a number, got " + quoted(value));
    return number.value;
}

// "auto" gives a default Length, as if the property were never written. The percent sign is cut
// off before the number is read, so "50%" and "50 %" both become percent(50), while "50" becomes
// units(50).
Length parseLength(std::string_view value) {
    if (value == "auto")
        return Length{};
    if (!value.empty() && value.back() == '%')
        return Length::percent(parseNumber(trim(value.substr(0, value.size() - 1))));
    return Length::units(parseNumber(value));
}

// Names are tried before hex and must match exactly, in lower case. The std::less<> comparator
// lets the map be searched with a string_view without building a string.
Vec4 parseColor(std::string_view value) {
    static const std::map<std::string, Vec4, std::less<>> named = {
        {"white", Vec4(1.0f)},
        {"black", Vec4(0.0f, 0.0f, 0.0f, 1.0f)},
        {"red", Vec4(1.0f, 0.0f, 0.0f, 1.0f)},
        {"green", Vec4(0.0f, 1.0f, 0.0f, 1.0f)},
        {"blue", Vec4(0.0f, 0.0f, 1.0f, 1.0f)},
        {"yellow", Vec4(1.0f, 1.0f, 0.0f, 1.0f)},
        {"transparent", Vec4(0.0f)},
    };
    if (auto it = named.find(value); it != named.end())
        return it->second;
    if (auto color = parseHexColor(value))
        return *color;
    throw BadValue("expected a colour (#rrggbb, #rrggbbaa, #rgb, #rgba or a name), got " + quoted(value));
}

// Tries the words in order and gathers them for the error as it goes, so the message lists every
// accepted word: "block" for display yields: expected flex | none, got "block".
template <class E>
E parseKeyword(std::string_view value, std::initializer_list<std::pair<const char*, E>> words) {
    std::string allowed;
    for (const auto& [word, result] : words) {
        if (value == word)
            return result;
        allowed += (allowed.empty() ? "" : " | ") + std::string(word);
    }
    throw BadValue("expected " + allowed + ", got " + quoted(value));
}

// The value arrives already trimmed, so its first blank must lie between the two numbers. "0.5  1"
// splits into "0.5" and "  1", and trimming the second half absorbs extra blanks; a single number
// is an error.
Vec2 parsePivot(std::string_view value) {
    size_t space = value.find_first_of(" \t");
    if (space == std::string_view::npos)
        throw BadValue("expected two numbers \"x y\", got " + quoted(value));
    return Vec2(parseNumber(trim(value.substr(0, space))), parseNumber(trim(value.substr(space))));
}

// The message omits the property, since applyStyle puts it in front: "color: applies to labels and
// buttons only".
Label& requireLabel(Element& e) {
    if (auto* label = e.as<Label>())
        return *label;
    throw BadValue("applies to labels and buttons only");
}

// Plain functions rather than std::function: each of these would be a class of its own with a table of
// functions and a type name, 10 kB of the browser's download for a table read once per document.
using StyleSetter = void (*)(Element&, std::string_view);

// Built on the first call and shared by all later parses. The lambdas capture nothing, which is
// what lets them convert to plain function pointers. Each one parses before it sets, so a bad
// value throws without touching that property.
const std::map<std::string, StyleSetter, std::less<>>& styleSetters() {
    static const std::map<std::string, StyleSetter, std::less<>> setters = {
        {"left", [](Element& e, std::string_view v) { e.setLeft(parseNumber(v)); }},
        {"right", [](Element& e, std::string_view v) { e.setRight(parseNumber(v)); }},
        {"top", [](Element& e, std::string_view v) { e.setTop(parseNumber(v)); }},
        {"bottom", [](Element& e, std::string_view v) { e.setBottom(parseNumber(v)); }},
        {"width", [](Element& e, std::string_view v) { e.setWidth(parseLength(v)); }},
        {"height", [](Element& e, std::string_view v) { e.setHeight(parseLength(v)); }},
        {"pivot", [](Element& e, std::string_view v) { e.setPivot(parsePivot(v)); }},
        {"visibility",
         [](Element& e, std::string_view v) {
             // The type is spelled out because nested braces give the compiler nothing to deduce
             // it from; the tables that use std::pair don't need it.
             e.setVisible(parseKeyword<bool>(v, {{"visible", true}, {"hidden", false}}));
         }},
        {"display",
         [](Element& e, std::string_view v) {
             e.setDisplay(
                 parseKeyword(v, {std::pair{"flex", Display::Flex}, std::pair{"none", Display::None}}));
         }},
        {"opacity", [](Element& e, std::string_view v) { e.setOpacity(parseNumber(v)); }},
        {"background-color", [](Element& e, std::string_view v) { e.setBackgroundColor(parseColor(v)); }},
        {"background-image",
         [](Element& e, std::string_view v) { e.setBackgroundImage(v == "none" ? "" : std::string(v)); }},
        {"tint", [](Element& e, std::string_view v) { e.setTint(parseColor(v)); }},
        {"border-radius", [](Element& e, std::string_view v) { e.setBorderRadius(parseNumber(v)); }},
        {"flex-direction",
         [](Element& e, std::string_view v) {
             e.setFlexDirection(parseKeyword(
                 v, {std::pair{"column", FlexDirection::Column}, std::pair{"row", FlexDirection::Row}}));
         }},
        {"justify-content",
         [](Element& e, std::string_view v) {
             e.setJustifyContent(parseKeyword(
                 v,
                 {std::pair{"flex-start", Justify::Start}, std::pair{"center", Justify::Center},
                  std::pair{"flex-end", Justify::End}, std::pair{"space-between", Justify::SpaceBetween}}));
         }},
        {"align-items",
         [](Element& e, std::string_view v) {
             e.setAlignItems(
                 parseKeyword(v, {std::pair{"stretch", Align::Stretch}, std::pair{"flex-start", Align::Start},
                                  std::pair{"center", Align::Center}, std::pair{"flex-end", Align::End}}));
         }},
        {"gap", [](Element& e, std::string_view v) { e.setGap(parseNumber(v)); }},
        {"color", [](Element& e, std::string_view v) { requireLabel(e).setTextColor(parseColor(v)); }},
        {"font-size", [](Element& e, std::string_view v) { requireLabel(e).setFontSize(parseNumber(v)); }},
        {"font-weight",
         [](Element& e, std::string_view v) {
             requireLabel(e).setBold(parseKeyword<bool>(v, {{"normal", false}, {"bold", true}}));
         }},
        {"text-align",
         [](Element& e, std::string_view v) {
             requireLabel(e).setTextAlign(
                 parseKeyword(v, {std::pair{"left", TextAlign::Left}, std::pair{"center", TextAlign::Center},
                                  std::pair{"right", TextAlign::Right}}));
         }},
        {"text-outline-color",
         [](Element& e, std::string_view v) { requireLabel(e).setOutlineColor(parseColor(v)); }},
        {"text-outline-width",
         [](Element& e, std::string_view v) { requireLabel(e).setOutlineWidth(parseNumber(v)); }},
    };
    return setters;
}

// Applies declarations from left to right, so a repeated property runs its setter again with the
// later value. Empty declarations are skipped, which allows a trailing semicolon. A fault stops
// the loop with the earlier declarations already applied to the element.
void applyStyle(Element& element, std::string_view style) {
    while (!style.empty()) {
        size_t end = style.find(';');
        std::string_view declaration = trim(style.substr(0, end));
        // The test for npos is needed: npos + 1 wraps to 0, so the last declaration would be taken
        // again forever.
        style = end == std::string_view::npos ? std::string_view{} : style.substr(end + 1);
        if (declaration.empty())
            continue;
        // Only the first colon splits, so a value may itself contain colons.
        size_t colon = declaration.find(':');
        if (colon == std::string_view::npos)
            throw BadValue("expected \"property: value\", got " + quoted(declaration));
        std::string_view property = trim(declaration.substr(0, colon));
        std::string_view value = trim(declaration.substr(colon + 1));
        auto setter = styleSetters().find(property);
        if (setter == styleSetters().end())
            throw BadValue("unknown style property " + quoted(property));
        try {
            setter->second(element, value);
        } catch (const BadValue& e) {
            // Names the property at fault, as in: width: expected a number, got "wide".
            throw BadValue(std::string(property) + ": " + e.what());
        }
    }
}

// Serves one parse. It keeps a view of the text and a reference to the name, not copies, so both
// must outlive it.
class Reader {
  public:
    Reader(std::string_view text, const std::string& where) : text_(text), where_(where) {}

    // pugixml parses its own copy, leaving text_ unchanged for counting lines. Naming UTF-8 as the
    // encoding avoids a conversion, so the offsets it reports are byte positions in text_.
    std::unique_ptr<Element> read() {
        pugi::xml_document document;
        pugi::xml_parse_result result =
            document.load_buffer(text_.data(), text_.size(), pugi::parse_default, pugi::encoding_utf8);
        if (!result)
            fail(result.offset, result.description());
        pugi::xml_node top = document.document_element();
        if (!top || std::string_view(top.name()) != "UI")
            fail(top ? top.offset_debug() : 0, "the top element must be <UI>");
        auto root = std::make_unique<Element>();
        fill(*root, top);
        return root;
    }

  private:
    // Returns null for an unknown tag, because only the caller has the node whose position the
    // error needs. A nested <UI> is unknown here too.
    static std::unique_ptr<Element> make(std::string_view tag) {
        if (tag == "Element")
            return std::make_unique<Element>();
        if (tag == "Label")
            return std::make_unique<Label>();
        if (tag == "Image")
            return std::make_unique<ImageElement>();
        if (tag == "Button")
            return std::make_unique<Button>();
        return nullptr;
    }

    // Applies the element's own attributes first, then adds and fills its children in document
    // order, recursing once per level of nesting.
    void fill(Element& element, const pugi::xml_node& node) {
        for (const pugi::xml_attribute& attribute : node.attributes())
            applyAttribute(element, node, attribute);
        for (const pugi::xml_node& child : node.children()) {
            if (child.type() == pugi::node_comment)
                continue;
            if (child.type() != pugi::node_element) {
                // Blank text, such as indentation, is ignored; anything else between tags, CDATA
                // included, is an error.
                if (!trim(child.value()).empty())
                    fail(child.offset_debug(), "text belongs in a \"text\" attribute");
                continue;
            }
            std::unique_ptr<Element> made = make(child.name());
            if (!made)
                fail(child.offset_debug(), "unknown element <" + std::string(child.name()) +
                                               "> (expected Element, Label, Image or Button)");
            // The child joins its parent before it is filled, so the parent already owns it if
            // something below throws.
            fill(element.add(std::move(made)), child);
        }
    }

    void applyAttribute(Element& element, const pugi::xml_node& node, const pugi::xml_attribute& attribute) {
        std::string_view name = attribute.name();
        if (name == "name") {
            element.setName(attribute.value());
        } else if (name == "style") {
            try {
                applyStyle(element, attribute.value());
            } catch (const BadValue& e) {
                // Attributes carry no position in pugixml, so the line given is that of the tag's
                // name, even when the faulty declaration stands some lines further down.
                fail(node.offset_debug(), e.what());
            }
        } else if (name == "text" && element.as<Label>()) {
            // XML turns a raw line break inside an attribute into a space; a label with several
            // lines needs &#10; in the markup.
            element.as<Label>()->setText(attribute.value());
        } else {
            fail(node.offset_debug(), "<" + std::string(node.name()) + "> has no attribute " + quoted(name));
        }
    }

    [[noreturn]] void fail(ptrdiff_t offset, const std::string& message) const {
        throw ContentError(where_ + ":" + std::to_string(lineAt(offset)) + ": " + message);
    }

    int lineAt(ptrdiff_t offset) const {
        size_t end = std::min(static_cast<size_t>(std::max<ptrdiff_t>(offset, 0)), text_.size());
        return 1 +
               static_cast<int>(std::count(text_.begin(), text_.begin() + static_cast<ptrdiff_t>(end), '\n'));
    }

    std::string_view text_;
    const std::string& where_;
};

}  // namespace

std::unique_ptr<Element> UIMarkup::parse(std::string_view text, const std::string& where) {
    return Reader(text, where).read();
}

// The path is used only for reading and `where` only in errors. A failed read has no line to
// report. The text stays in this function until parse returns, as the reader only views it.
std::unique_ptr<Element> UIMarkup::load(const std::string& path, const std::string& where) {
    std::optional<std::string> text = DataDirectory::readAllText(path);
    if (!text)
        throw ContentError(where + ": cannot be read");
    return parse(*text, where);
}

}  // namespace eng
