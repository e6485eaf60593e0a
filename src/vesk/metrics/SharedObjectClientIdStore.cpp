/*
 * Reads and writes a single string field of a local shared object, looking the object up again on
 * each call and flushing after a write.
 */
#include "vesk/metrics/SharedObjectClientIdStore.hpp"

#include "engine/app/SharedObject.hpp"

namespace vesk::metrics {

std::optional<std::string> SharedObjectClientIdStore::readClientId()
{
    return engine::SharedObject::getLocal(directory_, STORE_NAME).getString(FIELD);
}

void SharedObjectClientIdStore::writeClientId(const std::string& clientId)
{
    auto store = engine::SharedObject::getLocal(directory_, STORE_NAME);
    store.data()[FIELD] = clientId;
    store.flush();
}

} // namespace vesk::metrics
