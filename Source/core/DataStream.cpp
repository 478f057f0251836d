/*
 * Replays or records a cached DataFile through three cursors, one for each list of integers,
 * floats and strings. OpenFile picks the file and rewinds the cursors; reads and in-place writes
 * then advance the same cursors, while CREATE appends and leaves them alone. Order is kept only
 * within a type, so a reader must ask for each type in the order it was recorded. The file belongs
 * to the DataManager, and deleting it there invalidates this stream's pointer.
 */
#include "core/DataStream.h"

#include "core/Assert.h"
#include "core/DataManager.h"

namespace Vantorin {

bool DataStream::OpenFile(const std::string& name) {
    intCursor_ = floatCursor_ = stringCursor_ = 0;
    DataManager* manager = DataManager::Instance();
    if (manager == nullptr) {
        file_ = nullptr;
        return false;
    }
    // Null, and so false, for a CREATE of a name already cached, or for another operation on a
    // name that is not.
    file_ = operation == CREATE ? manager->CreateFile(name) : manager->GetFile(name);
    return file_ != nullptr;
}

bool DataStream::IsGood() {
    if (file_ == nullptr) return false;
    // Good while at least one list has values left, even if the type read next has run out.
    return intCursor_ < file_->ints_.size() || floatCursor_ < file_->floats_.size() ||
           stringCursor_ < file_->strings_.size();
}

const char* DataStream::ReadToken() {
    if (file_ == nullptr || stringCursor_ >= file_->strings_.size()) return nullptr;
    // The pointer leads into the recorded string itself, so it holds only until that string is
    // overwritten or the file goes.
    return file_->strings_[stringCursor_++].c_str();
}

// A read must take the same sequence of types that was recorded; one that
// asks for more of a type than the file holds gets 0 and a report, and never
// a value from outside the lists.
template <class T>
T DataStream::TakeNumber(const char* token, std::vector<T> DataFile::*values, size_t& cursor,
                         const char* kind) {
    // Numbers are not in the string list, so a token fetched ahead of a number is really a later
    // string and is given back. With strings {"a"} and integers {3}, ReadToken returns "a" and
    // moves the cursor to 1; ToInt moves it back to 0 and returns 3, and the next string read
    // still gets "a". A null token took nothing, so nothing is returned.
    if (token != nullptr && stringCursor_ > 0) --stringCursor_;
    const bool exhausted = file_ == nullptr || cursor >= (file_->*values).size();
    if (VANTORIN_FAILED(exhausted, "No recorded %s is left in the data file (%s).", kind,
                        name_.c_str())) {
        MarkFailed();
        return T();
    }
    return (file_->*values)[cursor++];
}

int DataStream::ToInt(const char* token) {
    return TakeNumber(token, &DataFile::ints_, intCursor_, "integer");
}

float DataStream::ToFloat(const char* token) {
    return TakeNumber(token, &DataFile::floats_, floatCursor_, "float");
}

void DataStream::ReportMissingString() {
    // Checks the list again, so the stream is marked failed only if the strings really ran out.
    const bool exhausted = file_ == nullptr || stringCursor_ >= file_->strings_.size();
    if (VANTORIN_FAILED(exhausted, "No recorded string is left in the data file (%s).",
                        name_.c_str()))
        MarkFailed();
}

template <class T>
void DataStream::WriteNumber(T value, std::vector<T> DataFile::*values, size_t& cursor,
                             const char* kinds) {
    if (file_ == nullptr) return;
    std::vector<T>& list = file_->*values;
    if (operation == CREATE) {
        list.push_back(value);
        return;
    }
    // Overwriting never grows the list: a surplus value is reported and dropped.
    VANTORIN_FAIL_RETURN(cursor >= list.size(), "More %s written than the data file (%s) holds.",
                         kinds, name_.c_str());
    list[cursor++] = value;
}

void DataStream::WriteInt(int value) {
    WriteNumber(value, &DataFile::ints_, intCursor_, "integers");
}

void DataStream::WriteFloat(float value) {
    WriteNumber(value, &DataFile::floats_, floatCursor_, "floats");
}

void DataStream::WriteString(const char* text) {
    if (file_ == nullptr) return;
    // Labels, separators and line ends are never stored, only values.
    if (!IsValue(text)) return;
    if (operation == CREATE) {
        file_->strings_.emplace_back(text);
        return;
    }
    const bool beyond = stringCursor_ >= file_->strings_.size();
    if (VANTORIN_FAILED(beyond, "More strings written than the data file (%s) holds.",
                        name_.c_str()))
        return;
    file_->strings_[stringCursor_++] = text;
}

}  // namespace Vantorin
