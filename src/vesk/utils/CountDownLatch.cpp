/*
 * Counts down and, on reaching zero, dispatches the event within that same call; further calls
 * throw.
 */
#include "vesk/utils/CountDownLatch.hpp"

#include "engine/app/IllegalOperationError.hpp"

namespace vesk::utils {

void CountDownLatch::countDown()
{
    if (count_ <= 0) {
        throw engine::IllegalOperationError();
    }
    --count_;
    if (count_ < 1) {
        dispatchEventWith(COMPLETE);
    }
}

} // namespace vesk::utils
