// The threading vocabulary: hops to the main queue, the serial background queue, the
// concurrent read-write queue (shared readers, exclusive writers, re-entry detected), and
// delayed calls that hand back a cancel block.
#pragma once

#include <functional>
#include <optional>

#include "platform/dispatch/Dispatch.h"

namespace zendle {

using Block = std::function<void()>;
// Cancels a delayed call: harmless after the call ran, and when called twice.
using CancelBlock = std::function<void()>;

inline constexpr const char* bgQueueLabel = "tovrin.zendle.bgQueue";
inline constexpr const char* readWriteQueueLabel = "tovrin.zendle.readWriteQueue";

// The serial background queue and the concurrent read-write queue, each created once on
// first use, with the keys that tag them (value: the queue's label). A queue is tagged the
// first time work reaches it through toBg / read / toWrite / write.
const dispatch::QueuePtr& bgQueue();
const dispatch::QueueKey& bgQueueKey();
const dispatch::QueuePtr& readWriteQueue();
const dispatch::QueueKey& readWriteQueueKey();

// Runs the block on the main queue: at once when already on the main thread and not
// forceAsync, else asynchronously.
void toMain(bool forceAsync, Block block);
inline void toMain(Block block) { toMain(false, std::move(block)); }

// Runs the block on bgQueue. From inside bgQueue it is queued again, so it runs after the
// work item that is running now.
void toBg(Block block);
bool isOnBg();
bool isOnReadWrite();

// Runs the block on readWriteQueue and waits for it (beside other readers, after earlier
// writes). From inside the queue: reported and run inline.
void read(const Block& block);
// Submits the block as a barrier on readWriteQueue. From inside the queue: reported and run inline.
void toWrite(Block block);
// As toWrite; then the completion runs on the main queue after the block.
void write(Block block, Block completion);

// Runs the block on the queue after `seconds` unless cancelled first.
CancelBlock delay(double seconds, const dispatch::QueuePtr& queue, Block block);
// A main-queue delay. With isFromNext false and seconds <= 0 the block runs at once when
// called on the main thread (else it hops to the main queue) and nothing is returned.
std::optional<CancelBlock> delay(double seconds, bool isFromNext, Block block);
CancelBlock delayToBg(double seconds, Block block);

// The named main-queue delays.
CancelBlock delayNext(Block block);    // 0 s: the next turn of the main queue, never inline
CancelBlock delayTad(Block block);     // 0.02 s
CancelBlock delaySoon(Block block);    // 0.15 s
CancelBlock delaySooon(Block block);   // 0.3 s
CancelBlock delayKbDur(Block block);   // 0.45 s
CancelBlock delayAnime(Block block);   // 0.5 s
CancelBlock delayAnimee(Block block);  // 0.7 s
CancelBlock delaySec(Block block);     // 1 s
CancelBlock delay2Sec(Block block);    // 2 s
CancelBlock delay3Sec(Block block);    // 3 s
CancelBlock delay5Sec(Block block);    // 5 s

// A pause of 0.5 s on the clock. In a task, a cancellation ends the pause early and is
// swallowed; on the main thread the main loop keeps running during the pause.
void delayAnime();

// The next back-off delay: twice the previous, at most 30 s (10 s for a negative input).
double nextRetryDelay(double previous);

}  // namespace zendle
