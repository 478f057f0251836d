#pragma once

#include <cstddef>
#include <string>
#include <vector>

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
    // The next recorded number of a type (its list and its cursor), and the
    // write of one, in place or appended; `kind` names the type in reports,
    // in the singular and the plural.
    template <class T>
    T TakeNumber(const char* token, std::vector<T> DataFile::*values, size_t& cursor,
                 const char* kind);
    template <class T>
    void WriteNumber(T value, std::vector<T> DataFile::*values, size_t& cursor, const char* kinds);

    DataFile* file_ = nullptr;
    size_t intCursor_ = 0;
    size_t floatCursor_ = 0;
    size_t stringCursor_ = 0;
};

}  // namespace Vantorin
