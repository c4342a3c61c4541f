// View animation blocks: the parameters of the innermost block apply to the properties set
// inside it. Main thread only (calls from elsewhere hop to main).
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/View.h"

namespace ui {

namespace {

// The completion of one animate call: runs once, after delay + duration, or as soon as every
// animation of the block was stopped early (then with finished = false).
struct Group {
    std::function<void(bool)> completion;
    int pending = 0;
    int recorded = 0;
    bool finished = true;
    bool done = false;

    void finish(bool fin) {
        if (done) return;
        done = true;
        if (completion) completion(fin);
    }
};

struct Block {
    bool disabled = false;
    double duration = 0;
    double delay = 0;
    unsigned options = 0;
    bool spring = false;
    double dampingRatio = 1;
    double velocity = 0;
    std::shared_ptr<Group> group;
};

std::vector<Block>& blocks() {
    static std::vector<Block> stack;
    return stack;
}

TimingFunction curveOf(unsigned options) {
    switch ((options >> 16) & 3u) {
        case 1:
            return TimingFunction::easeIn();
        case 2:
            return TimingFunction::easeOut();
        case 3:
            return TimingFunction::linear();
        default:
            return TimingFunction::easeInEaseOut();
    }
}

struct BlockScope {
    explicit BlockScope(Block b) { blocks().push_back(std::move(b)); }
    ~BlockScope() { blocks().pop_back(); }
    BlockScope(const BlockScope&) = delete;
    BlockScope& operator=(const BlockScope&) = delete;
};

// Runs one animate call on the main thread (a call from elsewhere hops there). Without delay
// and duration the changes apply at once and the completion runs right away, finished.
void runBlock(Block block, const std::function<void()>& animations, std::function<void(bool)> completion) {
    if (!dispatch::isMainThread()) {
        dispatch::Queue::main()->async([=] { runBlock(block, animations, completion); });
        return;
    }
    if (block.duration <= 0 && block.delay <= 0) {
        performWithoutAnimation(animations);
        if (completion) completion(true);
        return;
    }
    auto group = std::make_shared<Group>();
    group->completion = std::move(completion);
    block.group = group;
    bool repeats = (block.options & AnimationRepeat) != 0;
    double total = std::max(0.0, block.delay) + std::max(0.0, block.duration);
    {
        BlockScope scope(block);
        if (animations) animations();
    }
    // An endless animation completes only when it is stopped.
    if (repeats && group->recorded > 0) return;
    dispatch::Queue::main()->asyncAfter(total, [group] { group->finish(group->finished); });
}

}  // namespace

bool isInsideAnimationBlock() { return !blocks().empty() && !blocks().back().disabled; }

bool addAnimationForCurrentBlock(Layer& layer, const std::string& keyPath, const AnimValue& toValue) {
    if (!isInsideAnimationBlock()) return false;
    const Block& b = blocks().back();
    Animation a;
    a.kind = b.spring ? Animation::Kind::spring : Animation::Kind::basic;
    a.keyPath = keyPath;
    a.fromValue = layer.presentationValue(keyPath);
    if (!a.fromValue && std::holds_alternative<gfx::Color>(toValue)) a.fromValue = gfx::Color::clear();
    a.toValue = toValue;
    a.duration = std::max(0.0, b.duration);
    if (b.delay > 0) {
        a.beginTime = dispatch::Clock::now() + b.delay;
        a.fillMode = FillMode::backwards;  // the old value shows during the delay
    }
    a.timing = curveOf(b.options);
    if (b.options & AnimationRepeat) a.repeatCount = std::numeric_limits<float>::infinity();
    a.autoreverses = (b.options & AnimationAutoreverse) != 0;
    if (b.spring) {
        // A unit mass whose oscillation dies down (to 0.1 %) over the duration.
        double zeta = std::clamp(b.dampingRatio, 0.01, 1.0);
        double w0 = b.duration > 0 ? std::log(1000.0) / (zeta * b.duration) : 10;
        a.mass = 1;
        a.stiffness = w0 * w0;
        a.damping = 2 * zeta * w0;
        a.initialVelocity = b.velocity;
    }
    std::shared_ptr<Group> group = b.group;
    if (group) {
        ++group->pending;
        ++group->recorded;
    }
    a.didStop = [group](bool finished) {
        auto g = group;
        if (!g) return;
        --g->pending;
        if (finished) return;
        g->finished = false;
        if (g->pending <= 0 && !g->done)
            dispatch::Queue::main()->async([g] { g->finish(false); });
    };
    layer.addAnimation(std::move(a), keyPath);
    return true;
}

void animate(double duration, double delay, unsigned options, const std::function<void()>& animations,
             std::function<void(bool finished)> completion) {
    Block b;
    b.duration = duration;
    b.delay = delay;
    b.options = options;
    runBlock(b, animations, std::move(completion));
}

void animate(double duration, const std::function<void()>& animations, std::function<void(bool finished)> completion) {
    animate(duration, 0, 0, animations, std::move(completion));
}

void animateWithSpring(double duration, double delay, CGFloat damping, CGFloat initialVelocity, unsigned options,
                       const std::function<void()>& animations, std::function<void(bool finished)> completion) {
    Block b;
    b.duration = duration;
    b.delay = delay;
    b.options = options;
    b.spring = true;
    b.dampingRatio = damping;
    b.velocity = initialVelocity;
    runBlock(b, animations, std::move(completion));
}

void performWithoutAnimation(const std::function<void()>& block) {
    Block b;
    b.disabled = true;
    BlockScope scope(b);
    if (block) block();
}

}  // namespace ui
