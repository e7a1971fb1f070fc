#pragma once
// Reads a UI document's markup (XML) into an element tree.
//
//   <UI style="justify-content: center; align-items: center">
//     <Label name="MoneyLabel" text="0" style="right: 16; top: 16; width: 120; height: 40;
//            font-size: 28; color: #ffffff; text-align: right; font-weight: bold"/>
//     <Image name="Coin" style="right: 140; top: 20; width: 32; height: 32;
//            background-image: textures/ui/coin.png"/>
//     <Element name="Buttons" style="width: 100%; height: 200; gap: 12">
//       <Button name="RetryButton" text="Retry" style="height: 56; background-color: #2a7fffcc;
//               border-radius: 12; display: none"/>
//     </Element>
//   </UI>
//
// The top element must be <UI>; it is the document's root and fills the reference frame. Below it the
// tags are Element (a container), Label, Image (eng::ImageElement) and Button. Attributes: `name`, `style`,
// and `text` (Label and Button only). Nothing else is accepted, so a typo is an error, not a silent default.
//
// `style` holds `property: value` pairs separated by semicolons. Lengths are plain numbers in reference
// units; width and height also take a percentage of the parent ("100%"). Colours are #rgb, #rgba,
// #rrggbb, #rrggbbaa or one of white, black, red, green, blue, yellow, transparent.
//
//   left, right, top, bottom    absolute offsets from the parent's edges (any one makes the element
//                               absolute; an axis with no offset counts from the left / bottom edge)
//   width, height               size; unset: stretched between two offsets, else 0 when absolute,
//                               else the flex rules below
//   pivot                       "x y": shifts an absolute element back by these fractions of its own
//                               size ("0.5 0.5": left and bottom name where its centre goes)
//   visibility                  visible | hidden     (hidden keeps its place)
//   display                     flex | none          (none leaves the layout and the input)
//   opacity                     0..1, multiplied down the tree
//   background-color, background-image (a content path, or none), tint (multiplies the picture),
//   border-radius
//   color, font-size, font-weight (normal | bold), text-align (left | center | right),
//   text-outline-color, text-outline-width
//   flex-direction              column (top to bottom, the default) | row (left to right)
//   justify-content             flex-start | center | flex-end | space-between   (main axis)
//   align-items                 stretch (the default) | flex-start | center | flex-end   (cross axis)
//   gap                         space between children on the main axis
//
// Children without offsets are laid out one after another along the parent's main axis. A child with
// no size on the main axis takes an equal share of the room the sized children leave; with no size on
// the cross axis it takes the parent's full cross size.

#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/Element.h"

namespace eng {

class UIMarkup {
  public:
    // Throws ContentError naming `where` (the file) and the line of the fault.
    static std::unique_ptr<Element> parse(std::string_view text, const std::string& where);
    // Reads the file at `path`; `where` names it in errors. Throws ContentError.
    static std::unique_ptr<Element> load(const std::string& path, const std::string& where);
};

}  // namespace eng
