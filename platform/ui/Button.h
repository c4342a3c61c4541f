// A button: per-state title, attributed title, title colour, image and background image,
// shown by a title label and an image view that layoutSubviews places in the content rect
// (bounds less contentEdgeInsets), image before title, aligned by the control's content
// alignment; titleEdgeInsets and imageEdgeInsets shift each within that rect.
//
// Per-state values: a value set for the exact current state wins; otherwise the normal
// state's value shows (the platform's fallback).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"

namespace ui {

class Label;
class ImageView;

// Button types with the platform's raw values.
enum class ButtonType : int { custom = 0, system = 1, detailDisclosure = 2, infoLight = 3, infoDark = 4, contactAdd = 5 };

class Button : public Control {
public:
    explicit Button(ButtonType type = ButtonType::custom);
    explicit Button(const Rect& frame);  // a custom button
    ~Button() override;

    ButtonType buttonType() const;

    // ---- Per-state content (null/nullopt removes the state's own value) ----
    void setTitle(std::optional<std::u16string> title, ControlStateSet state);
    std::optional<std::u16string> title(ControlStateSet state) const;
    void setAttributedTitle(std::optional<fnd::AttributedString> title, ControlStateSet state);
    std::optional<fnd::AttributedString> attributedTitle(ControlStateSet state) const;
    // The colour set for the state, else the normal state's, else the type's default
    // (custom: white; system: the tint colour, dimmed while highlighted, gray when disabled).
    void setTitleColor(std::optional<gfx::Color> color, ControlStateSet state);
    gfx::Color titleColor(ControlStateSet state) const;
    void setImage(gfx::ImagePtr image, ControlStateSet state);
    gfx::ImagePtr image(ControlStateSet state) const;
    void setBackgroundImage(gfx::ImagePtr image, ControlStateSet state);
    gfx::ImagePtr backgroundImage(ControlStateSet state) const;

    // The values for the current state.
    std::optional<std::u16string> currentTitle() const;
    std::optional<fnd::AttributedString> currentAttributedTitle() const;
    gfx::Color currentTitleColor() const;
    gfx::ImagePtr currentImage() const;
    gfx::ImagePtr currentBackgroundImage() const;

    // The label and image view showing the title and image (subviews once they have content).
    const std::shared_ptr<Label>& titleLabel() const;
    const std::shared_ptr<ImageView>& imageView() const;

    // ---- Insets and options ----
    EdgeInsets contentEdgeInsets() const;
    void setContentEdgeInsets(const EdgeInsets& i);
    EdgeInsets titleEdgeInsets() const;
    void setTitleEdgeInsets(const EdgeInsets& i);
    EdgeInsets imageEdgeInsets() const;
    void setImageEdgeInsets(const EdgeInsets& i);
    bool adjustsImageWhenHighlighted = true;
    bool adjustsImageWhenDisabled = true;
    bool showsTouchWhenHighlighted = false;

    // ---- Layout (override points) ----
    virtual Rect backgroundRect(const Rect& bounds) const;
    virtual Rect contentRect(const Rect& bounds) const;
    virtual Rect titleRect(const Rect& contentRect) const;
    virtual Rect imageRect(const Rect& contentRect) const;
    void layoutSubviews() override;
    // Image and title side by side (widths added, the taller height) plus contentEdgeInsets.
    Size intrinsicContentSize() const override;
    Size sizeThatFits(const Size& size) const override;

    void tintColorDidChange() override;

protected:
    void stateDidChange() override;
    // Puts the current state's values into the title label and the image views.
    void updateContent();

private:
    template <class T>
    using PerState = std::map<ControlStateSet, T>;
    template <class T>
    static const T* lookup(const PerState<T>& m, ControlStateSet state);
    void attachSubviews();
    Size titleSize() const;
    Size imageSize() const;
    // x of the image/title group's left edge in `r` for a group `groupWidth` wide.
    CGFloat groupOrigin(const Rect& r, CGFloat groupWidth) const;
    CGFloat verticalOrigin(const Rect& r, CGFloat height) const;
    CGFloat fittedTitleWidth(const Rect& titleArea) const;

    ButtonType type_ = ButtonType::custom;
    PerState<std::u16string> titles_;
    PerState<fnd::AttributedString> attributedTitles_;
    PerState<gfx::Color> titleColors_;
    PerState<gfx::ImagePtr> images_;
    PerState<gfx::ImagePtr> backgroundImages_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<ImageView> backgroundView_;
    EdgeInsets contentInsets_;
    EdgeInsets titleInsets_;
    EdgeInsets imageInsets_;
};

}  // namespace ui
