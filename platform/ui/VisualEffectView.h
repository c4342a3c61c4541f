// Visual effects: a blur of what lies behind the view, or vibrancy (content drawn to stand
// out on a blur). The effect is a model value; the host renders it. Content goes into
// contentView, which always fills the effect view.
#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace ui {

// Blur styles with the platform's raw values.
enum class BlurStyle : int {
    extraLight = 0,
    light = 1,
    dark = 2,
    extraDark = 3,
    regular = 4,
    prominent = 5,
    systemUltraThinMaterial = 6,
    systemThinMaterial = 7,
    systemMaterial = 8,
    systemThickMaterial = 9,
    systemChromeMaterial = 10,
};

class VisualEffect {
public:
    virtual ~VisualEffect() = default;
    // Same kind and same parameters.
    virtual bool isEqual(const VisualEffect& other) const = 0;
};

inline bool operator==(const VisualEffect& a, const VisualEffect& b) { return a.isEqual(b); }

class BlurEffect : public VisualEffect {
public:
    explicit BlurEffect(BlurStyle style) : style_(style) {}
    static std::shared_ptr<BlurEffect> make(BlurStyle style) { return std::make_shared<BlurEffect>(style); }
    BlurStyle style() const { return style_; }
    bool isEqual(const VisualEffect& other) const override;

private:
    BlurStyle style_;
};

enum class VibrancyEffectStyle { label, secondaryLabel, tertiaryLabel, fill, separator };

class VibrancyEffect : public VisualEffect {
public:
    VibrancyEffect(std::shared_ptr<const BlurEffect> blur, VibrancyEffectStyle style = VibrancyEffectStyle::label)
        : blur_(std::move(blur)), style_(style) {}
    static std::shared_ptr<VibrancyEffect> make(std::shared_ptr<const BlurEffect> blur,
                                                VibrancyEffectStyle style = VibrancyEffectStyle::label) {
        return std::make_shared<VibrancyEffect>(std::move(blur), style);
    }
    const std::shared_ptr<const BlurEffect>& blurEffect() const { return blur_; }
    VibrancyEffectStyle style() const { return style_; }
    bool isEqual(const VisualEffect& other) const override;

private:
    std::shared_ptr<const BlurEffect> blur_;
    VibrancyEffectStyle style_;
};

class VisualEffectView : public View {
public:
    explicit VisualEffectView(std::shared_ptr<const VisualEffect> effect = nullptr);
    ~VisualEffectView() override;

    // The effect (null: none). Like every animatable view property, a change inside an
    // animations block takes its model value at once.
    const std::shared_ptr<const VisualEffect>& effect() const;
    void setEffect(std::shared_ptr<const VisualEffect> effect);

    // The view that holds the content; created with the effect view, fills its bounds.
    const std::shared_ptr<View>& contentView();

    void setFrame(const Rect& frame) override;
    void setBounds(const Rect& bounds) override;
    void layoutSubviews() override;

private:
    void ensureContentView();

    std::shared_ptr<const VisualEffect> effect_;
    std::shared_ptr<View> contentView_;
};

}  // namespace ui
