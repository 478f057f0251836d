#pragma once

#include <cstddef>
#include <string>

#include "core/Stream.h"

namespace Vantorin {

class DataFile;

// A stream over a cached DataFile: reads replay the recorded values, each type
// from its own list, with no disk access and no parsing. WRITE overwrites the
// recorded values in place; CREATE makes a new cache entry and appends.
class DataStream : public Stream {
public:
    DataStream() = default;

    bool IsGood() override;
    bool OpenFile(const std::string& name) override;
    const char* ReadToken() override;
    int ToInt(const char* token) override;
    float ToFloat(const char* token) override;
    void WriteInt(int value) override;
    void WriteFloat(float value) override;
    void WriteString(const char* text) override;

    DataFile* GetFile() const { return file_; }

protected:
    bool RecordsReads() const override { return false; }
    void ReportMissingString() override;

private:
    DataFile* file_ = nullptr;
    size_t intCursor_ = 0;
    size_t floatCursor_ = 0;
    size_t stringCursor_ = 0;
};

}  // namespace Vantorin
