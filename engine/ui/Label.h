#pragma once
// An element that shows one text (lines split at '\n') inside its box, vertically centred.

#include <string>

#include "engine/ui/Element.h"

namespace eng {

class Label : public Element {
  public:
    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    Vec4 textColor() const { return textColor_; }
    void setTextColor(Vec4 color) { textColor_ = color; }
    // Units; scaled to pixels with the rest of the document, so text is baked at its drawn size.
    float fontSize() const { return fontSize_; }
    void setFontSize(float units) { fontSize_ = units; }
    TextAlign textAlign() const { return textAlign_; }
    void setTextAlign(TextAlign align) { textAlign_ = align; }
    bool bold() const { return bold_; }
    void setBold(bool bold) { bold_ = bold; }
    // An outline keeps light text readable over a bright planet; width 0: none.
    Vec4 outlineColor() const { return outlineColor_; }
    void setOutlineColor(Vec4 color) { outlineColor_ = color; }
    float outlineWidth() const { return outlineWidth_; }
    void setOutlineWidth(float units) { outlineWidth_ = units; }

  private:
    std::string text_;
    Vec4 textColor_{1.0f};
    float fontSize_ = 16.0f;
    TextAlign textAlign_ = TextAlign::Center;
    bool bold_ = false;
    Vec4 outlineColor_{0.0f, 0.0f, 0.0f, 1.0f};
    float outlineWidth_ = 0.0f;
};

}  // namespace eng
