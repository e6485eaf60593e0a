/*
 * Turns the reader's callbacks into plain containers that a test can compare. onPutBegin selects
 * the current name, onPutData appends to that file, and onPutEnd marks it as ended, so a put that
 * broke off appears in order but not in ended.
 */
#pragma once
// A pack sink that keeps everything it is given, for tests of the pack reader.

#include "native/nativeutil/resunpack/PackReader.hpp"

#include <map>
#include <string>
#include <vector>

namespace vesk::testing {

class CollectSink final : public native::resunpack::IPackSink {
public:
    void onHeader(const native::resunpack::PackHeader& header) override { this->header = header; }
    void onPutBegin(const native::resunpack::EntryRecord& record) override
    {
        current = record.name;
        order.push_back(record.name);
        // Also creates the entry, so an empty file shows up even without data calls.
        files[current].clear();
    }
    void onPutData(std::span<const std::uint8_t> plain) override
    {
        files[current].insert(files[current].end(), plain.begin(), plain.end());
    }
    void onPutEnd() override { ended.push_back(current); }
    void onDelete(const std::string& name) override { deleted.push_back(name); }

    native::resunpack::PackHeader header;
    std::string current;
    std::vector<std::string> order;
    std::vector<std::string> ended;
    std::map<std::string, std::vector<std::uint8_t>> files;
    std::vector<std::string> deleted;
};

} // namespace vesk::testing
